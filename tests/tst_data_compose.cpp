// Statement composition, member expressions and display descriptions: the
// rules that need no database, checked on a TAnyDB without connection.

#include "data/any_db.h"
#include "data/dataset_translator.h"
#include "history/sum_record.h"
#include "msg_recorder.h"
#include "util/msg_seam.h"

#include <QtTest>

namespace {

// A working class that adds a member of its own: never mapped.
class TOwnGadget : public TArkBaseEntityInfo
{
    // Q_GADGET gives the class a static meta-object without making it a QObject, and the MEMBER
    // property exposes Extra by name. Through that, AddInParams_FromObject can find it.
    Q_GADGET
    KITLET_ENTITY_META
    Q_PROPERTY(int Extra MEMBER Extra)
public:
    // The default is not zero on purpose: a ClearEntityInfo that went ahead would show as a
    // changed value.
    int Extra = 5;
};

} // namespace

// QtTest runs the private slots as test functions. A slot whose name ends in _data fills the rows
// for the slot of the same name without that ending, which then runs once per row and reads the
// columns with QFETCH.
class TestDataCompose : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void memberExpression_data();
    void memberExpression();
    void objectWithoutEntityClassMapsNothing();
    void copyBetweenEntities();
    void whereInsertUpdateTexts();
    void addParamOverwritesSameDirectionOnly();
    void whereOnItsOwnLineCounts();
    void unguardedStatementsAreRefused_data();
    void unguardedStatementsAreRefused();
    void deleteAllRecordsPassesTheCheck();
    void keywordSearch();
    void sqlNewLineAndLimitedText();
    void translatorLine_data();
    void translatorLine();
    void translatorDefaultSection();
    void translatorSubSection();

private:
    // Lives from init to cleanup, so a test function can read in Shown the messages that its own
    // calls raised.
    std::unique_ptr<TMsgRecorder> FMsgs;
};

// QtTest calls this before every test function and again before every data row. The checks on the
// size of Shown depend on that, as messages of an earlier row would be counted too.
void TestDataCompose::init()
{
    FMsgs = std::make_unique<TMsgRecorder>(0);
}

// Runs after a failed check as well, because QVERIFY and QCOMPARE only return from the test
// function. The recorder is therefore gone before the next init makes another.
void TestDataCompose::cleanup()
{
    FMsgs.reset();
}

// The second column is the comma-separated list of members the expression must select. It follows
// the order of the record, not the order in which the expression names them.
void TestDataCompose::memberExpression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("members");
    const QString all = "SumID,Kind,Title,InputValuesText,InputValuesDesc,NumberCount,SumQty,"
                        "SumValue,CreationDateTime,Remark,Creator";
    // Drops the first six characters, "SumID,", which leaves ten of the eleven names.
    const QString allButKey = all.mid(QString("SumID,").size());
    QTest::newRow("empty selects all") << "" << all;
    QTest::newRow("all") << "all" << all;
    QTest::newRow("ALL in capitals") << "  ALL  " << all;
    QTest::newRow("all but SumID") << "all,-SumID" << allButKey;
    // Comma and hyphen are the full-width forms that a Chinese input method produces, and they
    // must work like the ASCII ones.
    QTest::newRow("full-width comma and hyphen") << "all，－SumID" << allButKey;
    QTest::newRow("blank separates") << "all -SumID" << allButKey;
    // U+3000 is given by its code because it can't be told from ordinary blanks in the source. The
    // lower-case sumid also shows that an exclusion ignores case.
    QTest::newRow("ideographic space separates")
        << QString("all") + QChar(0x3000) + "-sumid" << allButKey;
    QTest::newRow("exclusion of two") << "all,-SumID,-remark"
                                      << "Kind,Title,InputValuesText,"
                                         "InputValuesDesc,NumberCount,SumQty,SumValue,"
                                         "CreationDateTime,Creator";
    QTest::newRow("two named") << "Title,Remark"
                               << "Title,Remark";
    // Remark is named first but comes out second, since the record's order decides.
    QTest::newRow("named ignoring case, full-width comma") << "remark，TITLE"
                                                           << "Title,Remark";
    // An unknown name must not fall back to the meaning of the empty expression, which is all
    // members.
    QTest::newRow("unknown name selects nothing") << "NoSuchMember"
                                                  << "";
    // "Sum" begins SumID, SumQty and SumValue, yet none is taken: whole names are compared.
    QTest::newRow("part of a name is no match") << "Sum"
                                                << "";
}

