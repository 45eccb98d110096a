#pragma once

#include "platform/fd.h"
#include "platform/fileops/transferorder.h"

#include <optional>

namespace platform {

// Starts each transfer's process from a small process of its own: this
// program started anew, which never makes a window. Forking copies the page
// tables of everything the forking process has touched, and the transfer's
// process pays for them again as it ends: forked from a window that has
// grown to tens of megabytes, a clone that takes a millisecond would take
// twice as long. The launcher ends when the program does.
namespace transferlauncher {

// Serves as the launcher, and never returns, when this process was started
// as one; returns at once otherwise. Call it first in main(), before
// anything else is set up.
void serveIfAsked(int argc, char *argv[]);

// Starts the launcher; until it runs, or once it is gone, transfers are
// forked from the program itself. It costs the program a vfork and the
// launcher's own start-up, which runs beside it: call it once the window is
// up, not before.
void start();

// Ends the launcher: transfers are forked from the program from then on, and
// so see what it has set since (where devices are described, in a test or a
// bench).
void stop();

// Whether there is a launcher to ask.
bool running();

struct Launched
{
    int pid;
    Fd pidfd; // readable once the process has ended; the launcher reaps it
};

// Has the launcher fork a process that runs `order`, with the reports pipe's
// writing end `reports`, the control pipe's reading end `control`, and the
// memory holding the shared stage, `stage`. Nothing when there is no
// launcher or it could not start one: the caller then forks one itself, with
// pipes and stage of its own, since a process the launcher started late may
// hold these. Runs on the main thread.
std::optional<Launched> launch(const TransferOrder &order, int reports, int control, int stage);

} // namespace transferlauncher

} // namespace platform
