#pragma once

#include <QObject>

namespace transfer {

// Removes the temporaries that transfers' processes recorded and left behind
// when they ended without finishing (killed, or the machine went down): once
// as it starts and again whenever a drive appears, whose stick may hold one.
// Everything runs on workers; a temporary whose process still runs, or whose
// device is not there, stays recorded for the next sweep.
class LeftoverSweep : public QObject
{
    Q_OBJECT

public:
    explicit LeftoverSweep(QObject *parent = nullptr);

private:
    void sweep();
};

} // namespace transfer
