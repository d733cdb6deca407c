// The update library without windows: addresses, the version file rules,
// HTTP against a server on 127.0.0.1, signatures, unpacking, the file
// replacement, the check flows with the download done directly, and the
// popular kitlets list.

#include "msg_recorder.h"
#include "test_http_server.h"
#include "update/http_get.h"
#include "update/popular_kitlets.h"
#include "update/update_download.h"
#include "update/update_flow.h"
#include "update/update_replace.h"
#include "update/update_rules.h"
#include "update/update_signature.h"
#include "update/update_zip.h"
#include "update_test_tools.h"
#include "util/msg_seam.h"
#include "util/number_text.h"
#include "util/url_text.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace TUpdateTestTools;

namespace {

// Status 200 without a length, then a body that never ends.
void AnswerEndlessBody(QTcpSocket* ASocket)
{
    // With no Content-Length and with "Connection: close", the client cannot learn the body's size
    // beforehand. It has to count the bytes as they arrive, and that is what the size caps of
    // HttpGet_GetResponseText and TDownload are tested on.
    ASocket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    // The socket is the timer's parent and also the connection's context object. When the socket
    // is deleted the ticks end with it, so the lambda does not touch a dead pointer.
    auto* t = new QTimer(ASocket);
    QObject::connect(t, &QTimer::timeout, ASocket, [ASocket]() {
        // Writing pauses while 1 MB or more is still queued. One tick adds 64 KB, so the queue
        // stays below 1 MB + 64 KB even if the client reads slowly or has stopped reading.
        if (ASocket->bytesToWrite() < (1 << 20))
            ASocket->write(QByteArray(64 << 10, 'x'));
    });
    t->start(1);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first. A slot named
// X_data fills a table, and X then runs once per row, reading the columns with QFETCH by name and
// type. A column's name and type must therefore match in both. Tests share no files: those that
// need some make their own temporary folders and their own server on a free port.
class TestUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void url_catUrl_data();
    void url_catUrl();
    void url_addValue_data();
    void url_addValue();
    void url_addRandAndSlash();

    void rules_serverVersion_data();
    void rules_serverVersion();
    void rules_actionName_data();
    void rules_actionName();
    void releaseTool_versionTexts_data();
    void releaseTool_versionTexts();
    void releaseTool_aptRepository_data();
    void releaseTool_aptRepository();

    void http_get_data();
    void http_get();
    void http_sendsExactlyTheFixedHeaders();

    void signature_data();
    void signature();
    void signature_layoutAsTheMinisignToolReadsIt_data();
    void signature_layoutAsTheMinisignToolReadsIt();
    void signature_trustedCommentForm_data();
    void signature_trustedCommentForm();

    void unzip_data();
    void unzip();

    void replace_fileListByNames();
    void replace_success_keepsExecutableBit();
    void replace_failures_restoreEverything_data();
    void replace_failures_restoreEverything();

    void replace_unrestorableBackupIsKept();
    void check_flows_data();
    void check_flows();
    void download_stopsAtItsSizeCap_data();
    void download_stopsAtItsSizeCap();
    void check_withoutKeyAsksTheServerNothing_data();
    void check_withoutKeyAsksTheServerNothing();
    void archive_refusals_data();
    void archive_refusals();
    void installed_upgradesFromTheRepository_data();
    void installed_upgradesFromTheRepository();
    void cleanupTimer_elevenAttemptsAtMost();

    void popularKitlets_fromAnswer_data();
    void popularKitlets_fromAnswer();
    void popularKitlets_noRepeat();
    void popularKitlets_asyncWaitsForNothingAndEndsWithItsContext();

private:
    // The kitlet the update tests pass to TUpdateSettings and TUpdateParamRecord. Those tests also
    // spell the server path out as "update/Kitlets/001_Sum/001_Sum.txt", so a new value here must
    // be matched there.
    QString Kitlet = QStringLiteral("001_Sum");
};

// A failure in this slot makes Qt Test skip the test functions, so a machine without minisign or
// without the test key gets one clear message and not a long row of failed signature tests.
void TestUpdate::initTestCase()
{
    QVERIFY2(!Minisign().isEmpty(), "minisign is installed by scripts/install-deps.sh");
    QVERIFY(!PublicKeyText().isEmpty());
}

// CatUrl takes at most one slash from each side of the seam and puts one back, so the two parts
// join the same way whichever of them brought the slash.
void TestUpdate::url_catUrl_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slash both sides") << "http://h/"
                                      << "/a.txt"
                                      << "http://h/a.txt";
    QTest::newRow("slash on neither") << "http://h"
                                      << "a.txt"
                                      << "http://h/a.txt";
    QTest::newRow("root slash only") << "http://h/"
                                     << "a.txt"
                                     << "http://h/a.txt";
    QTest::newRow("path slash only") << "http://h"
                                     << "/a.txt"
                                     << "http://h/a.txt";
    QTest::newRow("double slash keeps one") << "http://h"
                                            << "//a"
                                            << "http://h//a";
    // An empty root still gets the separator, so the result is "/a" and not the relative "a".
    QTest::newRow("empty root") << ""
                                << "a"
                                << "/a";
}

void TestUpdate::url_catUrl()
{
    QFETCH(QString, root);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(TxUrl::CatUrl(root, path), expected);
}

// AddValue starts the query with "?" when the URL has none and goes on with "&" after that. A name
// that is already there leaves the URL as it is, with its old value.
void TestUpdate::url_addValue_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("encode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first pair uses ?") << "http://h/a"
                                       << "hd"
                                       << "1" << false << "http://h/a?hd=1";
    QTest::newRow("second pair uses &") << "http://h/a?hd=1"
                                        << "rand"
                                        << "7" << false << "http://h/a?hd=1&rand=7";
    QTest::newRow("present name kept") << "http://h/a?hd=1"
                                       << "hd"
                                       << "2" << false << "http://h/a?hd=1";
    QTest::newRow("present ignoring case") << "http://h/a?HD=1"
                                           << "hd"
                                           << "2" << false << "http://h/a?HD=1";
    // The name is looked for as text followed by "=", so "d" is found at the end of "id=1" and
    // nothing is added. A caller has to choose names that are not the tail of an earlier one.
    QTest::newRow("tail of another name counts") << "http://h/a?id=1"
                                                 << "d"
                                                 << "2" << false << "http://h/a?id=1";
    QTest::newRow("unencoded as it is") << "u"
                                        << "t"
                                        << "墨 桐" << false << "u?t=墨 桐";
    // Encoding works on the UTF-8 bytes: 墨 is the three bytes E5 A2 A8, and the blank becomes %20,
    // not "+". With encode false, as in the row before, the text goes in unchanged.
    QTest::newRow("encoded as UTF-8") << "u"
                                      << "t"
                                      << "墨 a" << true << "u?t=%E5%A2%A8%20a";
}

void TestUpdate::url_addValue()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, encode);
    QFETCH(QString, expected);
    QCOMPARE(TxUrl::AddValue(url, name, value, encode), expected);
}

void TestUpdate::url_addRandAndSlash()
{
    const QString withRand = TxUrl::AddRand(QStringLiteral("http://h/a"));
    // The value differs from call to call, so only its form is checked: one pair named rand made
    // of digits, with nothing after it.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^http://h/a\\?rand=\\d+$")).match(withRand).hasMatch(),
        qPrintable(withRand));
    // An address that already carries rand keeps it, by the same rule as AddValue. Adding it twice
    // therefore does no harm.
    QCOMPARE(TxUrl::AddRand(QStringLiteral("http://h/a?rand=5")),
             QStringLiteral("http://h/a?rand=5"));
    // The overload for numbers writes the short form: 1.05 stays "1.05" without digits from binary
    // rounding, and 1.0 becomes "1" without a point.
    QCOMPARE(TxUrl::AddValue(QStringLiteral("u"), QStringLiteral("v"), 1.05),
             QStringLiteral("u?v=1.05"));
    QCOMPARE(TxUrl::AddValue(QStringLiteral("u"), QStringLiteral("v"), 1.0),
             QStringLiteral("u?v=1"));
    QCOMPARE(TxUrl::TryAddLastSlash(QStringLiteral("a/"), QStringLiteral("/")),
             QStringLiteral("a/"));
    QCOMPARE(TxUrl::TryAddLastSlash(QStringLiteral("a"), QStringLiteral("/")),
             QStringLiteral("a/"));
    // The ending is compared without regard to case: "aX" already ends in "x", so nothing is
    // added.
    QCOMPARE(TxUrl::TryAddLastSlash(QStringLiteral("aX"), QStringLiteral("x")),
             QStringLiteral("aX"));
}

// A version file is accepted when Version1 and Version2 are the same text and that text reads as a
// number above 0. Section and key names ignore case, and blanks around a value are dropped.
void TestUpdate::rules_serverVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("version");
    QTest::addColumn<double>("number");
    QTest::newRow("equal") << "[Version]\r\nVersion1=1.06\r\nVersion2=1.06\r\n"
                           << true << "1.06" << 1.06;
    QTest::newRow("blanks trimmed, other key case") << "[version]\nversion1= 1.06 \nVERSION2=1.06\n"
                                                    << true << "1.06" << 1.06;
    // The comma is read as a decimal point for the number, 1.06, but the version text is handed
    // back as it stands in the file, "1,06".
    QTest::newRow("a comma for the point") << "[Version]\nVersion1=1,06\nVersion2=1,06\n"
                                           << true << "1,06" << 1.06;
    QTest::newRow("1.06 vs 1.07") << "[Version]\nVersion1=1.06\nVersion2=1.07\n"
                                  << false << "" << 0.0;
    // The two values are compared as text, before their numbers matter: "1.060" and "1.06" are
    // both 1.06 and are still refused.
    QTest::newRow("same number, other text") << "[Version]\nVersion1=1.060\nVersion2=1.06\n"
                                             << false << "" << 0.0;
    QTest::newRow("two points is no number") << "[Version]\nVersion1=1.0.6\nVersion2=1.0.6\n"
                                             << false << "" << 0.0;
    QTest::newRow("point and comma is no number") << "[Version]\nVersion1=1,0.6\nVersion2=1,0.6\n"
                                                  << false << "" << 0.0;
    QTest::newRow("zero") << "[Version]\nVersion1=0\nVersion2=0\n" << false << "" << 0.0;
    QTest::newRow("missing") << "[Version]\nVersion1=1.06\n" << false << "" << 0.0;
    QTest::newRow("empty text") << "" << false << "" << 0.0;
}

void TestUpdate::rules_serverVersion()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, version);
    QFETCH(double, number);
    // The file is the vendor's: the user's decimal separator does not matter.
    for (const QChar separator : {QChar('.'), QChar(',')}) {
        // The separator is a setting shared by the whole process. It is put back right after the
        // call and before the checks, because a failing QCOMPARE returns from the function at once
        // and would leave the comma in force for the tests that follow.
        TxNumberFormat::SetDecimalSeparator(separator);
        // A start value no row contains. When the file is refused, it must still be there
        // afterwards, which shows that GetServerVersion does not hand out a half-read version.
        QString v = QStringLiteral("unchanged");
        double f = -1;
        const bool read = TMyIniUtils::GetServerVersion(text, v, f);
        TxNumberFormat::ResetDecimalSeparator();
        QCOMPARE(read, ok);
        QCOMPARE(v, ok ? version : QStringLiteral("unchanged"));
        if (ok)
            QCOMPARE(f, number);
    }
}

