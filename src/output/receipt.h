#pragma once
// A page or a saved record printed as a clean receipt: the title, the date
// and time, the lines or grid rows in columns (bad ones in red, marked
// "无效数字"), the count and the total in the page's format, and "第 N 页，共
// M 页" under every page. The same painting goes to a printer, the print
// preview and a PDF file; fonts are embedded in a PDF, Chinese included.

#include "output/page_sheet.h"

#include <QDateTime>
#include <QString>

class QPrinter;

class TReceipt
{
public:
    TReceipt(TPageSheet ASheet, const QString& ATitle, const QDateTime& AWhen);

    const TPageSheet& Sheet() const { return FSheet; }
    // Paints every page on APrinter; false when it cannot be painted on.
    bool Print(QPrinter& APrinter) const;
    // An A4 PDF file; false with AError when it cannot be written (nothing
    // is left under APath then).
    bool WritePdf(const QString& APath, QString* AError) const;

private:
    TPageSheet FSheet;
    QString FTitle;
    QDateTime FWhen;
};
