#pragma once
// The rows of the history list, read as they are needed: the keys of all
// records at once (in key order), the columns the list shows in blocks by
// key range. The input text (a blob) is never read for the list. A filter
// narrows the key query; the same query counts the rows and brings their
// SUMVALUEs as one text, which are summed exactly here. The exact sum is
// kept, so that deleting a record takes its own value off instead of
// adding up the table again.
//
// Refresh reads only what changed since the list was read: each record
// carries the transaction that last wrote it (CHANGETX) and last set its
// value (VALUETX), and deleted records leave an entry in T_001_SUM_GONE.
// The list notes, with what it read, the oldest transaction still running
// then (the horizon): whatever began before it was committed or undone, and
// was read. The next refresh reads the records and log entries of the
// horizon's transaction and later, in one snapshot, and applies each
// change it has not applied yet.

#include "history/history_filter.h"
#include "sum/exact_sum.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class TAnyDB;

struct TSumHistoryRow
{
    int SumID = 0;
    int Kind = 0;
    QString Title;
    QString InputValuesDesc;
    int NumberCount = 0;
    double SumQty = 0;
    double SumValue = 0;
    QDateTime CreationDateTime;
    QString Remark;
    QString Creator; // "login@computer"; empty for records of older versions
};

// The records shown: how many, and the exact sum of their SUMVALUE.
struct TSumHistoryTotal
{
    int Count = 0;
    int MoneyCount = 0; // of them money records (Kind = 3)
    double SumValue = 0;
    // Every record shown is a money record (and there is one).
    bool AllMoney() const { return Count > 0 && MoneyCount == Count; }
    // "共 N 条记录，合计：S", S as "%.2f" when all are money records, else "%g".
    QString Text() const;
};

// One record's part in the total, read in the key query's own terms.
struct TSumHistoryShare
{
    bool Found = false;
    bool Money = false;
    bool Scaled = false;   // the engine adds its value as a scaled integer
    QByteArray ScaledText; // that value ("12.500000"); empty for none
};

// Adds a list of decimals as the engine writes it ("12.500000,0.1000000000000000,…":
// the sum of values as scaled integers, or LIST(SumValue)) exactly to ASum;
// with ATakeAway it is subtracted.
void AddSumValueList(const QByteArray& AText, TExactSum& ASum, bool ATakeAway = false);
// Two columns of a query over SumValue: with AScaled, the engine's sum of
// the values that fit six decimals below 10^12, as scaled integers (a
// text), and how many values do not fit; otherwise LIST(SumValue) and 0.
// Most sums fit, and the engine adds those as integers while it reads.
QString SumValueColumns(bool AScaled);

class TSumHistoryRows
{
public:
    // Reads the keys (of the records AFilter lets through) and their total
    // again and forgets every row read so far.
    bool Load(TAnyDB& ADB, const TSumHistoryFilter& AFilter = {});
    const TSumHistoryFilter& Filter() const { return FFilter; }
    const TSumHistoryTotal& Total() const { return FTotal; }
    // Brings the list to what Load would read now, reading only the records
    // written or deleted since it was read, by any program. Where it cannot
    // tell (another filter, a list read more than half a day ago, the
    // connection opened again, no change stamps, very many changes) it reads
    // everything again. ABeforeKeysChange runs once before the keys change;
    // AChangedKeys gets the keys of rows that stay but may read otherwise.
    bool Refresh(TAnyDB& ADB, const TSumHistoryFilter& AFilter,
                 const std::function<void()>& ABeforeKeysChange,
                 std::vector<int>* AChangedKeys = nullptr);
    // Whether the next Refresh can read only the changes.
    bool Tracked() const { return FMark.Valid; }
    // Reads the total again.
    bool LoadTotal(TAnyDB& ADB);
    // What the record of that key adds to the total; read before deleting it.
    TSumHistoryShare ReadShare(TAnyDB& ADB, int AKey);
    int Count() const { return int(FKeys.size()); }
    int KeyAt(int ARow) const { return ARow >= 0 && ARow < Count() ? FKeys[size_t(ARow)] : 0; }
    // The row index of a key, or -1.
    int IndexOf(int AKey) const;
    // Whether the record of that key still exists and passes the filter
    // (one indexed query, not the whole list).
    bool StillShows(TAnyDB& ADB, int AKey) const;
    // The row at that index (read with its block when needed); nullptr when
    // the index is out of range or the block could not be read.
    const TSumHistoryRow* Row(TAnyDB& ADB, int ARow);

    // The row of that key is read again when next shown.
    void Forget(int AKey);
    // The row of that key is gone (deleted from here). Its share, read
    // before the delete, is taken off the total; where that could differ
    // from adding up the rest, the total is read again.
    bool Remove(TAnyDB& ADB, int AKey, const TSumHistoryShare& AShare);

    static constexpr int kBlockRows = 256;
    // More changed records than this are read by reading everything again.
    static constexpr int kMostChanges = 20000;

private:
    // Where a read stood: its connection, transaction, the engine's time,
    // and the horizon (the oldest transaction running as it began).
    struct TReadMark
    {
        bool Valid = false;
        qint64 Connection = 0;
        qint64 Transaction = 0;
        qint64 Horizon = 0;
        QDateTime At;
    };
    static bool ReadMark(TAnyDB& ADB, TReadMark& AMark);
    // Load's work inside the caller's snapshot; ATracked: it is one.
    bool LoadIn(TAnyDB& ADB, const TSumHistoryFilter& AFilter, bool ATracked);
    // The changes at or after the horizon that the rows just read hold.
    bool NoteSeen(TAnyDB& ADB);
    // Whether the total holds the value that the transaction AValueTx set.
    bool ValueKnown(int AKey, const QVariant& AValueTx) const;
    bool ReadBlock(TAnyDB& ADB, int ABlock);
    // Runs the aggregate query; with AWithKeys the keys come too.
    bool ReadKeysAndTotal(TAnyDB& ADB, bool AWithKeys);
    TSumHistoryFilter FFilter;
    TSumHistoryTotal FTotal;
    TExactSum FExactSum; // FTotal.SumValue, exactly
    // Every value was added as the engine's scaled integer (as a single
    // record's share is read); otherwise they came as 16-digit texts.
    bool FScaledSum = false;
    std::vector<int> FKeys;
    std::map<int, std::vector<TSumHistoryRow>> FBlocks;
    TReadMark FMark;
    // Applied changes of the horizon's transaction and later, which the
    // next refresh reads again: log entries (GONENO → CHANGETX) and values
    // (SUMID → VALUETX).
    std::map<qint64, qint64> FSeenGone;
    std::map<int, qint64> FSeenValue;
};

// Changes made from the history list, each committed at once.
class TSumHistoryEdit
{
public:
    static bool UpdateText(TAnyDB& ADB, int ASumID, const QString& AField, const QString& AText);
    static bool Delete(TAnyDB& ADB, int ASumID);
};
