// The entry-name check of the update archive: the input is one entry name
// as libzip hands it over (bytes, read as UTF-8 the way the unpacking reads
// them).
//
// Checked: a name the check accepts has no ".." or "." part (with "/" or
// "\" as separators), does not start with "/", "\" or ":" nor with a drive
// letter, and the path the unpacking writes to (QDir::filePath in the
// target folder) stays strictly inside that folder.

#include "fuzz_check.h"
#include "update/update_zip.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    if (!TxVclZip::IsSafeEntryName(name))
        return 0;

    FUZZ_CHECK(!name.isEmpty());
    FUZZ_CHECK(!name.startsWith(QLatin1Char('/')) && !name.startsWith(QLatin1Char('\\')) &&
               !name.startsWith(QLatin1Char(':')));
    FUZZ_CHECK(!(name.size() >= 2 && name.at(1) == QLatin1Char(':')));
    QString slashed = name;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& part : slashed.split(QLatin1Char('/')))
        FUZZ_CHECK(part != QLatin1String("..") && part != QLatin1String("."));

    // Where TxVclZip::UnZipAllFilesToDir writes the entry.
    static const QString root = QStringLiteral("/unpack/_TempUpdate");
    const QString target = QDir::cleanPath(QDir(root).filePath(name));
    FUZZ_CHECK(target.startsWith(root + QLatin1Char('/')));
    return 0;
}
