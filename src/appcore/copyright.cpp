/*
 * Holds the vendor's names, contact details and web addresses. Three addresses can be replaced
 * through environment variables, which are read once, when the object is constructed.
 */
#include "appcore/copyright.h"

#include <QProcessEnvironment>

namespace {

// Adds a slash only where none ends the text, so callers can append a relative path directly
// whichever way the address was configured.
QString WithSlash(const QString& S)
{
    return S.endsWith(QLatin1Char('/')) ? S : S + QLatin1Char('/');
}

QString FromEnv(const char* AName, const QString& ADefault)
{
    const QString v = qEnvironmentVariable(AName);
    // A variable set to an empty text counts as unset.
    return v.isEmpty() ? ADefault : v;
}

} // namespace

TCopyright::TCopyright()
    : MoTong(BrandWord()), CompanyName(QStringLiteral(KITLET_VENDOR_NAME)),
      CompanyAddress(QStringLiteral("浙江省杭州市西湖区墨桐路 1 号")),
      CompanyTel(QStringLiteral("0571-00000000")),
      CompanyEmail(QStringLiteral(KITLET_VENDOR_EMAIL)), CompanyQQ(QStringLiteral("10000")),
      CompanyWebsite(FromEnv("KITLET_WEBSITE", QStringLiteral(KITLET_VENDOR_WEBSITE))),
      ClientRootUrl(
          FromEnv("KITLET_CLIENT_ROOT_URL", QStringLiteral("https://client.motong.example/api"))),
      FilesRootUrl(FromEnv("KITLET_FILES_ROOT_URL", QStringLiteral(KITLET_FILES_ROOT_URL)))
{
}

// Static, so kitlet titles can use the word without constructing a TCopyright.
QString TCopyright::BrandWord()
{
    return QStringLiteral("墨桐");
}

QString TCopyright::GetCompanyWebsiteWithSlash() const
{
    return WithSlash(CompanyWebsite);
}

QString TCopyright::GetClientRootUrlWithSlash() const
{
    return WithSlash(ClientRootUrl);
}

QString TCopyright::GetFilesRootUrlWithSlash() const
{
    return WithSlash(FilesRootUrl);
}
