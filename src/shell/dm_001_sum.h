#pragma once
// The sum kitlet's command menu for the left tree. The popup is never shown
// as a popup; it only feeds the tree.

#include <QIcon>
#include <QList>
#include <QObject>

class QAction;
class QMenu;

class TDm001Sum : public QObject
{
    Q_OBJECT
public:
    explicit TDm001Sum(QObject* AParent = nullptr);
    ~TDm001Sum() override;

    QMenu* PopupMenu_LeftTree;
    QList<QIcon> ImageList_LeftTree;

    QAction* N12;
    QAction* menuHistory;
    QAction* popHelpFolder;
    QAction* N2;
    QAction* popReadme;
    QAction* N5;

    // The program's one instance, created on first use.
    static TDm001Sum* Instance();

public slots:
    void menuHistoryClick();
    void popReadmeClick();
};
