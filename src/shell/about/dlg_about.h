#pragma once
// "关于软件": the program's name and version, the vendor's contact data with
// a contact picture, and links to the vendor web site, to the folder the
// program lives in and, when it keeps its data elsewhere (installed), to the
// data folder. Only "确定"; Esc and the close box close it too, and
// nothing is stored.

#include "appcore/copyright.h"
#include "widgets/base_dlg_ok_cancel.h"

class QLabel;
class TArkLinkLabel;
class TKitletConfig;
class TNoSkinLabel;

class TDlgAbout : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    // AConfig and AVendor default to CurrentKitletConfig and VendorInfo.
    explicit TDlgAbout(QWidget* AOwner = nullptr, const TKitletConfig* AConfig = nullptr,
                       const TCopyright* AVendor = nullptr);

    TNoSkinLabel* lblSoftwareNameAndVersion;
    TNoSkinLabel* lblVersion;
    TNoSkinLabel* lblAddress;
    TNoSkinLabel* lblTel;
    TNoSkinLabel* lblQQCaption;
    TArkLinkLabel* lblQQ;
    TNoSkinLabel* lblWebsiteCaption;
    TArkLinkLabel* lblWebsite;
    TNoSkinLabel* lblFolderCaption;
    TArkLinkLabel* lblWorkDir;
    // Hidden when the data lie in the program folder.
    TNoSkinLabel* lblDataDir0;
    TArkLinkLabel* lblDataDir;
    TNoSkinLabel* lblBackupDir0;
    TArkLinkLabel* lblBackupDir;
    QLabel* imgQrcode;

private:
    void lblQQClick();
    void lblWebsiteClick();
    void lblWorkDirClick();

    TCopyright FVendor;
};

class TDlgAbout_UI
{
public:
    // Shows the about box modally over AOwner.
    static void Show(QWidget* AOwner);
};
