/*
 * Lays out a fixed-size box from three sources: the kitlet's configuration, a vendor record copied
 * into FVendor, and the folders TApp reports. The constructor does nearly all the work, setting
 * labels at fixed coordinates in the client area and connecting the link labels to handlers that
 * copy the QQ number, open the web site or open a folder. TDlgAbout_UI::Show is the short way in:
 * it builds the box with the default sources and runs it modally.
 */
#include "shell/about/dlg_about.h"

#include "appcore/app_context.h"
#include "appcore/global_objects.h"
#include "desktop/web_site.h"
#include "desktop/xwin.h"
#include "widgets/link_labels.h"

#include <QPixmap>
#include <QPushButton>

// The vendor record is copied and the configuration is read only during construction, so neither
// argument has to outlive this call.
TDlgAbout::TDlgAbout(QWidget* AOwner, const TKitletConfig* AConfig, const TCopyright* AVendor)
    : TBaseDlgOKCancel(AOwner), FVendor(AVendor ? *AVendor : Vendor())
{
    setObjectName(QStringLiteral("DlgAbout"));
    setWindowTitle(QStringLiteral("关于软件"));
    btnCancel->hide();
    QWidget* area = ClientArea();

    // Without an argument and without a current configuration both strings stay empty; the box
    // still opens, with a heading of just " V".
    const TKitletConfig* config = AConfig ? AConfig : CurrentKitletConfig;
    const QString name = config ? config->GetSoftwareNameWithDot() : QString();
    const QString version = config ? config->Version : QString();

    lblSoftwareNameAndVersion = new TNoSkinLabel(QStringLiteral("%1 V%2").arg(name, version), area);
    QFont big = font();
    big.setPixelSize(14);
    big.setBold(true);
    lblSoftwareNameAndVersion->setFont(big);
    lblSoftwareNameAndVersion->SetFontColor(Qt::red);
    PlaceAt(lblSoftwareNameAndVersion, "lblSoftwareNameAndVersion", 20, 28);

    lblVersion = PlaceAt(new TNoSkinLabel(QStringLiteral("软件版本：") + version, area),
                         "lblVersion", 24, 60);
    lblAddress =
        PlaceAt(new TNoSkinLabel(QStringLiteral("联系地址：") + FVendor.CompanyAddress, area),
                "lblAddress", 24, 84);
    lblTel = PlaceAt(new TNoSkinLabel(QStringLiteral("联系电话：") + FVendor.CompanyTel, area),
                     "lblTel", 24, 108);

    lblQQCaption =
        PlaceAt(new TNoSkinLabel(QStringLiteral("联系QQ号："), area), "lblQQCaption", 24, 132);
    // The number reads as contact data (green, the dialog's font) but acts as a link.
    lblQQ = new TArkLinkLabel(FVendor.CompanyQQ, area);
    lblQQ->setFont(font());
    lblQQ->SetFontColor(QColor(0, 128, 0));
    PlaceAt(lblQQ, "lblQQ", 84, 132);
    connect(lblQQ, &TArkLinkLabel::clicked, this, &TDlgAbout::lblQQClick);

    lblWebsiteCaption =
        PlaceAt(new TNoSkinLabel(QStringLiteral("官方网站："), area), "lblWebsiteCaption", 24, 156);
    lblWebsite = PlaceAt(new TArkLinkLabel(FVendor.CompanyWebsite, area), "lblWebsite", 84, 156);
    connect(lblWebsite, &TArkLinkLabel::clicked, this, &TDlgAbout::lblWebsiteClick);

    // The folder is written with "/" as the separator on this platform.
    lblFolderCaption =
        PlaceAt(new TNoSkinLabel(QStringLiteral("软件目录："), area), "lblFolderCaption", 24, 180);
    lblWorkDir =
        PlaceAt(new TArkLinkLabel(TApp::GetExeDirWithSlant(), area), "lblWorkDir", 84, 179);
    connect(lblWorkDir, &TArkLinkLabel::clicked, this, &TDlgAbout::lblWorkDirClick);

    // The click handler runs long after this constructor has returned, so the lambda holds its own
    // copy of the path.
    const QString dataDir = TApp::GetDataDirWithSlant();
    lblDataDir0 =
        PlaceAt(new TNoSkinLabel(QStringLiteral("数据目录："), area), "lblDataDir0", 24, 200);
    lblDataDir = PlaceAt(new TArkLinkLabel(dataDir, area), "lblDataDir", 84, 199);
    connect(lblDataDir, &TArkLinkLabel::clicked, this,
            [dataDir]() { TxWin::Shell_OpenFolder(dataDir); });
    if (!TApp::IsInstalled()) {
        lblDataDir0->hide();
        lblDataDir->hide();
    }

    // This pair sits exactly where the data folder pair does (y 200 and 199), so at most one of
    // the two may be visible at a time.
    lblBackupDir0 =
        PlaceAt(new TNoSkinLabel(QStringLiteral("数据备份："), area), "lblBackupDir0", 24, 200);
    lblBackupDir = PlaceAt(new TArkLinkLabel(area), "lblBackupDir", 84, 199);
    lblBackupDir0->hide();
    lblBackupDir->hide();
    connect(lblBackupDir, &TArkLinkLabel::clicked, this, &TDlgAbout::lblWorkDirClick);

    imgQrcode = new QLabel(area);
    imgQrcode->setObjectName(QStringLiteral("imgQrcode"));
    imgQrcode->setGeometry(339, 40, 129, 129);
    // Stretches the picture to the 129 by 129 label whatever its own size; a picture that is not
    // square would be distorted.
    imgQrcode->setScaledContents(true);
    imgQrcode->setPixmap(QPixmap(QStringLiteral(":/res/ContactCode_QQ_PNG")));
    // The picture is a fixed resource while this text follows FVendor, so a new number needs a new
    // picture as well.
    imgQrcode->setAccessibleName(QStringLiteral("墨桐客服QQ号：") + FVendor.CompanyQQ);

    // Leaves 28 pixels right of the picture (339 + 129 = 468 of 496) and 48 below the top of the
    // last row (200 of 248).
    SetClientSize(496, 248);
}

void TDlgAbout::lblQQClick()
{
    CopyToClipboardAndTell(this, lblQQ->text(), QStringLiteral("QQ号已经复制到剪贴板"));
}

void TDlgAbout::lblWebsiteClick()
{
    TWebSite::OpenUrl(FVendor.CompanyWebsite);
}

void TDlgAbout::lblWorkDirClick()
{
    // The folder is asked for again at the click, not taken from the label's text.
    TxWin::Shell_OpenFolder(TApp::GetExeDirWithSlant());
}

void TDlgAbout_UI::Show(QWidget* AOwner)
{
    // The dialog lives on the stack: exec returns once it is closed, and it is destroyed right
    // after.
    TDlgAbout dlg(AOwner);
    dlg.exec();
}
