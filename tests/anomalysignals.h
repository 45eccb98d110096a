#pragma once

// The real-time signals between tst_anomaly and its driver, and those that
// strace injects into the operation's process as faults.
constexpr int SIG_GO = 40;             // the driver starts its operation
constexpr int SIG_DIE = 41;            // the process dies at once, by SIGKILL
constexpr int SIG_CANCEL = 42;         // the window cancels the job
constexpr int SIG_CANCEL_ACK = 43;     // the driver has cancelled: the process goes on
constexpr int SIG_CANCEL_REQUEST = 44; // the process asks the driver to cancel
constexpr int SIG_CANCEL_HELD = 45;    // a cancel, and the call then holds the process
