/*
 * Builds the frame of a modal dialog: a client area above a bar with OK and Cancel, at a fixed
 * size and placed on the work area. A click on OK runs the virtual btnOKClick and then accepts,
 * unless that method has set KeepOpen. Cancel and Esc both end in reject. The first activation
 * runs FormActivate, which raises the window and puts the caret at the end of the focused edit.
 */
#include "widgets/base_dlg_ok_cancel.h"

#include "desktop/xwin.h"
#include "widgets/font_substitute.h"
#include "widgets/procedure.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Falls back from the widget's own screen to the primary one, and to 1024 x 768 when there is no
// screen at all.
QSize WorkAreaSize(const QWidget* W)
{
    const QScreen* screen = W->screen() ? W->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

// A hidden or disabled ancestor blocks the focus as well, so the whole parent chain is checked;
// before the dialog is shown the answer is false.
bool CanFocus(const QWidget* W)
{
    for (const QWidget* p = W; p != nullptr; p = p->parentWidget())
        if (!p->isVisible() || !p->isEnabled())
            return false;
    return true;
}

} // namespace

TBaseDlgOKCancel::TBaseDlgOKCancel(QWidget* AParent)
    : QDialog(AParent, TProcedure::DialogWindowFlags())
{
    IsFirstActive = true;
    QFont f(TxFontSubstitute::SongTi());
    f.setPixelSize(12);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FClientArea = new QWidget(this);
    FClientArea->setObjectName(QStringLiteral("layoutClient"));
    layout->addWidget(FClientArea, 1);

    pnlOKCancel = new QFrame(this);
    pnlOKCancel->setObjectName(QStringLiteral("pnlOKCancel"));
    pnlOKCancel->setFixedHeight(48);
    auto* bar = new QHBoxLayout(pnlOKCancel);
    bar->setContentsMargins(0, 10, 30, 10);
    bar->setSpacing(20);
    bar->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("确定"), pnlOKCancel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFixedSize(82, 28);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), pnlOKCancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(81, 28);
    // Keeps Cancel from becoming the default button while it has the focus, so Enter still goes to
    // OK.
    btnCancel->setAutoDefault(false);
    bar->addWidget(btnOK);
    bar->addWidget(btnCancel);
    layout->addWidget(pnlOKCancel);

    connect(btnOK, &QPushButton::clicked, this, [this]() {
        // Cleared before each attempt, so a refusal from an earlier click does not keep the dialog
        // open after the input is corrected.
        KeepOpen = false;
        btnOKClick();
        if (!KeepOpen)
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Qt scales for the screen itself, so only the size and place are set here.
    SetClientSize(420, 232);
}

void TBaseDlgOKCancel::SetClientSize(int AWidth, int AHeight)
{
    setFixedSize(AWidth, AHeight);
    PlaceOnWorkArea(WorkAreaSize(this));
}

void TBaseDlgOKCancel::PlaceOnWorkArea(const QSize& AWorkArea)
{
    // A 420 x 232 dialog on a 1920 x 1040 area gets left 1500 / 2 = 750 and top 808 * 2 / 5 =
    // 323.2, rounded to 323. A dialog larger than the area would give negative values, which
    // become 0 to keep its top left corner in view.
    int left = (AWorkArea.width() - width()) / 2;
    int top = int(std::lround((AWorkArea.height() - height()) * 2.0 / 5.0));
    move(qMax(left, 0), qMax(top, 0));
}

bool TBaseDlgOKCancel::event(QEvent* AEvent)
{
    // Only activation matters here; other events (a deferred delete among
    // them) go straight to the base, after which this object may be gone.
    if (AEvent->type() != QEvent::WindowActivate)
        return QDialog::event(AEvent);
    const bool result = QDialog::event(AEvent);
    if (AEvent->type() == QEvent::WindowActivate && IsFirstActive) {
        // Cleared before the call, so an activation caused by FormActivate itself does not run it
        // again.
        IsFirstActive = false;
        FormActivate();
    }
    return result;
}

void TBaseDlgOKCancel::FormActivate()
{
    TxWnd::SetWindowTopZ(this, true);
    QWidget* active = focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(active)) {
        edit->deselect();
        edit->setCursorPosition(int(edit->text().size()));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(active)) {
        memo->moveCursor(QTextCursor::End);
    } else if (auto* rich = qobject_cast<QTextEdit*>(active)) {
        rich->moveCursor(QTextCursor::End);
    } else if (auto* combo = qobject_cast<QComboBox*>(active); combo && combo->lineEdit()) {
        const int len = int(combo->lineEdit()->text().size());
        // The selection starts behind the last character and is cut to the text, so nothing is
        // selected and the caret stands at the end.
        combo->lineEdit()->setSelection(len, 1);
    }
}

void TBaseDlgOKCancel::btnOKClick()
{
    // Taking the focus makes a line edit that held it finish its editing, so a descendant that
    // calls the base first works with the finished input.
    if (CanFocus(btnOK))
        btnOK->setFocus();
}

void TBaseDlgOKCancel::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        // click() does nothing on a disabled button, hence the direct reject below; a hidden but
        // enabled button still works.
        btnCancel->click();
        if (!btnCancel->isEnabled())
            reject(); // Esc always leaves with Cancel
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}
