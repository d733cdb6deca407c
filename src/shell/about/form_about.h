#pragma once
// The "关于" page (module 809), shown by kitlets whose tabs list "About": a
// note that the module is being planned, the maker's other programs, and
// the vendor's contact data (QQ number copied on a click, web site opened).

#include "widgets/base_child_form.h"

class QFrame;
class QLabel;
class TArkLinkLabel;

class TFormAbout : public TBaseChildForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormAbout(QWidget* AParent = nullptr);

    QFrame* pnlToolbar;
    QFrame* pnlClient;
    QLabel* lblPlanning;
    QLabel* lblOtherTools;
    QLabel* lblQQCaption;
    TArkLinkLabel* lblQQ;
    QLabel* lblWebsiteCaption;
    TArkLinkLabel* lblWebSite;
    QLabel* lblWeChatCaption;
    QLabel* imgWeChat;

private:
    void lblQQClick();
    void lblWebSiteClick();
};
