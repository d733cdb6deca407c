/*
 * Builds a page of a tool bar panel above a sunken client panel, and fills the latter with labels
 * at fixed coordinates. The vendor record is needed only while the page is built: afterwards the
 * link labels hold the data, and their click handlers read the QQ number and the web address back
 * from the label texts. Changing a shown text therefore changes what is copied or opened.
 */
#include "shell/about/form_about.h"

#include "appcore/global_objects.h"
#include "desktop/web_site.h"
#include "widgets/link_labels.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

TFormAbout::TFormAbout(QWidget* AParent) : TBaseChildForm(AParent)
{
    setObjectName(QStringLiteral("FormAbout"));
    const TCopyright vendor = Vendor();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlToolbar = new QFrame(this);
    pnlToolbar->setObjectName(QStringLiteral("pnlToolbar"));
    layout->addWidget(pnlToolbar); // sized as every page's tool bar below
    pnlClient = new QFrame(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    pnlClient->setFrameShape(QFrame::Panel);
    pnlClient->setFrameShadow(QFrame::Sunken);
    pnlClient->setBackgroundRole(QPalette::Base);
    pnlClient->setAutoFillBackground(true);
    // The stretch of 1 gives the client panel all the height the tool bar leaves.
    layout->addWidget(pnlClient, 1);
    UnifyStyles_003_Toolbar();

    lblPlanning = PlaceAt(
        new QLabel(QStringLiteral("1、本模块正在规划设计中，如有建议，请联系墨桐"), pnlClient),
        "lblPlanning", 56, 44);
    lblOtherTools =
        PlaceAt(new QLabel(QStringLiteral("2、墨桐的其他小工具：金额大写、日期大写、口算练习，"
                                          "欢迎到墨桐官方网址下载"),
                           pnlClient),
                "lblOtherTools", 56, 72);
    lblQQCaption =
        PlaceAt(new QLabel(QStringLiteral("墨桐客服QQ号："), pnlClient), "lblQQCaption", 72, 124);
    lblQQ = PlaceAt(new TArkLinkLabel(vendor.CompanyQQ, pnlClient), "lblQQ", 160, 124);
    connect(lblQQ, &TArkLinkLabel::clicked, this, &TFormAbout::lblQQClick);
    lblWebsiteCaption = PlaceAt(new QLabel(QStringLiteral("墨桐官方网址："), pnlClient),
                                "lblWebsiteCaption", 72, 152);
    lblWebSite =
        PlaceAt(new TArkLinkLabel(vendor.CompanyWebsite, pnlClient), "lblWebSite", 160, 152);
    connect(lblWebSite, &TArkLinkLabel::clicked, this, &TFormAbout::lblWebSiteClick);
    lblWeChatCaption = PlaceAt(new QLabel(QStringLiteral("墨桐官方微信："), pnlClient),
                               "lblWeChatCaption", 72, 180);
    imgWeChat = new QLabel(pnlClient);
    imgWeChat->setObjectName(QStringLiteral("imgWeChat"));
    imgWeChat->setPixmap(QPixmap(QStringLiteral(":/res/ContactCode_WeChat_PNG")));
    // The labels in pnlClient belong to no layout, so the picture's label must take its size from
    // the pixmap itself; this has to come after setPixmap.
    imgWeChat->adjustSize();
    imgWeChat->move(152, 172);
    imgWeChat->setAccessibleName(QStringLiteral("墨桐官方微信"));
}

void TFormAbout::lblQQClick()
{
    CopyToClipboardAndTell(this, lblQQ->text(), QStringLiteral("QQ号已经复制到剪贴板！"));
}

void TFormAbout::lblWebSiteClick()
{
    // Opens exactly the text on show, so the label must hold a complete address and no added
    // words.
    TWebSite::OpenUrl(lblWebSite->text());
}
