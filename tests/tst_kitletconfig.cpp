// The kitlet configuration: the shipped INI and the INI rules on small fixtures.

#include "appcore/app_context.h"
#include "appcore/copyright.h"
#include "appcore/kitlet_config.h"
#include "util/number_text.h"

#include <QtTest>

// Checks how INI text becomes TKitletConfig entries, how a version string becomes a number, and
// how TApp picks the folder for the user's data. The first three tests look at the shipped
// configuration; the other list tests feed LoadFromText a few lines, so input and expected result
// stand side by side. A slot ending in _data supplies the rows for the slot of the same name,
// which Qt Test then runs once per row. The last test changes the environment and static overrides
// of TApp, so its steps build on each other and it resets them at the end.
class TestKitletConfig : public QObject
{
    Q_OBJECT

private slots:
    void shippedResourceIsUtf8WithBomAndCrlf();
    void shippedSumKitlet();
    void shippedListHoldsOnlyKitlets();
    void sectionNames_data();
    void sectionNames();
    void emptySectionTakesDefaults();
    void tabsKeyRules();
    void singleKeysTakeFirstOccurrence();
    void malformedUseFdbKeepsDefault();
    void versionAsFloat_data();
    void versionAsFloat();
    void identifiers();
    void dataFolder_rule_data();
    void dataFolder_rule();
    void dataFolder_overrides();
};

void TestKitletConfig::shippedResourceIsUtf8WithBomAndCrlf()
{
    QFile f(":/res/KitletConfigs_ini");
    // Opened without the Text flag, so the bytes arrive as stored; with it CRLF would be read as a
    // bare LF and the checks below would fail.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains("\r\n"));
    // Equal counts mean that no LF stands without a CR before it. The check above rules out
    // passing with zero on both sides.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
}

void TestKitletConfig::shippedSumKitlet()
{
    TKitletConfigList list;
    list.LoadFromRes();
    const TKitletConfig* c = list.Find_ByAppID(TKitletUtils::GetAppID_ByComplier());
    QVERIFY(c != nullptr);
    QVERIFY(c->Is_001_Sum());
    QCOMPARE(c->SectionName, QString("001_Sum_求和计算器"));
    QCOMPARE(c->AppName, QString("Sum"));
    QCOMPARE(c->ChsName, QString("求和计算器"));
    QCOMPARE(c->Version, QString("1.0.5"));
    QCOMPARE(c->MinSize, QString("600x500"));
    QCOMPARE(c->DefaultSize, QString("800x600"));
    QVERIFY(c->UseFdb);
    // Each Tabs line is kept as one raw string, in file order and with its trailing comma.
    QCOMPARE(c->FTabStrings, QStringList({"1,数字求和,FormSum1,LeftPanelVisible=1,",
                                          "2,单列求和,FormSum2,LeftPanelVisible=1,",
                                          "3,金额求和,FormSum3,LeftPanelVisible=1,"}));
    QCOMPARE(c->TabColor, QString()); // the //TabColor line is disabled
    QCOMPARE(c->StatusBarWidths, QString());
    QCOMPARE(c->StartForm, QString());
    QCOMPARE(c->GetSoftwareNameWithDot(), QString("墨桐·求和计算器"));
    QCOMPARE(c->GetSoftwareNameNoDot(), QString("墨桐求和计算器"));
    QCOMPARE(c->GetAppID_AppName(), QString("001_Sum"));
    QCOMPARE(c->GetVersionAsFloat(), 1.05);
}

void TestKitletConfig::shippedListHoldsOnlyKitlets()
{
    TKitletConfigList list;
    list.LoadFromRes();
    // Also keeps the loop below from passing on an empty list.
    QVERIFY(list.Count() >= 2);
    for (int i = 0; i < list.Count(); ++i)
        QVERIFY(list.Items(i)->AppID > 0);
    // An unknown ID gives null, not a default entry, so callers have to test the result.
    QVERIFY(list.Find_ByAppID(999) == nullptr);
}

