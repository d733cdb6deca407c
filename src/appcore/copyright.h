#pragma once
// Vendor constants (VendorInfo). The brand word is fixed; the addresses can be
// overridden by deployers and tests through environment variables, so that
// nothing talks to a real vendor server unless configured to.

#include <QString>

class TCopyright
{
public:
    TCopyright();

    QString MoTong;
    QString CompanyName;
    QString CompanyAddress;
    QString CompanyTel;
    QString CompanyEmail;
    QString CompanyQQ;
    QString CompanyWebsite;
    QString ClientRootUrl;
    QString FilesRootUrl;

    QString GetCompanyWebsiteWithSlash() const;
    QString GetClientRootUrlWithSlash() const;
    QString GetFilesRootUrlWithSlash() const;
    QString GetCompanyWebsiteNoSlash() const { return CompanyWebsite; }

    // The brand word alone, for texts built before VendorInfo exists.
    static QString BrandWord();
};
