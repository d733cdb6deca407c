/*
 * Answers the time from one replaceable source, or from the system clock while that source is
 * empty.
 */
#include "util/clock.h"

namespace {

TClock::TSource& Source()
{
    static TClock::TSource source;
    return source;
}

} // namespace

QDateTime TClock::Now()
{
    return Source() ? Source()() : QDateTime::currentDateTime();
}

TClock::TSource TClock::SetOverride(TSource ASource)
{
    // After the swap ASource holds the previous source.
    std::swap(Source(), ASource);
    return ASource;
}
