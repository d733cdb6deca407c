/*
 * Decides whether a newer release exists, gets the user's consent and installs it. Update_Auto and
 * Update_Manual take the same path from version file to comparison to question; the first gives up
 * silently where the second explains. Both end in InstallRelease, which hands an installed program
 * to the package manager and gives other copies the signed archive: download, check the signature,
 * unpack, start "_Main.exe", quit. The parameters and environment are passed through unchanged, so
 * what lasts between calls is the work folder on disk and the attempt count kept on the clean-up
 * timer.
 */
#include "update/update_flow.h"

#include "appcore/app_context.h"
#include "update/http_get.h"
#include "update/update_signature.h"
#include "update/update_zip.h"
#include "util/msg_seam.h"
#include "util/number_text.h"
#include "util/url_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int kVersionTimeOut = 5000;
constexpr int kSignatureTimeOut = 10000;
const char* const kTimerTag = "UpdateDirAttempts";

const QString kFailedCaption = QStringLiteral("升级失败");
const QString kUpdateCaption = QStringLiteral("升级");
const QString kNoKeyText =
    QStringLiteral("此版本的软件没有内置升级签名公钥，不能在线安装升级。#13#10"
                   "请到官方网站下载新版本安装。");
const QString kNoSourceText =
    QStringLiteral("此版本的软件安装包没有配置墨桐软件源，不能在线安装升级。#13#10"
                   "请到官方网站下载新版本安装。");
const QString kUnsignedText = QStringLiteral("升级包签名校验失败，已拒绝安装！#13#10"
                                             "升级包可能已被篡改，或者下载不完整，请稍后再试。");

// Fetches the version file; false when the check stops here (AAnswer holds
// the error text or the body).
bool FetchVersionFile(const TUpdateParamRecord& R, QString& AAnswer)
{
    // An answer such as 302 returns false without a message, so AAnswer then stays as the caller
    // passed it.
    return TxIdHttp::HttpGet_GetResponseText(R.RemoteTxtUrl, AAnswer, kVersionTimeOut);
}

} // namespace

TUpdateEnvironment TUpdateEnvironment::Default()
{
    // The functions for starting programs, showing the download and closing the main window are
    // not set here; the caller adds them, and the flow tests each before calling it.
    TUpdateEnvironment e;
    e.ExeDir = TApp::GetExeDirWithSlant();
    // The bare file name, without its folder: it is handed to "_Main.exe", which takes the folder
    // from its own location.
    e.MasterExeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    e.PublicKey = TxMinisign::BuiltInPublicKey();
    e.Terminate = []() { QCoreApplication::quit(); };
    e.Installed = TApp::IsInstalled();
    // Fixed where the package puts them: nothing a user sets reaches pkexec.
    e.AptSourceFile = QStringLiteral(KITLET_APT_SOURCE_FILE);
    e.UpgradeScript = TApp::InstalledDir() + QStringLiteral("/apt-upgrade");
    e.Pkexec = QStringLiteral("/usr/bin/pkexec");
    return e;
}

QString TxFlashUpdateForMaster2019::NewVersionCaption(const QString& AVersion)
{
    return QStringLiteral("发现新版本 V%1").arg(AVersion);
}

QString TxFlashUpdateForMaster2019::NewVersionText(const QString& AVersion)
{
    return QStringLiteral(
               "新版本软件 V%1 已经发布，请立即升级到最新版本！#13#10升级会保留原有数据！")
        .arg(AVersion);
}

bool TxFlashUpdateForMaster2019::CanInstallUpdates(const TUpdateEnvironment& E)
{
    // An installed program needs the package source, any other copy needs a key to check the
    // archive with. A key made of blanks counts as missing.
    return E.Installed ? QFileInfo::exists(E.AptSourceFile) : !E.PublicKey.trimmed().isEmpty();
}

