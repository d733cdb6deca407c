/*
 * Turns classic numeric message-box flags into Qt boxes, and puts hints, page forms and the save
 * dialog behind static calls. MsgBox and MsgBoxChoice build the whole box first and then ask
 * TMsgBoxSeam for a queued answer; only when the queue is empty does the box run modally. Queue
 * and record are function-local statics shared by both calls, so they last for the whole process
 * until Reset clears them. Page forms go through the hooks in TShellHooks, and code without
 * widgets reaches MsgBox only after InstallMsgSeam has run.
 */
#include "widgets/procedure.h"

#include "appcore/shell_hooks.h"
#include "util/msg_seam.h"
#include "widgets/hint_panel.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QList<int>& Answers()
{
    // Built on first use, so the order in which other statics are initialised doesn't matter.
    static QList<int> answers;
    return answers;
}

QList<TMsgBoxSeam::TShown>& ShownList()
{
    static QList<TMsgBoxSeam::TShown> shown;
    return shown;
}

QMessageBox::Icon IconOfFlag(int AFlag)
{
    // The mask drops the button part: 52 is 48 + 4, so this yields 48, a warning, while
    // ButtonsOfFlag reads the 4 as Yes/No.
    switch (AFlag & 0xF0) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ButtonsOfFlag(int AFlag)
{
    // Button values without a case of their own, such as 2 or 5, fall back to a single OK.
    switch (AFlag & 0x0F) {
    case 1:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case 3:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case 4:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

int AnswerOfButton(int AButton)
{
    // The default covers Cancel and also NoButton, which is what standardButton returns when no
    // button was clicked.
    switch (AButton) {
    case QMessageBox::Ok:
        return 1;
    case QMessageBox::Yes:
        return 6;
    case QMessageBox::No:
        return 7;
    default:
        return 2;
    }
}

} // namespace

int TProcedure::MsgBox(QWidget* AHandle, const QString& AText, const QString& ACaption, int AFlag)
{
    QString text = AText;
    // This version keeps "\r\n" and is the one recorded for tests; the label gets its own copy
    // below.
    text.replace(QLatin1String("#13#10"), QLatin1String("\r\n"));

    QMessageBox box(IconOfFlag(AFlag), ACaption, QString(), ButtonsOfFlag(AFlag), AHandle);
    box.setObjectName(QStringLiteral("MsgBox"));
    // Shown as plain text; the label breaks lines at "\n" only.
    QString shownText = text;
    shownText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.setTextFormat(Qt::PlainText);
    box.setText(shownText);
    // The box is titled exactly as asked, also when the caption is empty: a
    // blank, since an empty title would show the program's name instead.
    box.setWindowTitle(ACaption.isEmpty() ? QStringLiteral(" ") : ACaption);
    box.setWindowFlags(DialogWindowFlags());
    // button() returns null for a button the flag didn't ask for, so each caption is set only
    // where the button exists.
    if (auto* b = box.button(QMessageBox::Yes))
        b->setText(QStringLiteral("是(&Y)"));
    if (auto* b = box.button(QMessageBox::No))
        b->setText(QStringLiteral("否(&N)"));
    if (auto* b = box.button(QMessageBox::Ok))
        b->setText(QStringLiteral("确定"));
    if (auto* b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("取消"));
    // A Yes/No box has no Cancel: Esc and the close button answer No.
    if ((AFlag & 0x0F) == 4)
        box.setEscapeButton(QMessageBox::No);

    int answer = 0;
    // The queued number is returned as it is, without a check that the box has such a button.
    if (TMsgBoxSeam::TakeAnswer(answer)) {
        TMsgBoxSeam::Record(TMsgBoxSeam::TShown{text,
                                                box.windowTitle(),
                                                box.icon(),
                                                box.standardButtons(),
                                                AFlag,
                                                box.windowFlags(),
                                                {}});
        return answer;
    }
    box.exec();
    return AnswerOfButton(box.standardButton(box.clickedButton()));
}

int TProcedure::MsgBoxChoice(QWidget* AHandle, const QString& AText, const QString& ACaption,
                             int AFlag, const QStringList& AButtons)
{
    QString text = AText;
    text.replace(QLatin1String("#13#10"), QLatin1String("\r\n"));
    QMessageBox box(IconOfFlag(AFlag), ACaption.isEmpty() ? QStringLiteral(" ") : ACaption,
                    QString(), QMessageBox::NoButton, AHandle);
    // Same object name as in MsgBox, so a lookup by name finds either kind of box.
    box.setObjectName(QStringLiteral("MsgBox"));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    box.setWindowFlags(DialogWindowFlags());
    QList<QPushButton*> buttons;
    for (const QString& caption : AButtons)
        buttons.append(box.addButton(caption, QMessageBox::ActionRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(buttons.first());
        box.setEscapeButton(buttons.last());
    }
    int answer = 0;
    // The queue is shared with MsgBox, but here the answer means a button index: 0 picks the first
    // caption, not a code such as 6 for Yes.
    if (TMsgBoxSeam::TakeAnswer(answer)) {
        TMsgBoxSeam::Record(TMsgBoxSeam::TShown{text, box.windowTitle(), box.icon(),
                                                QMessageBox::NoButton, AFlag, box.windowFlags(),
                                                AButtons});
        return answer;
    }
    box.exec();
    const qsizetype clicked = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    // A box closed without a listed button counts as the last one: index 2 of three. An empty
    // AButtons gives -1.
    return clicked >= 0 ? int(clicked) : int(buttons.size()) - 1;
}

void TProcedure::ShowHintText(QWidget* ABaseControl, const QString& AText, int AIconFlag,
                              int AMillSeconds)
{
    THintPanel* p =
        TxHintPanel::ShowHintPanel_Center(ABaseControl, 400, 70, AText, AIconFlag, AMillSeconds);
    if (p)
        p->SetSkyBlue();
}

bool TProcedure::CloseHintText(QWidget* ABaseControl)
{
    return TxHintPanel::CloseHintPanel(ABaseControl);
}

QWidget* TProcedure::ShowMdiChildForm(const QMetaObject* AFormClass)
{
    const auto& show = TShellHooks::Get().ShowMdiChildForm;
    // An unset hook is an empty std::function, and calling that would throw, so it is tested
    // first.
    return show ? show(AFormClass) : nullptr;
}

QWidget* TProcedure::FindMdiChildForm(const QMetaObject* AFormClass)
{
    const auto& find = TShellHooks::Get().FindMdiChildForm;
    return find ? find(AFormClass) : nullptr;
}

Qt::WindowFlags TProcedure::DialogWindowFlags()
{
    // CustomizeWindowHint makes the window manager hints list exactly these.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

void TProcedure::InstallMsgSeam()
{
    TMsgSeam::SetHandler([](const QString& AText, const QString& ACaption, int AFlag) {
        // The active window is looked up at each message, not at installation; with none active
        // the box has no parent.
        return MsgBox(QApplication::activeWindow(), AText, ACaption, AFlag);
    });
}

void TClassHelperProcedure::ShowHintText(QWidget* AControl, const QString& AText, int AIconFlag)
{
    // The hint is placed by the parent, so a control without one shows nothing. Unlike
    // TProcedure::ShowHintText, this leaves the panel's colour alone.
    if (AControl == nullptr || AControl->parentWidget() == nullptr)
        return;
    TxHintPanel::ShowHintPanel_Center(AControl->parentWidget(), 300, 70, AText, AIconFlag, 1500);
}

void ShowErrorBox(QWidget* AOwner, const QString& AMessage, const QString& AHeading)
{
    const QString text = AHeading.isEmpty()
                             ? QStringLiteral("出现错误提示，内容如下：\r\n") + AMessage
                             : AHeading + QStringLiteral("\r\n\r\n") + AMessage;
    // Flag 16 has no button part, so the box offers only OK and its answer can be ignored.
    TProcedure::MsgBox(AOwner, text, QStringLiteral("错误提示"), 16);
}

void TMsgBoxSeam::SetNextAnswer(int AAnswer)
{
    // Answers are used in the order queued: 6 then 7 answers Yes to the first box and No to the
    // second.
    Answers().append(AAnswer);
}

int TMsgBoxSeam::PendingAnswers()
{
    return int(Answers().size());
}

const QList<TMsgBoxSeam::TShown>& TMsgBoxSeam::Shown()
{
    // A reference to the live list: later boxes extend it and Reset empties it, so copy what must
    // outlast them.
    return ShownList();
}

void TMsgBoxSeam::Reset()
{
    // An answer left over would otherwise silently answer the next box.
    Answers().clear();
    ShownList().clear();
}

bool TMsgBoxSeam::TakeAnswer(int& AAnswer)
{
    // AAnswer stays untouched when nothing is queued.
    if (Answers().isEmpty())
        return false;
    AAnswer = Answers().takeFirst();
    return true;
}

void TMsgBoxSeam::Record(const TShown& AShown)
{
    ShownList().append(AShown);
}

namespace {

TProcedure::TSaveFileAsker& SaveFileAsker()
{
    static TProcedure::TSaveFileAsker asker;
    return asker;
}

} // namespace

void TProcedure::SetSaveFileAsker(TSaveFileAsker AAsker)
{
    SaveFileAsker() = std::move(AAsker);
}

QString TProcedure::AskSaveFileName(QWidget* AOwner, const QString& ACaption,
                                    const QString& AProposed, const QString& AFilter)
{
    // The asker's name is returned unchanged; no suffix is added on this path.
    if (SaveFileAsker())
        return SaveFileAsker()(AProposed);
    QString chosen;
    QString path = QFileDialog::getSaveFileName(AOwner, ACaption, AProposed, AFilter, &chosen);
    // Any suffix counts, even one outside the filter: "report.v2" stays as it is.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // "Excel 工作簿 (*.xlsx)": the first "*.x" of the filter the user chose.
    static const QRegularExpression suffix(QStringLiteral("\\*(\\.[A-Za-z0-9]+)"));
    // Without a reported choice the whole filter list is searched, so its first pattern wins. The
    // capture includes the dot: "report" with "*.xlsx" becomes "report.xlsx". "*.*" doesn't match,
    // and the name stays bare.
    const QRegularExpressionMatch m = suffix.match(chosen.isEmpty() ? AFilter : chosen);
    if (m.hasMatch())
        path += m.captured(1);
    return path;
}