// A rule is a line "version=action" or "range=action". The lines are tried from top to bottom, and
// the first one that covers the current version and has an action gives the result. If none does,
// the result is empty.
void TestUpdate::rules_actionName_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<double>("current");
    QTest::addColumn<QString>("action");
    QTest::newRow("no rules") << "" << 1.05 << "";
    QTest::newRow("single version") << "1.05=ask" << 1.05 << "ask";
    QTest::newRow("other version") << "1.04=ask" << 1.05 << "";
    // Three lines, of which the second and the third both match 1.05. The upper one wins, so the
    // answer is "ask" and not "force". The order of lines in the file therefore matters.
    QTest::newRow("first that applies wins") << "1.04=force\n1.05=ask\n1.05=force" << 1.05 << "ask";
    QTest::newRow("@ prefix") << "@1.05=ask" << 1.05 << "ask";
    QTest::newRow("question marks removed") << "?1.05?=?force" << 1.05 << "force";
    // A round bracket leaves its bound out and a square one includes it. For [1.0,1.05) the
    // version 1.05 lies outside, so the search goes on to the next line and finds "ask". The next
    // row shows 1.04 inside the same range.
    QTest::newRow("range excludes its upper bound")
        << "[1.0,1.05)=force\n1.05=ask" << 1.05 << "ask";
    QTest::newRow("range includes") << "[1.0,1.05)=force\n1.05=ask" << 1.04 << "force";
    QTest::newRow("closed range") << "(1.0,1.05]=force" << 1.05 << "force";
    // A matching line without an action does not end the search. The line below it is still tried,
    // and so is the one after a line that has no "=" at all.
    QTest::newRow("empty action skipped") << "1.05=\n1.05=ask" << 1.05 << "ask";
    QTest::newRow("line without =") << "1.05\n1.05=ask" << 1.05 << "ask";
    // GetActionName does not judge the action. A word it does not know reaches the caller, and
    // check_flows has a row showing that an automatic check then stays silent.
    QTest::newRow("unknown action returned as is") << "1.05=later" << 1.05 << "later";
    QTest::newRow("question mark inside the action") << "1.05=a?sk" << 1.05 << "ask";
    // Outside brackets a comma is a decimal sign: "1,05" is the version 1.05. The next row makes
    // sure it is not taken for a range from 1 to 5, which would cover 1.5.
    QTest::newRow("a comma for the point in a lone version") << "1,05=ask" << 1.05 << "ask";
    QTest::newRow("a lone comma version is not a range") << "1,05=ask" << 1.5 << "";
    QTest::newRow("range bounds keep their points") << "[1.0,1.05)=force" << 1.0 << "force";
    // Inside brackets the comma parts the two bounds, so decimals must be written with points
    // there. "[1,0,1,05)" has three commas and no clear pair of bounds, so the rule does not
    // apply.
    QTest::newRow("comma decimals in a range are not read") << "[1,0,1,05)=force" << 1.04 << "";
}

void TestUpdate::rules_actionName()
{
    QFETCH(QString, rules);
    QFETCH(double, current);
    QFETCH(QString, action);
    // The rules go below a complete [Version] section, so the text has the shape of a real version
    // file and the rules have to be found in their own section.
    const QString text =
        QStringLiteral("[Version]\nVersion1=1.06\nVersion2=1.06\n[Rules]\n") + rules;
    for (const QChar separator : {QChar('.'), QChar(',')}) {
        TxNumberFormat::SetDecimalSeparator(separator);
        const QString got = TMyIniUtils::GetActionName(text, current);
        TxNumberFormat::ResetDecimalSeparator();
        QCOMPARE(got, action);
    }
}

void TestUpdate::releaseTool_versionTexts_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("result"); // the version file's number, or the refusal
    QTest::newRow("three parts") << "1.0.6"
                                 << "1.06";
    QTest::newRow("the next of 1.0.9") << "1.1"
                                       << "1.1";
    QTest::newRow("four parts") << "1.2.3.4"
                                << "1.234";
    QTest::newRow("a whole number") << "2"
                                    << "2";
    QTest::newRow("below 1") << "0.0.1"
                             << "0.01";
    // "1.0.10" reads as 1.010, which is the number 1.01 and leads back to "1.0.1". Releasing it
    // would look like a step back from 1.0.9, that is 1.09, so a part may have one digit only.
    QTest::newRow("a part of two digits")
        << "1.0.10"
        << "version \"1.0.10\" reads as 1.01, the same number as 1.0.1;";
    QTest::newRow("the number's own spelling")
        << "1.06"
        << "version \"1.06\" reads as 1.06, the same number as 1.0.6;";
    QTest::newRow("a trailing 0") << "1.1.0"
                                  << "version \"1.1.0\" reads as 1.1, the same number as 1.1;";
    QTest::newRow("a trailing 0 in two parts")
        << "1.10"
        << "version \"1.10\" reads as 1.1, the same number as 1.1;";
    QTest::newRow("a leading 0") << "01.0.6"
                                 << "version \"01.0.6\" reads as 1.06, the same number as 1.0.6;";
    // The letters and the dash drop out of "1.0.6-rc1", leaving the digits of 1.0.6.1. The number
    // 1.061 would rank above 1.06, so the text is refused and not shortened silently.
    QTest::newRow("letters are skipped")
        << "1.0.6-rc1"
        << "version \"1.0.6-rc1\" reads as 1.061, the same number as 1.0.6.1;";
    QTest::newRow("an empty part") << "1..6"
                                   << "version \"1..6\" reads as 1.6, the same number as 1.6;";
    QTest::newRow("a point at the end") << "3."
                                        << "version \"3.\" reads as 3, the same number as 3;";
    QTest::newRow("zero") << "0.0"
                          << "the version must be a number above 0";
}

void TestUpdate::releaseTool_versionTexts()
{
    QFETCH(QString, version);
    QFETCH(QString, result);
    QTemporaryDir build;
    QTemporaryDir site;
    QVERIFY(WriteFile(build.filePath("Kitlets_001_Sum"), "#!/bin/sh\n"));
    QProcess tool;
    // The real release tool runs as a process of its own, with its output going to a temporary
    // folder. The exit code, the error text and the files left behind are what can be observed.
    tool.start(KITLET_MAKE_UPDATE,
               {"--program", build.filePath("Kitlets_001_Sum"), "--version", version, "--key",
                SecretKey(), "--out", site.path(), "--minisign", Minisign()});
    QVERIFY(tool.waitForFinished(60000));
    const QString error = QString::fromUtf8(tool.readAllStandardError());
    const QString txt = site.filePath("update/Kitlets/001_Sum/001_Sum.txt");
    // The result column holds either a number or the beginning of a refusal. Refusals begin with a
    // letter, so the first character decides which of the two outcomes is expected.
    if (result.front().isDigit()) {
        QVERIFY2(tool.exitCode() == 0, qPrintable(error));
        QCOMPARE(QString::fromUtf8(ReadFile(txt)),
                 QStringLiteral("[Version]\r\nVersion1=%1\r\nVersion2=%1\r\n").arg(result));
        // The text and the number it reads as lead to each other.
        QCOMPARE(TxVersionString::VersionText(TxVersionString::VersionStrToFloat(version)),
                 version);
    } else {
        // A refusal ends with exit code 1. Only the beginning of the message is compared, so the
        // tool may go on after the semicolon with advice. No update folder may exist, which means
        // the version is judged before anything is written.
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY2(error.startsWith("make-update: " + result), qPrintable(error));
        QVERIFY(!QFileInfo::exists(site.filePath("update")));
    }
}

// One row builds a full repository. The other two must be refused: a package whose version differs
// from the release, and --apt given without --package.
void TestUpdate::releaseTool_aptRepository_data()
{
    QTest::addColumn<QString>("packageVersion"); // empty: no --package
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the release's package") << "1.0.6"
                                           << "";
    QTest::newRow("a package of another version")
        << "1.0.5"
        << "motong-sum_1.0.5_testarch.deb holds version 1.0.5, not the release's 1.0.6";
    QTest::newRow("a repository without a package") << ""
                                                    << "--apt and --package go together";
}

