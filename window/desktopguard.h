#pragma once

#include <QtGlobal>

// Held while the GUI application is created. Without a display the toolkit
// ends the program with a fatal message, which aborts and dumps core; under
// this guard it prints one line saying that a desktop session is needed and
// exits with status 1. The toolkit's other messages meanwhile are held back,
// and passed on once the application stands.
class DesktopGuard
{
public:
    DesktopGuard();
    ~DesktopGuard();
    DesktopGuard(const DesktopGuard &) = delete;
    DesktopGuard &operator=(const DesktopGuard &) = delete;

private:
    QtMessageHandler m_previous;
};
