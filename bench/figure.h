#pragma once
// One measured figure next to its target, in the line bench/all.sh gathers
// into its table:
//
//   figure | <what> | <value> <unit> | <= <target> <unit> | holds
//
// Benchmarks print their details as they like and one such line for each
// figure that has a target. A figure that has none but belongs in the table
// all the same is printed with "-" as its target and "measured" as verdict.

#include <cstdio>

inline void PrintFigure(const char* AWhat, double AValue, const char* AUnit, double ATarget,
                        int ADecimals = 0)
{
    std::printf("figure | %s | %.*f %s | <= %.*f %s | %s\n", AWhat, ADecimals, AValue, AUnit,
                ADecimals, ATarget, AUnit, AValue <= ATarget ? "holds" : "does not hold");
    std::fflush(stdout);
}

inline void PrintMeasured(const char* AWhat, double AValue, const char* AUnit, int ADecimals = 0)
{
    std::printf("figure | %s | %.*f %s | - | measured\n", AWhat, ADecimals, AValue, AUnit);
    std::fflush(stdout);
}