void TestUpdate::releaseTool_aptRepository()
{
    QFETCH(QString, packageVersion);
    QFETCH(QString, refusal);
    QTemporaryDir build;
    QTemporaryDir site;
    // GnuPG gets a home folder of its own, so the test neither sees nor changes the keys of the
    // user who runs it, and the keys vanish with the folder.
    QTemporaryDir gnupg;
    // Runs gpg in that home and returns true if it ended with exit code 0 within a minute. --batch
    // keeps it from asking questions nobody would answer. The output is collected when the caller
    // passes a place for it, as the key exports do.
    const auto gpg = [&](const QStringList& AArgs, QByteArray* AOutput = nullptr) {
        QProcess p;
        p.start("gpg", QStringList{"--homedir", gnupg.path(), "--batch", "--quiet"} + AArgs);
        const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
        if (AOutput)
            *AOutput = p.readAllStandardOutput();
        return ok;
    };
    // Both keys have an empty passphrase, so signing needs no dialog. The second key signs
    // nothing: it serves at the end to show that its keyring does not accept the signature.
    QVERIFY(gpg({"--passphrase", "", "--quick-gen-key", "Archive <archive@motong.example>",
                 "ed25519", "sign", "never"}));
    QVERIFY(gpg({"--passphrase", "", "--quick-gen-key", "Stranger <stranger@motong.example>",
                 "ed25519", "sign", "never"}));
    QByteArray keyring;
    QByteArray strangerKeyring;
    QVERIFY(gpg({"--export", "archive@motong.example"}, &keyring));
    QVERIFY(gpg({"--export", "stranger@motong.example"}, &strangerKeyring));
    QVERIFY(WriteFile(build.filePath("archive.gpg"), keyring));
    QVERIFY(WriteFile(build.filePath("stranger.gpg"), strangerKeyring));

    const QString debName = "motong-sum_" + packageVersion + "_testarch.deb";
    const QString deb = build.filePath(debName);
    // Without a version no package is built. debName then holds a name without a version, which
    // goes unused because that row ends in the refusal below.
    if (!packageVersion.isEmpty()) {
        QVERIFY(WriteFile(build.filePath("pkg/DEBIAN/control"),
                          "Package: motong-sum\nVersion: " + packageVersion.toUtf8() +
                              "\nArchitecture: testarch\nMaintainer: Test <t@example.org>\n"
                              "Description: test\n"));
        QVERIFY(WriteFile(build.filePath("pkg/usr/share/doc/motong-sum/x"), "x"));
        // dpkg-deb needs just a control file and a tree to pack. --root-owner-group records the
        // files as owned by root, so the test can build the package as an ordinary user.
        QCOMPARE(QProcess::execute("dpkg-deb",
                                   {"--build", "--root-owner-group", build.filePath("pkg"), deb}),
                 0);
    }
    QVERIFY(WriteFile(build.filePath("Kitlets_001_Sum"), "#!/bin/sh\n"));
    QStringList args{"--program",    build.filePath("Kitlets_001_Sum"),
                     "--version",    "1.0.6",
                     "--key",        SecretKey(),
                     "--out",        site.path(),
                     "--minisign",   Minisign(),
                     "--apt",        "archive@motong.example",
                     "--gnupg-home", gnupg.path()};
    if (!packageVersion.isEmpty())
        args << "--package" << deb;
    QProcess tool;
    tool.start(KITLET_MAKE_UPDATE, args);
    QVERIFY(tool.waitForFinished(60000));
    // gpg starts an agent in the background for its home folder. It is stopped here, ahead of the
    // checks on the tool's result, since a failed check leaves the function and the agent would
    // outlive the temporary folder.
    QProcess::execute("gpgconf", {"--homedir", gnupg.path(), "--kill", "gpg-agent"});
    const QString error = QString::fromUtf8(tool.readAllStandardError());
    if (!refusal.isEmpty()) {
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY2(error.startsWith("make-update: ") && error.contains(refusal), qPrintable(error));
        // The whole output folder has to be empty, not just apt/: the tool must check the package
        // before it writes the version file, or a refused release would be half published.
        QCOMPARE(QDir(site.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        return;
    }
    QVERIFY2(tool.exitCode() == 0, qPrintable(error));
    // The version file names no package: installed programs ask apt.
    QCOMPARE(QString::fromUtf8(ReadFile(site.filePath("update/Kitlets/001_Sum/001_Sum.txt"))),
             QStringLiteral("[Version]\r\nVersion1=1.06\r\nVersion2=1.06\r\n"));
    const QString apt = site.filePath("apt/");
    QCOMPARE(ReadFile(apt + debName), ReadFile(deb));
    const QByteArray packages = ReadFile(apt + "Packages");
    // The hash is worked out here from the package itself, so the entry in Packages is compared
    // with an independent value and not with one the tool produced.
    const QByteArray debHash =
        QCryptographicHash::hash(ReadFile(deb), QCryptographicHash::Sha256).toHex();
    // The index is split into lines and whole lines are compared. A plain text search for
    // "Version: 1.0.6" would also be satisfied by "Version: 1.0.60".
    for (const QByteArray& line : {QByteArray("Package: motong-sum"), QByteArray("Version: 1.0.6"),
                                   "Filename: ./" + debName.toUtf8(), "SHA256: " + debHash})
        QVERIFY2(packages.split('\n').contains(line), line.constData());
    const QByteArray release = ReadFile(apt + "Release");
    // Release lists the hash, the size and the name of Packages. This closes a chain: the
    // signature covers Release, Release fixes Packages, and Packages fixes the package by its
    // SHA256. A change to one file means the files above it have to be made again.
    QVERIFY2(release.split('\n').contains(
                 " " + QCryptographicHash::hash(packages, QCryptographicHash::Sha256).toHex() +
                 " " + QByteArray::number(packages.size()) + " Packages"),
             release.constData());
    // InRelease is Release, signed by the archive key and by no other.
    const auto verify = [&](const QString& AKeyring, QByteArray& ASigned) {
        QProcess v;
        v.start("gpgv", {"--keyring", AKeyring, "--output", "-", apt + "InRelease"});
        const bool ok = v.waitForFinished(30000) && v.exitCode() == 0;
        ASigned = v.readAllStandardOutput();
        return ok;
    };
    QByteArray signedText;
    QVERIFY(verify(build.filePath("archive.gpg"), signedText));
    QCOMPARE(signedText, release);
    QVERIFY(!verify(build.filePath("stranger.gpg"), signedText));
}

// The three outcomes are the body with true, the client's error text with false, and false with
// the output text left alone. The timeout is in milliseconds.
void TestUpdate::http_get_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("timeOut");
    QTest::addColumn<bool>("ok");
    // "<error>": a message of the client, "<unchanged>": the text as it was.
    QTest::addColumn<QString>("text");
    QTest::newRow("200 UTF-8 body") << "/ok" << 5000 << true << "墨桐 1.06";
    // The server claims GBK but sends UTF-8, and the right text still comes out: the body is read
    // as UTF-8 whatever the header says.
    QTest::newRow("UTF-8 body declared as GBK") << "/gbk" << 5000 << true << "墨桐 1.06";
    QTest::newRow("404 gives the error text") << "/missing" << 5000 << false << "<error>";
    // A redirect and a 204 are neither success nor an error with a message. The function returns
    // false and the caller's text stays as it was, so a caller cannot rely on finding a reason
    // there.
    QTest::newRow("redirect not followed") << "/redirect" << 5000 << false << "<unchanged>";
    QTest::newRow("204 other status") << "/nocontent" << 5000 << false << "<unchanged>";
    // The timeout counts silence, not total time. The answer takes 6 × 300 = 1800 ms, more than
    // the limit of 800 ms, but no gap is longer than 300 ms, so it succeeds.
    QTest::newRow("trickle stays alive") << "/trickle" << 800 << true << "abcdef";
    QTest::newRow("silence times out") << "/silent" << 500 << false << "<error>";
    // The body is 1048576 + 1 bytes, one more than the cap. The next row reaches the same cap
    // without an announced length, so the bytes received must be counted as well.
    QTest::newRow("body above 1 MB") << "/huge" << 5000 << false << "服务器的回应超过1 MB的上限";
    QTest::newRow("endless body without a length")
        << "/endless" << 5000 << false << "服务器的回应超过1 MB的上限";
}

void TestUpdate::http_get()
{
    QFETCH(QString, path);
    QFETCH(int, timeOut);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    TTestHttpServer server;
    QList<QTcpSocket*> held;
    // The handler returns true for a path it has dealt with. For "/missing" it returns false and
    // the server answers by itself, which the 404 row depends on.
    server.Handler = [&](const TTestHttpRequest& R, QTcpSocket* S) {
        const QByteArray p = R.PathOnly();
        if (p == "/ok")
            TTestHttpServer::Answer(S, 200, QStringLiteral("墨桐 1.06").toUtf8(),
                                    "text/plain; charset=utf-8");
        else if (p == "/gbk")
            TTestHttpServer::Answer(S, 200, QStringLiteral("墨桐 1.06").toUtf8(),
                                    "text/plain; charset=gbk");
        else if (p == "/redirect")
            TTestHttpServer::Answer(S, 302, "moved", "text/plain", "Location: /ok\r\n");
        else if (p == "/nocontent")
            TTestHttpServer::Answer(S, 204, "");
        else if (p == "/trickle") {
            // Six bytes 300 ms apart: 1.8 s in all, never 800 ms without data.
            S->write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\n");
            auto* t = new QTimer(S);
            // The counter must outlive this call of the handler, because the bytes are sent later
            // from timer ticks. The lambda shares ownership of it, and it is freed together with
            // the connection.
            auto sent = std::make_shared<int>(0);
            QObject::connect(t, &QTimer::timeout, S, [S, t, sent]() {
                S->write(QByteArray(1, char('a' + (*sent)++)));
                // After "f", the sixth byte, the timer stops before the connection closes, so no
                // tick writes to a closing socket. disconnectFromHost still sends what is queued.
                if (*sent == 6) {
                    t->stop();
                    S->disconnectFromHost();
                }
            });
            t->start(300);
        } else if (p == "/silent")
            held << S;
        else if (p == "/huge")
            TTestHttpServer::Answer(S, 200, QByteArray((1 << 20) + 1, 'x'));
        else if (p == "/endless")
            AnswerEndlessBody(S);
        else
            return false;
        return true;
    };
    QVERIFY(server.Listen());
    // A start text that no answer contains. It tells an output that was left alone from one that
    // was overwritten with an error.
    QString out = QStringLiteral("before");
    QCOMPARE(TxIdHttp::HttpGet_GetResponseText(server.RootUrl() + path, out, timeOut), ok);
    if (text == QLatin1String("<error>")) {
        // The wording of the client's error is not fixed, so three facts are checked: the text was
        // replaced, it is not empty, and it is not the page the server sent along with the 404.
        QVERIFY(out != QLatin1String("before"));
        QVERIFY(!out.isEmpty());
        QVERIFY(!out.contains(QLatin1String("not found"))); // no body
    } else if (text == QLatin1String("<unchanged>")) {
        QCOMPARE(out, QStringLiteral("before"));
    } else {
        QCOMPARE(out, text);
    }
    if (path == QLatin1String("/redirect"))
        QCOMPARE(server.Requests.size(), 1); // the Location was not asked for
}

// The server side sees what the client really sends. The values are compared whole, so a header
// that changes with the Qt version or the platform is noticed here.
void TestUpdate::http_sendsExactlyTheFixedHeaders()
{
    TTestHttpServer server;
    server.Handler = [](const TTestHttpRequest&, QTcpSocket* S) {
        TTestHttpServer::Answer(S, 200, "x");
        return true;
    };
    QVERIFY(server.Listen());
    QString out;
    QVERIFY(TxIdHttp::HttpGet_GetResponseText(server.RootUrl() + "/v.txt?rand=1", out, 5000));
    QCOMPARE(server.Requests.size(), 1);
    const TTestHttpRequest& r = server.Requests.first();
    QCOMPARE(r.Method, QByteArray("GET"));
    // Path keeps the query while PathOnly, used elsewhere, drops it. Here the query must arrive
    // unchanged.
    QCOMPARE(r.Path, QByteArray("/v.txt?rand=1"));
    QCOMPARE(r.Header("Accept"), QByteArray("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
                                            "application/x-shockwave-flash, */*"));
    QCOMPARE(r.Header("Accept-Language"), QByteArray("zh-cn"));
    QCOMPARE(r.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(r.Header("User-Agent"),
             QByteArray("Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                        "Gecko) Chrome/32.0.1667.0 Safari/537.36"));
    QVERIFY(r.Header("Cookie").isEmpty());
    QVERIFY(r.Header("Authorization").isEmpty());
}

// The first two rows are the two signature formats minisign can write, and both must be accepted.
// The others change one thing about the file, the key or the signature.
void TestUpdate::signature_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("valid");
    QTest::newRow("hashed form") << "hashed" << true;
    QTest::newRow("legacy form") << "legacy" << true;
    QTest::newRow("archive changed after signing") << "tampered" << false;
    QTest::newRow("signed with another key") << "otherkey" << false;
    QTest::newRow("trusted comment changed") << "comment" << false;
    QTest::newRow("not a signature") << "garbage" << false;
    QTest::newRow("empty") << "empty" << false;
}

void TestUpdate::signature()
{
    QFETCH(QString, how);
    QFETCH(bool, valid);
    QTemporaryDir dir;
    const QString file = dir.filePath("a.zip");
    // The content is 100003 bytes long, and the "tampered" case later changes just the last one,
    // so a check that read merely the beginning of the file would be caught.
    QVERIFY(WriteFile(file, QByteArray(100000, 'z') + "end"));
    QString key = SecretKey();
    // The archive is then signed correctly, but by a key whose public half is not the one given to
    // VerifyFile.
    if (how == QLatin1String("otherkey"))
        key = NewKeyPair(dir.path());
    QVERIFY(Sign(file, key, how == QLatin1String("legacy")));
    QByteArray sig = ReadFile(file + ".minisig");
    // The changes are made after signing. "enD" keeps the file's length and alters one byte. The
    // extra "x" leaves the file and its signature intact and breaks only the global signature,
    // which covers the comment.
    if (how == QLatin1String("tampered"))
        QVERIFY(WriteFile(file, QByteArray(100000, 'z') + "enD"));
    else if (how == QLatin1String("comment"))
        sig.replace("trusted comment: ", "trusted comment: x");
    else if (how == QLatin1String("garbage"))
        sig = "untrusted comment: x\nnot base64!\ntrusted comment: y\nAAAA\n";
    else if (how == QLatin1String("empty"))
        sig.clear();
    QString error;
    QCOMPARE(TxMinisign::VerifyFile(file, sig, PublicKeyText(), error), valid);
    // The error text is filled exactly when the check fails, so callers may show it without asking
    // first whether there is one.
    QCOMPARE(error.isEmpty(), valid);
}

void TestUpdate::signature_layoutAsTheMinisignToolReadsIt_data()
{
    // A signature file laid out from its four lines: U untrusted comment,
    // L signature, T trusted comment, G global signature. Each verdict is
    // the minisign tool's, and the test asks the tool again.
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<bool>("valid");
    QTest::newRow("as the tool writes it") << QByteArray("U\nL\nT\nG\n") << true;
    QTest::newRow("CR LF line ends") << QByteArray("U\r\nL\r\nT\r\nG\r\n") << true;
    QTest::newRow("no newline at the end") << QByteArray("U\nL\nT\nG") << true;
    QTest::newRow("lines after the fourth") << QByteArray("U\nL\nT\nG\nmore\n\nlines\n") << true;
    // S and H are the third and fourth line of a second signature whose comment ends in two
    // blanks. They belong together because the global signature covers the comment: if a reader
    // trimmed the blanks, H would no longer fit.
    QTest::newRow("trusted comment with trailing spaces") << QByteArray("U\nL\nS\nH\n") << true;
    QTest::newRow("empty untrusted comment")
        << QByteArray("untrusted comment: \nL\nT\nG\n") << true;
    // The four lines are recognised by their position and their exact prefix. This and the
    // following rows leave out, swap or insert a line, and nothing is searched for further down.
    QTest::newRow("no untrusted comment") << QByteArray("L\nT\nG\n") << false;
    QTest::newRow("untrusted comment without its space")
        << QByteArray("untrusted comment:x\nL\nT\nG\n") << false;
    QTest::newRow("untrusted comment not first") << QByteArray("L\nU\nT\nG\n") << false;
    QTest::newRow("trusted comment before the signature") << QByteArray("U\nT\nL\nG\n") << false;
    QTest::newRow("blank line") << QByteArray("U\n\nL\nT\nG\n") << false;
    QTest::newRow("blank first line") << QByteArray("\nU\nL\nT\nG\n") << false;
    QTest::newRow("two trusted comments, the right one last")
        << QByteArray("U\nL\ntrusted comment: other\nT\nG\n") << false;
    QTest::newRow("trusted comment without its space") << QByteArray("U\nL\nN\nG\n") << false;
    QTest::newRow("signature without padding") << QByteArray("U\nP\nT\nG\n") << false;
    // C and K are the global signature and the signature with one padding bit set. Base64 decoding
    // drops those bits, so the bytes are the same and the verdict is valid.
    QTest::newRow("global signature not canonical") << QByteArray("U\nL\nT\nC\n") << true;
    QTest::newRow("signature not canonical") << QByteArray("U\nK\nT\nG\n") << true;
    // A line's text ends at its first CR, and what follows up to the newline is ignored. This is
    // also why CR LF line ends are accepted.
    QTest::newRow("a CR ends a line's text")
        << QByteArray("U\rjunk\nL\r\nT\rjunk\nG\rjunk") << true;
    // QByteArrayLiteral takes the length from the literal. The plain constructor would stop at the
    // NUL byte and the row would hold just "U".
    QTest::newRow("NUL in the untrusted comment") << QByteArrayLiteral("U\0x\nL\nT\nG\n") << false;
    // Cut at the CR, this line would be a good signature, yet it is refused: the length is judged
    // on the whole line, before the CR is looked at.
    QTest::newRow("signature line longer than the tool reads")
        << QByteArray("U\nL\rxy\nT\nG\n") << false;
    QTest::newRow("trusted comment longer than the tool reads")
        << QByteArray("U\nL\nT") + QByteArray(8200, 'x') + "\nG\n"
        << false;
    QTest::newRow("signature line with a trailing space") << QByteArray("U\nL \nT\nG\n") << false;
    QTest::newRow("no global signature") << QByteArray("U\nL\nT\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestUpdate::signature_layoutAsTheMinisignToolReadsIt()
{
    QFETCH(QByteArray, layout);
    QFETCH(bool, valid);
    QTemporaryDir dir;
    const QString file = dir.filePath("a.zip");
    QVERIFY(WriteFile(file, "archive"));
    // Signs the file with the given comment and returns the signature file split at newlines, or
    // an empty list if the tool failed. The old signature is removed first, so a failed run cannot
    // pass off the one from the call before. The newline at the end adds an empty last item, which
    // is why the callers ask for at least 4.
    const auto lines = [&](const QByteArray& AComment) {
        const QString sigPath = file + ".minisig";
        QFile::remove(sigPath);
        QProcess p;
        p.start(Minisign(), {"-S", "-s", SecretKey(), "-m", file, "-x", sigPath, "-t",
                             QString::fromUtf8(AComment)});
        const bool signedOk = p.waitForFinished(30000) && p.exitCode() == 0;
        return signedOk ? ReadFile(sigPath).split('\n') : QList<QByteArray>();
    };
    const QList<QByteArray> plain = lines("kitlet:001_Sum version:1.06");
    const QList<QByteArray> spaced = lines("kitlet:001_Sum version:1.06  ");
    QVERIFY(plain.size() >= 4 && spaced.size() >= 4);
    // The signature's base64 ends in one "=", the global signature's in
    // "=="; the tool wants them, but not the bits the padding drops.
    QByteArray unpadded = plain.at(1);
    // Removes the single "=" and nothing else, so the line still holds the full data but is no
    // longer padded base64.
    unpadded.chop(1);
    // Moves the last character before the padding up by one. With one "=" that character carries 4
    // data bits and 2 unused ones, so its index is a multiple of 4, and with "==" it is a multiple
    // of 16. Adding 1 sets the lowest unused bit: "Q", index 16, becomes "R", 17, and decodes to
    // the same bytes. The highest such index is 60, so the step stays within the alphabet.
    const auto uncanonical = [](QByteArray ALine, int APadding) {
        const QByteArray alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        char& last = ALine[ALine.size() - APadding - 1];
        last = alphabet.at(alphabet.indexOf(last) + 1); // a bit the padding drops
        return ALine;
    };
    QByteArray noSpace = plain.at(2);
    noSpace.replace("trusted comment: ", "trusted comment:");
    QByteArray text;
    // Expands the layout character by character: the ten capitals are replaced and the rest is
    // copied. Literal text in a row must therefore avoid those capitals, which is why the rows
    // write it in lower case.
    for (const char c : layout) {
        switch (c) {
        case 'U':
            text += plain.at(0);
            break;
        case 'L':
            text += plain.at(1);
            break;
        case 'T':
            text += plain.at(2);
            break;
        case 'G':
            text += plain.at(3);
            break;
        case 'S':
            text += spaced.at(2);
            break;
        case 'H':
            text += spaced.at(3);
            break;
        case 'N':
            text += noSpace;
            break;
        case 'P':
            text += unpadded;
            break;
        case 'C':
            text += uncanonical(plain.at(3), 2);
            break;
        case 'K':
            text += uncanonical(plain.at(1), 1);
            break;
        default:
            text += c;
        }
    }
    const QString sigPath = dir.filePath("test.minisig");
    QVERIFY(WriteFile(sigPath, text));
    const QString pub = TestKeyDir() + "/test_only.pub";
    QProcess tool;
    tool.start(Minisign(), {"-V", "-q", "-p", pub, "-m", file, "-x", sigPath});
    QVERIFY(tool.waitForFinished(30000));
    // The tool's own verdict is compared with the table before the library's. If a minisign
    // release judged a layout differently, this line fails, and it is clear that the table is out
    // of date and not that VerifyFile changed.
    QCOMPARE(tool.exitCode() == 0, valid);
    QString error;
    QCOMPARE(TxMinisign::VerifyFile(file, text, PublicKeyText(), error), valid);
}

// A release comment has exactly the form "kitlet:NAME version:NUMBER". Other text after it, a
// comma in the version or a path as the name make it no release comment, even if its signature is
// good.
void TestUpdate::signature_trustedCommentForm_data()
{
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<QString>("kitlet"); // empty: not a release comment
    QTest::addColumn<QString>("version");
    QTest::newRow("a release") << QByteArray("kitlet:001_Sum version:1.06") << "001_Sum"
                               << "1.06";
    QTest::newRow("three-part version") << QByteArray("kitlet:001_Sum version:1.0.6") << "001_Sum"
                                        << "1.0.6";
    QTest::newRow("the tool's default comment")
        << QByteArray("timestamp:1700000000\tfile:001_Sum.zip\thashed") << ""
        << "";
    QTest::newRow("the old form") << QByteArray("001_Sum 1.06") << ""
                                  << "";
    QTest::newRow("something after") << QByteArray("kitlet:001_Sum version:1.06 x") << ""
                                     << "";
    QTest::newRow("comma version") << QByteArray("kitlet:001_Sum version:1,06") << ""
                                   << "";
    QTest::newRow("kitlet with a path") << QByteArray("kitlet:../x version:1.06") << ""
                                        << "";
}

void TestUpdate::signature_trustedCommentForm()
{
    QFETCH(QByteArray, comment);
    QFETCH(QString, kitlet);
    QFETCH(QString, version);
    QString k;
    QString v;
    QCOMPARE(TxMinisign::ReadTrustedComment(comment, k, v), !kitlet.isEmpty());
    if (!kitlet.isEmpty()) {
        QCOMPARE(k, kitlet);
        QCOMPARE(v, version);
        // Building the comment again from the two parts must give the same bytes. The writing and
        // the reading side therefore agree on one spelling, and nothing is lost in between.
        QCOMPARE(TxMinisign::TrustedComment(k, v), comment);
    }
}

// An entry is a name and a content, then a flag for a symbolic link and a flag for a folder. The
// archive is packed with packPassword and opened with "secret", so "other" is the wrong password.
void TestUpdate::unzip_data()
{
    QTest::addColumn<QList<TEntry>>("entries");
    QTest::addColumn<QString>("packPassword");
    QTest::addColumn<int>("result");        // TxVclZip::TResult
    QTest::addColumn<QStringList>("files"); // what exists afterwards
    // The results are kept as int, so the table needs no metatype for the enum and a failed
    // comparison prints plain numbers.
    const int ok = int(TxVclZip::TResult::Ok);
    const int failed = int(TxVclZip::TResult::Failed);
    const int unsafe = int(TxVclZip::TResult::Unsafe);
    const TEntry main{"_Main.exe", "program"};
    QTest::newRow("files and folders")
        << QList<TEntry>{main, {"sub/", {}, false, true}, {"sub/x.txt", "x"}} << "secret" << ok
        << QStringList{"_Main.exe", "sub/x.txt"};
    QTest::newRow("other password") << QList<TEntry>{main} << "other" << failed << QStringList{};
    QTest::newRow("no entries") << QList<TEntry>{} << "secret" << failed << QStringList{};
    // The good entry stands in front of the bad one. The empty file list then shows that the names
    // are all checked before the first file is written: checking during unpacking would leave
    // _Main.exe behind.
    QTest::newRow("climbs out") << QList<TEntry>{main, {"../x", "evil"}} << "secret" << unsafe
                                << QStringList{};
    // The path goes into "a" and then up twice, so it ends one level above the target although it
    // begins harmlessly. The row after it does the same with backslashes, which count as
    // separators too.
    QTest::newRow("climbs out inside")
        << QList<TEntry>{main, {"a/../../x", "evil"}} << "secret" << unsafe << QStringList{};
    QTest::newRow("backslash climb")
        << QList<TEntry>{main, {"a\\..\\..\\x", "evil"}} << "secret" << unsafe << QStringList{};
    QTest::newRow("absolute") << QList<TEntry>{main, {"/tmp/x", "evil"}} << "secret" << unsafe
                              << QStringList{};
    QTest::newRow("drive letter") << QList<TEntry>{main, {"C:x", "evil"}} << "secret" << unsafe
                                  << QStringList{};
    QTest::newRow("symbolic link") << QList<TEntry>{main, {"link", "/etc/passwd", true}} << "secret"
                                   << unsafe << QStringList{};
    QTest::newRow("the folder itself")
        << QList<TEntry>{main, {".", "evil"}} << "secret" << unsafe << QStringList{};
    QTest::newRow("a dot part") << QList<TEntry>{main, {"a/./x", "evil"}} << "secret" << unsafe
                                << QStringList{};
    // Qt treats a path that begins with ":" as a resource inside the program and not as a file on
    // disk, so such a name is refused as well.
    QTest::newRow("a Qt resource name")
        << QList<TEntry>{main, {":res/x", "evil"}} << "secret" << unsafe << QStringList{};
    // Only a part that consists of dots is refused. Two dots inside a name such as "a..b" do not
    // lead to another folder.
    QTest::newRow("dots in a name are fine")
        << QList<TEntry>{main, {"a..b", "x"}} << "secret" << ok << QStringList{"_Main.exe", "a..b"};
}

void TestUpdate::unzip()
{
    QFETCH(QList<TEntry>, entries);
    QFETCH(QString, packPassword);
    QFETCH(int, result);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    const QString zip = dir.filePath("update.zip");
    // The target lies two levels deep, so "../x" would land in out/x. That is still inside the
    // temporary folder, and the test can look for it there.
    const QString out = dir.filePath("out/in");
    QVERIFY(QDir().mkpath(out));
    // A zip without entries is just its end record: the 4 byte mark and 18 zero bytes, 22 in all.
    // It is written by hand here and must be reported as failed, not as an empty success.
    if (entries.isEmpty())
        QVERIFY(WriteFile(zip, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));
    else
        QVERIFY(MakeZip(zip, entries, packPassword));
    QString problem;
    QCOMPARE(int(TxVclZip::UnZipAllFilesToDir(zip, out, QStringLiteral("secret"), &problem)),
             result);
    if (result == int(TxVclZip::TResult::Unsafe)) {
        // Refused before anything was written, inside or outside.
        QVERIFY2(!problem.isEmpty(), "the refused entry is named");
        // Hidden files do not matter to this list, but folders do: not even an empty sub-folder
        // may have been made for a refused archive.
        QCOMPARE(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        QVERIFY(!QFileInfo::exists(dir.filePath("out/x")));
    }
    for (const QString& f : files)
        QVERIFY2(QFileInfo(out + "/" + f).isFile(), qPrintable(f));
    // The program must come out executable, because the update flow starts it straight from the
    // folder it was unpacked to.
    if (!files.isEmpty()) {
        QCOMPARE(ReadFile(out + "/_Main.exe"), QByteArray("program"));
        QVERIFY(QFileInfo(out + "/_Main.exe").isExecutable());
    }
}

// The names decide what is installed. "_Main.exe" becomes the running program under whatever name
// it has now, and "_NAME_" becomes NAME. "readme.txt" and "_a_b" lack an underscore at one end,
// and "_" and "__" have nothing between them, so they are left out.
void TestUpdate::replace_fileListByNames()
{
    QTemporaryDir dir;
    const QString master = dir.path() + "/";
    const QString up = master + "_TempUpdate/";
    for (const char* n : {"_Main.exe", "_x.dll_", "readme.txt", "_", "__", "_a_b", "_sub_"})
        QVERIFY(WriteFile(up + n, "n"));
    const TUpFileList list = TUpFileList::Build(master, "MyRenamedSum", up);
    QStringList pairs;
    // master ends in "/", so cutting off its length leaves the path relative to the program
    // folder.
    for (const TUpFile& f : list.Items)
        pairs << QFileInfo(f.UpdateFilePath).fileName() + ">" + f.MasterFilePath.mid(master.size());
    // The program itself has to head the list however the folder is read. The order of the others
    // is not promised, so they are sorted before the comparison.
    QCOMPARE(pairs.first(), QStringLiteral("_Main.exe>MyRenamedSum"));
    pairs.removeFirst();
    pairs.sort();
    QCOMPARE(pairs, (QStringList{"_sub_>sub", "_x.dll_>x.dll"}));
}

void TestUpdate::replace_success_keepsExecutableBit()
{
    TMsgRecorder msgs;
    QTemporaryDir dir;
    const QString master = dir.path() + "/";
    const QString up = master + "_TempUpdate/";
    QVERIFY(WriteFile(master + "Sum", "old program"));
    QVERIFY(WriteFile(master + "x.dll", "old dll"));
    // A backup in another naming style, with ".bak" and not "_bak". The replacement must remove it
    // too, as the list of vanished files below expects.
    QVERIFY(WriteFile(master + "x.dll.bak", "very old"));
    QVERIFY(WriteFile(up + "_Main.exe", "new program"));
    // The bit is set on the update file alone and the old program does not have it, so an
    // executable result can only come from the new file.
    QFile::setPermissions(up + "_Main.exe", QFile::permissions(up + "_Main.exe") | QFile::ExeOwner);
    QVERIFY(WriteFile(up + "_x.dll_", "new dll"));
    QVERIFY(WriteFile(up + "readme.txt", "r"));
    TReplaceMaster r(master, "Sum", up);
    // The check comes first and touches nothing. The replacement then moves old files to "_bak"
    // names, puts the new ones in place and clears up both the backups and the update files it
    // used.
    QVERIFY(r.DoUpdate_01_CheckFiles());
    QVERIFY(r.DoUpdate_04_ReplaceFiles());
    QCOMPARE(ReadFile(master + "Sum"), QByteArray("new program"));
    QVERIFY(QFileInfo(master + "Sum").isExecutable());
    QCOMPARE(ReadFile(master + "x.dll"), QByteArray("new dll"));
    QVERIFY(!QFileInfo::exists(master + "readme.txt"));
    for (const char* gone :
         {"Sum_bak", "x.dll_bak", "x.dll.bak", "_TempUpdate/_Main.exe", "_TempUpdate/_x.dll_"})
        QVERIFY2(!QFileInfo::exists(master + gone), gone);
    QCOMPARE(msgs.Shown.size(), 0);
}

// A row names the step that breaks and the one message the user must see. The file is named
// without its folder.
void TestUpdate::replace_failures_restoreEverything_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("update file missing") << "missing"
                                         << "升级失败！升级包不完整。缺少文件_x.dll_";
    QTest::newRow("old backup cannot be deleted")
        << "leftover"
        << "升级失败！旧文件x.dll_bak正在使用中，无法升级替换。";
    QTest::newRow("new file cannot be copied") << "copy"
                                               << "升级失败！旧文件x.dll正在使用中，无法升级替换。";
    QTest::newRow("master file cannot be renamed")
        << "locked"
        << "升级失败！旧文件x.dll正在使用中，无法升级替换。";
}

void TestUpdate::replace_failures_restoreEverything()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TMsgRecorder msgs;
    QTemporaryDir dir;
    const QString master = dir.path() + "/";
    const QString up = master + "_TempUpdate/";
    QVERIFY(WriteFile(master + "Sum", "old program"));
    QVERIFY(WriteFile(master + "x.dll", "old dll"));
    QVERIFY(WriteFile(up + "_Main.exe", "new program"));
    if (fault == QLatin1String("copy"))
        QVERIFY(QDir().mkpath(up + "_x.dll_/inner")); // a folder cannot be copied as a file
    else
        QVERIFY(WriteFile(up + "_x.dll_", "new dll"));
    // A folder with something in it occupies the backup's name. It cannot be deleted as a file, so
    // x.dll has nowhere to go and the replacement must stop.
    if (fault == QLatin1String("leftover"))
        QVERIFY(QDir().mkpath(master + "x.dll_bak/inner"));
    bool immutable = false;
    if (fault == QLatin1String("locked")) {
        // chattr +i needs special rights and a file system that knows the flag. Where it fails,
        // the row is skipped, since the fault it needs cannot be made.
        immutable = QProcess::execute("chattr", {"+i", master + "x.dll"}) == 0;
        if (!immutable)
            QSKIP("this file system cannot lock a file against renaming (chattr +i)");
    }
    TReplaceMaster r(master, "Sum", up);
    bool ok = false;
    if (fault == QLatin1String("missing")) {
        QFile::remove(up + "_x.dll_"); // listed, then gone
        ok = r.DoUpdate_01_CheckFiles();
    } else {
        QVERIFY(r.DoUpdate_01_CheckFiles());
        ok = r.DoUpdate_04_ReplaceFiles();
    }
    // The lock is lifted before the checks. A failed check returns at once, and the temporary
    // folder could then not be deleted.
    if (immutable)
        QProcess::execute("chattr", {"-i", master + "x.dll"});
    QVERIFY(!ok);
    QCOMPARE(msgs.Texts(), QStringList{message});
    // The fault lies with x.dll, but the program must have its old content as well: an update
    // takes effect for all files or for none. No backup may remain either, since the old files are
    // back under their names.
    QCOMPARE(ReadFile(master + "Sum"), QByteArray("old program"));
    QCOMPARE(ReadFile(master + "x.dll"), QByteArray("old dll"));
    QVERIFY(!QFileInfo::exists(master + "Sum_bak"));
    QVERIFY(r.KeptBackups().isEmpty());
}

void TestUpdate::replace_unrestorableBackupIsKept()
{
    TMsgRecorder msgs;
    QTemporaryDir dir;
    const QString master = dir.path() + "/";
    const QString up = master + "_TempUpdate/";
    QVERIFY(WriteFile(master + "Sum", "old program"));
    QVERIFY(WriteFile(master + "x.dll", "old dll"));
    QVERIFY(WriteFile(up + "_Main.exe", "new program"));
    QVERIFY(QDir().mkpath(up + "_x.dll_/inner")); // its copy fails
    // While the failure is reported, something takes the old name, so the
    // backup cannot get it back.
    TMsgSeam::SetHandler([&](const QString& AText, const QString&, int) {
        msgs.Shown << TMsg{AText, QString(), 0};
        if (msgs.Shown.size() == 1)
            QDir().mkpath(master + "x.dll/inner");
        return 1;
    });
    TReplaceMaster r(master, "Sum", up);
    QVERIFY(!r.DoUpdate_04_ReplaceFiles());
    // The backup that could not go back is listed, while the program's own was restored. A second
    // message names the file, so the user can rename it by hand.
    QCOMPARE(r.KeptBackups(), QStringList{master + "x.dll_bak"});
    QCOMPARE(msgs.Shown.size(), 2);
    QVERIFY2(msgs.Shown.at(1).Text.contains("x.dll_bak"), qPrintable(msgs.Shown.at(1).Text));
    // The only copy of the old file survives the clean-up of backups.
    QCOMPARE(ReadFile(master + "x.dll_bak"), QByteArray("old dll"));
    QCOMPARE(ReadFile(master + "Sum"), QByteArray("old program"));
}

// A row plays one check: the version file, the running version, who asked, the answers given, the
// messages expected and whether the download is reached. An automatic check reports no problem,
// while a manual one ends in a message.
void TestUpdate::check_flows_data()
{
    QTest::addColumn<QString>("versionFile"); // "<404>": not found, "<down>": no server
    QTest::addColumn<double>("current");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("messages"); // "caption|flag|text"
    QTest::addColumn<bool>("download");
    const QString v106 = "[Version]\r\nVersion1=1.06\r\nVersion2=1.06\r\n";
    // "#13#10" is ordinary text here and not a line break. The messages carry it in this form, and
    // check_flows splits the network message at the same six characters. The two offers differ in
    // their flag, 36 when the user is asked and 64 when the update is forced.
    const QString offer = "发现新版本 V1.06|36|新版本软件 V1.06 "
                          "已经发布，请立即升级到最新版本！#13#10升级会保留原有数据！";
    const QString force = "发现新版本 V1.06|64|新版本软件 V1.06 "
                          "已经发布，请立即升级到最新版本！#13#10升级会保留原有数据！";
    const QString mismatch = "升级失败|16|配置文件校验失败，服务器的Version1和Version2不一致";
    const QString upToDate = "升级|64|您使用的软件版本为V1.05，已经是最新版本，不需要升级！#13#10#"
                             "13#10如果您对软件有任何意见或者建议，可以直接联系我们。";
    const QString bad = "[Version]\nVersion1=1.06\nVersion2=1.07\n";
    QTest::newRow("auto: 1.06 vs 1.07 silent")
        << bad << 1.05 << false << QList<int>{} << QStringList{} << false;
    QTest::newRow("manual: 1.06 vs 1.07")
        << bad << 1.05 << true << QList<int>{} << QStringList{mismatch} << false;
    // The rule would force 1.05, but the server has nothing newer. The version is compared before
    // the rules are read, so the rule has no effect.
    const QString same = "[Version]\nVersion1=1.05\nVersion2=1.05\n[Rules]\n1.05=force\n";
    QTest::newRow("auto: up to date silent")
        << same << 1.05 << false << QList<int>{} << QStringList{} << false;
    QTest::newRow("manual: up to date V1.05")
        << same << 1.05 << true << QList<int>{} << QStringList{upToDate} << false;
    QTest::newRow("auto: no rules silent")
        << v106 << 1.05 << false << QList<int>{} << QStringList{} << false;
    // Without a matching rule an automatic check does nothing, but a user who asked gets the
    // question. Answer 6 goes on to the download and 7 ends the check.
    QTest::newRow("manual: no rules offers, yes")
        << v106 << 1.05 << true << QList<int>{6} << QStringList{offer} << true;
    QTest::newRow("manual: no rules offers, no")
        << v106 << 1.05 << true << QList<int>{7} << QStringList{offer} << false;
    const QString rules = v106 + "[Rules]\r\n1.04=force\r\n1.05=ask\r\n";
    QTest::newRow("auto: 1.05=ask asks, yes")
        << rules << 1.05 << false << QList<int>{6} << QStringList{offer} << true;
    QTest::newRow("auto: 1.05=ask asks, no")
        << rules << 1.05 << false << QList<int>{7} << QStringList{offer} << false;
    // The message is answered with 2, not with 6, and the download still follows: a forced update
    // shows its message but does not ask for consent.
    QTest::newRow("auto: 1.04=force forces")
        << rules << 1.04 << false << QList<int>{2} << QStringList{force} << true;
    QTest::newRow("auto: @1.05=ask")
        << v106 + "[Rules]\n@1.05=ask\n"
        << 1.05 << false << QList<int>{6} << QStringList{offer} << true;
    QTest::newRow("auto: range excludes 1.05")
        << v106 + "[Rules]\n[1.0,1.05)=force\n1.05=ask\n"
        << 1.05 << false << QList<int>{6} << QStringList{offer} << true;
    QTest::newRow("auto: unknown action silent")
        << v106 + "[Rules]\n1.05=later\n"
        << 1.05 << false << QList<int>{} << QStringList{} << false;
    QTest::newRow("auto: empty body silent")
        << "" << 1.05 << false << QList<int>{} << QStringList{} << false;
    QTest::newRow("manual: empty body")
        << "" << 1.05 << true << QList<int>{} << QStringList{"升级失败|16|检测失败，升级信息为空"}
        << false;
    QTest::newRow("auto: 404 silent")
        << "<404>" << 1.05 << false << QList<int>{} << QStringList{} << false;
    QTest::newRow("auto: no server silent")
        << "<down>" << 1.05 << false << QList<int>{} << QStringList{} << false;
    QTest::newRow("manual: no server")
        << "<down>" << 1.05 << true << QList<int>{} << QStringList{"<network>"} << false;
}

void TestUpdate::check_flows()
{
    QFETCH(QString, versionFile);
    QFETCH(double, current);
    QFETCH(bool, manual);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, messages);
    QFETCH(bool, download);
    TMsgRecorder msgs;
    msgs.Answers = answers;
    QTemporaryDir site;
    QTemporaryDir exe;
    TTestHttpServer server;
    server.Root = site.path();
    QVERIFY(server.Listen());
    // Nothing is expected to listen on port 1, so the connection is refused quickly and the test
    // need not wait for a timeout. The server still runs but is not asked.
    const QString root =
        versionFile == "<down>" ? QStringLiteral("http://127.0.0.1:1") : server.RootUrl();
    if (versionFile != "<404>" && versionFile != "<down>")
        QVERIFY(
            WriteFile(site.filePath("update/Kitlets/001_Sum/001_Sum.txt"), versionFile.toUtf8()));
    TUpdateParamRecord r{TUpdateSettings::RemoteTxtUrl(root, Kitlet),
                         TUpdateSettings::RemoteZipUrl(root, Kitlet), current, "secret", Kitlet};
    TUpdateEnvironment e;
    e.ExeDir = exe.path() + "/";
    e.MasterExeName = "Sum";
    e.PublicKey = PublicKeyText();
    QStringList asked;
    // The download step notes the address and reports failure. The flow ends there, so result is
    // false in all rows, and the noted address is the proof that the download was reached.
    e.ShowDownloadDialog = [&](const QString& AUrl, const QString&) {
        asked << AUrl;
        return false;
    };
    e.StartProgram = [](const QString&, const QStringList&, const QString&) { return true; };
    const bool result = manual ? TxFlashUpdateForMaster2019::Update_Manual(r, e)
                               : TxFlashUpdateForMaster2019::Update_Auto(r, e);
    QVERIFY(!result);
    QStringList shown;
    for (const TMsg& m : msgs.Shown)
        shown << m.Caption + "|" + QString::number(m.Flag) + "|" + m.Text;
    // The client's own error text can differ between systems, so this message is checked by its
    // parts: a fixed first line, an empty second one and some text in the third.
    if (messages == QStringList{"<network>"}) {
        QCOMPARE(shown.size(), 1);
        const QStringList lines = msgs.Shown.first().Text.split("#13#10");
        QCOMPARE(msgs.Shown.first().Caption, QStringLiteral("升级失败"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("网络连接失败，无法检测新版本，请重试！"));
        QCOMPARE(lines.at(1), QString());
        QVERIFY2(!lines.at(2).isEmpty(), "the client's error text is the third line");
    } else {
        QCOMPARE(shown, messages);
    }
    QCOMPARE(asked.size(), download ? 1 : 0);
    if (download)
        QCOMPARE(asked.first(), r.RemoteZipUrl);
    // One request, for the version file. A check that does not lead to an update must not cost the
    // server more than that, and a 404 is not tried again.
    if (versionFile != "<down>") {
        QCOMPARE(server.Requests.size(), 1);
        QCOMPARE(server.Requests.first().PathOnly(),
                 QByteArray("/update/Kitlets/001_Sum/001_Sum.txt"));
    }
}

void TestUpdate::download_stopsAtItsSizeCap_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("announced length above the cap") << QByteArray("/big");
    QTest::newRow("no length, the body grows past it") << QByteArray("/endless");
}

void TestUpdate::download_stopsAtItsSizeCap()
{
    QFETCH(QByteArray, path);
    // The limit programs run with is 256 MB. It is checked as a constant, and the test then lowers
    // it to 2 MB for its own object, so 3 MB are enough to pass it.
    QCOMPARE(TDownload::kMaxBytes, qint64(256) << 20);
    TTestHttpServer server;
    server.Handler = [&](const TTestHttpRequest& R, QTcpSocket* S) {
        if (R.PathOnly() == "/big") {
            TTestHttpServer::Answer(S, 200, QByteArray(3 << 20, 'x'));
            return true;
        }
        AnswerEndlessBody(S);
        return true;
    };
    QVERIFY(server.Listen());
    QTemporaryDir dir;
    const QString file = dir.filePath("update.zip");
    TDownload d;
    d.MaxBytes = qint64(2) << 20;
    QVERIFY(!d.Download(server.RootUrl() + QString::fromLatin1(path), file));
    QVERIFY(d.TooLarge());
    // The message states the limit in force, 2 MB here, not the default one. A file cut off at the
    // cap is useless, so nothing may be left under its name.
    QCOMPARE(d.ErrorText(), QStringLiteral("文件超过2 MB的大小上限，已停止下载"));
    QVERIFY(!QFileInfo::exists(file));
}

void TestUpdate::check_withoutKeyAsksTheServerNothing_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("auto: silent") << false << QStringList{};
    QTest::newRow("manual: says so")
        << true
        << QStringList{"升级失败|16|此版本的软件没有内置升级签名公钥，不能在线安装升级。#13#"
                       "10请到官方网站下载新版本安装。"};
}

void TestUpdate::check_withoutKeyAsksTheServerNothing()
{
    QFETCH(bool, manual);
    QFETCH(QStringList, messages);
    TMsgRecorder msgs;
    // A yes lies ready. If the flow asked a question after all, it would go on to the download,
    // and the checks below would notice.
    msgs.Answers = {6};
    QTemporaryDir site;
    QTemporaryDir exe;
    TTestHttpServer server;
    server.Root = site.path();
    QVERIFY(server.Listen());
    // The file offers 1.06 and forces it for 1.05, so with a key an update would follow. Silence
    // can only come from the key being absent.
    QVERIFY(WriteFile(site.filePath("update/Kitlets/001_Sum/001_Sum.txt"),
                      "[Version]\nVersion1=1.06\nVersion2=1.06\n[Rules]\n1.05=force\n"));
    TUpdateParamRecord r{TUpdateSettings::RemoteTxtUrl(server.RootUrl(), Kitlet),
                         TUpdateSettings::RemoteZipUrl(server.RootUrl(), Kitlet), 1.05, "secret",
                         Kitlet};
    // No build trusts the test key, whose secret half is in the repository.
    TUpdateEnvironment e = TUpdateEnvironment::Default();
    // contains() is true for an empty text, so the second half is needed to let a build without a
    // key pass. The key is then cleared, so the test does the same whatever the build holds.
    QVERIFY(!PublicKeyText().contains(e.PublicKey) || e.PublicKey.isEmpty());
    e.PublicKey.clear();
    e.ExeDir = exe.path() + "/";
    bool asked = false;
    // The assignment is also the return value: the call is noted and success is reported.
    e.ShowDownloadDialog = [&](const QString&, const QString&) { return asked = true; };
    QVERIFY(!(manual ? TxFlashUpdateForMaster2019::Update_Manual(r, e)
                     : TxFlashUpdateForMaster2019::Update_Auto(r, e)));
    QStringList shown;
    for (const TMsg& m : msgs.Shown)
        shown << m.Caption + "|" + QString::number(m.Flag) + "|" + m.Text;
    QCOMPARE(shown, messages);
    QVERIFY(!asked);
    QCOMPARE(server.Requests.size(), 0);
}

// The text "comment:" in front of a name makes the rest the signed comment. The other names choose
// how the archive is spoilt. An empty message stands for an update that starts.
void TestUpdate::archive_refusals_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("message"); // empty: started
    const QString incomplete = "升级失败|48|升级包下载不完整，请稍后再试！";
    const QString unsigned_ = "升级失败|16|升级包签名校验失败，已拒绝安装！#13#"
                              "10升级包可能已被篡改，或者下载不完整，请稍后再试。";
    QTest::newRow("good archive starts the new program") << "good"
                                                         << "";
    // The program must lie at the top of the archive. It is there, but in bin/, so the package
    // counts as incomplete. A wrong password ends in the same message, though the signature is
    // good in both cases.
    QTest::newRow("program in a sub-folder") << "nomain" << incomplete;
    QTest::newRow("another password") << "password" << incomplete;
    QTest::newRow("bad signature") << "badsig" << unsigned_;
    QTest::newRow("missing signature") << "nosig" << unsigned_;
    QTest::newRow("signed by another key") << "otherkey" << unsigned_;
    QTest::newRow("entry climbing out")
        << "slip"
        << "升级失败|16|升级包含有不安全的文件路径，已拒绝安装！#13#10../x";
    // The version file announces 1.06; the signed comment must agree.
    QTest::newRow("an older release announced as the new one")
        << "comment:kitlet:001_Sum version:1.04" << unsigned_;
    QTest::newRow("the running release again")
        << "comment:kitlet:001_Sum version:1.05" << unsigned_;
    QTest::newRow("a newer release than announced")
        << "comment:kitlet:001_Sum version:9.99" << unsigned_;
    QTest::newRow("another kitlet's release")
        << "comment:kitlet:002_Other version:1.06" << unsigned_;
    QTest::newRow("the tool's default comment") << "comment:" << unsigned_;
    // Here the versions are compared as numbers: 1.060 and 1.06 are both 1.06. This differs from
    // the two values in the version file, which must agree as text.
    QTest::newRow("the same version written otherwise") << "comment:kitlet:001_Sum version:1.060"
                                                        << "";
    QTest::newRow("a stale file in the work folder is not installed") << "stale"
                                                                      << "";
}

