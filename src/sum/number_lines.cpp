/*
 * Turns a text into a list of number items, a sum and a list of error lines, and sorts or prints
 * the items. Parse drives line_scanner::ScanNumberLines, whose callbacks on TNumberListSink fill
 * the lists. Items refer to their line by index and lines to FText by offset, so texts are cut out
 * only when asked for. Sorting reorders FItems alone; the lines, the text and the sum stay as
 * parsed.
 */
#include "sum/number_lines.h"

#include "sum/line_scanner.h"
#include "sum/line_totals.h"
#include "util/number_text.h"

#include <algorithm>

// The returned reference holds only until the list is next added to or cleared, as the vector may
// move its elements.
TError& TErrorList::AddOne(int ALineIndex, const QString& ALineString, const QString& ANumberString)
{
    FItems.push_back(TError{ALineIndex, ALineString, ANumberString});
    return FItems.back();
}

QString TErrorList::GetLineIndexs() const
{
    std::vector<qint64> indexes;
    indexes.reserve(FItems.size());
    for (const TError& e : FItems)
        indexes.push_back(e.FLineIndex);
    return TxLineTotals::JoinLineNumbers(indexes);
}

// Receives the scanner's callbacks during one Parse. Each kind of line is recorded in
// FOriginalLines, skipped and bad ones too, because an item's LineIndex is used as a position in
// that vector.
struct TNumberListSink
{
    TNumberList& List;
    TErrorList& Errors;
    const char16_t* Base;

    void AddLine(const char16_t* lb, const char16_t* le)
    {
        List.FOriginalLines.push_back({lb - Base, le - lb});
    }
    void OnSkip(qsizetype, const char16_t* lb, const char16_t* le) { AddLine(lb, le); }
    void OnNumber(qsizetype index, const char16_t* lb, const char16_t* le, const char16_t* nb,
                  const char16_t* ne, const TParsedNumber& n)
    {
        AddLine(lb, le);
        // The number's offset counts from the line's start, not the text's: in a line "  12" it is
        // 2 with length 2.
        List.FItems.push_back({int(index), int(nb - lb), int(ne - nb), n.Value});
        line_scanner::AddToSum(List.FSum, n, nb, ne, Separator);
    }
    void OnError(qsizetype index, const char16_t* lb, const char16_t* le, const char16_t* nb,
                 const char16_t* ne)
    {
        AddLine(lb, le);
        Errors.AddOne(int(index), QString(reinterpret_cast<const QChar*>(lb), le - lb),
                      QString(reinterpret_cast<const QChar*>(nb), ne - nb));
    }
    char16_t Separator;
};

void TNumberList::Parse(const QString& AText, TErrorList& AErrors)
{
    FText = AText; // shared, not copied
    FOriginalLines.clear();
    FItems.clear();
    FSum.Clear();
    AErrors.Clear();
    const char16_t sep = char16_t(TxNumberFormat::DecimalSeparator().unicode());
    // The pointers must come from FText, not from a temporary, since the stored offsets are later
    // applied to FText.
    const char16_t* b = reinterpret_cast<const char16_t*>(FText.utf16());
    TNumberListSink sink{*this, AErrors, b, sep};
    line_scanner::ScanNumberLines(b, b + FText.size(), sep, sink);
    FSumValue = FSum.ToDouble();
}

void TNumberList::DoStat_ByMemoText(const QString& AText)
{
    Parse(AText, FErrorLineList);
}

TNumber TNumberList::Items(int AIndex) const
{
    return TNumber{LineStringAt(AIndex), NumberStringAt(AIndex), ValueAt(AIndex)};
}

// AIndex is a position in the current order, so after a sort it names a different element. An
// index out of range throws from at().
QString TNumberList::NumberStringAt(int AIndex) const
{
    const TItem& item = FItems.at(size_t(AIndex));
    const TLineSpan& line = FOriginalLines.at(size_t(item.LineIndex));
    return FText.mid(line.Start + item.NumberOffset, item.NumberLength);
}

QString TNumberList::LineStringAt(int AIndex) const
{
    return OriginalLine(FItems.at(size_t(AIndex)).LineIndex);
}

QString TNumberList::OriginalLine(int AIndex) const
{
    const TLineSpan& line = FOriginalLines.at(size_t(AIndex));
    return FText.mid(line.Start, line.Length);
}

template <typename Less> void TNumberList::SortBy(Less ALess)
{
    const size_t n = FItems.size();
    // The exchange sort can reverse equal values: ascending, 2a 2b 1 swaps 2a with 1 and ends as 1
    // 2b 2a, where the stable sort would give 1 2a 2b.
    if (n <= size_t(kExchangeSortLimit)) {
        // Exchange sort: exchange i and j whenever j belongs before i.
        for (size_t i = 0; i + 1 < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (ALess(FItems[j].Value, FItems[i].Value))
                    std::swap(FItems[i], FItems[j]);
        return;
    }
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](const TItem& a, const TItem& b) { return ALess(a.Value, b.Value); });
}

void TNumberList::Sort_ASC()
{
    SortBy([](double a, double b) { return a < b; });
}

void TNumberList::Sort_DESC()
{
    SortBy([](double a, double b) { return a > b; });
}

QString TNumberList::GetLineStringsText() const
{
    // The exact length is summed first, 2 being the CR LF, so the text is allocated once.
    qsizetype size = 0;
    for (const TItem& item : FItems)
        size += item.NumberLength + 2;
    QString text;
    text.reserve(size);
    for (const TItem& item : FItems) {
        const TLineSpan& line = FOriginalLines[size_t(item.LineIndex)];
        text += QStringView(FText).mid(line.Start + item.NumberOffset, item.NumberLength);
        text += QLatin1String("\r\n");
    }
    return text;
}

void TMemoStat::Stat_ByMemoText(const QString& AText)
{
    // Errors go to this object's own list, so FNumberList.ErrorLineList() stays empty here.
    FNumberList.Parse(AText, FErrorList);
}

QString GetSortedNumbersText(const QString& AText, bool AAscending)
{
    TNumberList list;
    list.DoStat_ByMemoText(AText);
    if (AAscending)
        list.Sort_ASC();
    else
        list.Sort_DESC();
    return list.GetLineStringsText();
}
