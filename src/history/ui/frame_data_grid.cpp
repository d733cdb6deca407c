/*
 * Builds the common parts of a list window: a tool bar and a hidden keyword bar in the base
 * control, and below them a single-selection table in the grid. The grid relies on the base
 * constructor having run, since it puts its refresh button and table into the layouts made there.
 * Clicks end in virtual methods (SearchRecords, SearchCancel, LoadRecords_All) that a derived
 * frame fills in. That frame also has to call SetModel before there are rows to act on; the row
 * methods check for a null model until then.
 */
#include "history/ui/frame_data_grid.h"

#include "sum/ui/busy_run.h"
#include "widgets/font_substitute.h"
#include "widgets/frame_factory.h"
#include "widgets/procedure.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The order of the vertical layout is set by the order of the addWidget calls: tool bar, keyword
// bar, then whatever a derived constructor appends.
TBaseFrameDataControl::TBaseFrameDataControl(QWidget* AParent) : QFrame(AParent)
{
    QFont f(TxFontSubstitute::SongTi());
    f.setPixelSize(12);
    setFont(f);
    setFrameShape(QFrame::NoFrame);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pnlBasicToolBar = new QFrame(this);
    pnlBasicToolBar->setObjectName(QStringLiteral("pnlBasicToolBar"));
    FToolBarLayout = new QHBoxLayout(pnlBasicToolBar);
    FToolBarLayout->setContentsMargins(2, 5, 2, 5);
    FToolBarLayout->setSpacing(4);
    // This stretch and the close button must stay the last two items of the layout: AddToolLabel
    // and AddToolButton find their place by counting back two from the end.
    FToolBarLayout->addStretch(1);
    v->addWidget(pnlBasicToolBar);
    btnBaseRoot_Close = new QToolButton(pnlBasicToolBar);
    btnBaseRoot_Close->setObjectName(QStringLiteral("btnBaseRoot_Close"));
    btnBaseRoot_Close->setText(QStringLiteral("关闭返回"));
    btnBaseRoot_Close->setAutoRaise(true);
    btnBaseRoot_Close->setCursor(Qt::PointingHandCursor);
    btnBaseRoot_Close->setFixedSize(87, 31);
    btnBaseRoot_Close->hide();
    FToolBarLayout->addWidget(btnBaseRoot_Close);
    // Buttons of 31 pixels plus margins of 5 above and below make 41.
    pnlBasicToolBar->setFixedHeight(41);
    connect(btnBaseRoot_Close, &QToolButton::clicked, this,
            &TBaseFrameDataControl::btnBaseRoot_CloseClick);

    pnlSearch = new QFrame(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* bar = new QHBoxLayout(pnlSearch);
    bar->setContentsMargins(8, 2, 8, 4);
    bar->setSpacing(6);
    lblKeywords = new QLabel(QStringLiteral("关键词："), pnlSearch);
    cboKey = new QComboBox(pnlSearch);
    cboKey->setObjectName(QStringLiteral("cboKey"));
    cboKey->setAccessibleName(QStringLiteral("关键词"));
    cboKey->setEditable(true);
    cboKey->setInsertPolicy(QComboBox::NoInsert); // kept by SearchOK, newest first
    cboKey->setMaxCount(20);
    cboKey->setMinimumWidth(260);
    lblKeywords->setBuddy(cboKey);
    btnSearchOK = new QPushButton(QStringLiteral("查找"), pnlSearch);
    btnSearchOK->setObjectName(QStringLiteral("btnSearchOK"));
    btnSearchCancel = new QPushButton(QStringLiteral("取消"), pnlSearch);
    btnSearchCancel->setObjectName(QStringLiteral("btnSearchCancel"));
    bar->addWidget(lblKeywords);
    bar->addWidget(cboKey);
    bar->addWidget(btnSearchOK);
    bar->addWidget(btnSearchCancel);
    bar->addStretch(1);
    pnlSearch->hide();
    v->addWidget(pnlSearch);

    BaseAction_BaseControl_Search = new QAction(QStringLiteral("查找"), this);
    connect(BaseAction_BaseControl_Search, &QAction::triggered, this, [this]() {
        // Hiding the bar also clicks "取消", so the search ends together with the bar that shows its
        // keywords. click() works on a hidden button too.
        if (pnlSearch->isVisible()) {
            pnlSearch->hide();
            btnSearchCancel->click();
            return;
        }
        pnlSearch->show();
        cboKey->setFocus();
        // Selecting the earlier keywords lets new typing replace them.
        cboKey->lineEdit()->selectAll();
    });
    connect(btnSearchOK, &QPushButton::clicked, this, [this]() {
        // Copied before the list is touched, because removing the current entry can change the
        // edit text as well.
        const QString text = cboKey->currentText();
        // Moves a repeated entry to the top instead of storing it twice: with a, b, c in the list,
        // finding c again gives c, a, b. A new entry beyond the maximum of 20 pushes out the last.
        // Blank text is not stored but still reaches SearchRecords, untrimmed, so an override has
        // to accept it.
        if (!text.trimmed().isEmpty()) {
            const int old = cboKey->findText(text);
            if (old >= 0)
                cboKey->removeItem(old);
            cboKey->insertItem(0, text);
            cboKey->setCurrentIndex(0);
        }
        SearchRecords(text);
    });
    connect(btnSearchCancel, &QPushButton::clicked, this, [this]() {
        // Only the edit text is emptied; the stored keywords stay in the drop-down list and the
        // bar stays open.
        cboKey->setEditText(QString());
        SearchCancel();
    });
    // Enter goes through the button, so both ways of searching share one handler.
    connect(cboKey->lineEdit(), &QLineEdit::returnPressed, btnSearchOK, &QPushButton::click);
}

// The index count() - 2 lies just before the stretch. A bar holding only the stretch and the close
// button has 2 items, so the first widget goes to 0; with 3 items the next goes to 1. The order of
// calls is thus the order from left to right.
QLabel* TBaseFrameDataControl::AddToolLabel(const char* AName, const QString& AAccessibleName)
{
    auto* l = new QLabel(pnlBasicToolBar);
    l->setObjectName(QLatin1String(AName));
    l->setAccessibleName(AAccessibleName);
    l->setContentsMargins(8, 0, 0, 0);
    FToolBarLayout->insertWidget(FToolBarLayout->count() - 2, l);
    return l;
}

QToolButton* TBaseFrameDataControl::AddToolButton(const char* AName, const QString& ACaption,
                                                  int AWidth)
{
    auto* b = new QToolButton(pnlBasicToolBar);
    b->setObjectName(QLatin1String(AName));
    b->setText(ACaption);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(AWidth, 31);
    // Before the stretch that keeps "关闭返回" at the right end.
    FToolBarLayout->insertWidget(FToolBarLayout->count() - 2, b);
    return b;
}

void TBaseFrameDataControl::ToolBar_ShowCloseButton()
{
    btnBaseRoot_Close->show();
}

// The frame can be hosted by a dialog or a plain window, so it asks for its top-level window.
// Rejecting a dialog ends its exec() with Rejected; another window gets close().
void TBaseFrameDataControl::btnBaseRoot_CloseClick()
{
    QWidget* form = window();
    if (auto* dlg = qobject_cast<QDialog*>(form))
        dlg->reject();
    else if (form)
        form->close();
}

TBaseFrameDataGrid::TBaseFrameDataGrid(QWidget* AParent) : TBaseFrameDataControl(AParent)
{
    // Added before a derived constructor runs, so it stands left of the buttons added there.
    btnBaseGrid_Refresh = AddToolButton("btnBaseGrid_Refresh", QStringLiteral("刷新"), 56);
    historyTable = new QTableView(this);
    historyTable->setObjectName(QStringLiteral("historyTable"));
    historyTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    historyTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    historyTable->setSelectionMode(QAbstractItemView::SingleSelection);
    historyTable->setWordWrap(false);
    historyTable->setTextElideMode(Qt::ElideRight);
    // With sorting disabled the view does not react to the sort indicator, so the title click
    // handler below can set it without the model being sorted.
    historyTable->setSortingEnabled(false);
    historyTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    historyTable->verticalHeader()->setDefaultSectionSize(18);
    historyTable->horizontalHeader()->setFixedHeight(18);
    historyTable->horizontalHeader()->setSectionsMovable(true);
    historyTable->horizontalHeader()->setSortIndicatorShown(false);
    historyTable->horizontalHeader()->setHighlightSections(false);
    // The selected row stays marked while another control has the focus.
    QPalette pal = historyTable->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    historyTable->setPalette(pal);
    // The view opens no menu by itself; eventFilter does it when the right button is released.
    historyTable->setContextMenuPolicy(Qt::NoContextMenu);
    // Key presses arrive at the table and mouse events at its viewport, so eventFilter has to
    // watch both.
    historyTable->installEventFilter(this);
    historyTable->viewport()->installEventFilter(this);
    layout()->addWidget(historyTable);

    // A title click marks the column, without reordering the rows.
    connect(
        historyTable->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int ASection) {
            QHeaderView* h = historyTable->horizontalHeader();
            const bool same = h->isSortIndicatorShown() && h->sortIndicatorSection() == ASection;
            h->setSortIndicatorShown(true);
            h->setSortIndicator(ASection, same && h->sortIndicatorOrder() == Qt::AscendingOrder
                                              ? Qt::DescendingOrder
                                              : Qt::AscendingOrder);
        });
    connect(historyTable, &QTableView::doubleClicked, this, &TBaseFrameDataGrid::Grid1DblClick);
    connect(btnBaseGrid_Refresh, &QToolButton::clicked, this,
            &TBaseFrameDataGrid::RefreshAllRecords_Manual);
}