// A section is a kitlet only if its name, split at underscores, has at least three pieces: a
// positive number, a name that is not empty, and the Chinese name. Rows for refused names carry 0
// and empty strings, which the test does not compare.
void TestKitletConfig::sectionNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isKitlet");
    QTest::addColumn<int>("appId");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("chsName");
    QTest::newRow("kitlet") << "001_Sum_求和计算器" << true << 1 << "Sum"
                            << "求和计算器";
    QTest::newRow("blanks trimmed, extra pieces ignored")
        << " 12 _ Abc _ 名字 _more" << true << 12 << "Abc"
        << "名字";
    QTest::newRow("Default") << "Default" << false << 0 << ""
                             << "";
    QTest::newRow("two pieces") << "DevTools_开发工具" << false << 0 << ""
                                << "";
    QTest::newRow("zero id") << "000_Zero_零" << false << 0 << ""
                             << "";
    // Pieces and name are well formed here, so only the ID -1 can be the ground for refusal.
    QTest::newRow("negative id") << "-1_Neg_负" << false << 0 << ""
                                 << "";
    QTest::newRow("empty name") << "5__名字" << false << 0 << ""
                                << "";
    QTest::newRow("letters as id") << "A_B_C" << false << 0 << ""
                                   << "";
}

void TestKitletConfig::sectionNames()
{
    QFETCH(QString, name);
    QFETCH(bool, isKitlet);
    QFETCH(int, appId);
    QFETCH(QString, appName);
    QFETCH(QString, chsName);
    TKitletConfigList list;
    list.LoadFromText("[" + name + "]\r\nVersion=1\r\n");
    // A refused section leaves no entry at all, not one with ID 0.
    QCOMPARE(list.Count(), isKitlet ? 1 : 0);
    // Items(0) exists only for an accepted section; the count check above has already ended the
    // test if the two disagree.
    if (isKitlet) {
        QCOMPARE(list.Items(0)->AppID, appId);
        QCOMPARE(list.Items(0)->AppName, appName);
        QCOMPARE(list.Items(0)->ChsName, chsName);
    }
}

void TestKitletConfig::emptySectionTakesDefaults()
{
    TKitletConfigList list;
    list.LoadFromText("Version=ignored before any section\n"
                      "[Default]\nVersion=0.0.0\nMinSize=500x500\nDefaultSize=Tiled\nUseFdb=1\n"
                      "Tabs=1,不会用到,FormX\nTabColor=clRed\nStatusBarWidths=none\n"
                      "StartForm=FormHome\n"
                      "[7_Empty_空]\n");
    // [Default] supplies values but is not counted as an entry itself.
    QCOMPARE(list.Count(), 1);
    const TKitletConfig* c = list.Items(0);
    // The value comes from [Default]; the Version line ahead of the first section is dropped.
    QCOMPARE(c->Version, QString("0.0.0"));
    QCOMPARE(c->MinSize, QString("500x500"));
    QCOMPARE(c->DefaultSize, QString("Tiled"));
    QVERIFY(c->UseFdb);
    QVERIFY(c->FTabStrings.isEmpty()); // [Default] never supplies tabs
    QCOMPARE(c->TabColor, QString("clRed"));
    QCOMPARE(c->StatusBarWidths, QString("none"));
    QCOMPARE(c->StartForm, QString("FormHome"));
}

void TestKitletConfig::tabsKeyRules()
{
    TKitletConfigList list;
    // Blanks around key and value are trimmed, the key's case is ignored, and a line starting with
    // ; or // is skipped. Only the first = separates key from value, so the fourth tab keeps its
    // own: "4,四=x,Form4".
    list.LoadFromText("; comment\r\n[1_A_甲]\r\n  Tabs = 1,一,Form1  \r\n//Tabs=2,二,Form2\r\n"
                      "tabs=3,三,Form3\r\nTABS=4,四=x,Form4\r\n");
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.Items(0)->FTabStrings, QStringList({"1,一,Form1", "3,三,Form3", "4,四=x,Form4"}));
}

void TestKitletConfig::singleKeysTakeFirstOccurrence()
{
    TKitletConfigList list;
    // Unlike Tabs, where each line adds an entry, a repeated single key keeps its first value: 2.0
    // stays and 3.0 is ignored.
    list.LoadFromText("[1_A_甲]\nversion=2.0\nVersion=3.0\nDEFAULTSIZE=800 X 600\n");
    const TKitletConfig* c = list.Items(0);
    QCOMPARE(c->Version, QString("2.0"));
    int w = 0;
    int h = 0;
    // The size is stored as text and parsed here; a capital X with blanks around it must work as a
    // separator.
    QVERIFY(TxMathString::GetWidthHeight(c->DefaultSize, w, h));
    QCOMPARE(w, 800);
    QCOMPARE(h, 600);
}