void TestUpdate::archive_refusals()
{
    QFETCH(QString, archive);
    QFETCH(QString, message);
    TMsgRecorder msgs;
    QTemporaryDir site;
    QTemporaryDir exe;
    TTestHttpServer server;
    server.Root = site.path();
    QVERIFY(server.Listen());
    const QString zip = site.filePath("update/Kitlets/001_Sum/001_Sum.zip");
    QVERIFY(QDir().mkpath(QFileInfo(zip).absolutePath()));
    QList<TEntry> entries{{"_Main.exe", "#!/bin/sh\n"}, {"_x.dll_", "dll"}};
    if (archive == "nomain")
        entries = {{"bin/", {}, false, true}, {"bin/_Main.exe", "p"}};
    if (archive == "slip")
        entries << TEntry{"../x", "evil"};
    QVERIFY(MakeZip(zip, entries, archive == "password" ? "other" : "secret"));
    // mid(8) skips the 8 characters of "comment:" and leaves the text to sign.
    if (archive.startsWith("comment:"))
        QVERIFY(Sign(zip, SecretKey(), false, archive.mid(8)));
    else if (archive != "nosig")
        QVERIFY(Sign(zip, archive == "otherkey" ? NewKeyPair(site.path()) : SecretKey()));
    // Flips the lowest bit of the byte in the middle. It must happen after signing, or the
    // signature would cover the changed file and be valid.
    if (archive == "badsig") {
        QByteArray data = ReadFile(zip);
        data[data.size() / 2] = char(data[data.size() / 2] ^ 1);
        QVERIFY(WriteFile(zip, data));
    }
    TUpdateParamRecord r{TUpdateSettings::RemoteTxtUrl(server.RootUrl(), Kitlet),
                         TUpdateSettings::RemoteZipUrl(server.RootUrl(), Kitlet), 1.05, "secret",
                         Kitlet};
    // A failed run's leftover would be installed with the release.
    if (archive == "stale")
        QVERIFY(WriteFile(exe.filePath("_TempUpdate/_evil.so_"), "stale"));
    TUpdateEnvironment e;
    e.ExeDir = exe.path() + "/";
    e.MasterExeName = "My Sum";
    e.PublicKey = PublicKeyText();
    // Does the real download over HTTP, but without the window and in the same thread.
    e.ShowDownloadDialog = [](const QString& AUrl, const QString& APath) {
        TDownload d;
        return d.Download(AUrl, APath);
    };
    QStringList started;
    bool closed = false;
    bool ended = false;
    e.CloseMainWindow = [&]() { closed = true; };
    e.StartProgram = [&](const QString& AProgram, const QStringList& AArgs, const QString&) {
        started << AProgram << AArgs;
        return true;
    };
    e.Terminate = [&]() { ended = true; };
    // The flow is entered after the version check, so the announced version is passed in directly
    // and no version file is needed on the server.
    const bool result = TxFlashUpdateForMaster2019::DownloadZip_UnZip_WinExec(r, e, "1.06");
    QVERIFY(!QFileInfo::exists(exe.filePath("_TempUpdate/_evil.so_")));
    QStringList shown;
    for (const TMsg& m : msgs.Shown)
        shown << m.Caption + "|" + QString::number(m.Flag) + "|" + m.Text;
    const QString work = exe.filePath("_TempUpdate");
    QVERIFY(!QFileInfo::exists(work + "/update.zip"));
    // Success means that the new program runs from the work folder, and the old one closes its
    // window and ends. The new one then replaces the files, which cannot be done by the program
    // being replaced, so the work folder has to stay.
    if (message.isEmpty()) {
        QVERIFY(result);
        QCOMPARE(shown, QStringList());
        QVERIFY(closed && ended);
        // The name goes over as one argument although it contains a blank. The new program needs
        // it to know which file it replaces.
        QCOMPARE(started, (QStringList{work + "/_Main.exe", "MasterExeName=My Sum"}));
        QCOMPARE(ReadFile(work + "/_x.dll_"), QByteArray("dll"));
        QVERIFY(QFileInfo(work + "/_Main.exe").isExecutable());
    } else {
        QVERIFY(!result);
        QCOMPARE(shown, QStringList{message});
        QVERIFY(!closed && !ended);
        QCOMPARE(started, QStringList());
        QVERIFY2(!QFileInfo::exists(work), "the work folder is removed");
        // Seen from the work folder, "../x" is x in the program folder, so that is where the
        // climbing entry would have landed.
        QVERIFY(!QFileInfo::exists(exe.filePath("x")));
    }
    // The signature was fetched beside the archive, behind its own rand value.
    if (archive != "nosig") {
        QCOMPARE(server.RequestsFor("/update/Kitlets/001_Sum/001_Sum.zip.minisig").size(), 1);
        QVERIFY(server.RequestsFor("/update/Kitlets/001_Sum/001_Sum.zip.minisig")
                    .first()
                    .Path.contains("?rand="));
    }
}