// AddInParams_FromEntityInfo returns the names it added as parameters. The test checks this text
// and the number of parameters against each other.
void TestDataCompose::memberExpression()
{
    QFETCH(QString, expression);
    QFETCH(QString, members);
    TAnyDB db;
    TSumRecord sum;
    QCOMPARE(db.AddInParams_FromEntityInfo(sum, expression), members);
    // The empty case needs its own branch because split on an empty string gives a list with one
    // empty item, which would count as 1. With "Title,Remark" the split gives 2.
    QCOMPARE(db.InParamsCount(), members.isEmpty() ? 0 : int(members.split(',').size()));
    // The never-mapped names stay out whatever the expression says.
    QVERIFY(!TxEntity::IsMemberSelected("TableName", "TableName"));
    // Blanks and capitals in the member name make no difference, and even the empty expression,
    // which otherwise selects everything, doesn't let this name in.
    QVERIFY(!TxEntity::IsMemberSelected(" keyidvalue ", ""));
}

// Mapping goes by an entity class found through the class name. Without one the entity calls
// answer with null, an empty text or false and leave the object as it was.
void TestDataCompose::objectWithoutEntityClassMapsNothing()
{
    TAnyDB db;
    TOwnGadget plain; // "TOwnGadget" has no entity prefix
    QCOMPARE(plain.GetEntityInfoClass(), nullptr);
    QCOMPARE(db.AddInParams_FromEntityInfo(plain, "all"), QString());
    QVERIFY(!plain.ClearEntityInfo());
    QCOMPARE(plain.Extra, 5);
    // The object's own class still gives its members when asked for directly.
    QCOMPARE(db.AddInParams_FromObject(plain, "all"), QString("Extra"));
}

