#pragma once

// Calls that can wait on a file system (a read, a stat, an open, a copy)
// never run on the application's main thread: a disk that stops answering
// would freeze the window with them. Each such call in this layer starts with
// assertBlockingAllowed(), which, while the check is armed, aborts naming the
// call when it finds itself on the main thread. Every test arms it by setting
// KELVARN_CHECK_BLOCKING=1 in the environment; unarmed it costs one load.
// Reading the mount table is no such call: the kernel answers it from its
// own memory without asking any device, a hung one's line included.
namespace platform {

void assertBlockingAllowed(const char *call);

// Marks this whole process as a worker, where blocking is the job: a
// transfer's own process, forked from the main thread, calls it first.
void allowBlockingInThisProcess();

} // namespace platform
