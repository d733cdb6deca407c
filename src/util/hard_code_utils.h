#pragma once
// The hardware code: a client identifier the web banner sends with its
// request, made from the BIOS date, the video BIOS date, the processor and
// the computer's name:
//
//   machine values -> THardwareInputs -> HardwareCodeFrom -> "{Kit}{G1G2G3G4}{PCNAME}"
//
// The groups are pieces of MD5 digests taken over only the first half of
// each text's UTF-16LE bytes. That odd digest is kept on purpose: the
// vendor's server already knows clients by codes made that way.

#include <QString>

struct THardwareInputs
{
    QString SystemBiosDate;
    QString VideoBiosDate;
    QString CpuId; // "EAX-ECX-EDX-VENDOR", see THardCodeUtils::CpuIdText
    QString PcName;
};

class THardCodeUtils
{
public:
    // The code of this machine.
    static QString GetHardwareCode_Kit();

    // The code of the given machine values; what GetHardwareCode_Kit computes.
    static QString HardwareCodeFrom(const THardwareInputs& AInputs);
    // The values of this machine.
    static THardwareInputs ReadInputs();

    // MD5 over the first n bytes of the UTF-16LE text, n its character count,
    // as 32 upper-case hexadecimal digits.
    static QString HalfTextMd5(const QString& AText);
    // CPUID function 1 (EAX, ECX, EDX as 8 hexadecimal digits each) and the
    // vendor text of function 0, joined by "-" and upper-cased; empty on
    // processors without CPUID.
    static QString CpuIdText();
};
