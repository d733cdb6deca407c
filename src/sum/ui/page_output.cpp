/*
 * Puts export and print buttons on an input frame's tool bar and turns the frame's content into a
 * spreadsheet, a print preview or a PDF file. Each command builds a TPageSheet through Sheet when
 * it runs; the preview and the PDF wrap it in a TReceipt together with Title and When. Those two
 * come from SetRecord if it supplied them, otherwise from the page kind and the clock. Both file
 * exports ask for a path first and do the writing through TxBusyRun.
 */
#include "sum/ui/page_output.h"

#include "output/receipt.h"
#include "sum/ui/busy_run.h"
#include "sum/ui/grid_input_frames.h"
#include "sum/ui/memo_input_frame.h"
#include "sum/ui/string_grid.h"
#include "util/clock.h"
#include "widgets/procedure.h"

#include <QDir>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolButton>

namespace {

// A file's name must not hold these, on this desktop or another.
QString FileNamePart(QString AText)
{
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    // Control characters are replaced before the trimming, so a trailing tab stays as an
    // underscore while trailing spaces go. "A/B: x" becomes "A_B_ x".
    for (QChar& c : AText)
        if (bad.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return AText.trimmed().left(80);
}

// What TxBusyRun weighs: about the characters of the page's rows.
qsizetype RowsSize(const TPageSheet& ASheet)
{
    constexpr qsizetype kCharsPerRow = 16;
    // Widened before multiplying, so the product is computed in qsizetype: 1000 rows weigh 16000.
    return qsizetype(ASheet.RowCount()) * kCharsPerRow;
}

} // namespace

// The frame as parent owns this object and makes it the direct child that Of looks up by name.
TPageOutput::TPageOutput(TSumInputFrame* AFrame) : QObject(AFrame), FFrame(AFrame)
{
    setObjectName(QStringLiteral("PageOutput"));
}

TPageOutput* TPageOutput::Attach(TSumInputFrame* AFrame, QFrame* AToolbar)
{
    auto* out = new TPageOutput(AFrame);
    out->btnExport = TSumInputFrame::AddToolButton(AToolbar, "btnExport", QStringLiteral("导出"));
    out->btnPrint = TSumInputFrame::AddToolButton(AToolbar, "btnPrint", QStringLiteral("打印"));
    out->PopupMenuPrint = new QMenu(AFrame);
    out->PopupMenuPrint->setObjectName(QStringLiteral("PopupMenuPrint"));
    out->PopupMenuPrint->setAccessibleName(out->btnPrint->text());
    out->popPrintPreview = out->PopupMenuPrint->addAction(QStringLiteral("打印预览"));
    out->popPrintPreview->setObjectName(QStringLiteral("popPrintPreview"));
    out->popExportPdf = out->PopupMenuPrint->addAction(QStringLiteral("导出PDF"));
    out->popExportPdf->setObjectName(QStringLiteral("popExportPdf"));
    connect(out->btnExport, &QToolButton::clicked, out, &TPageOutput::Export);
    // With out as the context object, the connection ends when out is destroyed, so the lambda
    // cannot run on a dead pointer.
    connect(out->btnPrint, &QToolButton::clicked, out,
            [out]() { TSumInputFrame::DropDown(out->PopupMenuPrint, out->btnPrint); });
    connect(out->popPrintPreview, &QAction::triggered, out, &TPageOutput::PrintPreview);
    connect(out->popExportPdf, &QAction::triggered, out, &TPageOutput::ExportPdf);
    return out;
}

// Null when nothing was attached to AFrame itself; an output belonging to a nested frame is not
// found.
TPageOutput* TPageOutput::Of(const QWidget* AFrame)
{
    return AFrame->findChild<TPageOutput*>(QStringLiteral("PageOutput"),
                                           Qt::FindDirectChildrenOnly);
}

void TPageOutput::SetRecord(const QString& ATitle, const QDateTime& AWhen)
{
    FRecordTitle = ATitle;
    FRecordWhen = AWhen;
}

QString TPageOutput::Title() const
{
    return FRecordTitle.isEmpty() ? TPageSheet::KindText(FFrame->Kind()) : FRecordTitle;
}

QDateTime TPageOutput::When() const
{
    // Without a valid record time, each call reads the clock again.
    return FRecordWhen.isValid() ? FRecordWhen : TClock::Now();
}

TPageSheet TPageOutput::Sheet() const
{
    if (auto* grid = qobject_cast<TGridInputFrame*>(FFrame)) {
        // The open editor's text must reach the cells before the sheet is built from them.
        grid->grid->EndEditing();
        return TPageSheet::FromGrid(FFrame->Kind(), grid->grid->Cells());
    }
    return TPageSheet::FromMemo(FFrame->InputValuesText());
}

QString TPageOutput::ProposedFile(const QString& ASuffix) const
{
    QString name = FileNamePart(Title());
    // A title of blanks alone trims to nothing, and the file would then start with the underscore.
    if (name.isEmpty())
        name = TPageSheet::KindText(FFrame->Kind());
    return QDir::home().filePath(
        QStringLiteral("%1_%2.%3").arg(name, When().toString(QStringLiteral("yyyyMMdd")), ASuffix));
}

void TPageOutput::TellDone(const QString& APath)
{
    TProcedure::MsgBox(FFrame->window(),
                       QStringLiteral("已导出到：#13#10%1").arg(QDir::toNativeSeparators(APath)),
                       QStringLiteral("导出"), 64);
}

void TPageOutput::Export()
{
    QString path =
        TProcedure::AskSaveFileName(FFrame->window(), QStringLiteral("导出"),
                                    ProposedFile(QStringLiteral("xlsx")), TSheetFile::FileFilter());
    // An empty path means that no file was chosen, so nothing is written or reported.
    if (path.isEmpty())
        return;
    // The suffix has to be settled first, because FormatOf picks the file format from the path.
    path = TSheetFile::WithSuffix(path);
    QString error;
    // A big page is written on a worker thread while the window paints.
    const TPageSheet sheet = Sheet();
    // The job refers to sheet, path and error on this stack, so Run must not return before the job
    // has ended.
    const bool ok = TxBusyRun::Run(RowsSize(sheet), [&sheet, &path, &error]() {
        return sheet.Write(TSheetFile::FormatOf(path), path, &error);
    });
    if (ok)
        TellDone(path);
    else
        TProcedure::MsgBox(FFrame->window(), QStringLiteral("导出失败：%1").arg(error),
                           QStringLiteral("导出"), 16);
}

void TPageOutput::PrintPreview()
{
    // Built once, before the dialog opens: however often the preview asks for its pages, they show
    // the same content and time.
    const TReceipt receipt(Sheet(), Title(), When());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // Declared after the receipt and the printer, so it is destroyed before the two objects it
    // uses.
    QPrintPreviewDialog dialog(&printer, FFrame->window());
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + Title());
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [&receipt](QPrinter* APrinter) { receipt.Print(*APrinter); });
    dialog.exec();
}

void TPageOutput::ExportPdf()
{
    QString path = TProcedure::AskSaveFileName(FFrame->window(), QStringLiteral("导出PDF"),
                                               ProposedFile(QStringLiteral("pdf")),
                                               QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    // Another suffix is kept and extended: "a.txt" becomes "a.txt.pdf", while "a.PDF" stays as it
    // is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    const TReceipt receipt(Sheet(), Title(), When());
    // The receipt's own sheet is weighed, so the page is not read a second time.
    const bool ok = TxBusyRun::Run(RowsSize(receipt.Sheet()), [&receipt, &path, &error]() {
        return receipt.WritePdf(path, &error);
    });
    if (ok)
        TellDone(path);
    else
        TProcedure::MsgBox(FFrame->window(), QStringLiteral("导出失败：%1").arg(error),
                           QStringLiteral("导出PDF"), 16);
}
