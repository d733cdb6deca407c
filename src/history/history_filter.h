#pragma once
// Finding records in the history: keywords that must all occur, ignoring
// case, in a record's title, data or remark (or its creator, on a shared
// database), and a range of creation times.
//
//   typed text → Keywords ─┐
//   date-range dialog → S/E ┴→ AddWhere: conditions with bound parameters
//                              → the key query of TSumHistoryRows
//
// The engine picks the rows, so the list still reads only the keys of what
// it shows. Firebird's CONTAINING compares ignoring case (beyond ASCII too,
// blobs included) and knows no wildcards: "%", "_" and quotes in a keyword
// are plain characters.

#include <QDateTime>
#include <QString>
#include <QStringList>

class TAnyDB;

struct TSumHistoryFilter
{
    QStringList Keywords;
    bool HasRange = false;
    QDateTime S_DateTime; // from
    QDateTime E_DateTime; // up to, not including
    QString RangeName;    // the named range's caption, or empty
    // Keywords are looked for in who created a record too (a shared
    // database, where the list shows it).
    bool WithCreator = false;

    // The longest keyword compared; longer ones are cut.
    static constexpr int kMaxKeywordLength = 8191;
    // The most keywords a search takes; later ones are left out.
    static constexpr int kMaxKeywords = 100;

    bool IsEmpty() const { return Keywords.isEmpty() && !HasRange; }
    bool operator==(const TSumHistoryFilter&) const = default;
    // The pieces of a typed text between blanks (full-width ones too), each
    // cut to kMaxKeywordLength; a piece equal to an earlier one (ignoring
    // case, after the cut) is left out, and so is every piece after the
    // first kMaxKeywords.
    static QStringList SplitKeywords(const QString& AText);
    void SetKeywords(const QString& AText) { Keywords = SplitKeywords(AText); }
    void SetRange(const QDateTime& AStart, const QDateTime& AEnd, const QString& AName);
    void ClearRange();
    // The range as the tool bar shows it: its name, else its days
    // ("2019-05-01 至 2019-05-03", the last day included) or moments.
    QString RangeText() const;
    // Appends "where …" (nothing when empty) to the statement being composed.
    void AddWhere(TAnyDB& ADB) const;
};
