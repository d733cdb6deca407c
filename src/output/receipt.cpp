#include "output/receipt.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <utility>

namespace {

// A Chinese font whose ideographs have glyphs of their own. A PDF maps each
// glyph back to one character, and where a font shares a glyph between an
// ideograph and its radical (日 and ⽇ in Noto Sans CJK), copying or
// searching the PDF's text finds the radical instead.
QFont ReceiptFont(qreal APointSize, bool ABold = false)
{
    QFont f;
    for (const char* family : {"AR PL UMing CN", "WenQuanYi Micro Hei", "Noto Sans CJK SC"})
        if (QFontDatabase::hasFamily(QLatin1String(family))) {
            f.setFamily(QLatin1String(family));
            break;
        }
    f.setPointSizeF(APointSize);
    f.setBold(ABold);
    return f;
}

// Shares of the width per column, by page kind.
QList<qreal> ColumnWeights(int AKind)
{
    switch (AKind) {
    case TPageSheet::kMoney:
        return {0.9, 3.0, 1.8, 1.8, 2.2, 1.5};
    case TPageSheet::kGrid:
        return {0.9, 4.0, 3.0, 1.5};
    default:
        return {0.9, 5.0, 2.6, 1.5};
    }
}

// Long texts (a memo line may hold megabytes) are cut before measuring.
QString Fit(const QFontMetricsF& AMetrics, const QString& AText, qreal AWidth)
{
    constexpr qsizetype kMeasured = 400;
    return AMetrics.elidedText(AText.left(kMeasured), Qt::ElideRight, AWidth);
}

class TPainting
{
public:
    TPainting(const TReceipt& AReceipt, const QString& ATitle, const QDateTime& AWhen,
              QPrinter& APrinter)
        : FSheet(AReceipt.Sheet()), FTitle(ATitle), FWhen(AWhen), FPrinter(APrinter),
          FBody(ReceiptFont(10)), FBold(ReceiptFont(10, true)), FHeading(ReceiptFont(16, true)),
          FMetrics(FBody, &APrinter), FHeadingMetrics(FHeading, &APrinter)
    {
        FPage = APrinter.pageLayout().paintRectPixels(APrinter.resolution()).toRectF();
        FPage.moveTopLeft({0, 0});
        FRowHeight = FMetrics.height() * 1.35;
        FTitleHeight = FHeadingMetrics.height() * 1.2 + FRowHeight * 1.5;
        FFooterHeight = FRowHeight * 1.5;
        const qreal bodyHeight = FPage.height() - FFooterHeight;
        // The column header on every page; the title block on the first.
        FFirstRows = std::max(1, int((bodyHeight - FTitleHeight - FRowHeight) / FRowHeight));
        FOtherRows = std::max(1, int((bodyHeight - FRowHeight) / FRowHeight));
        const QList<qreal> weights = ColumnWeights(FSheet.Kind());
        qreal sum = 0;
        for (qreal w : weights)
            sum += w;
        qreal x = 0;
        for (qreal w : weights) {
            const qreal width = FPage.width() * w / sum;
            FColumns.push_back({x, width});
            x += width;
        }
    }

    int PageCount() const
    {
        // The summary takes two rows after the last one.
        const int lines = FSheet.RowCount() + 2;
        if (lines <= FFirstRows)
            return 1;
        return 1 + (lines - FFirstRows + FOtherRows - 1) / FOtherRows;
    }