// A program installed from a package does not replace its own files but leaves that to apt. The
// computer column says what is present on the system and whether pkexec starts.
void TestUpdate::installed_upgradesFromTheRepository_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("computer"); // "source", "no source", "no pkexec", "pkexec fails"
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("messages"); // "caption|flag|text"
    QTest::addColumn<bool>("pkexecAsked");
    const QString offer = "发现新版本 V1.06|36|新版本软件 V1.06 "
                          "已经发布，请立即升级到最新版本！#13#10升级会保留原有数据！";
    const QString force = "发现新版本 V1.06|64|新版本软件 V1.06 "
                          "已经发布，请立即升级到最新版本！#13#10升级会保留原有数据！";
    const QString started = "升级|64|正在用系统的软件包管理器从墨桐软件源升级到新版本 V1.06，"
                            "请在弹出的窗口中输入密码确认。#13#10升级完成后，请重新启动本软件。";
    const QString updater = "不能在这里直接升级。#13#10新版本 V1.06 已经发布到墨桐软件源，"
                            "系统的“软件更新”会提示您安装它；也可以打开终端，运行下面的命令升级："
                            "#13#10#13#10sudo apt-get update && sudo apt-get install "
                            "--only-upgrade motong-sum";
    const QString noSource = "升级失败|16|此版本的软件安装包没有配置墨桐软件源，不能在线安装升级。"
                             "#13#10请到官方网站下载新版本安装。";
    QTest::newRow("manual, yes: pkexec runs the package's script")
        << true << ""
        << "source" << QList<int>{6} << QStringList{offer, started} << true;
    QTest::newRow("manual, no: nothing runs")
        << true << ""
        << "source" << QList<int>{7} << QStringList{offer} << false;
    QTest::newRow("auto, force: pkexec runs the package's script")
        << false << "1.05=force"
        << "source" << QList<int>{1} << QStringList{force, started} << true;
    // Two messages need two answers: 6 accepts the offer and 1 closes the advice. The advice names
    // the command to type, so the user is not left without a way to upgrade.
    QTest::newRow("no pkexec: the software updater, and the commands")
        << true << ""
        << "no pkexec" << QList<int>{6, 1}
        << QStringList{offer, "升级|48|本机没有系统的授权程序 pkexec，" + updater} << false;
    QTest::newRow("pkexec does not start: the software updater")
        << true << ""
        << "pkexec fails" << QList<int>{6, 1}
        << QStringList{offer, "升级|48|无法启动系统的授权程序 pkexec，" + updater} << true;
    // Without the repository's source file apt could not find the new version, so the flow ends
    // before it asks the server. A manual check gives the reason and an automatic one stays
    // silent.
    QTest::newRow("manual: a package without the vendor's source asks nothing")
        << true << ""
        << "no source" << QList<int>{1} << QStringList{noSource} << false;
    QTest::newRow("auto: a package without the vendor's source is silent")
        << false << "1.05=force"
        << "no source" << QList<int>{} << QStringList{} << false;
}

