// The desktop launcher starts real programs: fake ones first on PATH note
// the environment they were given, which must hold the user's ordinary
// variables and neither the database password nor a Firebird login.

#include "desktop/xwin.h"
#include "util/child_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Starts the desktop's helper programs through TxWin with a shell script of the same name first on
// PATH, and reads the environment that the script wrote down. Before each row init makes a new bin
// folder, changes PATH and sets three login variables to telltale values, and cleanup takes all of
// that back. One test asks TxChildEnvironment directly which names it holds back; the other checks
// what really arrives in a started process.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withheldVariables_data();
    void withheldVariables();
    void startedPrograms_getNoPassword_data();
    void startedPrograms_getNoPassword();

private:
    // A program named AName in the fake bin folder that writes its
    // environment into ASeen (whole, under a temporary name first).
    void WriteFake(const QString& AName, const QString& ASeen);

    std::unique_ptr<QTemporaryDir> FBin;
    // PATH as it was before init put the fake folder in front; cleanup writes it back.
    QByteArray FPath;
};

void TestDesktop::init()
{
    FBin = std::make_unique<QTemporaryDir>();
    QVERIFY(FBin->isValid());
    FPath = qgetenv("PATH");
    // The old PATH stays behind the fake folder, because the fake script itself needs env and mv
    // from there.
    qputenv("PATH", QFile::encodeName(FBin->path()) + ':' + FPath);
    qputenv("KITLET_DB_PASSWORD", "pw-of-the-program");
    qputenv("ISC_PASSWORD", "pw-of-the-shell");
    qputenv("ISC_USER", "login-of-the-shell");
}

void TestDesktop::cleanup()
{
    qputenv("PATH", FPath);
    qunsetenv("KITLET_DB_PASSWORD");
    qunsetenv("ISC_PASSWORD");
    qunsetenv("ISC_USER");
    FBin.reset();
}

void TestDesktop::WriteFake(const QString& AName, const QString& ASeen)
{
    const QString path = FBin->filePath(AName);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The rename comes last, so ASeen exists only with its full content and the test may read it
    // as soon as it appears.
    f.write(
        QStringLiteral("#!/bin/sh\nenv > '%1.part' && mv '%1.part' '%1'\n").arg(ASeen).toUtf8());
    f.close();
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestDesktop::withheldVariables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withheld");
    QTest::newRow("program's password") << "KITLET_DB_PASSWORD" << true;
    QTest::newRow("client's password") << "ISC_PASSWORD" << true;
    QTest::newRow("client's user") << "ISC_USER" << true;
    QTest::newRow("client's role") << "ISC_ROLE" << true;
    QTest::newRow("home") << "HOME" << false;
    QTest::newRow("engine's folder") << "FIREBIRD" << false;
    QTest::newRow("other program setting") << "KITLET_TEST_DATA" << false;
    QTest::newRow("lower case is another name") << "isc_password" << false;
}

void TestDesktop::withheldVariables()
{
    QFETCH(QString, name);
    QFETCH(bool, withheld);
    QCOMPARE(TxChildEnvironment::Withheld(name), withheld);
    const QByteArray key = name.toLatin1();
    const bool had = qEnvironmentVariableIsSet(key.constData());
    const QByteArray before = qgetenv(key.constData());
    // Set here in any case, since an unset FIREBIRD would be absent from Get() without having been
    // withheld.
    qputenv(key.constData(), "x");
    const bool passed = TxChildEnvironment::Get().contains(name);
    // Put back before the last comparison, because a failing QCOMPARE returns at once and would
    // leave "x" behind for later rows.
    if (had)
        qputenv(key.constData(), before);
    else
        qunsetenv(key.constData());
    QCOMPARE(passed, !withheld);
}

void TestDesktop::startedPrograms_getNoPassword_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("how");
    QTest::newRow("terminal of the toolbox") << "x-terminal-emulator" << 0;
    QTest::newRow("browser for an address") << "xdg-open" << 1;
    QTest::newRow("file manager for a folder") << "xdg-open" << 2;
    QTest::newRow("program started alone") << "some-tool" << 3;
}

void TestDesktop::startedPrograms_getNoPassword()
{
    QFETCH(QString, program);
    QFETCH(int, how);
    const QString seen = FBin->filePath("environment.txt");
    WriteFake(program, seen);
    bool started = false;
    switch (how) {
    case 0:
        started = TxWin::StartDesktopTool(TxWin::TTool::Terminal);
        break;
    case 1:
        started = TxWin::Shell_OpenUrl_WithDefaultBrowser("https://www.motong.example/");
        break;
    case 2:
        started = TxWin::Shell_OpenFolder(FBin->path());
        break;
    default:
        started = TxWin::StartProgram(program, {"--version"});
        break;
    }
    QVERIFY(started);
    // A true result says only that the program was started, so the script's file is awaited for up
    // to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seen), 10000);
    QFile f(seen);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).split('\n');
    // QDir::homePath cleans the path, for example of a trailing slash, while the child gets the
    // raw variable, so either form counts.
    QVERIFY(lines.contains("HOME=" + QDir::homePath()) ||
            lines.contains("HOME=" + qEnvironmentVariable("HOME")));
    QVERIFY(lines.contains("PATH=" + qEnvironmentVariable("PATH")));
    for (const QString& line : lines) {
        QVERIFY2(!line.startsWith("KITLET_DB_PASSWORD=") && !line.startsWith("ISC_"),
                 qPrintable(line));
        // Each value set in init contains this piece, so a password passed on under some other
        // name is caught too.
        QVERIFY2(!line.contains("-of-the-"), qPrintable(line));
    }
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
