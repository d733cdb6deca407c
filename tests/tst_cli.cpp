// kitlet-sum as a user runs it: files and standard input, the three output
// forms, byte-order marks, the locale's decimal separator, the exit status,
// and a large input read in parts and blocks.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What one run left behind, with both streams decoded as UTF-8. Err is compared in the failure
// tests and otherwise is there to be looked at.
struct TRun
{
    // A run that ended in a crash keeps -1, so it cannot pass for one of the statuses 0, 1 or 2
    // the tests expect.
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// AInputFile, when given, is standard input instead of AInput.
TRun Run(const QStringList& AArgs, const QByteArray& AInput = QByteArray(),
         const QString& ALocale = QStringLiteral("C.UTF-8"), const QString& AInputFile = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and the other LC_ variables, so the locale of the machine running the
    // tests has no influence on separators or decoding.
    env.insert("LC_ALL", ALocale);
    env.insert("LANG", ALocale);
    p.setProcessEnvironment(env);
    if (!AInputFile.isEmpty())
        p.setStandardInputFile(AInputFile);
    p.start(QStringLiteral(KITLET_SUM_EXE), AArgs);
    p.write(AInput);
    // Closing the channel gives the program its end of input once the written bytes are through.
    // Without it a program reading to the end would sit there until the wait below runs out.
    p.closeWriteChannel();
    // There is no event loop here: this call is what pushes the pending input into the pipe and
    // collects the output, also for the input of more than 2 MiB.
    p.waitForFinished(60000);
    return TRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// Qt Test runs the slots in this order, and calls a test once for each row that the slot of the
// same name with _data has added.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void standardInput_data();
    void standardInput();
    void fileWithByteOrderMarks_data();
    void fileWithByteOrderMarks();
    void decodingEdgeBytes_data();
    void decodingEdgeBytes();
    void unreadableInputAndBadUsage();
    void commaLocale();
    void largeInput_data();
    void largeInput();
};

// The rows show the status rule: 0 when no line is wrong, also for no input at all, and 1 as soon
// as one line is wrong.
void TestCli::standardInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // 1 + 2.5 = 3.5: the text from // on is dropped, and the blank line is neither a number nor an
    // error.
    QTest::newRow("footer") << QStringList() << QByteArray("1\r\n2.5 // 备注\n\n") << 0
                            << "共  2 个有效数据，合计：3.5\n";
    // The blank third line still counts for the numbering, so the wrong lines are 2 and 4. With a
    // wrong line the footer names the lines in place of the sum.
    QTest::newRow("error footer") << QStringList() << QByteArray("1\nabc\n\n12元") << 1
                                  << "第2、4行发现无效数字，请检查！\n";
    // 0.125 + 7 = 7.125, which the money form rounds to two decimals, the half going up: 7.13.
    QTest::newRow("money") << QStringList{"--money"} << QByteArray("0.125\n7") << 0
                           << "共  2 个有效数据，合计：7.13\n";
    // In plain doubles 0.1 + 0.2 prints as 0.30000000000000004; the expected output is 0.3. Unlike
    // the footer, JSON gives the sum of the good lines together with the error lines.
    QTest::newRow("json")
        << QStringList{"--json"} << QByteArray("0.1\n0.2\nx") << 1
        << "{\"count\":2,\"sum\":\"0.3\",\"sum_value\":0.3,\"error_lines\":[3]}\n";
    // 2e308 is more than a double can hold. JSON has no infinity, so the text says INF and the
    // number becomes null, and the status stays 0.
    QTest::newRow("json beyond range")
        << QStringList{"--json", "-"} << QByteArray("1e308\n1e308") << 0
        << "{\"count\":2,\"sum\":\"INF\",\"sum_value\":null,"
           "\"error_lines\":[]}\n";
    QTest::newRow("empty input") << QStringList() << QByteArray() << 0
                                 << "共  0 个有效数据，合计：0\n";
    QTest::newRow("a NUL line is an error line")
        << QStringList{"--json"} << QByteArray("4\n5\0x\n6", 7) << 1
        << "{\"count\":2,\"sum\":\"10\",\"sum_value\":10,\"error_lines\":[2]}\n";
}

void TestCli::standardInput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    const TRun r = Run(args, input);
    QCOMPARE(r.Out, out);
    QCOMPARE(r.ExitCode, exitCode);
}

