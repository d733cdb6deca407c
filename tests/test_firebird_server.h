#pragma once
// A real Firebird 3 server for tests, as an administrator would run one: a
// folder of its own (firebird.conf, a copy of the packaged security database
// whose SYSDBA gets a password of this run, links to the system's plugins,
// character sets and messages), listening on 127.0.0.1 at a free port,
// started directly (not as a system service) and stopped with the object.

#include "data/firebird_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

class TTestFirebirdServer
{
public:
    TTestFirebirdServer() = default;
    TTestFirebirdServer(const TTestFirebirdServer&) = delete;
    TTestFirebirdServer& operator=(const TTestFirebirdServer&) = delete;
    ~TTestFirebirdServer() { Stop(); }

    // Empty when the server listens, else why it does not. AWireCrypt is
    // the server's WireCrypt setting (Disabled, Enabled, Required).
    // ALegacyLoginOnly: the server accepts only the legacy login, and SYSDBA
    // is a legacy user.
    QString Start(const QString& AWireCrypt = QStringLiteral("Enabled"),
                  bool ALegacyLoginOnly = false)
    {
        const QString system = TFirebirdEnv::SystemRoot();
        const QString security = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
        if (system.isEmpty() || !QFile::exists(QStringLiteral("/usr/sbin/firebird")))
            return QStringLiteral("no Firebird server installed (firebird3.0-server)");
        if (!FDir.isValid() || !QFile::copy(security, Path("security3.fdb")))
            return QStringLiteral("cannot copy %1").arg(security);
        QFile::setPermissions(Path("security3.fdb"), QFile::ReadOwner | QFile::WriteOwner);
        for (const char* name : {"plugins", "intl", "lib", "firebird.msg", "UDF"})
            QFile::link(system + QLatin1Char('/') + QLatin1String(name), Path(name));
        QDir().mkpath(Path("lock"));
        QDir().mkpath(Path("db"));
        FPassword = QStringLiteral("t%1").arg(QRandomGenerator::global()->generate(), 0, 36);
        FConf = QStringLiteral("RemoteBindAddress = 127.0.0.1\n"
                               "ServerMode = Super\n"
                               "SecurityDatabase = %1\n"
                               "WireCrypt = %2\n"
                               "%3")
                    .arg(Path("security3.fdb"), AWireCrypt,
                         ALegacyLoginOnly ? QStringLiteral("AuthServer = Legacy_Auth\n"
                                                           "UserManager = Legacy_UserManager\n")
                                          : QString());
        FPort = FreePort();
        if (!WriteConf())
            return QStringLiteral("cannot write firebird.conf");
        // The password, set in the copy with the engine embedded.
        QString out;
        if (!RunIsql(QStringLiteral("create or alter user SYSDBA password '%1' using plugin %2;\n"
                                    "commit;\n")
                         .arg(FPassword, ALegacyLoginOnly ? QStringLiteral("Legacy_UserManager")
                                                          : QStringLiteral("Srp")),
                     {QStringLiteral("-user"), QStringLiteral("SYSDBA"), Path("security3.fdb")},
                     out))
            return QStringLiteral("cannot set the SYSDBA password: %1").arg(out);
        // A port found free may be taken by another test's server before
        // this one binds it: then this one ends, and tries another port.
        QString why;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0) {
                FPort = FreePort();
                if (!WriteConf())
                    return QStringLiteral("cannot write firebird.conf");
            }
            why = Run();
            if (why.isEmpty())
                return why;
        }
        return why;
    }

    // Starts the stopped server again, on its port with its databases.
    QString Restart()
    {
        Stop();
        return Run();
    }

private:
    QString Run()
    {
        FServer.setProcessEnvironment(Environment());
        FServer.setProcessChannelMode(QProcess::MergedChannels);
        FServer.start(QStringLiteral("/usr/sbin/firebird"), {});
        if (!FServer.waitForStarted(5000))
            return QStringLiteral("the server did not start: %1").arg(FServer.errorString());
        // Ready when this very process listens on the port: a probe that any
        // listener answers could reach another test's server.
        for (int i = 0; i < 200; ++i) {
            if (ListensHere(FServer.processId(), FPort))
                return QString();
            if (FServer.state() != QProcess::Running)
                return QStringLiteral("the server ended: %1")
                    .arg(QString::fromLocal8Bit(FServer.readAll()));
            QThread::msleep(25);
        }
        Stop();
        return QStringLiteral("the server does not listen on port %1").arg(FPort);
    }

