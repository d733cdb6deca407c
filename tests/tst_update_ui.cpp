// The update's windows on the offscreen platform, and a whole update: a
// program folder at version 1.0.5, a local vendor site with a signed 1.0.6
// made by make-update, the manual check answered Yes, the download dialog,
// the replacement window, the restart and the clean-up of "_TempUpdate";
// and an installed program, which has pkexec run its package's upgrade.

#include "app/startup_code.h"
#include "gui_test_base.h"
#include "shell/main_form.h"
#include "test_http_server.h"
#include "update/ui/dlg_download_update_zip_file.h"
#include "update/ui/dlg_replace_master.h"
#include "update/ui/update_ui.h"
#include "update/update_download.h"
#include "update_test_tools.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

using namespace TUpdateTestTools;

// Runs the update's dialogs and entry points against a local HTTP server, with message box answers
// queued in advance through TMsgBoxSeam and files kept under the fixture F. The two long tests
// point KITLET_FILES_ROOT_URL at that server, take the real TUpdateEnvironment, and replace the
// fields that would reach outside the test. What was started, shown and requested is recorded and
// compared afterwards. Order matters throughout: answers are queued and the watchdog is told to
// expect a modal dialog before the call that opens it, because that call blocks.
class TestUpdateUi : public TGuiTestBase
{
    Q_OBJECT
private slots:
    void initTestCase() override;

    void downloadDialog_layoutProgressAndSuccess();
    void downloadDialog_failures_data();
    void downloadDialog_failures();
    void wholeUpdate_manualCheck_data();
    void wholeUpdate_manualCheck();
    void installedUpdate_startsThePackagesUpgradeThroughPkexec();

private:
};

namespace {

// A stand-in program: records its name and arguments when it runs.
bool WriteStandIn(const QString& APath, const QString& AWord, const QString& ALog)
{
    // "$*" is empty when the program starts without arguments, but the space before it stays, so
    // AWord "old" logs "old " plus a newline. The log is appended to, so a second start would show
    // as a second line.
    const QByteArray script =
        "#!/bin/sh\necho \"" + AWord.toUtf8() + " $*\" >> \"" + ALog.toUtf8() + "\"\n";
    // The file must exist before its mode can change. The execute bits are added to the
    // permissions it already has.
    return WriteFile(APath, script) &&
           QFile::setPermissions(APath, QFile::permissions(APath) | QFile::ExeOwner |
                                            QFile::ExeGroup | QFile::ExeOther);
}

} // namespace

// The base class sets up first. A failed check here makes Qt Test skip the test functions, so a
// missing minisign is reported once, with its remedy.
void TestUpdateUi::initTestCase()
{
    TGuiTestBase::initTestCase();
    QVERIFY2(!Minisign().isEmpty(), "minisign is installed by scripts/install-deps.sh");
}

void TestUpdateUi::downloadDialog_layoutProgressAndSuccess()
{
    TTestHttpServer server;
    QTemporaryDir site;
    server.Root = site.path();
    // 3 MiB, 3145728 bytes, which still fits the int that maxSeen uses.
    const QByteArray body(3 * 1024 * 1024, 'z');
    QVERIFY(WriteFile(site.filePath("a.zip"), body));
    QVERIFY(server.Listen());
    const QString local = F->Path("_TempUpdate/update.zip");
    // An archive left at the target path, so that Init has something to remove before the new
    // download.
    QVERIFY(WriteFile(local, "old archive of an earlier run"));

    TDlgDownloadUpdateZipFile dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("下载升级包"));
    QCOMPARE(dlg.size(), QSize(430, 142));
    QCOMPARE(dlg.ProgressBar1->geometry(), QRect(32, 68, 357, 17));
    QVERIFY(!dlg.ProgressBar1->accessibleName().isEmpty());
    QVERIFY(!dlg.lblDownloading->accessibleName().isEmpty());
    // The spaces around the address are deliberate: Init has to accept it untrimmed, and the
    // request checked below must still be for /a.zip.
    QVERIFY(dlg.Init("  " + server.RootUrl() + "/a.zip ", local));
    QVERIFY(!QFileInfo::exists(local)); // the old archive went first
    int maxSeen = 0;
    // Keeps the largest total the download reports; it has to equal the size of the body served.
    connect(dlg.Download1, &TDownload::OnDownloading, &dlg,
            [&](quint64, quint64 AMax) { maxSeen = qMax(maxSeen, int(AMax)); });
    F->Watchdog.Expecting = true;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY2(clock.elapsed() >= 200 + 500, "first tick, then the full bar for half a second");
    QCOMPARE(maxSeen, body.size());
    QCOMPARE(dlg.ProgressBar1->value(), dlg.ProgressBar1->maximum());
    QCOMPARE(ReadFile(local), body);
    QCOMPARE(server.Requests.size(), 1);
    // The query's value is left open; the path and the presence of rand are what is checked.
    QVERIFY(server.Requests.first().Path.startsWith("/a.zip?rand="));
    QCOMPARE(TMsgBoxSeam::Shown().size(), 0);
}

