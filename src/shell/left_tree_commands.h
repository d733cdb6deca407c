#pragma once
// The sum kitlet's command menu for the left tree. The popup is never shown
// as a popup; it only feeds the tree.

#include <QIcon>
#include <QList>
#include <QObject>

class QAction;
class QMenu;

class TLeftTreeCommands : public QObject
{
    Q_OBJECT
public:
    explicit TLeftTreeCommands(QObject* AParent = nullptr);
    ~TLeftTreeCommands() override;

    QMenu* PopupMenu_LeftTree;
    QList<QIcon> ImageList_LeftTree;

    QAction* groupHistory;
    QAction* menuHistory;
    QAction* popHelpFolder;
    QAction* popFillDemo;
    QAction* popReadme;
    QAction* groupOtherSoftware;

    // The program's one instance, created on first use.
    static TLeftTreeCommands* Instance();

public slots:
    void menuHistoryClick();
    void popReadmeClick();
};
