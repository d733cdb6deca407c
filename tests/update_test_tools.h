/*
 * Builds the inputs an update test needs on disk: zip archives, detached signatures and plain
 * files. A test typically writes an archive with MakeZip and then passes its path to Sign, which
 * puts the signature beside it. Signing and key creation run the external minisign program and
 * wait for it, while the archive is built in-process. The functions share no state except the key
 * folder fixed at compile time, and most report failure by a false or empty result.
 */
#pragma once
// Helpers of the update tests: archives built with libzip (also hostile
// ones), signatures made by minisign with the test key, a version file.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <zip.h>

namespace TUpdateTestTools {

inline QString TestKeyDir()
{
    return QStringLiteral(KITLET_TEST_KEY_DIR);
}

inline QString SecretKey()
{
    return TestKeyDir() + QStringLiteral("/test_only_NOT_SECRET.key");
}

inline QString PublicKeyText()
{
    QFile f(TestKeyDir() + QStringLiteral("/test_only.pub"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Name reaches the archive as given, so a path such as "../x" can be tested. For a symlink, Data
// holds the link target.
struct TEntry
{
    QString Name;
    QByteArray Data;
    bool Symlink = false;
    bool Directory = false;
};

// AES-256 with APassword (no encryption when empty).
inline bool MakeZip(const QString& APath, const QList<TEntry>& AEntries, const QString& APassword)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (z == nullptr)
        return false;
    const QByteArray pass = APassword.toUtf8();
    for (const TEntry& e : AEntries) {
        zip_int64_t i = -1;
        if (e.Directory) {
            i = zip_dir_add(z, e.Name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip reads the buffer only in zip_close, so each entry needs its own heap copy;
            // the final 1 below lets libzip free it. At least one byte is requested because
            // malloc(0) may return null.
            auto* copy = static_cast<char*>(malloc(size_t(qMax<qsizetype>(1, e.Data.size()))));
            memcpy(copy, e.Data.constData(), size_t(e.Data.size()));
            zip_source_t* s = zip_source_buffer(z, copy, zip_uint64_t(e.Data.size()), 1);
            i = zip_file_add(z, e.Name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
            if (i >= 0 && !pass.isEmpty())
                zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, pass.constData());
        }
        // A name already in the archive also ends here, since no overwrite flag is given.
        if (i < 0) {
            zip_discard(z);
            return false;
        }
        // Unix modes sit in the upper 16 bits of the attributes: a symlink, 0120777 or 0xA1FF,
        // becomes 0xA1FF0000.
        const mode_t mode =
            e.Symlink ? (S_IFLNK | 0777) : (e.Directory ? S_IFDIR | 0755 : S_IFREG | 0755);
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(mode) << 16);
    }
    // Compression, encryption and writing happen here.
    return zip_close(z) == 0;
}

inline QString Minisign()
{
    return QStandardPaths::findExecutable(QStringLiteral("minisign"));
}

// Signs AFile into AFile + ".minisig" with the trusted comment of release
// 1.06 of 001_Sum, or AComment; ALegacy uses the "Ed" form.
inline bool Sign(const QString& AFile, const QString& ASecretKey = SecretKey(),
                 bool ALegacy = false,
                 const QString& AComment = QStringLiteral("kitlet:001_Sum version:1.06"))
{
    QStringList args{QStringLiteral("-S"),
                     QStringLiteral("-s"),
                     ASecretKey,
                     QStringLiteral("-m"),
                     AFile,
                     QStringLiteral("-x"),
                     AFile + QStringLiteral(".minisig"),
                     QStringLiteral("-t"),
                     AComment};
    if (ALegacy)
        args << QStringLiteral("-l");
    QProcess p;
    p.start(Minisign(), args);
    // False also when minisign cannot be started or runs past 30 seconds.
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// A fresh key pair in ADir; answers the secret key path.
inline QString NewKeyPair(const QString& ADir)
{
    QProcess p;
    // -W makes a key without a password, so nothing waits for input.
    p.start(Minisign(), {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
                         ADir + QStringLiteral("/other.pub"), QStringLiteral("-s"),
                         ADir + QStringLiteral("/other.key")});
    p.waitForFinished(30000);
    return ADir + QStringLiteral("/other.key");
}

inline bool WriteFile(const QString& APath, const QByteArray& AData)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size();
}

// An unreadable file and an empty one give the same result.
inline QByteArray ReadFile(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace TUpdateTestTools