void TestCli::fileWithByteOrderMarks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every row carries this text, 10 + 20 = 30, with characters outside ASCII in the comment so
    // that a wrong decoding has something to trip over.
    const QString text = QStringLiteral("10\r\n20 // 二十\r\n");
    QByteArray le("\xFF\xFE");
    QByteArray be("\xFE\xFF");
    // The bytes are split by hand, so the result does not depend on the byte order of the machine:
    // 1 (U+0031) becomes 31 00 in le and 00 31 in be.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        le.append(char(u & 0xFF)).append(char(u >> 8));
        be.append(char(u >> 8)).append(char(u & 0xFF));
    }
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-16 LE") << le;
    QTest::newRow("UTF-16 BE") << be;
}

void TestCli::fileWithByteOrderMarks()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath("in.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the bytes to the disk before the program opens the file.
    f.close();
    const TRun r = Run({f.fileName()});
    QCOMPARE(r.Out, QString("共  2 个有效数据，合计：30\n"));
    QCOMPARE(r.ExitCode, 0);
}

void TestCli::decodingEdgeBytes_data()
{
    // Each input under a "." locale, where UTF-8 is scanned as bytes, and
    // under a locale with a non-ASCII separator, where it is decoded first:
    // both must read the same lines.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    struct Row
    {
        const char* name;
        QByteArray bytes;
        int exitCode;
        const char* out;
    };
    const Row rows[] = {
        {"UTF-16 LE, odd last byte", QByteArray("\xFF\xFE\x31\0\n\0x", 7), 1,
         "第2行发现无效数字，请检查！\n"},
        {"UTF-16 BE, odd last byte", QByteArray("\xFE\xFF\0\x31\0\nx", 7), 1,
         "第2行发现无效数字，请检查！\n"},
        {"UTF-8, incomplete last character", QByteArray("1\n\xE2"), 1,
         "第2行发现无效数字，请检查！\n"},
        {"UTF-8, incomplete character inside", QByteArray("1\n\xE2\x82\n2"), 1,
         "第2行发现无效数字，请检查！\n"},
        {"UTF-8, incomplete character in a comment", QByteArray("1 // \xE2"), 0,
         "共  1 个有效数据，合计：1\n"},
        {"two UTF-8 marks", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\x31\n"), 1,
         "第1行发现无效数字，请检查！\n"},
        {"two UTF-16 LE marks", QByteArray("\xFF\xFE\xFF\xFE\x31\0", 6), 1,
         "第1行发现无效数字，请检查！\n"},
        {"UTF-32 LE", QByteArray("\xFF\xFE\0\0\x31\0\0\0\n\0\0\0\x32\0\0\0", 16), 0,
         "共  2 个有效数据，合计：3\n"},
        {"UTF-32 BE", QByteArray("\0\0\xFE\xFF\0\0\0\x31\0\0\0\n\0\0\0\x32", 16), 0,
         "共  2 个有效数据，合计：3\n"},
        {"NUL inside a line", QByteArray("4\n5\0x\n6", 7), 1, "第2行发现无效数字，请检查！\n"},
        {"NUL after a number", QByteArray("4\0\n5\n\0", 6), 1, "第1、3行发现无效数字，请检查！\n"},
        {"NUL in a comment", QByteArray("4 // \0\n5", 8), 0, "共  2 个有效数据，合计：9\n"},
        {"UTF-16 LE, NUL line", QByteArray("\xFF\xFE\x34\0\n\0\0\0\n\0\x35\0", 12), 1,
         "第2行发现无效数字，请检查！\n"},
    };
    // The sums here are whole numbers, so one expected text serves both locales.
    for (const char* locale : {"C.UTF-8", "fa_IR.UTF-8"})
        for (const Row& row : rows)
            QTest::addRow("%s, %s", row.name, locale)
                << locale << row.bytes << row.exitCode << QString::fromUtf8(row.out);
    // The second locale really takes the decoding path: its separator is U+066B.
    QTest::newRow("Persian separator")
        << "fa_IR.UTF-8" << QByteArray("1\xD9\xAB\x35\n2") << 0
        << QString::fromUtf8("共  2 个有效数据，合计：3\xD9\xAB\x35\n");
}