void TestUpdateUi::downloadDialog_failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<bool>("message");
    QTest::newRow("404 on the archive") << "/missing.zip" << false << true;
    // Closing the dialog is the user's own choice, so this row expects a rejected dialog without
    // an error message.
    QTest::newRow("close box during the transfer") << "/slow.zip" << true << false;
}

void TestUpdateUi::downloadDialog_failures()
{
    QFETCH(QString, path);
    QFETCH(bool, closeBox);
    QFETCH(bool, message);
    TTestHttpServer server;
    // Returning false leaves the request to the server's ordinary handling, which is how
    // /missing.zip fails.
    server.Handler = [](const TTestHttpRequest& R, QTcpSocket* S) {
        if (R.PathOnly() != "/slow.zip")
            return false;
        // Promises 100000 bytes but sends 100 every 50 ms, so the full body would take about 50
        // seconds. The transfer is therefore still running when the dialog is closed.
        S->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        // The socket owns the timer and is also the connection's context, so no write can happen
        // after the socket is gone.
        auto* t = new QTimer(S);
        QObject::connect(t, &QTimer::timeout, S, [S]() { S->write(QByteArray(100, 'z')); });
        t->start(50);
        return true;
    };
    QVERIFY(server.Listen());
    const QString local = F->Path("_TempUpdate/update.zip");
    TDlgDownloadUpdateZipFile dlg;
    dlg.Init(server.RootUrl() + path, local);
    if (closeBox)
        connect(dlg.Download1, &TDownload::OnDownloading, &dlg, [&](quint64 AProgress, quint64) {
            // Waits for the first bytes, so that the close hits a transfer in progress and not one
            // still connecting.
            if (AProgress > 0)
                dlg.close(); // the close box
        });
    else
        TMsgBoxSeam::SetNextAnswer(1);
    F->Watchdog.Expecting = true;
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    // Holds for both rows: neither an error reply nor an interrupted transfer may leave a partial
    // archive behind.
    QVERIFY(!QFileInfo::exists(local));
    if (message) {
        QCOMPARE(TMsgBoxSeam::Shown().size(), 1);
        QCOMPARE(TMsgBoxSeam::Shown().first().Text,
                 QStringLiteral("下载失败，请检查网络是否连接！或者服务器繁忙，请稍后再试！"));
        QCOMPARE(TMsgBoxSeam::Shown().first().Flag, 16);
    } else {
        QCOMPARE(TMsgBoxSeam::Shown().size(), 0);
    }
}

void TestUpdateUi::wholeUpdate_manualCheck_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("master and x.dll replaced, new master started") << false;
    QTest::newRow("x.dll locked: restored, old master started again") << true;
}

