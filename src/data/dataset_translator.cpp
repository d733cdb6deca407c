/*
 * Applies text lines of field, label, width and alignment to the field list that DataSet points
 * to, changing its entries and their order in place. DefaultSection and SubSection pick lines from
 * LangStrings1, ParseLine splits one line, FindField looks up its field and ApplyParts copies the
 * values. The default pass hides the fields first and shows those its lines bring back, while a
 * section pass leaves the fields it doesn't name as they were. Lines that don't parse or name no
 * known field are skipped.
 */
#include "data/dataset_translator.h"

#include "util/text_utils.h"

namespace {

// Cuts a line before "//" and then before ";", and trims it.
QString StripComments(const QString& ALine)
{
    return TextBefore_OrAll(TextBefore_OrAll(ALine, QStringLiteral("//")), QStringLiteral(";"))
        .trimmed();
}

// An empty text passes too, so an empty width column stays in place and gives width 0.
bool IsDigitsOnly(const QString& S)
{
    for (const QChar c : S)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

TFieldAlignment AlignmentOf(const QString& AWord)
{
    const QString w = AWord.trimmed();
    if (IsSameTrimText(w, QStringLiteral("1")) || IsSameTrimText(w, QStringLiteral("center")))
        return TFieldAlignment::taCenter;
    if (IsSameTrimText(w, QStringLiteral("2")) || IsSameTrimText(w, QStringLiteral("right")))
        return TFieldAlignment::taRightJustify;
    // Other words, an empty one included, mean left.
    return TFieldAlignment::taLeftJustify;
}

} // namespace

bool TDataSetTranslator::ParseLine(const QString& ALine, TLineParts& AParts)
{
    // Clears what an earlier line left in AParts; a false return can still leave IsVisible
    // changed.
    AParts = TLineParts();
    QString line = ALine;
    if (line.startsWith(QLatin1Char('/'))) {
        AParts.IsVisible = false;
        line.remove(0, 1);
    }
    const QStringList parts = line.split(QLatin1Char(','));
    if (parts.size() < 4)
        return false;
    AParts.FieldName = parts.at(0).trimmed();
    AParts.DisplayLabel = parts.at(1);
    QString width = parts.at(2), alignment = parts.at(3);
    // The third part is the width unless it holds a non-digit: "Title,Name,left,20" is swapped to
    // width 20 and left. With two numbers, as in "2,20", the width is 2.
    if (!IsDigitsOnly(parts.at(2).trimmed()))
        std::swap(width, alignment);
    AParts.Width = width.trimmed().toInt();
    AParts.Alignment = AlignmentOf(alignment);
    if (parts.size() == 5)
        AParts.DisplayFormat = parts.at(4);
    return true;
}

QStringList TDataSetTranslator::DefaultSection() const
{
    QStringList lines;
    for (const QString& raw : LangStrings1) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            break;
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QStringList TDataSetTranslator::SubSection(const QString& ASectionName) const
{
    QStringList lines;
    bool inside = false;
    const QString header = QLatin1Char('[') + ASectionName + QLatin1Char(']');
    for (const QString& raw : LangStrings1) {
        if (raw.startsWith(QLatin1Char('['))) {
            if (inside)
                break;
            // The header includes the closing bracket, so "[Form1]" doesn't match "[Form10]".
            inside = IsLeftText(raw, header);
            continue;
        }
        if (!inside)
            continue;
        const QString line = StripComments(raw);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// Callers check DataSet for null first. The index holds only until the next MoveToEnd, so it is
// looked up again for each line.
int TDataSetTranslator::FindField(const QString& AFieldName) const
{
    for (int i = 0; i < DataSet->size(); ++i)
        if (IsSameTrimText(DataSet->at(i).FieldName, AFieldName))
            return i;
    return -1;
}

void TDataSetTranslator::ApplyParts(int AIndex, const TLineParts& AParts)
{
    // An empty label or format keeps the field's own, but alignment and width are always
    // overwritten.
    TTranslatorField& f = (*DataSet)[AIndex];
    if (!AParts.DisplayLabel.isEmpty())
        f.DisplayLabel = AParts.DisplayLabel;
    if (!AParts.DisplayFormat.isEmpty() && f.IsNumericOrDateTime)
        f.DisplayFormat = AParts.DisplayFormat;
    f.Alignment = AParts.Alignment;
    f.DisplayWidth = AParts.Width;
}

// Called line by line, this puts the fields in line order: A, B, C with lines C, A ends as B, C,
// A.
void TDataSetTranslator::MoveToEnd(int AIndex)
{
    (*DataSet)[AIndex].Visible = true;
    DataSet->move(AIndex, DataSet->size() - 1);
}

void TDataSetTranslator::TranslateDataSet()
{
    if (!DataSet)
        return;
    const QStringList section = DefaultSection();
    // Leaves before the hiding below, so without default lines the fields stay visible.
    if (section.isEmpty())
        return;
    for (TTranslatorField& f : *DataSet)
        f.Visible = false;
    for (const QString& raw : section) {
        const QString line = StripComments(raw);
        TLineParts parts;
        if (line.isEmpty() || !ParseLine(line, parts))
            continue;
        const int i = FindField(parts.FieldName);
        if (i < 0)
            continue;
        ApplyParts(i, parts);
        if (parts.IsVisible)
            MoveToEnd(i);
    }
}

void TDataSetTranslator::TranslateDataSet_SubSection(const QString& ASectionName)
{
    if (!DataSet)
        return;
    for (const QString& line : SubSection(ASectionName)) {
        // A line such as ",Title" only shows the field and moves it last; its label, width and
        // alignment stay.
        if (line.startsWith(QLatin1Char(','))) {
            const int i = FindField(line.mid(1).trimmed());
            if (i >= 0)
                MoveToEnd(i);
            continue;
        }
        TLineParts parts;
        if (!ParseLine(line, parts))
            continue;
        const int i = FindField(parts.FieldName);
        if (i < 0)
            continue;
        ApplyParts(i, parts);
        MoveToEnd(i);
    }
}

void TDataSetTranslator::TranslateDataSet_Form(const QString& AFormClassName,
                                               const QString& AFormName)
{
    // The form name's section runs second, so its values and order win where both sections name a
    // field.
    TranslateDataSet_SubSection(AFormClassName);
    TranslateDataSet_SubSection(AFormName);
}