    bool Paint()
    {
        QPainter p;
        if (!p.begin(&FPrinter))
            return false;
        const int pages = PageCount();
        int row = 0;
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                FPrinter.newPage();
            qreal y = 0;
            if (page == 1)
                y = PaintTitle(p);
            y = PaintRow(p, y, FSheet.Columns(), FBold, false);
            p.drawLine(QPointF(0, y), QPointF(FPage.width(), y));
            const int capacity = page == 1 ? FFirstRows : FOtherRows;
            int used = 0;
            for (; used < capacity && row < FSheet.RowCount(); ++used, ++row) {
                const TPageSheet::TRow r = FSheet.Row(row);
                y = PaintRow(p, y, r.Shown, FBody, r.Bad);
            }
            if (row == FSheet.RowCount() && capacity - used >= 2)
                PaintSummary(p, y);
            PaintFooter(p, page, pages);
        }
        return p.end();
    }

private:
    qreal PaintTitle(QPainter& AP)
    {
        AP.setFont(FHeading);
        AP.setPen(Qt::black);
        const qreal h = FHeadingMetrics.height() * 1.2;
        AP.drawText(QRectF(0, 0, FPage.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                    Fit(FHeadingMetrics, FTitle, FPage.width()));
        AP.setFont(FBody);
        const QRectF info(0, h, FPage.width(), FRowHeight);
        AP.drawText(info, Qt::AlignLeft | Qt::AlignVCenter,
                    QStringLiteral("日期：") +
                        FWhen.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        AP.drawText(info, Qt::AlignRight | Qt::AlignVCenter, FSheet.KindText());
        return FTitleHeight;
    }

    qreal PaintRow(QPainter& AP, qreal AY, const QStringList& ATexts, const QFont& AFont, bool ABad)
    {
        AP.setFont(AFont);
        AP.setPen(ABad ? Qt::red : Qt::black);
        const QFontMetricsF& m = FMetrics;
        for (int c = 0; c < int(FColumns.size()) && c < ATexts.size(); ++c) {
            const auto [x, width] = FColumns[size_t(c)];
            const qreal pad = m.averageCharWidth() / 2;
            const QRectF cell(x + pad, AY, width - 2 * pad, FRowHeight);
            const Qt::Alignment align =
                (FSheet.IsNumberColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            AP.drawText(cell, align, Fit(m, ATexts.at(c), cell.width()));
        }
        return AY + FRowHeight;
    }

    void PaintSummary(QPainter& AP, qreal AY)
    {
        AP.setPen(Qt::black);
        AP.drawLine(QPointF(0, AY + FRowHeight * 0.3),
                    QPointF(FPage.width(), AY + FRowHeight * 0.3));
        AP.setFont(FBold);
        AP.setPen(FSheet.Result().IsSuccess ? Qt::black : Qt::red);
        AP.drawText(QRectF(0, AY + FRowHeight * 0.5, FPage.width(), FRowHeight),
                    Qt::AlignRight | Qt::AlignVCenter,
                    Fit(FMetrics, FSheet.SummaryText(), FPage.width()));
    }

    void PaintFooter(QPainter& AP, int APage, int APages)
    {
        AP.setFont(FBody);
        AP.setPen(Qt::black);
        AP.drawText(QRectF(0, FPage.height() - FRowHeight, FPage.width(), FRowHeight),
                    Qt::AlignHCenter | Qt::AlignVCenter,
                    QStringLiteral("第 %1 页，共 %2 页").arg(APage).arg(APages));
    }

    const TPageSheet& FSheet;
    const QString& FTitle;
    const QDateTime& FWhen;
    QPrinter& FPrinter;
    QFont FBody, FBold, FHeading;
    QFontMetricsF FMetrics, FHeadingMetrics;
    QRectF FPage;
    qreal FRowHeight = 0, FTitleHeight = 0, FFooterHeight = 0;
    int FFirstRows = 1, FOtherRows = 1;
    std::vector<std::pair<qreal, qreal>> FColumns; // left, width
};

} // namespace

TReceipt::TReceipt(TPageSheet ASheet, const QString& ATitle, const QDateTime& AWhen)
    : FSheet(std::move(ASheet)), FTitle(ATitle), FWhen(AWhen)
{
}

bool TReceipt::Print(QPrinter& APrinter) const
{
    APrinter.setDocName(FTitle);
    return TPainting(*this, FTitle, FWhen, APrinter).Paint();
}

bool TReceipt::WritePdf(const QString& APath, QString* AError) const
{
    // Written beside the target and renamed when complete.
    const QString temp = APath + QStringLiteral(".part");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printer.setCreator(QStringLiteral("墨桐·求和计算器"));
    printer.setOutputFileName(temp);
    const bool painted = Print(printer);
    if (!painted || !QFile::exists(temp)) {
        QFile::remove(temp);
        if (AError)
            *AError = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(APath));
        return false;
    }
    QFile::remove(APath);
    if (!QFile::rename(temp, APath)) {
        QFile::remove(temp);
        if (AError)
            *AError = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(APath));
        return false;
    }
    return true;
}
