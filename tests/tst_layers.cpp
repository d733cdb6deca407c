// The layout of src/: every include of a project header points to the
// including file's own folder or to a layer below it (src/layers.txt).

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the layer table and tells which of its folders a source path belongs to. Violations loads
// it first, then walks the tree, turns each include of a project header into a path below src/,
// and compares the table lines of the two folders. The test class runs this over the real sources
// and over small trees built with WriteFile, where the expected report is known word for word.
struct TLayerTable
{
    // Folder (relative to src/) -> line of the table, 0 at the bottom.
    QMap<QString, int> Layers;
    // Empty after a successful read. Otherwise Layers is empty too, so this has to be checked
    // before any lookup.
    QString Error;

    static TLayerTable Read(const QString& APath)
    {
        TLayerTable t;
        QFile f(APath);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            t.Error = QStringLiteral("cannot read %1").arg(APath);
            return t;
        }
        // Counts only lines that name folders; comments and blank lines do not raise it.
        int line = 0;
        for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString text = raw.trimmed();
            if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
                continue;
            // Folders on one line share a number and so form one layer. A folder named twice keeps
            // the later line, as insert replaces the value.
            for (const QString& folder : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                t.Layers.insert(folder, line);
            ++line;
        }
        return t;
    }

    // The named folder a path (relative to src/) belongs to; empty if none.
    QString FolderOf(const QString& ARelPath) const
    {
        // Drops the file name, then one folder at a time, so the deepest named folder wins:
        // high/sub/a.cpp tries high/sub, then high. A file directly in src/ belongs to none.
        QString dir = ARelPath.section(QLatin1Char('/'), 0, -2);
        while (!dir.isEmpty()) {
            if (Layers.contains(dir))
                return dir;
            dir = dir.section(QLatin1Char('/'), 0, -2);
        }
        return QString();
    }
};

// One line per include that breaks the table: "file:line: includes X (layer
// of Y) from a file of Z".
QStringList Violations(const QString& ASrcDir)
{
    // Without a table nothing can be judged, so its error is returned as the only finding and the
    // calling test fails with it.
    const TLayerTable table = TLayerTable::Read(ASrcDir + QStringLiteral("/layers.txt"));
    if (!table.Error.isEmpty())
        return {table.Error};
    // Takes the name from quotes or angle brackets. The anchor at the line start leaves out
    // includes behind //.
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^\">]+)[\">]"));
    // Dates and times come from the one clock, which tests can fix.
    static const QRegularExpression clockRead(
        QStringLiteral("\\b(QDateTime::currentDateTime(Utc)?|QDateTime::current(M)?SecsSinceEpoch|"
                       "QDate::currentDate|QTime::currentTime)\\b"));
    const QString clockFile = QStringLiteral("util/clock.cpp");
    QStringList found;
    QDirIterator it(ASrcDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(ASrcDir).relativeFilePath(path);
        const QString from = table.FolderOf(rel);
        // With no layer of its own the file has nothing to compare with, so it is reported once
        // and its lines are not read.
        if (from.isEmpty()) {
            found << QStringLiteral("%1: its folder is in no layer of layers.txt").arg(rel);
            continue;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            found << QStringLiteral("%1: cannot be read").arg(rel);
            continue;
        }
        int lineNo = 0;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            ++lineNo;
            // The whole line is searched, so naming such a call in a comment is reported too.
            if (rel != clockFile && clockRead.match(line).hasMatch())
                found << QStringLiteral("%1:%2: reads the system clock instead of TClock")
                             .arg(rel)
                             .arg(lineNo);
            const QRegularExpressionMatch m = include.match(line);
            if (!m.hasMatch())
                continue;
            // Only project headers: named from src/, or from the file's own
            // folder ("../shell/x.h" as well).
            const QString beside =
                QDir::cleanPath(QFileInfo(path).path() + QLatin1Char('/') + m.captured(1));
            // The file's own folder is tried before src/. From low/a.cpp, "../high/c.h" becomes
            // high/c.h. A name found in neither place is a system or library header and is
            // skipped.
            QString target;
            if (QFileInfo::exists(beside) && beside.startsWith(ASrcDir + QLatin1Char('/')))
                target = QDir(ASrcDir).relativeFilePath(beside);
            else if (QFileInfo::exists(ASrcDir + QLatin1Char('/') + m.captured(1)))
                target = m.captured(1);
            else
                continue;
            const QString to = table.FolderOf(target);
            // Has to come before the comparison below, where a folder's equal number with itself
            // would count as a violation.
            if (to == from)
                continue;
            // The empty case must be tested as well: value() gives 0 for an unknown folder, which
            // would pass as the bottom layer. Equal numbers are refused, so folders on one line
            // may not include each other.
            if (to.isEmpty() || table.Layers.value(to) >= table.Layers.value(from))
                found << QStringLiteral("%1:%2: includes %3 (%4) from a file of %5")
                             .arg(rel)
                             .arg(lineNo)
                             .arg(target, to.isEmpty() ? QStringLiteral("no layer") : to, from);
        }
    }
    // QDirIterator promises no order; sorting keeps the report the same on each machine.
    found.sort();
    return found;
}