bool TxFlashUpdateForMaster2019::Update_Auto(const TUpdateParamRecord& R,
                                             const TUpdateEnvironment& E)
{
    // Tested before the network is used, so a program that could not install a release does not
    // announce one.
    if (!CanInstallUpdates(E))
        return false;
    QString body;
    if (!FetchVersionFile(R, body) || body.isEmpty())
        return false;
    QString version;
    double server = 0;
    // An equal version is not an update: 2.0 against 2.0 stops here, 2.0 against 2.1 goes on.
    if (!TMyIniUtils::GetServerVersion(body, version, server) || R.CurrentVersion >= server)
        return false;
    // The server chooses how to proceed, depending on the version in use. "ask" needs the answer 6
    // to continue, "force" informs the user and continues regardless, and another action leaves
    // accepted false, so nothing is shown.
    const QString action = TMyIniUtils::GetActionName(body, R.CurrentVersion);
    bool accepted = false;
    if (action.compare(QLatin1String("ask"), Qt::CaseInsensitive) == 0)
        accepted = TMsgSeam::MsgBox(NewVersionText(version), NewVersionCaption(version), 36) == 6;
    else if (action.compare(QLatin1String("force"), Qt::CaseInsensitive) == 0) {
        TMsgSeam::MsgBox(NewVersionText(version), NewVersionCaption(version), 64);
        accepted = true;
    }
    return accepted && InstallRelease(R, E, version);
}

bool TxFlashUpdateForMaster2019::Update_Manual(const TUpdateParamRecord& R,
                                               const TUpdateEnvironment& E)
{
    if (!CanInstallUpdates(E)) {
        TMsgSeam::MsgBox(E.Installed ? kNoSourceText : kNoKeyText, kFailedCaption,
                         TMsgSeam::mbError);
        return false;
    }
    QString body;
    // body now holds the message of the network layer, which is added to the text. It is empty
    // when the server answered with a status that is not reported as an error.
    if (!FetchVersionFile(R, body)) {
        TMsgSeam::MsgBox(QStringLiteral("网络连接失败，无法检测新版本，请重试！#13#10#13#10") +
                             body,
                         kFailedCaption, 16);
        return false;
    }
    // Kept apart from the failed request: here the server did answer with status 200, but with
    // nothing in the body.
    if (body.isEmpty()) {
        TMsgSeam::MsgBox(QStringLiteral("检测失败，升级信息为空"), kFailedCaption, 16);
        return false;
    }
    QString version;
    double server = 0;
    if (!TMyIniUtils::GetServerVersion(body, version, server)) {
        TMsgSeam::MsgBox(QStringLiteral("配置文件校验失败，服务器的Version1和Version2不一致"),
                         kFailedCaption, 16);
        return false;
    }
    // A program newer than the server's release also ends here, so the check does not lead to a
    // downgrade. The version is shown with two decimals, 2.1 as V2.10.
    if (R.CurrentVersion >= server) {
        TMsgSeam::MsgBox(
            QStringLiteral("您使用的软件版本为V%1，已经是最新版本，不需要升级！"
                           "#13#10#13#10如果您对软件有任何意见或者建议，可以直接联系我们。")
                .arg(R.CurrentVersion, 0, 'f', 2),
            QStringLiteral("升级"), 64);
        return false;
    }
    // The manual check asks even when the server's action is "force", because it does not read the
    // action.
    if (TMsgSeam::MsgBox(NewVersionText(version), NewVersionCaption(version), 36) != 6)
        return false;
    return InstallRelease(R, E, version);
}

QString TxFlashUpdateForMaster2019::UpdateDir(const QString& AExeDir)
{
    return AExeDir + QStringLiteral("_TempUpdate/");
}

QString TxFlashUpdateForMaster2019::SignatureUrl(const QString& AZipUrl)
{
    // The "rand" pair goes behind the file name, so it never becomes part of it.
    const qsizetype q = AZipUrl.indexOf(QLatin1Char('?'));
    // "x.zip" becomes "x.zip.minisig", and "x.zip?rand=7" becomes "x.zip.minisig?rand=7".
    if (q < 0)
        return AZipUrl + QStringLiteral(".minisig");
    return AZipUrl.left(q) + QStringLiteral(".minisig") + AZipUrl.mid(q);
}

QString TxFlashUpdateForMaster2019::UpgradeCommand()
{
    return QStringLiteral("sudo apt-get update && sudo apt-get install --only-upgrade %1")
        .arg(QStringLiteral(KITLET_PACKAGE_NAME));
}

