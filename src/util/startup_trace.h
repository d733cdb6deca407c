#pragma once
// A start-up trace for finding where the time goes before the main window
// appears. With the environment variable KITLET_STARTUP_TRACE set, each step
// prints one line to standard error:
//
//   startup-trace   212.4 ms  +38.1 ms  database opened
//
// the time since the process started and since the previous step. Without
// the variable nothing is measured or printed.

class TxStartupTrace
{
public:
    static bool Enabled();
    static void Mark(const char* AStep);
};
