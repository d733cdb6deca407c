// The shared database's password in a real desktop keyring: the program's
// own QtKeychain path (TDbPassword and the "数据库连接设置" dialog) against
// gnome-keyring-daemon on a private session bus (test_secret_service.h),
// checked from outside with secret-tool; and the message of a desktop
// without a keyring, on that bus before the keyring runs and with no bus.

#include "appcore/db_password.h"
#include "backup/ui/dlg_database_connection.h"
#include "gui_test_base.h"
#include "options/options.h"
#include "test_secret_service.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// What the dialog says on a desktop without a keyring.
const QString NoKeyringNote =
    QStringLiteral("没有可用的密钥环（桌面没有运行密钥环服务），密码只在本次运行中有效，"
                   "下次启动时需要重新输入。");
const QString KeyringNote = QStringLiteral("密码保存在桌面的密钥环中，不写入任何文件。");

// The server the dialog's options name, and the key of its password.
const QString Server = QStringLiteral("kasse-pc/3051");
const QString Database = QStringLiteral("motong");
const QString User = QStringLiteral("kasse");

// The attributes QtKeychain gives an item: the program's service name and
// the key.
QStringList ItemOf(const QString& AKey)
{
    return {QStringLiteral("server"), QStringLiteral("motong-sum"), QStringLiteral("user"), AKey};
}

} // namespace

class TestKeyring : public TGuiTestBase
{
    Q_OBJECT

private slots:
    void initTestCase() override;
    void cleanupTestCase();
    void init() override;
    void cleanup() override;

    // Runs first: the library connects to the first bus it finds and keeps it.
    void noKeyring_passwordKeptForTheSession_data();
    void noKeyring_passwordKeptForTheSession();
    void keyring_storesReadsReplacesAndForgets();

private:
    // The dialog of a program whose options name the server; its note and
    // the password it filled in.
    void OpenDialog(QString& ANote, QString& APassword);
    TTestSecretService FService;
};

void TestKeyring::initTestCase()
{
    TGuiTestBase::initTestCase();
    qunsetenv("KITLET_DB_PASSWORD");
    const QStringList missing = TTestSecretService::MissingPrograms();
    if (!missing.isEmpty()) {
        const QString why =
            QStringLiteral("not installed (scripts/install-deps.sh): ") + missing.join(", ");
        // A machine set up by the install script has them all.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    const QString why = FService.StartBus();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestKeyring::cleanupTestCase()
{
    FService.Stop();
}

void TestKeyring::init()
{
    TGuiTestBase::init();
    // The test's own bus, never the user's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", FService.Address().toUtf8());
    TDbPassword::ClearSession();
}

void TestKeyring::cleanup()
{
    FService.StopKeyring();
    TDbPassword::ClearSession();
    TGuiTestBase::cleanup();
}

void TestKeyring::OpenDialog(QString& ANote, QString& APassword)
{
    TOptions options(F->Path("Options.ini"), "Sum", 1);
    options.Database->Server = Server;
    options.Database->Database = Database;
    options.Database->User = User;
    TDlgDatabaseConnection dlg(nullptr, &options);
    ANote = dlg.lblPasswordStore->text();
    APassword = dlg.edtPassword->text();
}

void TestKeyring::noKeyring_passwordKeptForTheSession_data()
{
    QTest::addColumn<bool>("busRuns");
    // No bus first: once connected, the library stays on its bus.
    QTest::newRow("no session bus") << false;
    QTest::newRow("a session bus without a keyring") << true;
}

void TestKeyring::noKeyring_passwordKeptForTheSession()
{
    QFETCH(bool, busRuns);
    if (!busRuns)
        qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + F->Path("no-bus-here")).toUtf8());
    QVERIFY(!FService.IsOnBus(TTestSecretService::ServiceName));

    QString reason = QStringLiteral("unset");
    QVERIFY(!TDbPassword::KeyringAvailable(&reason));
    QCOMPARE(reason, QString("桌面没有运行密钥环服务"));
    QString note;
    QString password;
    OpenDialog(note, password);
    QCOMPARE(note, NoKeyringNote);
    QCOMPARE(password, QString());

    // The password is kept for this run only.
    const QString key = TDbPassword::Key(User, Server, Database);
    reason = QStringLiteral("unset");
    QVERIFY(!TDbPassword::Store(key, "Kasse-密码-1", &reason));
    QCOMPARE(reason, QString("桌面没有运行密钥环服务"));
    OpenDialog(note, password);
    QCOMPARE(password, QString("Kasse-密码-1"));
    TDbPassword::ClearSession(); // the next run
    QCOMPARE(TDbPassword::Read(key), QString());
}

void TestKeyring::keyring_storesReadsReplacesAndForgets()
{
    const QString why = FService.StartKeyring();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QString reason = QStringLiteral("unset");
    QVERIFY2(TDbPassword::KeyringAvailable(&reason), qPrintable(reason));
    QCOMPARE(reason, QString());

    const QString key = TDbPassword::Key(User, Server, Database);
    const QString archive = TDbPassword::Key(User, Server, QStringLiteral("archive"));
    const QString first = QStringLiteral("Kasse-密码-1");
    const QString second = QStringLiteral("Kasse-密码-2 mit Leerzeichen");
    QVERIFY2(TDbPassword::Store(key, first, &reason), qPrintable(reason));
    QCOMPARE(reason, QString());
    QVERIFY(TDbPassword::Store(archive, "archive-pw"));

    // Stored: another client of the keyring finds it under the program's name.
    bool found = false;
    QCOMPARE(FService.Lookup(ItemOf(key), found), first);
    QVERIFY(found);
    // Read: the next run gets it from the keyring, also in the dialog.
    TDbPassword::ClearSession();
    QCOMPARE(TDbPassword::Read(key), first);
    TDbPassword::ClearSession();
    QString note;
    QString password;
    OpenDialog(note, password);
    QCOMPARE(note, KeyringNote);
    QCOMPARE(password, first);

    // Replaced: one item per key, holding the new password.
    QVERIFY2(TDbPassword::Store(key, second, &reason), qPrintable(reason));
    TDbPassword::ClearSession();
    QCOMPARE(TDbPassword::Read(key), second);
    QCOMPARE(FService.Lookup(ItemOf(key), found), second);
    QCOMPARE(FService.CountItems(ItemOf(key)), 1);
    QCOMPARE(FService.CountItems(ItemOf(archive)), 1);

    // The keyring's files hold no password in clear.
    QDirIterator files(FService.KeyringHome(), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    int keyrings = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        keyrings += f.fileName().endsWith(".keyring") ? 1 : 0;
        QVERIFY2(!bytes.contains(second.toUtf8()) && !bytes.contains(first.toUtf8()),
                 qPrintable(f.fileName()));
    }
    QVERIFY(keyrings > 0);

    // Forgotten: gone from the session and the keyring; the other key stays.
    TDbPassword::Forget(key);
    QCOMPARE(TDbPassword::Read(key), QString());
    FService.Lookup(ItemOf(key), found);
    QVERIFY(!found);
    QCOMPARE(TDbPassword::Read(archive), QString("archive-pw"));

    // The keyring going away while the program runs: said as on a desktop
    // without one, and the session keeps the password.
    FService.StopKeyring();
    QVERIFY(!TDbPassword::Store(key, first, &reason));
    QCOMPARE(reason, QString("桌面没有运行密钥环服务"));
    QCOMPARE(TDbPassword::Read(key), first);
}

QTEST_MAIN(TestKeyring)
#include "tst_keyring.moc"