// Copies in both directions between two records and then clears one. The return value lists the
// members copied, so a caller can see what the expression selected.
void TestDataCompose::copyBetweenEntities()
{
    TSumRecord a, b;
    a.SumID = 4;
    a.Title = "午餐";
    a.SumValue = 12.5;
    a.Remark = "备注";
    QCOMPARE(b.CopyFromOtherInfo(a, "Title，SumValue"), QString("Title,SumValue"));
    QCOMPARE(b.Title, QString("午餐"));
    QCOMPARE(b.SumValue, 12.5);
    // Remark has a value in the source but wasn't named, so it stays empty until the second copy.
    QCOMPARE(b.Remark, QString());
    // Eleven members less SumID make 10. The key of the target keeps its 0 instead of taking over
    // the 4.
    QCOMPARE(a.CopyToOtherInfo(b, "all,-SumID").split(',').size(), 10);
    QCOMPARE(b.Remark, QString("备注"));
    QCOMPARE(b.SumID, 0);
    QVERIFY(b.ClearEntityInfo());
    QCOMPARE(b.Title, QString());
    QCOMPARE(b.SumValue, 0.0);
    // A cleared time is day zero of the OLE automation date, 30 December 1899, and not an invalid
    // QDateTime. Code that looks for an empty time must compare with this value.
    QCOMPARE(b.CreationDateTime, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
}

// One parameter list feeds three texts. The direction of a parameter decides where it goes: Kind
// and Title fill the column lists, while SumID appears in the conditions alone.
void TestDataCompose::whereInsertUpdateTexts()
{
    TAnyDB db;
    db.AddInParam("Kind", 1);
    db.AddInParam("Title", "t");
    db.AddWhereParam("SumID", 3);
    db.AddWhereParam("SumID", 3);
    QCOMPARE(db.Params().GetInsertSqlText("t_001_Sum"),
             QString("Insert Into t_001_Sum(Kind,Title) Values(:Kind,:Title)"));
    // The update text carries no condition, although WHERE parameters are present. These come from
    // GetWhereSqlText as a separate text that begins with its own blank.
    QCOMPARE(db.Params().GetUpdateSqlText("t_001_Sum"),
             QString("Update t_001_Sum Set Kind=:Kind,Title=:Title "));
    // WHERE parameters always append: the same condition twice.
    QCOMPARE(db.Params().GetWhereSqlText(), QString(" where SumID=:SumID and SumID=:SumID"));
    TAnyDB empty;
    // Without parameters the result is an empty text rather than a broken statement with empty
    // brackets or an empty Set list.
    QCOMPARE(empty.Params().GetInsertSqlText("t"), QString());
    QCOMPARE(empty.Params().GetUpdateSqlText("t"), QString());
    QCOMPARE(empty.Params().GetWhereSqlText(), QString());
}

// A parameter is identified by name and direction together, so one column can be both set and
// filtered on in the same statement.
void TestDataCompose::addParamOverwritesSameDirectionOnly()
{
    TAnyDB db;
    db.AddInParam("Kind", 1);
    db.AddParam(TAnyParamDirection::pdIn, "KIND", 2, "kind");
    // Kind and KIND count as the same name here. The second call replaces value and spelling, so
    // there is still one item, now with 2 instead of 1.
    QCOMPARE(db.Params().Count(), 1);
    QCOMPARE(db.Params().Items(0)->VariantValue.toInt(), 2);
    QCOMPARE(db.Params().Items(0)->FieldName, QString("KIND"));
    db.AddWhereParam("Kind", 3);
    QCOMPARE(db.Params().Count(), 2);
    // DeleteParam removes the last item of the name, whatever its direction.
    QVERIFY(db.DeleteParam("KIND"));
    QCOMPARE(db.Params().Count(), 1);
    QCOMPARE(db.Params().Items(0)->ParamDirection, TAnyParamDirection::pdIn);
    QVERIFY(!db.DeleteParam("Nothing"));
    // The item left over holds 2 under KIND, yet asking for Kind reads as 0. Don't count on this
    // lookup to treat spellings as AddParam does.
    QCOMPARE(db.Get_InParamsValues("Kind").toInt(), 0);
}

void TestDataCompose::whereOnItsOwnLineCounts()
{
    TAnyDB db;
    db.SqlNewLine("select * from t_001_Sum");
    QVERIFY(!db.ExistWhereSQL());
    // SqlNewLine ends a line with CR LF, so this "where" has a line break before it and no blank.
    // A search for the word between two blanks would miss it.
    db.SqlNewLine("where Kind=:Kind");
    QVERIFY(db.ExistWhereSQL());
    QVERIFY(!TAnyDB().ExistWhereSQL());
    // SetSqlText replaces the whole statement. The last check below depends on it, as a WHERE left
    // from here would still be found.
    db.SetSqlText("select * from t_001_Sum WHERE Kind=:Kind");
    QVERIFY(db.ExistWhereSQL());
    // A column that merely contains the letters is no WHERE.
    db.SetSqlText("select somewhere from t");
    QVERIFY(!db.ExistWhereSQL());
}

// An empty message marks a statement that must pass. The others must be refused with exactly the
// text given.
void TestDataCompose::unguardedStatementsAreRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("update") << "Update t_001_Sum Set Kind=:Kind "
                            << "Update语句中Where条件不能为空";
    QTest::newRow("update in lower case") << "update t_001_Sum set Kind=1"
                                          << "Update语句中Where条件不能为空";
    QTest::newRow("delete") << "delete from t_001_Sum "
                            << "Delete语句中Where条件不能为空";
    QTest::newRow("select passes") << "select * from t_001_Sum"
                                   << "";
    QTest::newRow("guarded update passes") << "Update t Set a=1\r\nwhere b=2"
                                           << "";
}

// The call returns true when the statement may run. A refusal returns false and shows one message
// without a caption, a pass shows none.
void TestDataCompose::unguardedStatementsAreRefused()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    TAnyDB db;
    db.SetSqlText(sql);
    QCOMPARE(db.CheckSQL_UpdateDeleteExistWhere(true), message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(FMsgs->Shown.isEmpty());
    } else {
        QCOMPARE(FMsgs->Shown.size(), 1);
        QCOMPARE(FMsgs->Shown.at(0).Text, message);
        QCOMPARE(FMsgs->Shown.at(0).Caption, QString());
    }
}

// The check asks whether a WHERE is there, not whether it narrows anything. "where 1=1" holds for
// every row, so it is the way to empty a table on purpose.
void TestDataCompose::deleteAllRecordsPassesTheCheck()
{
    TAnyDB db;
    db.SetSqlText("delete from t_001_Sum where 1=1");
    QVERIFY(db.CheckSQL_UpdateDeleteExistWhere(true));
    QVERIFY(FMsgs->Shown.isEmpty());
}

