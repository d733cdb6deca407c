#pragma once
// How a page shows its result: the header text, the sum in the general
// format "%g" (memo and grid pages) or the fixed format "%.2f" (money page),
// and the error footer. Pure functions, so that the pages and the
// command-line tool show exactly the same texts.

#include <QChar>
#include <QString>

// A page's last calculation.
struct TMySumResult
{
    bool IsSuccess = true;
    QString ErrorRows;
    int NumberCount = 0;
    double SumQty = 0.0;
    double SumValue = 0.0;

    void Clear() { *this = TMySumResult{}; }
};

class TxSumFormat
{
public:
    // "共 %2d 个有效数据，合计："
    static QString SumHeader(int ANumberCount);
    // "第%s行发现无效数字，请检查！"
    static QString ErrorFooter(const QString& AErrorLines);
    // Error line numbers as a message shows them: a very long list is cut
    // after its first numbers ("1、2、3、…"); a label cannot show a million.
    static QString ShownErrorLines(const QString& AErrorLines);
    // 15 significant digits (halves away from zero), plain from 1E-4 up to
    // below 1E15, else scientific such as 1E020 or 5E-005; trailing zeros dropped.
    static QString FormatG(double AValue, QChar ASeparator);
    static QString FormatG(double AValue);
    // Two decimals after writing 18 significant digits; halves away from zero.
    static QString FormatMoney(double AValue, QChar ASeparator);
    static QString FormatMoney(double AValue);
};