// Goes through the update in three stages: the running master downloads and unpacks, the
// replacement dialog swaps the files, and the next start cleans up. Both rows share the first
// stage; the lock is applied just before the swap.
void TestUpdateUi::wholeUpdate_manualCheck()
{
    QFETCH(bool, locked);
    const QString dir = F->Dir.path() + "/";
    const QString log = dir + "ran.txt";
    // The installed program, renamed by its user, and a library beside it.
    QVERIFY(WriteStandIn(dir + "My Sum", "old", log));
    QVERIFY(WriteFile(dir + "x.dll", "old dll"));

    // The vendor's release 1.0.6, made with the release tool.
    QTemporaryDir site;
    QTemporaryDir build;
    // Built under the vendor's file name, while the installed copy is "My Sum". The update has to
    // keep the user's name.
    QVERIFY(WriteStandIn(build.filePath("Kitlets_001_Sum"), "new", log));
    QVERIFY(WriteFile(build.filePath("x.dll"), "new dll"));
    QProcess tool;
    tool.start(KITLET_MAKE_UPDATE,
               {"--program", build.filePath("Kitlets_001_Sum"), "--version", "1.0.6", "--key",
                SecretKey(), "--out", site.path(), "--extra", build.filePath("x.dll"), "--rule",
                "1.05=ask", "--minisign", Minisign()});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    const QString published = site.filePath("update/Kitlets/001_Sum/001_Sum");
    // The three-part version 1.0.6 is published as the number 1.06, in the same form as the 1.05
    // of the running program and of the rule.
    QCOMPARE(QString::fromUtf8(ReadFile(published + ".txt")),
             QStringLiteral(
                 "[Version]\r\nVersion1=1.06\r\nVersion2=1.06\r\n\r\n[Rules]\r\n1.05=ask\r\n"));
    QVERIFY(QFileInfo::exists(published + ".zip.minisig"));

    TTestHttpServer server;
    server.Root = site.path();
    QVERIFY(server.Listen());
    // Set before the form and the update environment are created, so that whatever reads it finds
    // the local server.
    qputenv("KITLET_FILES_ROOT_URL", server.RootUrl().toUtf8());

    // The master at 1.0.5: the manual check, answered Yes.
    QStringList started;
    bool terminated = false;
    {
        TMainForm form;
        QVERIFY(form.IsStartupSuccess);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TUpdateParamRecord r = TUpdate_UI::GetUpdateParams();
        QCOMPARE(r.CurrentVersion, 1.05);
        TUpdateEnvironment e = TUpdate_UI::GetEnvironment();
        // The running executable is this test, so the name of the program to replace is given
        // explicitly. The key is the one matching the secret key that signed the release.
        e.MasterExeName = "My Sum";
        e.PublicKey = PublicKeyText();
        // Records the start instead of performing it: the program comes first in the list, its
        // arguments after it. Returning true reports a successful start.
        e.StartProgram = [&](const QString& AProgram, const QStringList& AArgs, const QString&) {
            started << AProgram << AArgs;
            return true;
        };
        // The real action would end the test process, so a flag stands in for it.
        e.Terminate = [&]() { terminated = true; };
        TMsgBoxSeam::SetNextAnswer(6);
        F->Watchdog.Expecting = true; // the download dialog is modal
        QVERIFY(TxFlashUpdateForMaster2019::Update_Manual(r, e));
        F->Watchdog.Expecting = false;
        QVERIFY(!form.isVisible()); // the master's window closed
    }
    qunsetenv("KITLET_FILES_ROOT_URL");
    QVERIFY(terminated);
    const QString work = dir + "_TempUpdate/";
    // The user's file name travels to the replacement program as an argument; this is the sole
    // link between the two stages.
    QCOMPARE(started, (QStringList{work + "_Main.exe", "MasterExeName=My Sum"}));
    QVERIFY(QFileInfo(work + "_Main.exe").isExecutable());
    // The new library waits in the work folder under a decorated name; the installed x.dll is not
    // replaced until the next stage.
    QCOMPARE(ReadFile(work + "_x.dll_"), QByteArray("new dll"));

    // The replacement step, as "_TempUpdate/_Main.exe" runs it.
    bool immutable = false;
    if (locked) {
        // An immutable file cannot be renamed, even by root, which imitates a library in use.
        // Setting the flag needs privileges and file system support, so the row is skipped unless
        // chattr returns 0.
        immutable = QProcess::execute("chattr", {"+i", dir + "x.dll"}) == 0;
        if (!immutable)
            QSKIP("this file system cannot lock a file against renaming (chattr +i)");
    }
    TMsgBoxSeam::SetNextAnswer(1);
    bool ended = false;
    QElapsedTimer clock;
    {
        // mid(1) drops the program path and leaves the arguments, from which the master's name "My
        // Sum" is read back.
        TDlgReplaceMaster dlg(work, TxFlashUpdateForMain::GetMasterFileName(started.mid(1)));
        dlg.OnEnd = [&]() { ended = true; };
        QCOMPARE(dlg.windowTitle(), QStringLiteral("软件升级，请稍候..."));
        QCOMPARE(dlg.size(), QSize(423, 150));
        QVERIFY(!dlg.lblNow->accessibleName().isEmpty());
        clock.start();
        dlg.show();
        dlg.close(); // the close box
        // The dialog must ignore the close box, since stopping halfway could leave old and new
        // files mixed.
        QVERIFY(dlg.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(ended, 15000);
        QVERIFY2(clock.elapsed() > 4000, "waits for the master to end");
        QCOMPARE(dlg.windowTitle(),
                 locked ? QStringLiteral("软件升级，请稍候...") : QStringLiteral("升级成功！"));
    }
    // Cleared before the comparisons below, because a failing one returns at once and the flag
    // would keep the temporary folder from being deleted.
    if (immutable)
        QProcess::execute("chattr", {"-i", dir + "x.dll"});
    // The first message was the question answered Yes in the first stage; index 1 is the result of
    // the replacement.
    QCOMPARE(TMsgBoxSeam::Shown().size(), 2);
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Text,
             locked ? QStringLiteral("升级失败！旧文件x.dll正在使用中，无法升级替换。")
                    : QStringLiteral("恭喜，升级成功！按确定后打开新软件。"));
    QCOMPARE(ReadFile(dir + "x.dll"), locked ? QByteArray("old dll") : QByteArray("new dll"));
    // No backup may remain in either row: after success it is no longer needed, and after the
    // failure it has been put back under its own name.
    QVERIFY(!QFileInfo::exists(dir + "My Sum_bak"));
    QVERIFY(!QFileInfo::exists(dir + "x.dll_bak"));
    // The master starts again: the new one, or after the failure the old one.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(ReadFile(log)),
                              QString(locked ? "old \n" : "new \n"), 10000);
    QVERIFY(QFileInfo(dir + "My Sum").isExecutable());

    // The master's next start removes the work folder.
    TUpdate_UI::RegisterHooks();
    // Cleared after registration, so that the form below starts without an automatic update check.
    TShellHooks::Get().UpdateAuto = nullptr;
    TMainForm next;
    QVERIFY(next.IsStartupSuccess);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(work), 6000);
}