// The model is set first because a width can only be given to a column that exists. A width of 20
// with a "0" 6 pixels wide gives 20 * 6 + 8 = 128 pixels; columns beyond AWidths keep their
// default. The view gets a new selection model here, so connections to it belong after this call.
void TBaseFrameDataGrid::SetModel(QAbstractItemModel* AModel, const QList<int>& AWidths)
{
    historyTable->setModel(AModel);
    const int charWidth = historyTable->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < AWidths.size(); ++c)
        historyTable->setColumnWidth(c, AWidths.at(c) * charWidth + 8);
}

// Without rows the index would be -1, hence the early return, which leaves the current index
// alone.
void TBaseFrameDataGrid::GoToLastRow()
{
    QAbstractItemModel* m = historyTable->model();
    if (m == nullptr || m->rowCount() == 0)
        return;
    const QModelIndex last = m->index(m->rowCount() - 1, 0);
    historyTable->setCurrentIndex(last);
    historyTable->scrollTo(last, QAbstractItemView::PositionAtBottom);
}

// Pending events, such as repaints, are handled before the load. The pause is given
// ExcludeUserInputEvents to hold back further clicks during it. Which row becomes current is up to
// the LoadRecords_All override.
void TBaseFrameDataGrid::RefreshAllRecords_Manual()
{
    QCoreApplication::processEvents();
    TxBusyRun::PauseMs(100, QEventLoop::ExcludeUserInputEvents);
    LoadRecords_All();
}

