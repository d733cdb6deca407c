#pragma once
// "数字求和": one number per line, summed a moment after every change. Bad
// lines turn the whole text red and are named in the error footer; a left
// margin numbers the lines and marks the bad ones, and "定位错误" walks
// through them. The tool bar clears, copies, aligns, groups and sorts the
// lines and fills in demonstration data.

#include "sum/ui/sum_input_frame.h"

#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class TMemoEditor;
class TMemoStat;
class TSumStatistics;

class TMemoInputFrame : public TSumInputFrame
{
    Q_OBJECT
public:
    explicit TMemoInputFrame(QWidget* AParent = nullptr);
    ~TMemoInputFrame() override;

    bool DoSum();
    QString GetInputValuesText() const;
    void SetInputValuesText(const QString& AValue);
    QString GetInputValuesDesc() const;
    // The valid lines' values, read as DoSum reads them.
    void AddValuesTo(TSumStatistics& AStatistics) const;

    QFrame* pnlToolbar;
    QToolButton* btnClear;
    QToolButton* btnCopy;
    QToolButton* btnAlignAndGroup;
    QToolButton* btnInputDemo;
    QToolButton* btnMore;
    QFrame* pnlLineInfo;
    QLabel* lblRowCount;
    QToolButton* btnLocateError;
    TMemoEditor* editor;
    QTimer* TimerDelayCalc;
    QMenu* PopupMenu_More;
    QAction* popFormatLines_AlignLeft;
    QAction* popFormatLines_AlignRight;
    QAction* popSort_Asc;
    QAction* popSort_Desc;
    QAction* popAutoAddDecimals;
    QAction* Action_AlignLeft;
    QAction* Action_AlignRight;

    void EditorChange();
    void TimerDelayCalcTimer();
    void btnClearClick();
    void btnCopyClick();
    void btnAlignAndGroupClick();
    void btnInputDemoClick();
    void btnMoreClick();
    void btnLocateErrorClick();
    // Dropped .txt and .csv files: their lines go in at the caret.
    void EditorFilesDropped(const QStringList& APaths);
    void popFormatLines_GroupByClick(int ATag);
    void popFormatLines_AlignLeftClick();
    void popFormatLines_AlignRightClick();
    void popSort_AscClick();
    void popSort_DescClick();
    void Action_AlignLeftExecute();
    void Action_AlignRightExecute();
    void Sub_InputDemoData();

private:
    // Runs AJob on the memo's text (on a worker thread when it is long);
    // false when the page went away meanwhile.
    bool Transform(const std::function<QString(const QString&)>& AJob, QString& AResult);
    // Replaces the memo's text when the new one differs.
    void SetTextIfChanged(const QString& AText);
    void SortLines(bool AAscending);

    // The parser for a decimal separator outside ASCII; with any other the
    // editor's UTF-8 text is scanned in place.
    std::unique_ptr<TMemoStat> FStat;
    // Indexes (from 0) of the bad lines of the last calculation.
    std::vector<int> FErrorLines;
};
