#pragma once
// A fake database server for tests: it listens on 127.0.0.1 and keeps the
// first bytes a client sends after it connected (the engine's connect
// packet, which names the login methods the client offers), then drops the
// connection, as a hostile server could.

#include "data/fb_services.h"
#include "data/fd_components.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <future>
#include <memory>
#include <thread>

class TFirstPacketServer
{
public:
    TFirstPacketServer() = default;
    TFirstPacketServer(const TFirstPacketServer&) = delete;
    TFirstPacketServer& operator=(const TFirstPacketServer&) = delete;
    ~TFirstPacketServer()
    {
        if (FThread.joinable())
            FThread.join();
    }

    // Listens for one connection during AWaitMs; the port, 0 when it cannot
    // listen.
    quint16 Start(int AWaitMs = 20000)
    {
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        FThread = std::thread([this, AWaitMs, listening = std::move(listening)]() mutable {
            QTcpServer server;
            if (!server.listen(QHostAddress::LocalHost, 0)) {
                listening.set_value(0);
                return;
            }
            listening.set_value(server.serverPort());
            if (!server.waitForNewConnection(AWaitMs))
                return;
            FConnected = true;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray packet;
            // The client sends its packet at once and then waits for an answer.
            if (socket->waitForReadyRead(10000)) {
                packet = socket->readAll();
                while (socket->waitForReadyRead(300))
                    packet += socket->readAll();
            }
            FPacket = packet;
            socket->abort();
        });
        return port.get();
    }

    // What the client sent, once it was dropped or the wait ended.
    QByteArray Packet()
    {
        Wait();
        return FPacket;
    }
    // Whether a client connected at all.
    bool Connected()
    {
        Wait();
        return FConnected;
    }

private:
    void Wait()
    {
        if (FThread.joinable())
            FThread.join();
    }

    std::thread FThread;
    QByteArray FPacket;
    bool FConnected = false;
};

// A login of the user "kasse" with APassword at 127.0.0.1:APort, through the
// service manager or as a database connection; the error it ended with.
inline QString TryLoginAt(quint16 APort, const QString& APassword, bool AServiceManager)
{
    QString error;
    if (AServiceManager) {
        TFbServiceLogin login;
        login.Host = QStringLiteral("127.0.0.1");
        login.Port = APort;
        login.User = QStringLiteral("kasse");
        login.Password = APassword;
        TFbServices::ServerVersion(login, &error);
        return error;
    }
    TFdConnection connection;
    connection.SetParam(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    connection.SetParam(QStringLiteral("Port"), QString::number(APort));
    connection.SetParam(QStringLiteral("Database"), QStringLiteral("motong"));
    connection.SetParam(QStringLiteral("User_Name"), QStringLiteral("kasse"));
    connection.SetParam(QStringLiteral("Password"), APassword);
    connection.SetParam(QStringLiteral("CharacterSet"), QStringLiteral("UTF8"));
    if (connection.Open())
        return QString();
    return connection.LastErrorText();
}