// The base has no key to find a record again (GetCurrentKeyID gives 0), so it only reloads. A
// frame with keys overrides this to restore its current record.
void TBaseFrameDataGrid::RefreshAllRecords_HoldOld()
{
    LoadRecords_All();
}

// Also true when there are rows but none is current. A command can call this first and stop on
// true, the user having been told already.
bool TBaseFrameDataGrid::Check_IsNoRecords()
{
    QAbstractItemModel* m = historyTable->model();
    const QModelIndex current = historyTable->currentIndex();
    if (m != nullptr && m->rowCount() > 0 && current.isValid() && current.row() < m->rowCount())
        return false;
    TClassHelperProcedure::ShowHintText(historyTable, QStringLiteral("一条记录也没有！"), 16);
    return true;
}

// At most one target runs: the button, else FAction_DoubleClick, else ActionModify. A disabled
// target does nothing, and the next one is not tried.
void TBaseFrameDataGrid::Grid1DblClick()
{
    QAbstractItemModel* m = historyTable->model();
    if (m == nullptr || m->rowCount() == 0)
        return;
    if (FDoubleClickButton)
        FDoubleClickButton->click();
    else if (FAction_DoubleClick)
        FAction_DoubleClick->trigger();
    else if (ActionModify)
        ActionModify->trigger();
}

bool TBaseFrameDataGrid::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == historyTable && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        // The grid never deletes rows by itself.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            return true;
    }
    if (AWatched == historyTable->viewport() && AEvent->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() == Qt::RightButton && FAllowRightMenu && PopupMenuRight) {
            // The row under the mouse becomes current before the menu opens, so menu commands act
            // on it. On empty space the current row stays and the menu still opens.
            const QModelIndex at = historyTable->indexAt(mouse->position().toPoint());
            if (at.isValid())
                historyTable->setCurrentIndex(at);
            // popup() returns at once, so the chosen command runs after this filter has finished.
            PopupMenuRight->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return TBaseFrameDataControl::eventFilter(AWatched, AEvent);
}