void TestUpdate::installed_upgradesFromTheRepository()
{
    QFETCH(bool, manual);
    QFETCH(QString, rules);
    QFETCH(QString, computer);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, messages);
    QFETCH(bool, pkexecAsked);
    TMsgRecorder msgs;
    msgs.Answers = answers;
    QTemporaryDir site;
    QTemporaryDir exe;
    QTemporaryDir system;
    TTestHttpServer server;
    server.Root = site.path();
    QVERIFY(server.Listen());
    // A version file of an earlier release tool still names a package for
    // download; the program ignores it, and the package is never fetched.
    const QString folder = "update/Kitlets/001_Sum/";
    QVERIFY(WriteFile(site.filePath(folder + "001_Sum.txt"),
                      "[Version]\r\nVersion1=1.06\r\nVersion2=1.06\r\n[Rules]\r\n" +
                          rules.toUtf8() + "\r\n[Debian]\r\namd64=motong-sum_1.0.6_amd64.deb\r\n"));
    QVERIFY(WriteFile(site.filePath(folder + "motong-sum_1.0.6_amd64.deb"), "!<arch>\n"));
    QVERIFY(WriteFile(exe.filePath("Kitlets_001_Sum"), "program"));

    TUpdateParamRecord r{TUpdateSettings::RemoteTxtUrl(server.RootUrl(), Kitlet),
                         TUpdateSettings::RemoteZipUrl(server.RootUrl(), Kitlet), 1.05, "secret",
                         Kitlet};
    TUpdateEnvironment e;
    e.ExeDir = exe.path() + "/";
    e.MasterExeName = "Kitlets_001_Sum";
    e.Installed = true; // and no minisign key: apt checks the repository's signature
    // The three system paths lie below a temporary folder, so the test does not depend on what is
    // installed and does not touch the real apt configuration.
    e.AptSourceFile = system.filePath("etc/apt/sources.list.d/motong-sum.sources");
    e.UpgradeScript = system.filePath("usr/lib/motong-sum/apt-upgrade");
    e.Pkexec = system.filePath("usr/bin/pkexec");
    if (computer != "no source")
        QVERIFY(WriteFile(e.AptSourceFile, "Types: deb\n"));
    // The file has to exist and be executable to count as pkexec. It does not run, because
    // StartProgram below notes the command and starts nothing.
    if (computer != "no pkexec") {
        QVERIFY(WriteFile(e.Pkexec, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(e.Pkexec, QFile::ReadOwner | QFile::ExeOwner));
    }
    bool downloaded = false;
    e.ShowDownloadDialog = [&](const QString&, const QString&) { return downloaded = true; };
    QList<QStringList> run;
    e.StartProgram = [&](const QString& AProgram, const QStringList& AArgs, const QString&) {
        run << (QStringList{AProgram} + AArgs);
        return computer != "pkexec fails";
    };
    const bool result = manual ? TxFlashUpdateForMaster2019::Update_Manual(r, e)
                               : TxFlashUpdateForMaster2019::Update_Auto(r, e);

    QStringList shown;
    for (const TMsg& m : msgs.Shown)
        shown << m.Caption + "|" + QString::number(m.Flag) + "|" + m.Text;
    QCOMPARE(shown, messages);
    // pkexec gets the package's script and nothing else, never a file of the user's.
    const QList<QStringList> expected{QStringList{e.Pkexec, e.UpgradeScript}};
    QCOMPARE(run, pkexecAsked ? expected : QList<QStringList>());
    // True means that the upgrade was handed over, so both are needed: pkexec was called, and it
    // started. In the "pkexec fails" row it was called and the result is still false.
    QCOMPARE(result, pkexecAsked && computer == "source");
    QVERIFY(!downloaded);
    QCOMPARE(server.Requests.size(), computer == "no source" ? 0 : 1);
    if (!server.Requests.isEmpty())
        QCOMPARE(server.Requests.first().PathOnly(), ("/" + folder + "001_Sum.txt").toUtf8());
    // The program folder holds the program and nothing else, hidden files included. An installed
    // program must not create its work folder there, where it usually may not write.
    QCOMPARE(QDir(exe.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Kitlets_001_Sum"});
}

void TestUpdate::cleanupTimer_elevenAttemptsAtMost()
{
    QTemporaryDir exe;
    const QString work = exe.filePath("_TempUpdate");
    QTimer timer;
    timer.setInterval(10);
    // A folder that cannot go (its parent is locked): 11 attempts, then stop.
    QVERIFY(QDir().mkpath(work + "/sub"));
    QVERIFY(WriteFile(work + "/sub/f", "x"));
    // The flag on sub keeps the file in it from being deleted, so the work folder cannot go. Where
    // chattr has no effect, the count of 11 is not checked.
    const bool locked = QProcess::execute("chattr", {"+i", work + "/sub"}) == 0;
    timer.start();
    int ticks = 0;
    // The function is called directly and not by the timer, so there is no waiting. An inactive
    // timer is the sign that it gave up, and the bound of 20 ends the loop if that sign does not
    // come. The counter rises after a call, so 11 means eleven calls.
    for (; ticks < 20 && timer.isActive(); ++ticks)
        TxFlashUpdateForMaster2019::DeleteUpdateDir_WithTimer(&timer, exe.path() + "/");
    if (locked) {
        QProcess::execute("chattr", {"-i", work + "/sub"});
        QCOMPARE(ticks, 11);
        QVERIFY(QFileInfo::exists(work));
    }
    // The timer began with 10 ms. The function sets the half second between attempts itself,
    // whatever the caller chose.
    QCOMPARE(timer.interval(), 500);
    // A removable folder goes at the first tick, which stops the timer.
    QTimer fresh;
    // A second timer is used because the first has been stopped. The work folder is made again in
    // case the loop above did remove it.
    fresh.start(10);
    QVERIFY(QDir().mkpath(work + "/sub"));
    TxFlashUpdateForMaster2019::DeleteUpdateDir_WithTimer(&fresh, exe.path() + "/");
    QVERIFY(!QFileInfo::exists(work));
    QVERIFY(!fresh.isActive());
}

// ---- popular kitlets ----------------------------------------------------------

namespace {

// Points the client API root at AUrl for the life of the object.
class TClientRootOverride
{
public:
    // Notes both the old value and whether there was one, before the variable is overwritten. An
    // unset variable and an empty one both read as empty bytes, so the value alone would not be
    // enough to restore the state.
    explicit TClientRootOverride(const QString& AUrl)
        : FOld(qgetenv("KITLET_CLIENT_ROOT_URL")),
          FHad(qEnvironmentVariableIsSet("KITLET_CLIENT_ROOT_URL"))
    {
        qputenv("KITLET_CLIENT_ROOT_URL", AUrl.toUtf8());
    }
    // The destructor also runs when a failed check leaves the test early, so the address of a
    // server that is gone does not reach the tests after it.
    ~TClientRootOverride()
    {
        if (FHad)
            qputenv("KITLET_CLIENT_ROOT_URL", FOld);
        else
            qunsetenv("KITLET_CLIENT_ROOT_URL");
    }

private:
    QByteArray FOld;
    bool FHad;
};

// Turns the list into plain texts such as "001_Sum/求和计算器", in list order. Comparing texts covers
// the number with its leading zeros, the name, the Chinese name and the order at once.
QStringList Entries(const TPopularKitletList& AList)
{
    QStringList out;
    for (int i = 0; i < AList.Count(); ++i)
        out << AList.Items(i)->GetAppIDName() + "/" + AList.Items(i)->ChsName;
    return out;
}

} // namespace

void TestUpdate::popularKitlets_fromAnswer_data()
{
    QTest::addColumn<int>("status"); // 0: no server listening
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("entries");
    // A section reads "ID_NAME_CHINESE NAME". Of the five, 0 is no valid ID, "2_MoneyChs" lacks
    // its third piece, and the last two repeat 1 and Sum in other case or with blanks. One entry
    // remains, the first.
    QTest::newRow("one entry of five sections")
        << 200
        << QStringLiteral("[1_Sum_求和计算器]\r\nUrl=x\r\n; note\r\n[0_Zero_零]\r\n[2_MoneyChs]\r\n"
                          "[1_SUM_大写求和]\r\n[1_ sum _其他]\r\n")
               .toUtf8()
        << QStringList{"001_Sum/求和计算器"};
    // Blanks around the pieces are dropped, and 口算_练习 ends at its underscore, which leaves 口算. The
    // IDs -3 and x are refused. The two that remain stay in the order of the answer and are not
    // sorted by ID.
    QTest::newRow("pieces trimmed, Chinese name cut at _, order kept")
        << 200
        << QStringLiteral(
               " \n[ 4 _ Arith _ 口算_练习 ]\n[-3_Neg_负]\n[x_Bad_坏]\n[2_MoneyChs_金额大写]\n")
               .toUtf8()
        << QStringList{"004_Arith/口算", "002_MoneyChs/金额大写"};
    QTest::newRow("a name of control characters is no name")
        << 200 << QStringLiteral("[1_\x01_坏]\n[3_\x7f\t_坏]\n[2_MoneyChs_金额大写]\n").toUtf8()
        << QStringList{"002_MoneyChs/金额大写"};
    QTest::newRow("blanks of every kind around a name")
        << 200 << QStringLiteral("[2_\u3000MoneyChs\x01_\u00a0金额大写\t]\n").toUtf8()
        << QStringList{"002_MoneyChs/金额大写"};
    // The answer begins with a good entry and passes the cap through the blanks after it. It is
    // dropped whole, so the entry at its start does not count either.
    QTest::newRow("an answer above 1 MB is not read")
        << 200 << QByteArray("[1_Sum_求和计算器]\n") + QByteArray(1 << 20, ' ') << QStringList{};
    QTest::newRow("blank answer") << 200 << QByteArray(" \r\n ") << QStringList{};
    QTest::newRow("error status") << 500 << QByteArray("[1_Sum_求和计算器]") << QStringList{};
    QTest::newRow("server down") << 0 << QByteArray() << QStringList{};
}

void TestUpdate::popularKitlets_fromAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, entries);
    // Held by a pointer so that the row "server down" can destroy it. The address must be taken
    // before that, and the port is then known to have been in use a moment ago and to be closed
    // now.
    auto server = std::make_unique<TTestHttpServer>();
    server->Handler = [&](const TTestHttpRequest&, QTcpSocket* S) {
        TTestHttpServer::Answer(S, status, body, "text/plain; charset=utf-8");
        return true;
    };
    QVERIFY(server->Listen());
    TClientRootOverride root(server->RootUrl() + "/api");
    if (status == 0)
        server.reset(); // the port is closed: the connection is refused

    TPopularKitletList list;
    // The result says whether an answer could be used, not whether it held entries: status 200,
    // not blank and at most 1 MB.
    QCOMPARE(list.ReadFromWeb(),
             status == 200 && !body.trimmed().isEmpty() && body.size() <= (1 << 20));
    QCOMPARE(Entries(list), entries);

    // The optional tells a callback that has not come yet from one that brought an empty list,
    // which several rows expect.
    std::optional<QStringList> async;
    QObject context;
    TPopularKitletList::ReadFromWebAsync(
        &context, [&](const TPopularKitletList& AList) { async = Entries(AList); });
    QTRY_VERIFY(async.has_value());
    QCOMPARE(*async, entries);

    if (server) {
        // One request from the direct call and one from the asynchronous one. Both must use the
        // same path, their own rand value and the same language header.
        QCOMPARE(server->Requests.size(), 2);
        for (const TTestHttpRequest& r : server->Requests) {
            QCOMPARE(r.PathOnly(), QByteArray("/api/Kitlets/GetPopularKitletsString"));
            QVERIFY(r.Path.contains("?rand="));
            QCOMPARE(r.Header("Accept-Language"), QByteArray("zh-cn"));
        }
    }
}

