#pragma once
// The engine takes SIGINT, SIGTERM and SIGHUP for itself when it first opens a
// database (a service of the embedded engine too) and shuts itself down on
// them, so a log-out would close the database under the program before its
// own close stores the pages and takes the closing backup. Around an attach
// the process keeps the handlers it had before.

#include <csignal>

class TKeepTermSignals
{
public:
    TKeepTermSignals()
    {
        for (int i = 0; i < Count; ++i)
            ::sigaction(Signals[i], nullptr, &FOld[i]);
    }
    ~TKeepTermSignals()
    {
        for (int i = 0; i < Count; ++i)
            ::sigaction(Signals[i], &FOld[i], nullptr);
    }
    TKeepTermSignals(const TKeepTermSignals&) = delete;
    TKeepTermSignals& operator=(const TKeepTermSignals&) = delete;

private:
    static constexpr int Count = 3;
    static constexpr int Signals[Count] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction FOld[Count] = {};
};
