#pragma once
// A desktop keyring of the test's own: a private D-Bus session bus and, on
// demand, gnome-keyring-daemon offering the Secret Service on it, its login
// keyring made and unlocked with a password fed on its standard input.
// The bus is configured to start no service by itself (a session bus would
// start the installed keyring daemon at the first request), and the daemon
// keeps its keyrings in a temporary home, so the user's own keyring is
// never touched. Both daemons end with the object, and with the test
// program if it dies.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

class TTestSecretService
{
public:
    static constexpr const char* ServiceName = "org.freedesktop.secrets";

    TTestSecretService() = default;
    TTestSecretService(const TTestSecretService&) = delete;
    TTestSecretService& operator=(const TTestSecretService&) = delete;
    ~TTestSecretService() { Stop(); }

    // The programs this needs that are not installed, with their packages.
    static QStringList MissingPrograms()
    {
        QStringList missing;
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            missing << QStringLiteral("dbus-daemon (dbus-daemon)");
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
            missing << QStringLiteral("gnome-keyring-daemon (gnome-keyring)");
        if (QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty())
            missing << QStringLiteral("secret-tool (libsecret-tools)");
        return missing;
    }

    // Starts the bus; empty when it runs, else why not.
    QString StartBus()
    {
        if (!FDir.isValid() || !QDir().mkpath(Path("run")) || !QDir().mkpath(Path("home")))
            return QStringLiteral("cannot make a temporary folder");
        QFile::setPermissions(Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile conf(Path("bus.conf"));
        const QString text =
            QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n"
                "  <type>session</type>\n"
                "  <listen>unix:dir=%1</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n")
                .arg(Path("run").toHtmlEscaped());
        if (!conf.open(QIODevice::WriteOnly) || conf.write(text.toUtf8()) < 0)
            return QStringLiteral("cannot write the bus configuration");
        conf.close();
        DieWithTest(FBus);
        FBus.setProgram(QStringLiteral("dbus-daemon"));
        FBus.setArguments({QStringLiteral("--config-file=") + Path("bus.conf"),
                           QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        FBus.setProcessChannelMode(QProcess::SeparateChannels);
        FBus.start();
        if (!FBus.waitForStarted(5000))
            return QStringLiteral("dbus-daemon does not start: ") + FBus.errorString();
        while (!FBus.canReadLine() && FBus.waitForReadyRead(10000)) {
        }
        FAddress = QString::fromUtf8(FBus.readLine()).trimmed();
        if (FAddress.isEmpty())
            return QStringLiteral("dbus-daemon gave no address: ") +
                   QString::fromLocal8Bit(FBus.readAllStandardError());
        return QString();
    }

    // "unix:path=...": what DBUS_SESSION_BUS_ADDRESS names.
    QString Address() const { return FAddress; }

    // Starts the keyring daemon on the bus with a new, unlocked login keyring;
    // empty when it offers the Secret Service, else why not.
    QString StartKeyring()
    {
        StopKeyring();
        FHome = std::make_unique<QTemporaryDir>(Path("home/XXXXXX"));
        if (!FHome->isValid())
            return QStringLiteral("cannot make the keyring's home");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK",
              "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), FAddress);
        env.insert(QStringLiteral("HOME"), FHome->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("run"));
        DieWithTest(FKeyring);
        FKeyring.setProcessEnvironment(env);
        FKeyring.setProgram(QStringLiteral("gnome-keyring-daemon"));
        // --unlock reads the login keyring's password up to the end of its
        // input and makes that keyring when there is none.
        FKeyring.setArguments({QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                               QStringLiteral("--components=secrets")});
        FKeyring.start();
        if (!FKeyring.waitForStarted(5000))
            return QStringLiteral("gnome-keyring-daemon does not start: ") + FKeyring.errorString();
        FKeyring.write(KeyringPassword);
        FKeyring.closeWriteChannel();
        const bool offered = QTest::qWaitFor(
            [this] {
                return FKeyring.state() != QProcess::Running || IsOnBus(QLatin1String(ServiceName));
            },
            15000);
        if (!offered || FKeyring.state() != QProcess::Running)
            return QStringLiteral("gnome-keyring-daemon offers no Secret Service: ") +
                   QString::fromLocal8Bit(FKeyring.readAllStandardError());
        return QString();
    }

    // The folder the keyring daemon keeps its files in.
    QString KeyringHome() const { return FHome ? FHome->path() : QString(); }

    void StopKeyring()
    {
        End(FKeyring);
        // The next start must not find the old daemon's name still held.
        if (!FAddress.isEmpty() &&
            !QTest::qWaitFor([this] { return !IsOnBus(QLatin1String(ServiceName)); }, 5000))
            qWarning("the keyring daemon's name stays on the bus");
    }

    void Stop()
    {
        StopKeyring();
        End(FBus);
        QDBusConnection::disconnectFromBus(ConnectionName);
        FAddress.clear();
    }

    // Whether ANAme has an owner on the bus.
    bool IsOnBus(const QString& AName)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(FAddress, ConnectionName);
        return bus.isConnected() && bus.interface() &&
               bus.interface()->isServiceRegistered(AName).value();
    }

    // Asks the Secret Service with secret-tool (another client than the
    // program) for the secret of the item with these attributes; AFound
    // false when there is none.
    QString Lookup(const QStringList& AAttributes, bool& AFound) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), FAddress);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("secret-tool"),
                   QStringList{QStringLiteral("lookup")} + AAttributes);
        AFound = tool.waitForFinished(15000) && tool.exitStatus() == QProcess::NormalExit &&
                 tool.exitCode() == 0;
        return AFound ? QString::fromUtf8(tool.readAllStandardOutput()) : QString();
    }

    // How many items of the keyring have these attributes.
    int CountItems(const QStringList& AAttributes) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), FAddress);
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral("secret-tool"),
                   QStringList{QStringLiteral("search"), QStringLiteral("--all")} + AAttributes);
        if (!tool.waitForFinished(15000))
            return -1;
        int items = 0;
        for (const QByteArray& line : tool.readAll().split('\n'))
            if (line.startsWith('['))
                ++items;
        return items;
    }

    static constexpr const char* KeyringPassword = "keyring-of-the-test";

private:
    static constexpr const char* ConnectionName = "test-secret-service";

    QString Path(const char* AName) const { return FDir.filePath(QLatin1String(AName)); }

    // A daemon the test started never outlives it, not even a crash.
    static void DieWithTest(QProcess& AProcess)
    {
        AProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }

    static void End(QProcess& AProcess)
    {
        if (AProcess.state() == QProcess::NotRunning)
            return;
        AProcess.terminate();
        if (!AProcess.waitForFinished(5000)) {
            AProcess.kill();
            AProcess.waitForFinished(5000);
        }
    }

    QTemporaryDir FDir;
    std::unique_ptr<QTemporaryDir> FHome;
    QProcess FBus;
    QProcess FKeyring;
    QString FAddress;
};
