#pragma once
// The one clock of every rule that depends on the date or the time of day:
// the status bar, the named date ranges, the hourly timer and the names of
// backups. Tests fix it with SetOverride (or TClockOverride) instead of waiting
// for a real hour.

#include <QDateTime>
#include <functional>

class TClock
{
public:
    using TSource = std::function<QDateTime()>;

    static QDateTime Now();
    // Installs ASource and answers the one it replaces (empty = the system's).
    static TSource SetOverride(TSource ASource);
};

// Fixes the clock for its lifetime and restores the previous one after.
class TClockOverride
{
public:
    explicit TClockOverride(TClock::TSource ASource)
        : FPrevious(TClock::SetOverride(std::move(ASource)))
    {
    }
    ~TClockOverride() { TClock::SetOverride(std::move(FPrevious)); }
    TClockOverride(const TClockOverride&) = delete;
    TClockOverride& operator=(const TClockOverride&) = delete;

private:
    TClock::TSource FPrevious;
};