void TestDataCompose::keywordSearch()
{
    TAnyDB db;
    db.AddSqlText("select * from t_001_Sum");
    // The column list is split at "|" and comma, its parts are trimmed and the empty one after the
    // last comma is dropped. Two columns remain, each with its own parameter, Key0 and Key1, for
    // the same keyword.
    db.AddSQLText_Where_Likes("Title| Remark,", " %午餐% ");
    QCOMPARE(db.GetSqlText(), QString("select * from t_001_Sum\r\n"
                                      " where ((Upper(Title) Like :Key0) or (Upper(Remark) Like "
                                      ":Key1))\r\n"));
    QCOMPARE(db.Params().Count(), 2);
    QCOMPARE(db.Params().Items(1)->ParamName, QString("Key1"));
    // The blanks around the keyword are gone, and its own percent signs aren't doubled by the ones
    // the search puts around it.
    QCOMPARE(db.Params().Items(1)->VariantValue.toString(), QString("%午餐%"));
    QVERIFY(db.ExistWhereSQL()); // so no second WHERE is generated

    // A known column length cuts the key to length - 2.
    TAnyDB cut;
    // Sections stand for tables and entries for column lengths. Title occurs in both sections,
    // with 6 and with 0, and the lookup by column name alone yields 6.
    cut.VarcharFieldList().LoadFromIniText("[T_001_SUM]\r\nTitle=6\r\n[OTHER]\r\nTitle=0\r\n");
    QCOMPARE(cut.VarcharFieldList().GetFieldLength("title"), 6);
    cut.AddSQLText_And_Likes("Title", "abcdefgh");
    // Length 6 less 2 leaves four characters, so abcdefgh becomes ABCD, and with both percent
    // signs the value is six long again. It is in capitals because the statement compares it with
    // Upper(Title).
    QCOMPARE(cut.Params().Items(0)->VariantValue.toString(), QString("%ABCD%"));
    QCOMPARE(cut.GetSqlText(), QString(" and ((Upper(Title) Like :Key0))\r\n"));

    TAnyDB none;
    // The list holds nothing but separators and blanks. No condition and no parameter may be
    // added, or the statement would get an empty bracket.
    none.AddSQLText_Or_Likes(" , |", "x");
    QCOMPARE(none.GetSqlText(), QString());
    QCOMPARE(none.Params().Count(), 0);
}

void TestDataCompose::sqlNewLineAndLimitedText()
{
    TAnyDB db;
    // #39 stands for a single quote, the character with code 39, so the quotes reach the statement
    // without being typed.
    db.SqlNewLine("where Title=#39a#39");
    // An empty text adds no line at all, not even "()".
    db.NewSqlLineWithBracket("");
    db.NewSqlLineWithBracket("Kind=1");
    QCOMPARE(db.GetSqlText(), QString("where Title='a'\r\n(Kind=1)\r\n"));
    // The last argument limits the text by characters: seven go in and the first two are kept.
    db.AddInParam("Title", QString("墨桐求和计算器"), 2);
    QCOMPARE(db.Params().Items(0)->VariantValue.toString(), QString("墨桐"));
    db.ClearAll();
    QCOMPARE(db.GetSqlText(), QString());
    QCOMPARE(db.Params().Count(), 0);
    // The arguments fill the placeholders from left to right. They are all passed as text, also
    // the "3" for %d.
    QCOMPARE(FormatSql("Select Max(%s) from %s where %s=%d", {"SumID", "t", "Kind", "3"}),
             QString("Select Max(SumID) from t where Kind=3"));
}

// A line holds name, caption, then width and alignment in either order, and optionally a format.
// The alignment column uses the numeric values 0 for left, 1 for center and 2 for right.
void TestDataCompose::translatorLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("format");
    QTest::newRow("width then alignment")
        << "Title,名称标题,20,left" << true << true << 20 << 0 << "";
    QTest::newRow("alignment then width")
        << "Title,名称标题,left,20" << true << true << 20 << 0 << "";
    QTest::newRow("hidden") << "/Title,名称标题,20,center" << true << false << 20 << 1 << "";
    // With two numbers the position decides: 12 comes first and is the width, 2 is the alignment.
    QTest::newRow("number alignment and format")
        << "SumValue,合计,12,2,0.00" << true << true << 12 << 2 << "0.00";
    // The empty third part is taken as a width of 0, which leaves the fourth for the alignment.
    QTest::newRow("empty width counts as digits")
        << "Kind,类,,right" << true << true << 0 << 2 << "";
    // As "right" isn't a number, the fourth part has to be the width, and "abc" gives 0.
    QTest::newRow("width not a number") << "Kind,类,right,abc" << true << true << 0 << 2 << "";
    // Four parts are the minimum. The values after false are fillers that the test doesn't
    // compare.
    QTest::newRow("three parts fail") << "Title,名称,20" << false << true << 0 << 0 << "";
}

