#include "util/hard_code_utils.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// The characters of S from the 1-based position AFrom on, ACount of them.
QString Copy(const QString& S, int AFrom, int ACount)
{
    return S.mid(AFrom - 1, ACount);
}

QString Hex8(unsigned AValue)
{
    return QStringLiteral("%1").arg(AValue, 8, 16, QLatin1Char('0'));
}

} // namespace

QString THardCodeUtils::HalfTextMd5(const QString& AText)
{
    QByteArray bytes;
    bytes.reserve(AText.size() * 2);
    for (const QChar c : AText) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.truncate(AText.size());
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

QString THardCodeUtils::CpuIdText()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0)
        return QString();
    char vendor[12];
    for (int i = 0; i < 4; ++i) {
        vendor[i] = char(ebx >> (8 * i));
        vendor[4 + i] = char(edx >> (8 * i));
        vendor[8 + i] = char(ecx >> (8 * i));
    }
    const QString vendorText = QString::fromLatin1(vendor, 12);
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return QString();
    return QStringLiteral("%1-%2-%3-%4").arg(Hex8(eax), Hex8(ecx), Hex8(edx), vendorText).toUpper();
#else
    return QString();
#endif
}

THardwareInputs THardCodeUtils::ReadInputs()
{
    THardwareInputs in;
    // Absent in containers and on some boards; the code is made without it.
    QFile bios(QStringLiteral("/sys/class/dmi/id/bios_date"));
    if (bios.open(QIODevice::ReadOnly))
        in.SystemBiosDate = QString::fromLatin1(bios.readAll()).trimmed();
    // The video BIOS date has no source on Linux: it enters as an empty text,
    // as it does on machines whose value cannot be read.
    in.CpuId = CpuIdText();
    in.PcName = QSysInfo::machineHostName();
    return in;
}

QString THardCodeUtils::HardwareCodeFrom(const THardwareInputs& AInputs)
{
    const QString g1 = Copy(HalfTextMd5(AInputs.SystemBiosDate + QStringLiteral("AAA")), 6, 4);
    const QString g2 = Copy(HalfTextMd5(AInputs.VideoBiosDate + QStringLiteral("BBB")), 12, 4);
    const QString g3 = Copy(HalfTextMd5(QStringLiteral("CCC")), 10, 8);
    const QString g4 = Copy(HalfTextMd5(AInputs.CpuId + QStringLiteral("DDD")), 12, 8);
    const QString pcName = AInputs.PcName.left(128).trimmed();
    return QStringLiteral("{Kit}{%1%2%3%4}{%5}").arg(g1, g2, g3, g4, pcName);
}

QString THardCodeUtils::GetHardwareCode_Kit()
{
    return HardwareCodeFrom(ReadInputs());
}