bool TxFlashUpdateForMaster2019::IsWantedRelease(const QByteArray& ATrustedComment,
                                                 const TUpdateParamRecord& R,
                                                 const QString& AServerVersion)
{
    QString kitlet;
    QString version;
    if (!TxMinisign::ReadTrustedComment(ATrustedComment, kitlet, version))
        return false;
    // Both version texts go through the same conversion, so equal texts give equal numbers and the
    // exact comparison below works.
    const double signedVersion = TxVersionString::VersionStrToFloat(version);
    // A valid signature alone is not enough, since older releases and other kitlets can carry one
    // too. With 2.0 in use and 3.0 announced, a signed 2.5 is refused because it is not the
    // announced release. The last test refuses anything that is not newer than the running
    // version.
    return kitlet == R.KitletId &&
           signedVersion == TxVersionString::VersionStrToFloat(AServerVersion) &&
           signedVersion > R.CurrentVersion;
}

bool TxFlashUpdateForMaster2019::DownloadZip_UnZip_WinExec(const TUpdateParamRecord& R,
                                                           const TUpdateEnvironment& E,
                                                           const QString& AServerVersion)
{
    // Repeats part of CanInstallUpdates, so this method keeps the rule when it is reached by
    // another way.
    if (E.PublicKey.trimmed().isEmpty()) {
        TMsgSeam::MsgBox(kNoKeyText, kFailedCaption, 16);
        return false;
    }
    // Whatever a failed run left in the work folder would be installed with
    // the new files.
    if (!DeleteUpdateDir(E.ExeDir)) {
        TMsgSeam::MsgBox(QStringLiteral("无法清空升级临时文件夹，请稍后再试！#13#10%1")
                             .arg(QDir::toNativeSeparators(UpdateDir(E.ExeDir))),
                         kFailedCaption, 16);
        return false;
    }
    // The folder has just been deleted; the download dialog creates it again for this path.
    const QString zipPath = UpdateDir(E.ExeDir) + QStringLiteral("update.zip");
    bool result = false;
    // A false result gets no message here: the dialog has reported the failure itself, or the user
    // closed it.
    if (E.ShowDownloadDialog && E.ShowDownloadDialog(R.RemoteZipUrl, zipPath)) {
        // Nothing from the archive is unpacked, let alone run, unless the
        // vendor's key signed it as the release the version file announces.
        QByteArray signature;
        QByteArray comment;
        QString error;
        // The signature has its own address next to the archive. If it cannot be fetched, the
        // archive is treated like one with a wrong signature.
        const bool fetched = TxIdHttp::HttpGet_GetResponseBytes(
            TxUrl::AddRand(SignatureUrl(R.RemoteZipUrl)), signature, error, kSignatureTimeOut);
        // The order counts: comment is filled by the verification, and its kitlet and version mean
        // something only after that has succeeded.
        if (fetched && TxMinisign::VerifyFile(zipPath, signature, E.PublicKey, error, &comment) &&
            IsWantedRelease(comment, R, AServerVersion)) {
            result = UnZipAndRunMain(zipPath, R.ZipPassword, E);
        } else {
            TMsgSeam::MsgBox(kUnsignedText, kFailedCaption, 16);
            DeleteUpdateDir(E.ExeDir);
        }
    }
    // Clears the archive after a failed or cancelled download. On the other paths it is already
    // gone, and removing a missing file does no harm.
    QFile::remove(zipPath);
    return result;
}

bool TxFlashUpdateForMaster2019::InstallRelease(const TUpdateParamRecord& R,
                                                const TUpdateEnvironment& E,
                                                const QString& AServerVersion)
{
    // The package manager owns the files of an installed program, so that way uses neither the
    // archive's address nor its password.
    return E.Installed ? UpgradeFromRepository(E, AServerVersion)
                       : DownloadZip_UnZip_WinExec(R, E, AServerVersion);
}

bool TxFlashUpdateForMaster2019::UpgradeFromRepository(const TUpdateEnvironment& E,
                                                       const QString& AServerVersion)
{
    // apt checks the repository's signature with the vendor's key the
    // package installed; the program hands root no file and no argument.
    const bool hasPkexec = QFileInfo(E.Pkexec).isExecutable();
    // True means that the upgrade was started, not that it is finished. The program keeps running
    // meanwhile, which is why the message asks for a restart afterwards.
    if (hasPkexec && E.StartProgram && E.StartProgram(E.Pkexec, {E.UpgradeScript}, QString())) {
        TMsgSeam::MsgBox(QStringLiteral("正在用系统的软件包管理器从墨桐软件源升级到新版本 V%1，"
                                        "请在弹出的窗口中输入密码确认。#13#10"
                                        "升级完成后，请重新启动本软件。")
                             .arg(AServerVersion),
                         kUpdateCaption, 64);
        return true;
    }
    // Reached when pkexec is missing or could not be started. The user is told which it was and
    // gets the command to run by hand.
    const QString why = hasPkexec ? QStringLiteral("无法启动系统的授权程序 pkexec，")
                                  : QStringLiteral("本机没有系统的授权程序 pkexec，");
    TMsgSeam::MsgBox(why + QStringLiteral("不能在这里直接升级。#13#10"
                                          "新版本 V%1 已经发布到墨桐软件源，系统的“软件更新”"
                                          "会提示您安装它；也可以打开终端，运行下面的命令升级："
                                          "#13#10#13#10%2")
                               .arg(AServerVersion, UpgradeCommand()),
                     kUpdateCaption, 48);
    return false;
}