public:
    // Start and an empty database ADbName on the server, whose path APath
    // receives; empty when both worked, else why not.
    QString StartWithDatabase(const QString& ADbName, QString& APath,
                              const QString& AWireCrypt = QStringLiteral("Enabled"),
                              bool ALegacyLoginOnly = false)
    {
        const QString why = Start(AWireCrypt, ALegacyLoginOnly);
        if (!why.isEmpty())
            return why;
        APath = DatabasePath(ADbName);
        QString out;
        return CreateDatabase(APath, out) ? QString() : out;
    }

    void Stop()
    {
        if (FServer.state() == QProcess::NotRunning)
            return;
        FServer.terminate();
        if (!FServer.waitForFinished(5000)) {
            FServer.kill();
            FServer.waitForFinished(2000);
        }
    }

    // "127.0.0.1/<port>", as the program's server setting names it.
    QString Server() const { return QStringLiteral("127.0.0.1/%1").arg(FPort); }
    quint16 Port() const { return FPort; }
    QString Password() const { return FPassword; }
    // A path on the server, in its own folder.
    QString DatabasePath(const QString& AName) const
    {
        return FDir.filePath(QStringLiteral("db/") + AName);
    }

    // Runs isql-fb on the server (AScript on standard input); AOut receives
    // what it printed.
    bool RunIsql(const QString& AScript, const QStringList& AArguments, QString& AOut)
    {
        QProcess isql;
        isql.setProcessEnvironment(Environment());
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-q")} + AArguments);
        if (!isql.waitForStarted(5000))
            return false;
        isql.write(AScript.toUtf8());
        isql.closeWriteChannel();
        const bool ok = isql.waitForFinished(30000) && isql.exitCode() == 0;
        AOut = QString::fromLocal8Bit(isql.readAll());
        return ok && !AOut.contains(QLatin1String("Statement failed"));
    }

    // Makes an empty UTF8 database at APath on the server, through the
    // network, as a client with the engine's default login methods.
    bool CreateDatabase(const QString& APath, QString& AOut)
    {
        return RunIsql(QStringLiteral("create database '%1:%2' user 'SYSDBA' password '%3' "
                                      "default character set UTF8;\n")
                           .arg(Server(), APath, FPassword),
                       {}, AOut);
    }

private:
    QString Path(const char* AName) const { return FDir.filePath(QLatin1String(AName)); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), FDir.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FDir.filePath(QStringLiteral("lock")));
        env.remove(QStringLiteral("ISC_USER"));
        env.remove(QStringLiteral("ISC_PASSWORD"));
        return env;
    }

    bool WriteConf() const
    {
        QFile conf(Path("firebird.conf"));
        return conf.open(QIODevice::WriteOnly) &&
               conf.write(QStringLiteral("RemoteServicePort = %1\n").arg(FPort).toUtf8() +
                          FConf.toUtf8()) >= 0;
    }

    // Whether the socket listening on 127.0.0.1:APort belongs to APid.
    static bool ListensHere(qint64 APid, quint16 APort)
    {
        QFile table(QStringLiteral("/proc/net/tcp"));
        if (APid <= 0 || !table.open(QIODevice::ReadOnly))
            return false;
        const QString local = QStringLiteral("0100007F:%1").arg(APort, 4, 16, QLatin1Char('0'));
        QString inode;
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QStringList f = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
            // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
            if (f.size() > 9 && f.at(1).compare(local, Qt::CaseInsensitive) == 0 &&
                f.at(3) == QLatin1String("0A"))
                inode = f.at(9);
        }
        if (inode.isEmpty())
            return false;
        const QByteArray socket = QStringLiteral("socket:[%1]").arg(inode).toLatin1();
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(APid));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System)) {
            char target[64];
            const ssize_t n =
                ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
            if (n > 0 && QByteArray(target, int(n)) == socket)
                return true;
        }
        return false;
    }

    static quint16 FreePort()
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

    QTemporaryDir FDir;
    QProcess FServer;
    quint16 FPort = 0;
    QString FPassword;
    QString FConf; // firebird.conf but its port
};
