// make-update: lays out one release for the vendor file server.
//
//   make-update --program build/bin/Kitlets_001_Sum --version 1.0.6
//       --key release.key --out site [--extra x.dll]... [--rule 1.05=ask]...
//       [--apt <OpenPGP key> [--gnupg-home DIR] --package motong-sum_1.0.6_amd64.deb...]
//
// writes, under <out>/update/Kitlets/<kitlet>/:
//   <kitlet>.zip          "_Main.exe" (the program) and "_<name>_" per extra
//                         file, AES-256 encrypted with the update zip password
//                         (KITLET_UPDATE_ZIP_PASSWORD, else the built-in one)
//   <kitlet>.zip.minisig  its minisign signature, made by the minisign tool
//                         with the given secret key (it asks for the key's
//                         password on the terminal when it has one); its
//                         trusted comment is "kitlet:<kitlet> version:<v>",
//                         and the program installs only the kitlet and
//                         version named there
//   <kitlet>.txt          [Version] Version1/Version2 and [Rules]
// and with --apt, under <out>/apt/, the flat APT repository installed
// programs upgrade from (the package's source names <files root>/apt/):
//   <package>.deb         each --package, whose version must be the release's
//   Packages              their index (dpkg-scanpackages, every version kept
//                         in the folder)
//   Release               the index's size and SHA-256
//   InRelease             Release signed in the clear by gpg with the given
//                         key (gpg asks for its passphrase when it has one)
// The passwords never appear on a command line or in the output.

#include "update/update_rules.h"
#include "update/update_signature.h"
#include "util/number_text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <cstdio>
#include <sys/stat.h>
#include <zip.h>

namespace {

int Fail(const QString& AText)
{
    std::fprintf(stderr, "make-update: %s\n", qPrintable(AText));
    return 1;
}

bool AddFile(zip_t* AZip, const QString& ASource, const QString& AEntry, const QByteArray& APass,
             QString& AError)
{
    zip_source_t* src = zip_source_file(AZip, QFile::encodeName(ASource).constData(), 0, -1);
    if (src == nullptr) {
        AError = QStringLiteral("cannot read %1").arg(ASource);
        return false;
    }
    const zip_int64_t index =
        zip_file_add(AZip, AEntry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(src);
        AError = QString::fromUtf8(zip_strerror(AZip));
        return false;
    }
    // Unix permissions travel with the entry, so the program stays executable.
    const mode_t mode = (QFileInfo(ASource).isExecutable() ? 0755 : 0644) | S_IFREG;
    zip_file_set_external_attributes(AZip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                     zip_uint32_t(mode) << 16);
    if (zip_file_set_encryption(AZip, zip_uint64_t(index), ZIP_EM_AES_256, APass.constData()) !=
        0) {
        AError = QString::fromUtf8(zip_strerror(AZip));
        return false;
    }
    return true;
}

// Runs AProgram in ADir; its standard output, or an empty text with
// AError set when it fails.
QByteArray Output(const QString& AProgram, const QStringList& AArguments, const QString& ADir,
                  QString& AError)
{
    QProcess run;
    run.setWorkingDirectory(ADir);
    run.setProcessChannelMode(QProcess::SeparateChannels);
    run.start(AProgram, AArguments);
    if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit ||
        run.exitCode() != 0) {
        AError = QStringLiteral("%1 failed: %2")
                     .arg(AProgram, QString::fromLocal8Bit(run.readAllStandardError()).trimmed());
        return {};
    }
    return run.readAllStandardOutput();
}

bool WriteAll(const QString& APath, const QByteArray& AData)
{
    QSaveFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(AData) == AData.size() && f.commit();
}

// Whether each of APackages is a Debian package of the version
// AReleaseVersion: apt takes the highest version, so the repository must
// hold the very release the version file announces.
bool CheckPackages(const QStringList& APackages, const QString& AReleaseVersion, QString& AError)
{
    for (const QString& deb : APackages) {
        const QString version =
            QString::fromUtf8(Output(QStringLiteral("dpkg-deb"),
                                     {QStringLiteral("-f"), deb, QStringLiteral("Version")},
                                     QString(), AError))
                .trimmed();
        if (version.isEmpty()) {
            AError = QStringLiteral("%1 is no Debian package (%2)").arg(deb, AError);
            return false;
        }
        if (version != AReleaseVersion) {
            AError = QStringLiteral("%1 holds version %2, not the release's %3")
                         .arg(deb, version, AReleaseVersion);
            return false;
        }
    }
    return true;
}

