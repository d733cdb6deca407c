#include "appcore/db_password.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

const QString Service = QStringLiteral("motong-sum");
// A keyring that never answers (a locked one with nobody to unlock it) must
// not hold up the start.
constexpr int KeyringWaitMs = 5000;

// Runs AJob and waits for it; false when it did not finish in time.
bool RunJob(QKeychain::Job& AJob)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(&AJob, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(KeyringWaitMs, &loop, &QEventLoop::quit);
    AJob.setAutoDelete(false);
    // Never the plain-file fallback: the password stays out of every file.
    AJob.setInsecureFallback(false);
    AJob.start();
    if (!done)
        loop.exec();
    return done;
}

// Whether a keyring serves the session bus, or the bus would start one.
// Asked on a connection of its own to the bus the environment names, the
// one the keyring library talks to.
bool KeyringOnSessionBus()
{
    const QString name = QStringLiteral("kitlet-keyring-probe");
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    bool found = false;
    {
        QDBusConnection bus = address.isEmpty()
                                  ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                                  : QDBusConnection::connectToBus(address, name);
        QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
        if (daemon) {
            const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
            for (const QString& service :
                 {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
                  QStringLiteral("org.kde.kwalletd6")})
                found = found || daemon->isServiceRegistered(service).value() ||
                        (activatable.isValid() && activatable.value().contains(service));
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return found;
}

// Without a keyring the libraries behind QtKeychain name their own
// failure: "Unknown error", or D-Bus's words for a missing service or bus,
// in English or the user's language. The user is told the one cause.
QString ReasonOf(const QKeychain::Job& AJob)
{
    const QString text = AJob.errorString().trimmed();
    if (AJob.error() == QKeychain::NoBackendAvailable || text.isEmpty() ||
        text == QLatin1String("Unknown error") || !KeyringOnSessionBus())
        return QStringLiteral("桌面没有运行密钥环服务");
    return text;
}

TDbPassword::TKeyring SecretService()
{
    TDbPassword::TKeyring k;
    k.Read = [](const QString& AKey, bool& AFound, QString& AError) {
        QKeychain::ReadPasswordJob job(Service);
        job.setKey(AKey);
        const bool done = RunJob(job);
        AFound = done && job.error() == QKeychain::NoError;
        AError = AFound || (done && job.error() == QKeychain::EntryNotFound)
                     ? QString()
                     : (done ? ReasonOf(job) : QStringLiteral("密钥环没有回应"));
        return AFound ? job.textData() : QString();
    };
    k.Write = [](const QString& AKey, const QString& APassword, QString& AError) {
        QKeychain::WritePasswordJob job(Service);
        job.setKey(AKey);
        job.setTextData(APassword);
        const bool done = RunJob(job);
        const bool ok = done && job.error() == QKeychain::NoError;
        AError = ok ? QString() : (done ? ReasonOf(job) : QStringLiteral("密钥环没有回应"));
        return ok;
    };
    k.Delete = [](const QString& AKey) {
        QKeychain::DeletePasswordJob job(Service);
        job.setKey(AKey);
        RunJob(job);
    };
    return k;
}

TDbPassword::TKeyring& Keyring()
{
    static TDbPassword::TKeyring k = SecretService();
    return k;
}

QHash<QString, QString>& Session()
{
    static QHash<QString, QString> s;
    return s;
}

} // namespace

QString TDbPassword::Key(const QString& AUser, const QString& AServer, const QString& ADatabase)
{
    return AUser + QLatin1Char('@') + AServer + QLatin1Char(':') + ADatabase;
}

QString TDbPassword::Read(const QString& AKey, bool* AFromEnvironment)
{
    const bool fromEnvironment = qEnvironmentVariableIsSet("KITLET_DB_PASSWORD");
    if (AFromEnvironment)
        *AFromEnvironment = fromEnvironment;
    if (fromEnvironment)
        return qEnvironmentVariable("KITLET_DB_PASSWORD");
    const auto it = Session().constFind(AKey);
    if (it != Session().constEnd())
        return *it;
    bool found = false;
    QString error;
    const QString password = Keyring().Read ? Keyring().Read(AKey, found, error) : QString();
    if (found)
        Session().insert(AKey, password);
    return found ? password : QString();
}

bool TDbPassword::Store(const QString& AKey, const QString& APassword, QString* AReason)
{
    Session().insert(AKey, APassword);
    QString error = QStringLiteral("没有密钥环");
    const bool stored = Keyring().Write && Keyring().Write(AKey, APassword, error);
    if (AReason)
        *AReason = stored ? QString() : error;
    return stored;
}

void TDbPassword::Forget(const QString& AKey)
{
    Session().remove(AKey);
    if (Keyring().Delete)
        Keyring().Delete(AKey);
}

bool TDbPassword::KeyringAvailable(QString* AReason)
{
    bool found = false;
    QString error = QStringLiteral("没有密钥环");
    if (Keyring().Read)
        Keyring().Read(QStringLiteral("motong-sum probe"), found, error);
    if (AReason)
        *AReason = error;
    return error.isEmpty();
}

TDbPassword::TKeyring TDbPassword::SetKeyring(TKeyring AKeyring)
{
    TKeyring old = Keyring();
    Keyring() = std::move(AKeyring);
    return old;
}

void TDbPassword::ClearSession()
{
    Session().clear();
}