void TestKitletConfig::malformedUseFdbKeepsDefault()
{
    TKitletConfigList list;
    // Kitlet 1 has a value that is neither 0 nor 1 and keeps the default 1, kitlet 2 overrides it
    // with 0, and kitlet 3 has no such key and inherits it.
    list.LoadFromText("[Default]\nUseFdb=1\n[1_A_甲]\nUseFdb=yes\n[2_B_乙]\nUseFdb=0\n"
                      "[3_C_丙]\n");
    QVERIFY(list.Find_ByAppID(1)->UseFdb);
    QVERIFY(!list.Find_ByAppID(2)->UseFdb);
    QVERIFY(list.Find_ByAppID(3)->UseFdb);
    TKitletConfigList bare;
    // Without a [Default] section the fallback is false. This tells keeping the default apart from
    // reading an unknown word as true.
    bare.LoadFromText("[1_A_甲]\nUseFdb=maybe\n");
    QVERIFY(!bare.Items(0)->UseFdb);
}

// The first dot stays the decimal point and the later pieces are joined behind it: 1.0.5 gives
// 1.05.
void TestKitletConfig::versionAsFloat_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<double>("expected");
    QTest::newRow("1.0.5") << "1.0.5" << 1.05;
    QTest::newRow("1.0.0.0") << "1.0.0.0" << 1.0;
    QTest::newRow("0.0.0") << "0.0.0" << 0.0;
    // 1, 0 and 10 join to 1.010. That is less than the 1.05 of version 1.0.5, so these numbers do
    // not sort as the versions do.
    QTest::newRow("1.0.10") << "1.0.10" << 1.01;
    QTest::newRow("empty") << "" << 0.0;
}

void TestKitletConfig::versionAsFloat()
{
    QFETCH(QString, version);
    QFETCH(double, expected);
    TKitletConfig c;
    c.Version = version;
    // QCOMPARE compares doubles with a small relative tolerance, so rounding in the conversion
    // does not matter.
    QCOMPARE(c.GetVersionAsFloat(), expected);
}

void TestKitletConfig::identifiers()
{
    // The ID is padded to at least three digits; a longer one such as 1234 is not cut.
    QCOMPARE(TKitletUtils::MakeAppID00N(1), QString("001"));
    QCOMPARE(TKitletUtils::MakeAppID00N(42), QString("042"));
    QCOMPARE(TKitletUtils::MakeAppID00N(1234), QString("1234"));
    QCOMPARE(TKitletUtils::MakeAppIDName(1, "Sum"), QString("001_Sum"));
    TCopyright vendor;
    QCOMPARE(vendor.MoTong, QString("墨桐"));
    QVERIFY(vendor.GetCompanyWebsiteWithSlash().endsWith('/'));
    QVERIFY(!vendor.GetCompanyWebsiteNoSlash().endsWith('/'));
}

// The program counts as installed when it runs from the package's folder, whatever the two flags
// say. Elsewhere it counts as installed only if the folder is not writable and holds no data.fdb.
void TestKitletConfig::dataFolder_rule_data()
{
    QTest::addColumn<QString>("exeDir");       // under the test's folder
    QTest::addColumn<QString>("installedDir"); // under the test's folder; "" for none
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("dataFile"); // a data.fdb beside the program
    QTest::addColumn<bool>("installed");
    QTest::newRow("a writable folder the user unpacked")
        << "portable"
        << "usr/lib/motong-sum" << true << false << false;
    QTest::newRow("a folder the user cannot write")
        << "opt/motong"
        << "usr/lib/motong-sum" << false << false << true;
    QTest::newRow("a portable folder turned read-only, with its data.fdb")
        << "opt/motong"
        << "usr/lib/motong-sum" << false << true << false;
    QTest::newRow("the package's folder, even writable (root)")
        << "usr/lib/motong-sum"
        << "usr/lib/motong-sum" << true << false << true;
    QTest::newRow("the package's folder, even with a data.fdb")
        << "usr/lib/motong-sum"
        << "usr/lib/motong-sum" << false << true << true;
    QTest::newRow("the package's folder with a trailing slash")
        << "usr/lib/motong-sum/"
        << "usr/lib/motong-sum" << true << false << true;
    // The paths differ as text, so the link has to be resolved before they are compared.
    QTest::newRow("the package's folder through a link")
        << "link-to-lib"
        << "usr/lib/motong-sum" << true << false << true;
    // Comparing only the start of the path would wrongly take motong-sum2 for motong-sum.
    QTest::newRow("a folder beside the package's")
        << "usr/lib/motong-sum2"
        << "usr/lib/motong-sum" << true << false << false;
    QTest::newRow("a build without an install folder") << "portable"
                                                       << "" << true << false << false;
}

