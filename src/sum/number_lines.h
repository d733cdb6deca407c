#pragma once
// The sum engine: a text, one value per line, becomes accepted numbers,
// skipped lines and error lines.
//
//   text --ScanNumberLines--> TNumberList (positions into the text, values,
//                              the exact sum) + TErrorList (line numbers)
//
// TMemoStat is the memo page's parser; TNumberList alone serves the sort
// dialog. Accepted lines are kept as positions into the (implicitly shared)
// input text, and their texts are made on demand, so that a paste of a
// million lines costs no allocation per line.

#include "sum/exact_sum.h"

#include <QString>
#include <vector>

struct TNumber
{
    QString LineString;   // the line as it stood
    QString NumberString; // the comment-free, trimmed text that passed the test
    double NumberAsFloat = 0.0;
};

struct TError
{
    int FLineIndex = 0; // from 0, over all lines
    QString FLineString;
    QString FNumberString;
};

class TErrorList
{
public:
    TError& AddOne(int ALineIndex, const QString& ALineString, const QString& ANumberString);
    // Line numbers (index + 1) joined by "、"; empty for an empty list.
    QString GetLineIndexs() const;
    int Count() const { return int(FItems.size()); }
    const TError& Items(int AIndex) const { return FItems.at(size_t(AIndex)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TError> FItems;
};

class TNumberList
{
public:
    // Parses AText into this list; error lines go to ErrorLineList (cleared first).
    void DoStat_ByMemoText(const QString& AText);
    // The double nearest to the exact decimal sum of the accepted numbers.
    double GetSumValue() const { return FSumValue; }
    const TExactSum& GetExactSum() const { return FSum; }
    void Sort_ASC();
    void Sort_DESC();
    // The NumberString of every element, each followed by CR LF.
    QString GetLineStringsText() const;

    int Count() const { return int(FItems.size()); }
    TNumber Items(int AIndex) const;
    double ValueAt(int AIndex) const { return FItems.at(size_t(AIndex)).Value; }
    QString NumberStringAt(int AIndex) const;
    QString LineStringAt(int AIndex) const;
    // The line (from 0, over all lines) the element stands on.
    int LineIndexAt(int AIndex) const { return FItems.at(size_t(AIndex)).LineIndex; }

    // FOriginalLines: the input split into lines.
    int OriginalLineCount() const { return int(FOriginalLines.size()); }
    QString OriginalLine(int AIndex) const;

    const TErrorList& ErrorLineList() const { return FErrorLineList; }

    // Lists up to this size are sorted by the exchange sort, whose exact order
    // of equal values users may have come to expect; longer ones stably.
    static constexpr int kExchangeSortLimit = 2000;

private:
    friend class TMemoStat;
    friend struct TNumberListSink;
    void Parse(const QString& AText, TErrorList& AErrors);
    template <typename Less> void SortBy(Less ALess);

    struct TLineSpan
    {
        qsizetype Start;
        qsizetype Length;
    };
    struct TItem
    {
        int LineIndex;
        int NumberOffset; // within the line
        int NumberLength;
        double Value;
    };
    QString FText;
    std::vector<TLineSpan> FOriginalLines;
    std::vector<TItem> FItems;
    TExactSum FSum;
    double FSumValue = 0.0;
    TErrorList FErrorLineList;
};

class TMemoStat
{
public:
    // Parses AText; replaces all earlier results.
    void Stat_ByMemoText(const QString& AText);
    int GetNumberCount() const { return FNumberList.Count(); }
    double GetSumValue() const { return FNumberList.GetSumValue(); }
    const TNumberList& NumberList() const { return FNumberList; }
    const TErrorList& ErrorList() const { return FErrorList; }
    int OriginalLineCount() const { return FNumberList.OriginalLineCount(); }
    QString OriginalLine(int AIndex) const { return FNumberList.OriginalLine(AIndex); }

private:
    TNumberList FNumberList;
    TErrorList FErrorList;
};

// Sorted text for the sort dialog: only the accepted numbers, each as its
// trimmed comment-free text, ascending or descending.
QString GetSortedNumbersText(const QString& AText, bool AAscending);