// An installed copy must not replace its own files. The test shows that the check ends in starting
// pkexec, with the program folder untouched and the form still open.
void TestUpdateUi::installedUpdate_startsThePackagesUpgradeThroughPkexec()
{
    // The vendor's release 1.0.6; its packages wait in the APT repository.
    QTemporaryDir site;
    QVERIFY(WriteFile(site.filePath("update/Kitlets/001_Sum/001_Sum.txt"),
                      "[Version]\r\nVersion1=1.06\r\nVersion2=1.06\r\n"));
    TTestHttpServer server;
    server.Root = site.path();
    QVERIFY(server.Listen());
    qputenv("KITLET_FILES_ROOT_URL", server.RootUrl().toUtf8());
    // Installed: the data apart from the program folder; the computer has
    // the package's source and pkexec.
    TApp::SetDataDirOverride(F->Path("home/.local/share/motong/001_Sum"));
    const QString source = F->Path("etc/apt/sources.list.d/motong-sum.sources");
    const QString pkexec = F->Path("usr/bin/pkexec");
    QVERIFY(WriteFile(source, "Types: deb\n"));
    QVERIFY(WriteStandIn(pkexec, "pkexec", F->Path("pkexec.log")));
    QString script;
    {
        TMainForm form;
        QVERIFY(form.IsStartupSuccess);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Listed once the form is up, so files made during its start do not count as changes by
        // the update.
        const QStringList programFolder = QDir(F->Dir.path()).entryList(QDir::Files);
        TUpdateEnvironment e = TUpdate_UI::GetEnvironment();
        QVERIFY(e.Installed);
        // Where the package puts them, fixed when the program was built.
        QCOMPARE(e.AptSourceFile, QStringLiteral("/etc/apt/sources.list.d/motong-sum.sources"));
        QCOMPARE(e.UpgradeScript, TApp::InstalledDir() + "/apt-upgrade");
        QCOMPARE(e.Pkexec, QStringLiteral("/usr/bin/pkexec"));
        QVERIFY(QFileInfo(e.UpgradeScript).isAbsolute());
        // Kept outside the block for the comparison after the form is gone.
        script = e.UpgradeScript;
        // Replaced after the built-in paths were checked, so the test needs neither the real
        // package source nor the real pkexec.
        e.AptSourceFile = source;
        e.Pkexec = pkexec;
        // Answers are used in the order they are queued, so these two follow the order of the
        // messages.
        TMsgBoxSeam::SetNextAnswer(6); // the new version: yes
        TMsgBoxSeam::SetNextAnswer(1); // the upgrade started: OK
        QVERIFY(TxFlashUpdateForMaster2019::Update_Manual(TUpdate_UI::GetUpdateParams(), e));
        QVERIFY(form.isVisible()); // the program goes on
        QCOMPARE(QDir(F->Dir.path()).entryList(QDir::Files), programFolder);
        QVERIFY(!QFileInfo::exists(F->Path("_TempUpdate")));
    }
    qunsetenv("KITLET_FILES_ROOT_URL");
    TApp::SetDataDirOverride(QString());
    // pkexec went through the desktop's launcher with the package's script alone.
    QCOMPARE(F->StartedPrograms, QStringList{pkexec + " " + script});
    // One request, for the version text: the archive is never fetched, as the package manager
    // supplies the new version.
    QCOMPARE(server.Requests.size(), 1);
    QCOMPARE(server.Requests.first().PathOnly(), QByteArray("/update/Kitlets/001_Sum/001_Sum.txt"));
    QCOMPARE(TMsgBoxSeam::Shown().size(), 2);
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Text,
             QStringLiteral("正在用系统的软件包管理器从墨桐软件源升级到新版本 V1.06，"
                            "请在弹出的窗口中输入密码确认。\r\n升级完成后，请重新启动本软件。"));
    QCOMPARE(TMsgBoxSeam::Shown().at(1).Caption, QStringLiteral("升级"));
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestUpdateUi)
#include "tst_update_ui.moc"