void TestKitletConfig::dataFolder_rule()
{
    QFETCH(QString, exeDir);
    QFETCH(QString, installedDir);
    QFETCH(bool, writable);
    QFETCH(bool, dataFile);
    QFETCH(bool, installed);
    QTemporaryDir root;
    // The folders must really exist, because a link can be resolved only on disk.
    for (const char* dir : {"portable", "opt/motong", "usr/lib/motong-sum", "usr/lib/motong-sum2"})
        QVERIFY(QDir().mkpath(root.filePath(dir)));
    QVERIFY(QFile::link(root.filePath("usr/lib/motong-sum"), root.filePath("link-to-lib")));
    const QString exe = root.filePath(exeDir);
    // Joining an empty name would give the temporary folder itself, so "none" is passed as an
    // empty string.
    const QString pkg = installedDir.isEmpty() ? QString() : root.filePath(installedDir);
    const QString user = root.filePath("home/.local/share/motong/001_Sum");
    // Writable and data file are passed as flags, so the test needs no change of permissions and
    // gives the same result for root.
    QCOMPARE(TApp::IsInstalledDir(exe, pkg, writable, dataFile), installed);
    const QString expected = installed ? user + "/" : QDir::cleanPath(exe) + "/";
    // Both sides are cleaned and given one slash, so the row with a trailing slash compares equal.
    // This would hide a missing slash, so the raw result is checked for it below.
    QCOMPARE(QDir::cleanPath(TApp::ChooseDataDir(exe, pkg, writable, user, dataFile)) + "/",
             expected);
    QVERIFY(TApp::ChooseDataDir(exe, pkg, writable, user, dataFile).endsWith('/'));
}

void TestKitletConfig::dataFolder_overrides()
{
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath("xdg")));
    // The user's folder can be asked for even while the program counts as portable.
    QCOMPARE(TApp::UserDataDir(), root.filePath("xdg") + "/motong/001_Sum/");
    // A test build runs from its own writable folder: portable.
    QVERIFY(!TApp::IsInstalled());
    QCOMPARE(TApp::GetDataDirWithSlant(), TApp::GetExeDirWithSlant());

    // The folder override makes a portable program anywhere.
    TApp::SetExeDirOverride(root.filePath("p"));
    QCOMPARE(TApp::GetExeDirWithSlant(), root.filePath("p") + "/");
    QCOMPARE(TApp::GetDataDirWithSlant(), root.filePath("p") + "/");
    QCOMPARE(TApp::GetOptionsIniFilePath(), root.filePath("p/Options.ini"));
    // A new TApp is made after each override, so the path is the one under the setting just made.
    QCOMPARE(TApp().fdbFilePath, root.filePath("p/data.fdb"));
    // The data override moves the data alone, as installed.
    TApp::SetDataDirOverride(root.filePath("d/sub"));
    QCOMPARE(TApp::GetExeDirWithSlant(), root.filePath("p") + "/");
    QCOMPARE(TApp::GetDataDirWithSlant(), root.filePath("d/sub") + "/");
    QVERIFY(TApp::IsInstalled());
    QCOMPARE(TApp().fdbFilePath, root.filePath("d/sub/data.fdb"));
    // The test has created neither d nor d/sub, so parent folders must be made as well.
    QVERIFY(TApp::EnsureDataDir());
    QVERIFY(QFileInfo(root.filePath("d/sub")).isDir());
    // The overrides are static and outlive this test, so they are set back to empty.
    TApp::SetDataDirOverride(QString());
    TApp::SetExeDirOverride(QString());
    qunsetenv("XDG_DATA_HOME");
}

// No GUI application object is created, so the test runs without a display.
QTEST_GUILESS_MAIN(TestKitletConfig)
#include "tst_kitletconfig.moc"
