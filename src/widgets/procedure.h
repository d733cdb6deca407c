#pragma once
// Operations used across the program: message boxes, hint panels and showing
// a page form inside the main window.
//
// Every message box of our own code goes through TProcedure::MsgBox. The
// flags are the classic ones: the icon in the tens (16 error, 32 question,
// 48 warning, 64 information) plus the buttons (0 OK, 1 OK/Cancel,
// 3 Yes/No/Cancel, 4 Yes/No). The answer is the button: 1 OK, 2 Cancel,
// 6 Yes, 7 No. In a text the six characters "#13#10" stand for a line break.
//
// Test seam: TMsgBoxSeam::SetNextAnswer queues answers; while one is queued
// the next box is built as usual but not shown, what it would show (text,
// window title, icon, buttons, window flags) is recorded and the queued
// answer is returned.

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QMetaObject;

class TProcedure
{
public:
    static int MsgBox(QWidget* AHandle, const QString& AText, const QString& ACaption, int AFlag);
    // A box whose buttons say what they do (AButtons, left to right; the
    // first is the default). The answer is the index of the button clicked,
    // or the last button's index when the box is closed.
    static int MsgBoxChoice(QWidget* AHandle, const QString& AText, const QString& ACaption,
                            int AFlag, const QStringList& AButtons);
    static void ShowHintText(QWidget* ABaseControl, const QString& AText, int AIconFlag,
                             int AMillSeconds);
    static bool CloseHintText(QWidget* ABaseControl);
    // Shows the page form of that class inside the main window, creating it
    // when none exists; nullptr without a main window.
    static QWidget* ShowMdiChildForm(const QMetaObject* AFormClass);
    // The page form of that class (or one derived from it) the main window
    // holds, the first created; nullptr when there is none.
    static QWidget* FindMdiChildForm(const QMetaObject* AFormClass);

    // The window flags of every dialog and message box: a fixed border with
    // a title, the system menu and a close button, no minimise or maximise.
    static Qt::WindowFlags DialogWindowFlags();

    // Routes TMsgSeam (code without widgets) to MsgBox.
    static void InstallMsgSeam();

    // The standard save dialog ("导出" and the like), proposing AProposed;
    // empty when the user cancels. AFilter as QFileDialog takes it. When
    // the answer has no suffix, the chosen filter's first one is added.
    static QString AskSaveFileName(QWidget* AOwner, const QString& ACaption,
                                   const QString& AProposed, const QString& AFilter);
    // Test seam: answers AskSaveFileName instead of the dialog (nullptr
    // restores the dialog).
    using TSaveFileAsker = std::function<QString(const QString& AProposed)>;
    static void SetSaveFileAsker(TSaveFileAsker AAsker);
};

// The hint of a control's parent, 300 by 70, for 1500 ms.
class TClassHelperProcedure
{
public:
    static void ShowHintText(QWidget* AControl, const QString& AText, int AIconFlag);
};

// A modal error box captioned "错误提示" for a failure message.
void ShowErrorBox(QWidget* AOwner, const QString& AMessage, const QString& AHeading = QString());

class TMsgBoxSeam
{
public:
    struct TShown
    {
        QString Text;    // after "#13#10" was replaced
        QString Caption; // the window title the box shows
        QMessageBox::Icon Icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons Buttons;
        int Flag = 0;
        Qt::WindowFlags WindowFlags; // what the box asks of the window manager
        QStringList ButtonTexts;     // MsgBoxChoice's buttons, left to right
    };

    static void SetNextAnswer(int AAnswer);
    static int PendingAnswers();
    static const QList<TShown>& Shown();
    static void Reset();

    // Used by MsgBox.
    static bool TakeAnswer(int& AAnswer);
    static void Record(const TShown& AShown);
};