void TestDataCompose::translatorLine()
{
    QFETCH(QString, line);
    QFETCH(bool, parsed);
    QFETCH(bool, visible);
    QFETCH(int, width);
    QFETCH(int, alignment);
    QFETCH(QString, format);
    TLineParts parts;
    QCOMPARE(TDataSetTranslator::ParseLine(line, parts), parsed);
    // After a failed parse the contents of parts mean nothing, so they aren't looked at.
    if (!parsed)
        return;
    QCOMPARE(parts.IsVisible, visible);
    QCOMPARE(parts.Width, width);
    QCOMPARE(int(parts.Alignment), alignment);
    QCOMPARE(parts.DisplayFormat, format);
}

// The translator works on the list through a pointer and changes its order as well as its items.
// Later checks by index therefore refer to the new order.
void TestDataCompose::translatorDefaultSection()
{
    QList<TTranslatorField> fields;
    for (const char* n : {"SumID", "Kind", "Title", "SumValue"})
        fields.append(TTranslatorField{n, n, "", true, TFieldAlignment::taLeftJustify, 0,
                                       QString(n) == "SumValue"});
    TDataSetTranslator t;
    t.DataSet = &fields;
    // The lines before the first bracketed header form the default section. The SumID line below
    // the header must not count, or SumID would become visible with a caption. NoSuch matches no
    // field and is passed over.
    t.LangStrings1 = {"//SumID,编号,5,center",
                      "SumValue,合计,12,right,0.00 ; money",
                      "",
                      "Title,名称标题,20,left",
                      "/Kind,类,3,left",
                      "NoSuch,x,1,left",
                      "[TFormSumHistory]",
                      "SumID,编号,5,center"};
    t.TranslateDataSet();
    QStringList visible;
    for (const TTranslatorField& f : fields)
        if (f.Visible)
            visible << f.FieldName;
    // All four fields started visible. Those with a plain line remain so, in the order of the
    // lines, while SumID without a valid line is hidden.
    QCOMPARE(visible, QStringList({"SumValue", "Title"}));
    const TTranslatorField& kind = fields.at(1);
    QCOMPARE(kind.FieldName, QString("Kind"));
    // A hidden field still gets its caption from its line.
    QCOMPARE(kind.DisplayLabel, QString("类"));
    QVERIFY(!kind.Visible);
    QCOMPARE(fields.at(0).FieldName, QString("SumID"));
    QVERIFY(!fields.at(0).Visible); // the "//" line is a comment
    // The format ends before " ; money", which is a trailing comment. The list now reads SumID,
    // Kind, SumValue, Title.
    QCOMPARE(fields.at(2).DisplayFormat, QString("0.00"));
    QCOMPARE(fields.at(2).Alignment, TFieldAlignment::taRightJustify);
    QCOMPARE(fields.at(3).DisplayWidth, 20);
}

// Here the fields start hidden, so visibility must come from the section asked for. The Title
// lines stand before that section and after the next header, and neither may take effect.
void TestDataCompose::translatorSubSection()
{
    QList<TTranslatorField> fields;
    for (const char* n : {"SumID", "Kind", "Title"})
        fields.append(TTranslatorField{n, n, "", false, TFieldAlignment::taLeftJustify, 0, false});
    TDataSetTranslator t;
    t.DataSet = &fields;
    // ",Kind // shown" has an empty first part and a trailing comment, and still makes Kind
    // visible.
    t.LangStrings1 = {"Title,名称,20,left",   "[TFormSumHistory]", ",Kind // shown",
                      "/SumID,编号,5,center", "[Other]",           "Title,x,1,left"};
    // The header equals the first name. No header carries the second.
    t.TranslateDataSet_Form("TFormSumHistory", "FormSumHistory");
    QCOMPARE(fields.at(0).FieldName, QString("Title"));
    QVERIFY(!fields.at(0).Visible);
    QCOMPARE(fields.at(1).FieldName, QString("Kind"));
    QVERIFY(fields.at(1).Visible);
    QCOMPARE(fields.at(2).FieldName, QString("SumID"));
    QVERIFY(fields.at(2).Visible); // made visible although marked hidden
    QCOMPARE(fields.at(2).DisplayLabel, QString("编号"));
    QCOMPARE(fields.at(2).Alignment, TFieldAlignment::taCenter);
}

// This main creates a QCoreApplication, so the tests run without a display but can't use widgets.
// The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDataCompose)
#include "tst_data_compose.moc"
