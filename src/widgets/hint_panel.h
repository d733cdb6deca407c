#pragma once
// Hint panels: a light-blue panel with an icon and a bold text laid over a
// form next to the control a message is about. It closes itself after its
// interval (1500 ms for hints); waiting panels stay until closed.
//
// A panel belongs to the parent of the control it was shown for (to the form
// itself when the control is a form), so every control with the same parent
// shares one panel: a second hint reuses the visible one, replacing text, icon
// and remaining time while it stays where it is.
//
// Icon kinds: 16 stop, 48 warning, 64 information, 900 waiting; any other
// value shows no picture and centres the text.

#include <QFrame>
#include <QString>

class QLabel;
class QTimer;

class THintPanel : public QFrame
{
    Q_OBJECT
public:
    explicit THintPanel(QWidget* AParent);

    QString Text() const;
    void SetText(const QString& AText);
    int TimerInterval() const { return FInterval; }
    void SetTimerInterval(int AMillSeconds);
    int IconIndex() const { return FIconIndex; }
    void SetIconIndex(int AIconIndex);
    QFont LabelFont() const;
    // The colour of every hint panel: RGB 166, 202, 240.
    void SetSkyBlue();
    bool IsTimerActive() const;

    QLabel* FImage;
    QLabel* FLabel;

private:
    QTimer* FTimer;
    int FInterval = 0;
    int FIconIndex = 0;
};

class TxHintPanel
{
public:
    static THintPanel* ShowHintPanel_Center(QWidget* ABaseControl, int WW, int HH,
                                            const QString& AText, int AIconFlag, int AMillSeconds);
    static THintPanel* ShowHintPanel_At(QWidget* ABaseControl, int ALeft, int ATop,
                                        const QString& AText, int AIconFlag);
    static THintPanel* ShowHintPanel_FullForm(QWidget* AForm, const QString& AText, int AIconFlag);
    static THintPanel* ShowWaitingPanel_Center(QWidget* ABaseControl, int WW, int HH,
                                               const QString& AText);
    static THintPanel* ShowWaitingPanel_At(QWidget* ABaseControl, int ALeft, int ATop,
                                           const QString& AText);
    static THintPanel* ShowWaitingPanel_FullForm(QWidget* AForm, const QString& AText);
    static bool CloseHintPanel(QWidget* ABaseControl);

    // The panel that a hint for this control would reuse, or nullptr.
    static THintPanel* FindHintPanel(QWidget* ABaseControl);
    // The resource of an icon kind (":/res/HintPanel_..._BMP"), or empty.
    static QString BitmapResourceOf(int AIconFlag);
};
