/*
 * Unpacks a zip archive in two passes over its entries. The first pass looks at names and link
 * attributes and keeps the accepted names; the second makes folders and writes files under those
 * same names. The second pass stops at the first failure and leaves what it has already written,
 * so after Failed the target folder may hold part of the archive.
 */
#include "update/update_zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <zip.h>

namespace {

// Releases the archive on every return path. The archive is only read, so it is discarded rather
// than closed: there are no changes to write back.
struct TZipCloser
{
    zip_t* Z = nullptr;
    ~TZipCloser()
    {
        if (Z)
            zip_discard(Z);
    }
};

bool IsSymlinkEntry(zip_t* AZip, zip_uint64_t AIndex)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(AZip, AIndex, 0, &opsys, &attributes) != 0)
        return false;
    // For Unix entries the upper 16 bits hold the file mode: 0xA1FF0000 gives 0120777, whose type
    // bits are S_IFLNK. With another system's entries those bits mean something else, hence the
    // opsys test.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

bool HasExecuteBit(zip_t* AZip, zip_uint64_t AIndex)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(AZip, AIndex, 0, &opsys, &attributes) != 0)
        return false;
    // One execute bit of the three is enough: mode 0755 counts, 0644 does not.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0111) != 0;
}

// Streams one entry to APath in pieces of up to 64 KB, replacing an existing file. On failure the
// partly written file stays behind.
bool ExtractEntry(zip_t* AZip, zip_uint64_t AIndex, const QString& APath, bool AExecutable)
{
    zip_file_t* in = zip_fopen_index(AZip, AIndex, 0);
    if (in == nullptr)
        return false;
    QFile out(APath);
    // Unbuffered: a write that a full disk cuts short shows as one.
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    char buffer[64 * 1024];
    while (ok) {
        const zip_int64_t n = zip_fread(in, buffer, sizeof buffer);
        if (n < 0)
            ok = false; // wrong password, damaged data, bad checksum
        else if (n == 0)
            break;
        else
            ok = out.write(buffer, n) == n;
    }
    zip_fclose(in);
    out.close();
    // Read after close(), so that an error raised while closing counts too.
    ok = ok && out.error() == QFile::NoError;
    if (ok && AExecutable)
        out.setPermissions(out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                           QFileDevice::ExeOther);
    return ok;
}

} // namespace

bool TxVclZip::IsSafeEntryName(const QString& AName)
{
    // A leading ":" would name a Qt resource instead of a file.
    if (AName.isEmpty() || AName.startsWith(QLatin1Char('/')) ||
        AName.startsWith(QLatin1Char('\\')) || AName.startsWith(QLatin1Char(':')) ||
        (AName.size() >= 2 && AName.at(1) == QLatin1Char(':')))
        return false;
    QString name = AName;
    // Backslashes count as separators, so "a\..\b" is refused like "a/../b". Only whole parts are
    // compared: "a..b" passes, and so does the empty last part of a folder entry such as "dir/".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "." would stand for the folder the archive is unpacked into itself.
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    return true;
}

TxVclZip::TResult TxVclZip::UnZipAllFilesToDir(const QString& AZipFilePath, const QString& AOutDir,
                                               const QString& APassword, QString* AProblem)
{
    int error = 0;
    TZipCloser zip{
        zip_open(QFile::encodeName(AZipFilePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error)};
    if (zip.Z == nullptr)
        return TResult::Failed;
    const zip_int64_t count = zip_get_num_entries(zip.Z, 0);
    if (count <= 0)
        return TResult::Failed;

    QStringList names;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const char* raw = zip_get_name(zip.Z, i, ZIP_FL_ENC_GUESS);
        // An entry without a readable name becomes an empty one, which IsSafeEntryName refuses;
        // AProblem is then empty.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!IsSafeEntryName(name) || IsSymlinkEntry(zip.Z, i)) {
            if (AProblem)
                *AProblem = name;
            return TResult::Unsafe;
        }
        names << name;
    }

    const QByteArray password = APassword.toUtf8();
    zip_set_default_password(zip.Z, password.isEmpty() ? nullptr : password.constData());
    const QDir out(AOutDir);
    int extracted = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const QString name = names.at(qsizetype(i));
        const QString path = out.filePath(name);
        // A trailing slash marks a folder entry. It is not counted as extracted, so an archive of
        // folders alone ends as Failed.
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path))
                return TResult::Failed;
            continue;
        }
        // An archive may hold "a/b.txt" without an entry for "a/", so the parent folder is made
        // here.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return TResult::Failed;
        // The whole entry name is compared, so the exception covers "_main.EXE" at the top of the
        // archive but not "bin/_Main.exe".
        const bool executable = HasExecuteBit(zip.Z, i) ||
                                name.compare(QLatin1String("_Main.exe"), Qt::CaseInsensitive) == 0;
        if (!ExtractEntry(zip.Z, i, path, executable))
            return TResult::Failed;
        ++extracted;
    }
    return extracted > 0 ? TResult::Ok : TResult::Failed;
}
