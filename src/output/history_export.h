#pragma once
// The records a history list shows, written to a spreadsheet (TSheetFile):
// sums are numbers, money sums show two decimals and times are the sheet's
// dates; a CSV file has "." decimals whatever the locale.
//
// Columns: 时间, 名称标题, 类型, 数据内容, 合计结果, 备注, and 创建人 when
// the database is shared.

#include "output/sheet_file.h"

#include <QString>
#include <QStringList>
#include <functional>

class TAnyDB;
class TSumHistoryRows;

class THistoryExport
{
public:
    static QStringList Columns(bool AWithCreator);
    // "数字求和", "单列求和", "金额求和".
    static QString KindText(int AKind);
    // The sum as the file holds it: the page's format with "." (money with
    // two decimals, no currency sign).
    static QString SumText(int AKind, double AValue);

    // Writes the records ARows shows (its filter, in its order), read from
    // ADB as they are written. AProgress (done, total) may answer false to
    // stop; false with AError when the file could not be written (nothing
    // is left under APath then).
    static bool Write(TSheetFile::TFormat AFormat, const QString& APath, TSumHistoryRows& ARows,
                      TAnyDB& ADB, bool AWithCreator, QString* AError,
                      const std::function<bool(int, int)>& AProgress = {});
};