void TestCli::decodingEdgeBytes()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    const TRun r = Run({}, bytes, locale);
    QCOMPARE(r.Out, out);
    QCOMPARE(r.ExitCode, exitCode);
}

// Status 2 means that nothing could be summed: an unreadable input or wrong arguments. It is kept
// apart from 1, which reports wrong lines in an input that was read.
void TestCli::unreadableInputAndBadUsage()
{
    QTemporaryDir dir;
    const TRun missing = Run({dir.filePath("missing.txt")});
    QCOMPARE(missing.ExitCode, 2);
    QVERIFY(missing.Out.isEmpty());
    QVERIFY2(missing.Err.contains("missing.txt"), qPrintable(missing.Err));
    // A folder exists, unlike the missing file, but has no content to read, and must fail in the
    // same way.
    const TRun folder = Run({dir.path()});
    QCOMPARE(folder.ExitCode, 2);
    QVERIFY(folder.Err.contains("cannot read"));
    QCOMPARE(Run({"--bogus"}).ExitCode, 2);
    QCOMPARE(Run({"a.txt", "b.txt"}).ExitCode, 2);
    const TRun help = Run({"--help"});
    QCOMPARE(help.ExitCode, 0);
    QVERIFY(help.Out.startsWith("usage: kitlet-sum"));
}

void TestCli::commaLocale()
{
    // The separator is the user's locale's (Qt carries its own locale data).
    const TRun r = Run({}, QByteArray("1,5\n2,25\n1.5"), QStringLiteral("de_DE.UTF-8"));
    QCOMPARE(r.Out, QString("第3行发现无效数字，请检查！\n"));
    QCOMPARE(r.ExitCode, 1);
    const TRun sum = Run({}, QByteArray("1,5\n2,25"), QStringLiteral("de_DE.UTF-8"));
    QCOMPARE(sum.Out, QString("共  2 个有效数据，合计：3,75\n"));
}

// Three ways in for the same bytes; the expected output does not depend on the way.
void TestCli::largeInput_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("file") << "file";
    QTest::newRow("standard input from the file") << "redirect";
    QTest::newRow("pipe") << "pipe";
}

void TestCli::largeInput()
{
    // Over 2 MiB, so that a file is read in parts (one per core) and every
    // way in blocks: lines end in LF, CR LF and lone CR, so that many block
    // ends fall between a CR and its LF; error lines are spread over the
    // text, and a line of 300,000 digits lies across the middle.
    QFETCH(QString, way);
    constexpr int kLines = 450000;
    // Picked by i % 4, so every second line ends in CR LF, and the lone CR and the lone LF must
    // each count as one line end.
    static const char* const kBreaks[] = {"\n", "\r\n", "\r", "\r\n"};
    QByteArray text;
    qint64 sum = 0;
    int count = 0;
    QByteArray errors;
    for (int i = 0; i < kLines; ++i) {
        if (i % 50021 == 7) {
            text += "x";
            errors += (errors.isEmpty() ? "" : ",") + QByteArray::number(i + 1);
        } else if (i == kLines / 2) {
            // Leading zeros leave the value at 5, while the line is far longer than its
            // neighbours.
            text += QByteArray(300000, '0') + "5";
            sum += 5;
            ++count;
        } else {
            text += QByteArray::number(i % 1000);
            sum += i % 1000;
            ++count;
        }
        text += kBreaks[i % 4];
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath("large.txt"));
    // A short write would make the test compare against a text the program never got, so the
    // written size is checked too.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    f.close();

    const TRun r = way == "file"       ? Run({"--json", f.fileName()})
                   : way == "redirect" ? Run({"--json"}, QByteArray(), "C.UTF-8", f.fileName())
                                       : Run({"--json"}, text);
    // arg replaces both places of %2, so the text and the number must show the same digits. The
    // sum is a whole number of nine digits, which a double holds exactly.
    const QString want = QString("{\"count\":%1,\"sum\":\"%2\",\"sum_value\":%2,"
                                 "\"error_lines\":[%3]}\n")
                             .arg(count)
                             .arg(sum)
                             .arg(QString::fromLatin1(errors));
    QCOMPARE(r.Out, want);
    QCOMPARE(r.ExitCode, 1);
}

// The macro's main makes a QCoreApplication, so no display is needed. The .moc is included because
// a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