void WriteFile(const QString& APath, const QByteArray& AText)
{
    // Opening a file for writing does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(APath).path());
    QFile f(APath);
    // A failure here marks the test as failed but returns only from this helper; the calling test
    // goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(AText);
}

} // namespace

// Applies Violations to the real source tree and proves, on temporary trees, that it reports what
// it should and nothing more.
class TstLayers : public QObject
{
    Q_OBJECT
private slots:
    void sourceTreeKeepsItsLayers()
    {
        // If the variable is not set this becomes "/src", and the next check fails showing that
        // path.
        const QString src = qEnvironmentVariable("KITLET_SOURCE_DIR") + QStringLiteral("/src");
        QVERIFY2(QFileInfo::exists(src + QStringLiteral("/layers.txt")), qPrintable(src));
        const QStringList v = Violations(src);
        QVERIFY2(v.isEmpty(), qPrintable(QLatin1Char('\n') + v.join(QLatin1Char('\n'))));
    }

    // The check itself, on a small tree: what it must let pass and what not.
    void checkNamesEachWrongInclude_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("expected");
        QTest::newRow("down") << "high/a.cpp"
                              << "low/b.h"
                              << "";
        QTest::newRow("own folder") << "high/a.cpp"
                                    << "high/c.h"
                                    << "";
        // high/sub is not in the table, so the file counts as part of high.
        QTest::newRow("subfolder belongs to its parent") << "high/sub/a.cpp"
                                                         << "high/c.h"
                                                         << "";
        // The name exists neither beside the file nor below src/, so it is left alone even though
        // the test writes it in quotes.
        QTest::newRow("system header") << "low/a.cpp"
                                       << "vector"
                                       << "";
        QTest::newRow("up") << "low/a.cpp"
                            << "high/c.h"
                            << "low/a.cpp:2: includes high/c.h (high) from a file of low";
        // low and side stand on the same line of the table, and neighbours may not include each
        // other.
        QTest::newRow("sideways") << "low/a.cpp"
                                  << "side/d.h"
                                  << "low/a.cpp:2: includes side/d.h (side) from a file of low";
        QTest::newRow("up, relative to the file")
            << "low/a.cpp"
            << "../high/c.h"
            << "low/a.cpp:2: includes high/c.h (high) from a file of low";
        QTest::newRow("own folder, relative to the file") << "high/sub/a.cpp"
                                                          << "../c.h"
                                                          << "";
        // high/top has a later line than high, so it lies above its own parent folder.
        QTest::newRow("into a named subfolder above")
            << "high/a.cpp"
            << "high/top/e.h"
            << "high/a.cpp:2: includes high/top/e.h (high/top) from a file of high";
    }
    void checkNamesEachWrongInclude()
    {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString src = dir.path();
        // Gives low and side the number 0, high 1 and high/top 2; the comment line is not counted.
        WriteFile(src + "/layers.txt", "# test\nlow side\nhigh\nhigh/top\n");
        WriteFile(src + "/low/b.h", "#pragma once\n");
        WriteFile(src + "/side/d.h", "#pragma once\n");
        WriteFile(src + "/high/c.h", "#pragma once\n");
        WriteFile(src + "/high/top/e.h", "#pragma once\n");
        // The include is on the second line, hence the ":2:" in the expected texts.
        WriteFile(src + "/" + file, "// x\n#include \"" + include.toUtf8() + "\"\n");
        const QStringList v = Violations(src);
        // The whole list is compared, so an extra report fails the row as well as a missing one.
        QCOMPARE(v, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    void clockReadOutsideTheClockIsNamed()
    {
        QTemporaryDir dir;
        WriteFile(dir.path() + "/layers.txt", "util\nhigh\n");
        WriteFile(dir.path() + "/util/clock.cpp", "auto n = QDateTime::currentDateTime();\n");
        // Only the second line may be reported: QElapsedTimer is not among the clock calls, and
        // the same kind of read in util/clock.cpp is allowed.
        WriteFile(dir.path() + "/high/a.cpp",
                  "// stamps\nauto d = QDate::currentDate();\nauto e = QElapsedTimer();\n");
        QCOMPARE(Violations(dir.path()),
                 QStringList{"high/a.cpp:2: reads the system clock instead of TClock"});
    }

    void fileOutsideEveryLayerIsNamed()
    {
        QTemporaryDir dir;
        WriteFile(dir.path() + "/layers.txt", "low\n");
        // The file includes nothing, so its place in the tree alone must be enough for a report.
        WriteFile(dir.path() + "/stray/x.cpp", "int x;\n");
        QCOMPARE(Violations(dir.path()),
                 QStringList{"stray/x.cpp: its folder is in no layer of layers.txt"});
    }
};

QTEST_GUILESS_MAIN(TstLayers)
#include "tst_layers.moc"