void TestUpdate::popularKitlets_noRepeat()
{
    TPopularKitletList list;
    TPopularKitlet* sum = list.AddOne_NoRepeat(1, " Sum ", " 求和计算器 ");
    QVERIFY(sum != nullptr);
    QCOMPARE(sum->AppName, QString("Sum"));
    QCOMPARE(sum->ChsName, QString("求和计算器"));
    // A repeat is the same ID with the same name, ignoring case and outer blanks. The other
    // Chinese name does not make it a new entry, and the null result tells the caller that nothing
    // was added.
    QCOMPARE(list.AddOne_NoRepeat(1, "sUM", "别名"), nullptr);
    QCOMPARE(list.Find_ByAppID(1, " SUM"), sum);
    QVERIFY(list.AddOne_NoRepeat(2, "Sum", "求和二") != nullptr);  // another AppID
    QVERIFY(list.AddOne_NoRepeat(1, "Sum2", "求和三") != nullptr); // another AppName
    // AddOne does not look for repeats, so the list now has two entries for 1 and Sum: 1 + 2 from
    // the calls above, and this one, make 4. It goes to the end, at index 3.
    list.AddOne(1, "Sum", "不查重");
    QCOMPARE(list.Count(), 4);
    QCOMPARE(list.Items(3)->ChsName, QString("不查重"));
}

