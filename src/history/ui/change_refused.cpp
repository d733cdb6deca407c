/*
 * Reads the last error of the program-wide database, empty without one, and lets that text alone
 * decide whether the other-user explanation is added.
 */
#include "history/ui/change_refused.h"

#include "data/any_db.h"
#include "widgets/procedure.h"

void TellChangeRefused(QWidget* AOwner)
{
    const TAnyDB* db = TAnyDB::Global();
    const QString error = db ? db->LastExceptionMessage : QString();
    ShowErrorBox(AOwner, error,
                 TAnyDB::IsBusyRecordError(error)
                     ? QStringLiteral("这条记录正被另一位用户修改，您的修改没有保存，"
                                      "另一位用户的修改保留了下来。请稍后再试。")
                     : QString());
}
