#pragma once
// "导出" and "打印" on an input page's tool bar: the page's content and
// total to an Excel or CSV file, to a print preview (from which it prints)
// or to a PDF file. In the review dialog the same buttons hand on the saved
// record, headed by its title and time.

#include "output/page_sheet.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class QAction;
class QFrame;
class QMenu;
class QToolButton;
class TSumInputFrame;

class TPageOutput : public QObject
{
    Q_OBJECT
public:
    // Adds the buttons at the end of AToolbar's buttons; the object lives
    // as long as the frame.
    static TPageOutput* Attach(TSumInputFrame* AFrame, QFrame* AToolbar);
    static TPageOutput* Of(const QWidget* AFrame);

    // A saved record: its title and creation time head the receipt and
    // name the file. A page's own title is its kind, its time the moment
    // of printing.
    void SetRecord(const QString& ATitle, const QDateTime& AWhen);
    QString Title() const;
    QDateTime When() const;
    // What the page holds now (a grid's open cell editor is closed first).
    TPageSheet Sheet() const;
    // "<title>_<yyyyMMdd>.<suffix>" in the home folder, with characters no
    // file name may hold replaced.
    QString ProposedFile(const QString& ASuffix) const;

    void Export();
    void PrintPreview();
    void ExportPdf();

    QToolButton* btnExport = nullptr;
    QToolButton* btnPrint = nullptr;
    QMenu* PopupMenuPrint = nullptr;
    QAction* popPrintPreview = nullptr;
    QAction* popExportPdf = nullptr;

private:
    explicit TPageOutput(TSumInputFrame* AFrame);
    void TellDone(const QString& APath);

    TSumInputFrame* FFrame;
    QString FRecordTitle;
    QDateTime FRecordWhen;
};
