#pragma once
// What every harness shares: the check of an invariant. A broken one names
// itself on stderr and traps, so libFuzzer keeps the input as a crash file
// and the report says which promise the parser broke.

#include "util/number_text.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#define FUZZ_CHECK(ACondition)                                                                     \
    do {                                                                                           \
        if (!(ACondition)) {                                                                       \
            std::fprintf(stderr, "fuzz: invariant broken at %s:%d: %s\n", __FILE__, __LINE__,      \
                         #ACondition);                                                             \
            __builtin_trap();                                                                      \
        }                                                                                          \
    } while (0)

// Bitwise equality of doubles: 0.0 and -0.0 differ, as printed values do.
inline bool FuzzSameDouble(double A, double B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// AValue in 17 significant digits, which name every double exactly, with
// ASeparator as the decimal separator. QString::number drops the sign of -0.
inline QString FuzzPrinted17(double AValue, QChar ASeparator)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::general, 17);
    QString s = QString::fromLatin1(buf, r.ptr - buf);
    s.replace(QLatin1Char('.'), ASeparator);
    return s;
}

// How harnesses of locale-dependent texts read their input: the first byte
// picks the decimal separator ("," when odd, else "."), the rest is the text.
// ASize must be at least 1.
inline QByteArray FuzzPickSeparator(const uint8_t* AData, size_t ASize)
{
    TxNumberFormat::SetDecimalSeparator(QLatin1Char((AData[0] & 1) ? ',' : '.'));
    return QByteArray(reinterpret_cast<const char*>(AData + 1), qsizetype(ASize - 1));
}