bool TxFlashUpdateForMaster2019::UnZipAndRunMain(const QString& AZipPath, const QString& APassword,
                                                 const TUpdateEnvironment& E)
{
    const QString outDir = UpdateDir(E.ExeDir);
    QString problem;
    const TxVclZip::TResult unzipped =
        TxVclZip::UnZipAllFilesToDir(AZipPath, outDir, APassword, &problem);
    // An archive can unpack without an error and still lack "_Main.exe"; without that program
    // nobody would replace the files, so it counts as incomplete.
    const bool complete = unzipped == TxVclZip::TResult::Ok &&
                          QFileInfo(outDir + QStringLiteral("_Main.exe")).isFile();
    QFile::remove(AZipPath);
    // Tested before the general failure, so the user sees the offending path instead of advice to
    // download again. Files unpacked before the problem was found go with the folder.
    if (unzipped == TxVclZip::TResult::Unsafe) {
        TMsgSeam::MsgBox(
            QStringLiteral("升级包含有不安全的文件路径，已拒绝安装！#13#10%1").arg(problem),
            kFailedCaption, 16);
        DeleteUpdateDir(E.ExeDir);
        return false;
    }
    if (!complete) {
        TMsgSeam::MsgBox(QStringLiteral("升级包下载不完整，请稍后再试！"), kFailedCaption, 48);
        DeleteUpdateDir(E.ExeDir);
        return false;
    }
    // Nothing in the program folder outside the work folder has changed up to this point, so the
    // failures above leave the old program usable. The order is close, start, quit: the started
    // program waits more than 4000 ms before it replaces files, which gives this one time to end.
    if (E.CloseMainWindow)
        E.CloseMainWindow();
    RunMainExe(E);
    if (E.Terminate)
        E.Terminate();
    return true;
}

bool TxFlashUpdateForMaster2019::RunMainExe(const TUpdateEnvironment& E)
{
    if (!E.StartProgram)
        return false;
    // The name travels as one argument, for example "MasterExeName=abc", so that the replacement
    // step knows which program to start again. The working folder is the program's own, not the
    // work folder that is deleted later.
    return E.StartProgram(UpdateDir(E.ExeDir) + QStringLiteral("_Main.exe"),
                          {QStringLiteral("MasterExeName=") + E.MasterExeName}, E.ExeDir);
}

bool TxFlashUpdateForMaster2019::DeleteUpdateDir(const QString& AExeDir)
{
    QDir dir(UpdateDir(AExeDir));
    if (dir.exists())
        dir.removeRecursively();
    // Judged by what is left on disk: a folder that was never there counts as deleted, one with a
    // file that could not be removed does not.
    return !dir.exists();
}

bool TxFlashUpdateForMaster2019::DeleteUpdateDir_WithTimer(QTimer* ATimer, const QString& AExeDir)
{
    if (ATimer == nullptr)
        return true;
    // The first tick may come at another interval; the following ones are 500 ms apart, so that a
    // replacement program that is still ending can let go of its files.
    ATimer->setInterval(500);
    // The count is kept as a property of the timer, because this method is static and has no
    // object to hold it. An unset property reads as 0, so the first call is attempt 1.
    const int attempts = ATimer->property(kTimerTag).toInt() + 1;
    ATimer->setProperty(kTimerTag, attempts);
    // Attempts 1 to 10 leave the timer running if the folder remains. The 11th stops it but still
    // tries once more below, so a folder that cannot be deleted does not keep the timer busy
    // forever.
    if (attempts > 10)
        ATimer->stop();
    if (DeleteUpdateDir(AExeDir))
        ATimer->stop();
    return true;
}
