/*
 * Sweeps the recorded leftover temporaries once on construction and again on every mount change,
 * through platform::sweepRecordsLater().
 */
#include "transfer/leftoversweep.h"

#include "platform/devices/mountwatch.h"
#include "platform/fileops/temporaryrecord.h"

namespace transfer {

LeftoverSweep::LeftoverSweep(QObject *parent)
    : QObject(parent)
{
    connect(platform::MountWatch::instance(), &platform::MountWatch::changed, this,
            &LeftoverSweep::sweep);
    sweep();
}

void LeftoverSweep::sweep()
{
    platform::sweepRecordsLater();
}

} // namespace transfer