void TestUpdate::popularKitlets_asyncWaitsForNothingAndEndsWithItsContext()
{
    TTestHttpServer server;
    QList<QTcpSocket*> held; // answered only when the test says so
    server.Handler = [&](const TTestHttpRequest&, QTcpSocket* S) {
        held << S;
        return true;
    };
    QVERIFY(server.Listen());
    TClientRootOverride root(server.RootUrl());

    int calls = 0;
    QStringList got;
    QObject context;
    TPopularKitletList::ReadFromWebAsync(&context, [&](const TPopularKitletList& AList) {
        ++calls;
        got = Entries(AList);
    });
    // Back at once, the request under way.
    QCOMPARE(calls, 0);
    // QTRY_COMPARE runs the event loop while it waits, which lets the request arrive. The handler
    // keeps the socket without an answer, so the callback must still be outstanding on the next
    // line.
    QTRY_COMPARE(held.size(), 1);
    QCOMPARE(calls, 0);
    TTestHttpServer::Answer(held.takeFirst(), 200, "[3_DateChs_日期大写]");
    QTRY_COMPARE(calls, 1);
    QCOMPARE(got, QStringList{"003_DateChs/日期大写"});

    // A context that ends first takes the request with it.
    auto shortLived = std::make_unique<QObject>();
    TPopularKitletList::ReadFromWebAsync(shortLived.get(),
                                         [&](const TPopularKitletList&) { ++calls; });
    QTRY_COMPARE(held.size(), 1);
    // takeFirst empties the list, so no pointer to a deleted socket stays in it. The QPointer
    // becomes null by itself when the server frees the socket.
    const QPointer<QTcpSocket> pending = held.takeFirst();
    // Deleting the context must cancel the request and not merely silence the callback, so the
    // test waits for the closed connection on the server's side.
    shortLived.reset();
    // The client hung up (the server frees a socket once it is disconnected),
    // so no answer can reach the callback any more.
    QTRY_VERIFY(pending.isNull());
    QCOMPARE(calls, 1);
}

// Supplies main() with an application object, which the sockets and timers need for their events.
// The class is defined in a .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