// The flat repository in ADir: the packages copied in, Packages, Release and
// InRelease signed by gpg with AKey. AOutputs gets each file written.
bool MakeAptRepository(const QString& ADir, const QStringList& APackages, const QString& AKey,
                       const QString& AGnupgHome, QStringList& AOutputs, QString& AError)
{
    if (!QDir().mkpath(ADir)) {
        AError = QStringLiteral("cannot create %1").arg(ADir);
        return false;
    }
    for (const QString& deb : APackages) {
        const QString target = ADir + QLatin1Char('/') + QFileInfo(deb).fileName();
        QFile::remove(target);
        if (!QFile::copy(deb, target)) {
            AError = QStringLiteral("cannot copy %1 to %2").arg(deb, target);
            return false;
        }
        AOutputs << target;
    }
    const QByteArray packages =
        Output(QStringLiteral("dpkg-scanpackages"),
               {QStringLiteral("--multiversion"), QStringLiteral("."), QStringLiteral("/dev/null")},
               ADir, AError);
    if (packages.isEmpty()) {
        if (AError.isEmpty())
            AError = QStringLiteral("dpkg-scanpackages found no package in %1").arg(ADir);
        return false;
    }
    const QByteArray release =
        "Origin: " KITLET_PACKAGE_NAME "\nLabel: " KITLET_PACKAGE_NAME "\nDate: " +
        QLocale::c()
            .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
            .toLatin1() +
        " UTC\nSHA256:\n " +
        QCryptographicHash::hash(packages, QCryptographicHash::Sha256).toHex() + ' ' +
        QByteArray::number(packages.size()) + " Packages\n";
    const QString packagesPath = ADir + QStringLiteral("/Packages");
    const QString releasePath = ADir + QStringLiteral("/Release");
    const QString signedPath = ADir + QStringLiteral("/InRelease");
    // Signed first, so that a failed signature leaves the index as it was.
    const QString newRelease = releasePath + QStringLiteral(".new");
    const QString newSigned = signedPath + QStringLiteral(".new");
    QFile::remove(newSigned);
    if (!WriteAll(newRelease, release)) {
        AError = QStringLiteral("cannot write %1").arg(newRelease);
        return false;
    }
    // gpg's prompt for the key's passphrase reaches the terminal.
    QStringList args;
    if (!AGnupgHome.isEmpty())
        args << QStringLiteral("--homedir") << AGnupgHome;
    args << QStringLiteral("--local-user") << AKey << QStringLiteral("--digest-algo")
         << QStringLiteral("SHA512") << QStringLiteral("--clearsign") << QStringLiteral("--output")
         << newSigned << newRelease;
    QProcess sign;
    sign.setProcessChannelMode(QProcess::ForwardedChannels);
    sign.setInputChannelMode(QProcess::ForwardedInputChannel);
    sign.start(QStringLiteral("gpg"), args);
    const bool signedOk = sign.waitForFinished(-1) && sign.exitStatus() == QProcess::NormalExit &&
                          sign.exitCode() == 0 && QFileInfo(newSigned).isFile();
    QFile::remove(newRelease);
    if (!signedOk) {
        QFile::remove(newSigned);
        AError = QStringLiteral("gpg could not sign %1 with the key %2").arg(releasePath, AKey);
        return false;
    }
    QFile::remove(signedPath);
    if (!WriteAll(packagesPath, packages) || !WriteAll(releasePath, release) ||
        !QFile::rename(newSigned, signedPath)) {
        AError = QStringLiteral("cannot write the index in %1").arg(ADir);
        return false;
    }
    AOutputs << packagesPath << releasePath << signedPath;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Makes a signed update for the file server."));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("program"), QStringLiteral("The built program (becomes _Main.exe)."),
         QStringLiteral("file")},
        {QStringLiteral("version"),
         QStringLiteral("The new version, e.g. 1.0.6: one digit per part after the first."),
         QStringLiteral("version")},
        {QStringLiteral("key"), QStringLiteral("minisign secret key file."),
         QStringLiteral("file")},
        {QStringLiteral("out"), QStringLiteral("Root folder of the file server tree."),
         QStringLiteral("folder")},
        {QStringLiteral("kitlet"), QStringLiteral("Kitlet id (default 001_Sum)."),
         QStringLiteral("id"), QStringLiteral("001_Sum")},
        {QStringLiteral("extra"), QStringLiteral("An extra file, packed as _<name>_ (repeatable)."),
         QStringLiteral("file")},
        {QStringLiteral("rule"), QStringLiteral("A [Rules] line such as 1.05=ask (repeatable)."),
         QStringLiteral("line")},
        {QStringLiteral("minisign"), QStringLiteral("The minisign program (default: minisign)."),
         QStringLiteral("file"), QStringLiteral("minisign")},
        {QStringLiteral("apt"),
         QStringLiteral("Also make the APT repository <out>/apt, its InRelease signed by gpg with "
                        "this OpenPGP key (id or fingerprint)."),
         QStringLiteral("key")},
        {QStringLiteral("gnupg-home"),
         QStringLiteral("gpg's home folder that holds the --apt key (default: gpg's own)."),
         QStringLiteral("folder")},
        {QStringLiteral("package"),
         QStringLiteral("A Debian package of the release for the APT repository "
                        "(scripts/make-deb.sh; repeatable, one per architecture)."),
         QStringLiteral("file")},
    });
    p.process(app);
    for (const char* required : {"program", "version", "key", "out"})
        if (!p.isSet(QLatin1String(required)))
            return Fail(QStringLiteral("--%1 is required (see --help)").arg(required));

    if (p.isSet(QStringLiteral("apt")) != p.isSet(QStringLiteral("package")))
        return Fail(QStringLiteral("--apt and --package go together (see --help)"));

    const QString program = p.value(QStringLiteral("program"));
    if (!QFileInfo(program).isFile())
        return Fail(QStringLiteral("no program at %1").arg(program));
    const QString versionArg = p.value(QStringLiteral("version"));
    const double version = TxVersionString::VersionStrToFloat(versionArg);
    if (!(version > 0))
        return Fail(QStringLiteral("the version must be a number above 0"));
    // The program compares versions as the numbers they read as, so a text
    // that reads as another's number ("1.0.10" as 1.0.1) or out of order
    // would never be offered, or offered as older than it is.
    const QString readAs = TxVersionString::VersionText(version);
    const QString versionText = QString::number(version, 'f', QLocale::FloatingPointShortest);
    if (versionArg != readAs)
        return Fail(QStringLiteral("version \"%1\" reads as %2, the same number as %3; a version "
                                   "is read as its first part followed by the digits of the "
                                   "later parts as decimals, so each later part is one digit "
                                   "and the last is not 0")
                        .arg(versionArg, versionText, readAs));
    QString problem;
    if (!CheckPackages(p.values(QStringLiteral("package")), versionArg, problem))
        return Fail(problem);
    const QString kitlet = p.value(QStringLiteral("kitlet"));
    const QByteArray comment = TxMinisign::TrustedComment(kitlet, versionText);
    QString checkedKitlet;
    QString checkedVersion;
    if (!TxMinisign::ReadTrustedComment(comment, checkedKitlet, checkedVersion))
        return Fail(QStringLiteral("the kitlet id may hold letters, digits and \"_\" only"));
    const QString dir =
        QDir(p.value(QStringLiteral("out"))).filePath(QStringLiteral("update/Kitlets/") + kitlet);
    if (!QDir().mkpath(dir))
        return Fail(QStringLiteral("cannot create %1").arg(dir));
    const QString zipPath = dir + QLatin1Char('/') + kitlet + QStringLiteral(".zip");
    const QString sigPath = zipPath + QStringLiteral(".minisig");
    const QString txtPath = dir + QLatin1Char('/') + kitlet + QStringLiteral(".txt");
    QFile::remove(zipPath);
    QFile::remove(sigPath);

    const QByteArray password = TUpdateSettings::ZipPassword().toUtf8();
    int error = 0;
    zip_t* zip =
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr)
        return Fail(QStringLiteral("cannot create %1").arg(zipPath));
    bool ok = AddFile(zip, program, QStringLiteral("_Main.exe"), password, problem);
    for (const QString& extra : p.values(QStringLiteral("extra"))) {
        if (!ok)
            break;
        ok = AddFile(zip, extra, QLatin1Char('_') + QFileInfo(extra).fileName() + QLatin1Char('_'),
                     password, problem);
    }
    if (!ok) {
        zip_discard(zip);
        return Fail(problem);
    }
    if (zip_close(zip) != 0) {
        problem = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        return Fail(problem);
    }

    // The signature is made by minisign itself; its prompt for the key's
    // password reaches the terminal.
    const auto signFile = [&](const QString& AFile) {
        const QString signature = AFile + QStringLiteral(".minisig");
        QFile::remove(signature);
        QProcess sign;
        sign.setProcessChannelMode(QProcess::ForwardedChannels);
        sign.setInputChannelMode(QProcess::ForwardedInputChannel);
        sign.start(p.value(QStringLiteral("minisign")),
                   {QStringLiteral("-S"), QStringLiteral("-s"), p.value(QStringLiteral("key")),
                    QStringLiteral("-m"), AFile, QStringLiteral("-x"), signature,
                    QStringLiteral("-t"), QString::fromUtf8(comment)});
        return sign.waitForFinished(-1) && sign.exitStatus() == QProcess::NormalExit &&
               sign.exitCode() == 0 && QFileInfo(signature).isFile();
    };
    if (!signFile(zipPath)) {
        QFile::remove(zipPath);
        return Fail(QStringLiteral("signing failed"));
    }
    QStringList outputs{zipPath, sigPath};

    if (p.isSet(QStringLiteral("apt")) &&
        !MakeAptRepository(QDir(p.value(QStringLiteral("out"))).filePath(QStringLiteral("apt")),
                           p.values(QStringLiteral("package")), p.value(QStringLiteral("apt")),
                           p.value(QStringLiteral("gnupg-home")), outputs, problem))
        return Fail(problem);

    QString text = QStringLiteral("[Version]\r\nVersion1=%1\r\nVersion2=%1\r\n").arg(versionText);
    const QStringList rules = p.values(QStringLiteral("rule"));
    if (!rules.isEmpty())
        text += QStringLiteral("\r\n[Rules]\r\n") + rules.join(QStringLiteral("\r\n")) +
                QStringLiteral("\r\n");
    QSaveFile txt(txtPath);
    if (!txt.open(QIODevice::WriteOnly) || txt.write(text.toUtf8()) < 0 || !txt.commit())
        return Fail(QStringLiteral("cannot write %1").arg(txtPath));

    outputs << txtPath;
    for (const QString& file : outputs)
        std::printf("%s\n", qPrintable(file));
    return 0;
}
