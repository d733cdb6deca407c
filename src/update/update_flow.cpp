#include "update/update_flow.h"

#include "appcore/app_context.h"
#include "update/http_get.h"
#include "update/update_signature.h"
#include "update/update_zip.h"
#include "util/msg_seam.h"
#include "util/number_text.h"
#include "util/text_utils.h"
#include "util/url_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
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
const QString kUnsignedText = QStringLiteral("升级包签名校验失败，已拒绝安装！#13#10"
                                             "升级包可能已被篡改，或者下载不完整，请稍后再试。");

// Fetches the version file; false when the check stops here (AAnswer holds
// the error text or the body).
bool FetchVersionFile(const TUpdateParamRecord& R, QString& AAnswer)
{
    return TxIdHttp::HttpGet_GetResponseText(R.RemoteTxtUrl, AAnswer, kVersionTimeOut);
}

} // namespace

TUpdateEnvironment TUpdateEnvironment::Default()
{
    TUpdateEnvironment e;
    e.ExeDir = TApp::GetExeDirWithSlant();
    e.MasterExeName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    e.PublicKey = TxMinisign::BuiltInPublicKey();
    e.StartProgram = [](const QString& AProgram, const QStringList& AArguments,
                        const QString& AWorkingDir) {
        return QProcess::startDetached(AProgram, AArguments, AWorkingDir);
    };
    e.Terminate = []() { QCoreApplication::quit(); };
    e.Installed = TApp::IsInstalled();
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        downloads = QDir::homePath();
    e.PackageDir = downloads + QLatin1Char('/');
#ifdef KITLET_PACKAGE_ARCH
    e.PackageArch = QStringLiteral(KITLET_PACKAGE_ARCH);
#endif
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

bool TxFlashUpdateForMaster2019::Update_Auto(const TUpdateParamRecord& R,
                                             const TUpdateEnvironment& E)
{
    if (E.PublicKey.trimmed().isEmpty())
        return false;
    QString body;
    if (!FetchVersionFile(R, body) || body.isEmpty())
        return false;
    QString version;
    double server = 0;
    if (!TMyIniUtils::GetServerVersion(body, version, server) || R.CurrentVersion >= server)
        return false;
    const QString action = TMyIniUtils::GetActionName(body, R.CurrentVersion);
    bool accepted = false;
    if (action.compare(QLatin1String("ask"), Qt::CaseInsensitive) == 0)
        accepted = TMsgSeam::MsgBox(NewVersionText(version), NewVersionCaption(version), 36) == 6;
    else if (action.compare(QLatin1String("force"), Qt::CaseInsensitive) == 0) {
        TMsgSeam::MsgBox(NewVersionText(version), NewVersionCaption(version), 64);
        accepted = true;
    }
    return accepted && InstallRelease(R, E, version, body);
}

bool TxFlashUpdateForMaster2019::Update_Manual(const TUpdateParamRecord& R,
                                               const TUpdateEnvironment& E)
{
    if (E.PublicKey.trimmed().isEmpty()) {
        TMsgSeam::MsgBox(kNoKeyText, kFailedCaption, 16);
        return false;
    }
    QString body;
    if (!FetchVersionFile(R, body)) {
        TMsgSeam::MsgBox(QStringLiteral("网络连接失败，无法检测新版本，请重试！#13#10#13#10") +
                             body,
                         kFailedCaption, 16);
        return false;
    }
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
    if (R.CurrentVersion >= server) {
        TMsgSeam::MsgBox(
            QStringLiteral("您使用的软件版本为V%1，已经是最新版本，不需要升级！"
                           "#13#10#13#10如果您对软件有任何意见或者建议，可以直接联系我们。")
                .arg(R.CurrentVersion, 0, 'f', 2),
            QStringLiteral("升级"), 64);
        return false;
    }
    if (TMsgSeam::MsgBox(NewVersionText(version), NewVersionCaption(version), 36) != 6)
        return false;
    return InstallRelease(R, E, version, body);
}

QString TxFlashUpdateForMaster2019::UpdateDir(const QString& AExeDir)
{
    return AExeDir + QStringLiteral("_TempUpdate/");
}

QString TxFlashUpdateForMaster2019::SignatureUrl(const QString& AZipUrl)
{
    // The "rand" pair goes behind the file name, so it never becomes part of it.
    const qsizetype q = AZipUrl.indexOf(QLatin1Char('?'));
    if (q < 0)
        return AZipUrl + QStringLiteral(".minisig");
    return AZipUrl.left(q) + QStringLiteral(".minisig") + AZipUrl.mid(q);
}

QString TxFlashUpdateForMaster2019::PackageUrl(const QString& AZipUrl, const QString& AName)
{
    const qsizetype q = AZipUrl.indexOf(QLatin1Char('?'));
    const QString path = q < 0 ? AZipUrl : AZipUrl.left(q);
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + AName;
}

QString TxFlashUpdateForMaster2019::InstallCommand(const QString& APackagePath)
{
    // Quoted for the shell, so a folder with blanks or quotes pastes as it is.
    QString quoted = APackagePath;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QStringLiteral("sudo apt install '%1'").arg(quoted);
}

bool TxFlashUpdateForMaster2019::IsWantedRelease(const QByteArray& ATrustedComment,
                                                 const TUpdateParamRecord& R,
                                                 const QString& AServerVersion)
{
    QString kitlet;
    QString version;
    if (!TxMinisign::ReadTrustedComment(ATrustedComment, kitlet, version))
        return false;
    const double signedVersion = TxVersionString::VersionStrToFloat(version);
    return kitlet == R.KitletId &&
           signedVersion == TxVersionString::VersionStrToFloat(AServerVersion) &&
           signedVersion > R.CurrentVersion;
}

bool TxFlashUpdateForMaster2019::DownloadZip_UnZip_WinExec(const TUpdateParamRecord& R,
                                                           const TUpdateEnvironment& E,
                                                           const QString& AServerVersion)
{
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
    const QString zipPath = UpdateDir(E.ExeDir) + QStringLiteral("update.zip");
    bool result = false;
    if (E.ShowDownloadDialog && E.ShowDownloadDialog(R.RemoteZipUrl, zipPath)) {
        // Nothing from the archive is unpacked, let alone run, unless the
        // vendor's key signed it as the release the version file announces.
        QByteArray signature;
        QByteArray comment;
        QString error;
        const bool fetched = TxIdHttp::HttpGet_GetResponseBytes(
            TxUrl::AddRand(SignatureUrl(R.RemoteZipUrl)), signature, error, kSignatureTimeOut);
        if (fetched && TxMinisign::VerifyFile(zipPath, signature, E.PublicKey, error, &comment) &&
            IsWantedRelease(comment, R, AServerVersion)) {
            result = UnZipAndRunMain(zipPath, R.ZipPassword, E);
        } else {
            TMsgSeam::MsgBox(kUnsignedText, kFailedCaption, 16);
            DeleteUpdateDir(E.ExeDir);
        }
    }
    QFile::remove(zipPath);
    return result;
}

bool TxFlashUpdateForMaster2019::InstallRelease(const TUpdateParamRecord& R,
                                                const TUpdateEnvironment& E,
                                                const QString& AServerVersion,
                                                const QString& AVersionText)
{
    if (!E.Installed)
        return DownloadZip_UnZip_WinExec(R, E, AServerVersion);
    const QString name = TMyIniUtils::GetPackageFileName(AVersionText, E.PackageArch);
    if (name.isEmpty()) {
        TMsgSeam::MsgBox(QStringLiteral("服务器上没有适合本机（%1）的新版本安装包，"
                                        "请稍后再试，或者到官方网站下载新版本安装。")
                             .arg(E.PackageArch),
                         kFailedCaption, 16);
        return false;
    }
    return DownloadPackage_AndHandOver(R, E, AServerVersion, name);
}

bool TxFlashUpdateForMaster2019::DownloadPackage_AndHandOver(const TUpdateParamRecord& R,
                                                             const TUpdateEnvironment& E,
                                                             const QString& AServerVersion,
                                                             const QString& APackageName)
{
    if (E.PublicKey.trimmed().isEmpty()) {
        TMsgSeam::MsgBox(kNoKeyText, kFailedCaption, 16);
        return false;
    }
    if (!QDir().mkpath(E.PackageDir)) {
        TMsgSeam::MsgBox(QStringLiteral("无法创建下载文件夹，请稍后再试！#13#10%1")
                             .arg(CutForMessage(QDir::toNativeSeparators(E.PackageDir))),
                         kFailedCaption, 16);
        return false;
    }
    const QString url = PackageUrl(R.RemoteZipUrl, APackageName);
    const QString path = E.PackageDir + APackageName;
    // The file keeps a name no installer takes until its signature is checked.
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    if (!E.ShowDownloadDialog || !E.ShowDownloadDialog(url, part)) {
        QFile::remove(part);
        return false;
    }
    QByteArray signature;
    QByteArray comment;
    QString error;
    const bool verified = TxIdHttp::HttpGet_GetResponseBytes(TxUrl::AddRand(SignatureUrl(url)),
                                                             signature, error, kSignatureTimeOut) &&
                          TxMinisign::VerifyFile(part, signature, E.PublicKey, error, &comment) &&
                          IsWantedRelease(comment, R, AServerVersion);
    if (!verified || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(part, path)) {
        QFile::remove(part);
        TMsgSeam::MsgBox(verified ? QStringLiteral("无法保存安装包，请稍后再试！#13#10%1")
                                        .arg(CutForMessage(QDir::toNativeSeparators(path)))
                                  : kUnsignedText,
                         kFailedCaption, 16);
        return false;
    }

    const QString shown = CutForMessage(QDir::toNativeSeparators(path));
    const TUpdateEnvironment::THandOver how =
        E.InstallPackage ? E.InstallPackage(path) : TUpdateEnvironment::THandOver::None;
    const QString restart =
        QStringLiteral("#13#10安装完成后，请重新启动本软件。#13#10#13#10安装包：");
    switch (how) {
    case TUpdateEnvironment::THandOver::SoftwareCentre:
        TMsgSeam::MsgBox(QStringLiteral("新版本的安装包已经下载并校验，正在用软件中心打开它，"
                                        "请在软件中心里点击“安装”。") +
                             restart + shown,
                         kUpdateCaption, 64);
        return true;
    case TUpdateEnvironment::THandOver::PackageTool:
        TMsgSeam::MsgBox(QStringLiteral("新版本的安装包已经下载并校验，正在用系统的软件包管理器"
                                        "安装它，请在弹出的窗口中输入密码确认。") +
                             restart + shown,
                         kUpdateCaption, 64);
        return true;
    case TUpdateEnvironment::THandOver::None:
        break;
    }
    TMsgSeam::MsgBox(QStringLiteral("新版本的安装包已经下载并校验，但本机没有可以安装它的程序。"
                                    "#13#10请打开终端，运行下面的命令安装：#13#10#13#10%1"
                                    "#13#10#13#10安装包所在的文件夹：#13#10%2")
                         .arg(InstallCommand(path), CutForMessage(QDir::toNativeSeparators(
                                                        QDir::cleanPath(E.PackageDir)))),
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
    const bool complete = unzipped == TxVclZip::TResult::Ok &&
                          QFileInfo(outDir + QStringLiteral("_Main.exe")).isFile();
    QFile::remove(AZipPath);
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
    return E.StartProgram(UpdateDir(E.ExeDir) + QStringLiteral("_Main.exe"),
                          {QStringLiteral("MasterExeName=") + E.MasterExeName}, E.ExeDir);
}

bool TxFlashUpdateForMaster2019::DeleteUpdateDir(const QString& AExeDir)
{
    QDir dir(UpdateDir(AExeDir));
    if (dir.exists())
        dir.removeRecursively();
    return !dir.exists();
}

bool TxFlashUpdateForMaster2019::DeleteUpdateDir_WithTimer(QTimer* ATimer, const QString& AExeDir)
{
    if (ATimer == nullptr)
        return true;
    ATimer->setInterval(500);
    const int attempts = ATimer->property(kTimerTag).toInt() + 1;
    ATimer->setProperty(kTimerTag, attempts);
    if (attempts > 10)
        ATimer->stop();
    if (DeleteUpdateDir(AExeDir))
        ATimer->stop();
    return true;
}
