#pragma once
// "详情": the figures of a page's valid values (count, sum, average, minimum,
// maximum, median) in read-only fields that can be selected and copied, and
// "复制", which copies them all as "label<TAB>figure" lines.

#include "sum/sum_statistics.h"
#include "widgets/base_dlg_ok_cancel.h"

#include <QList>

class QLabel;
class QLineEdit;

class TDlgSumStatistics : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    explicit TDlgSumStatistics(QWidget* AOwner = nullptr);

    // AMoney: figures with two decimals, as the money page shows its sum.
    void SetFigures(const TSumFigures& AFigures, bool AMoney);
    QString CopyText() const;
    static void UI_Show(QWidget* AOwner, const TSumFigures& AFigures, bool AMoney);

    QList<QLabel*> Labels;
    QList<QLineEdit*> Edits; // in the order of TSumStatistics::Labels()
    QPushButton* btnCopy;

private:
    void btnCopyClick();
};
