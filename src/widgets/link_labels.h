#pragma once
// Labels whose text colour no style or style sheet can change, and the link
// label built on them (hand cursor, blue, underlined while the pointer is
// over it, a click signal and an optional address to open). A link label is
// also a stop of the Tab key, framed while it has the focus, and Enter,
// Return or Space click it.

#include <QColor>
#include <QLabel>

class TNoSkinLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TNoSkinLabel(QWidget* AParent = nullptr);
    explicit TNoSkinLabel(const QString& AText, QWidget* AParent = nullptr);

    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& AColor);

protected:
    // Draws the text in FontColor, whatever the palette says by then.
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QColor FFontColor{0, 128, 0};
};

class TArkLinkLabel : public TNoSkinLabel
{
    Q_OBJECT
public:
    explicit TArkLinkLabel(QWidget* AParent = nullptr);
    explicit TArkLinkLabel(const QString& AText, QWidget* AParent = nullptr);

    QString Url;
    // Open Url in the default browser after the clicked() handlers ran.
    bool UrlAutoOpen = false;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void SetUnderline(bool AOn);
    // What a click does, by mouse or by key.
    void Click();
    bool FPressed = false;
};

// Names a label, sizes it to its text and puts it at (ALeft, ATop) of its
// parent: the fixed layouts of the about pages.
template <class T> T* PlaceAt(T* ALabel, const char* AName, int ALeft, int ATop)
{
    ALabel->setObjectName(QLatin1String(AName));
    ALabel->adjustSize();
    ALabel->move(ALeft, ATop);
    return ALabel;
}

// Puts AText on the clipboard and tells the user with AMessage (information
// icon, no caption): the contact number labels of the about pages.
void CopyToClipboardAndTell(QWidget* AOwner, const QString& AText, const QString& AMessage);
