/*
 * Everything runs on Qt's event loop, so a test must let events be processed while it waits for an
 * answer. The bytes of each socket gather until the blank line that ends the request head; the
 * request is then recorded, offered to Handler and, if that declines, answered from a file or with
 * 404. Listen has to come before RootUrl, because the port is chosen there.
 */
#pragma once
// A small HTTP/1.1 server for the tests that talk to the vendor's servers,
// listening on 127.0.0.1 only.
// It serves the files under Root, records every request with its headers,
// and lets a test answer chosen paths itself (redirects, odd character sets,
// servers that trickle or fall silent).

#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

struct TTestHttpRequest
{
    QByteArray Method;
    QByteArray Path; // with its query
    QList<QPair<QByteArray, QByteArray>> Headers;

    QByteArray Header(const QByteArray& AName) const
    {
        for (const auto& h : Headers)
            if (h.first.compare(AName, Qt::CaseInsensitive) == 0)
                return h.second;
        return QByteArray();
    }
    QByteArray PathOnly() const
    {
        // The query is cut off: /a/b?x=1 gives /a/b.
        return Path.left(Path.indexOf('?') < 0 ? Path.size() : Path.indexOf('?'));
    }
};

class TTestHttpServer : public QObject
{
public:
    // Answers a request itself when it returns true.
    using THandler = std::function<bool(const TTestHttpRequest& ARequest, QTcpSocket* ASocket)>;

    TTestHttpServer()
    {
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* s = FServer.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s]() { Read(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    bool Listen() { return FServer.listen(QHostAddress::LocalHost, 0); }
    QString RootUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort());
    }

    static void Answer(QTcpSocket* ASocket, int AStatus, const QByteArray& ABody,
                       const QByteArray& AContentType = "text/plain",
                       const QByteArray& AExtraHeaders = QByteArray())
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(AStatus) + " X\r\n";
        head += "Content-Type: " + AContentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(ABody.size()) + "\r\n";
        // Inserted as it stands, so each extra header must bring its own line end (CR LF).
        head += AExtraHeaders;
        head += "Connection: close\r\n\r\n";
        ASocket->write(head + ABody);
        // Qt closes the connection only after the pending bytes have been written.
        ASocket->disconnectFromHost();
    }

    QString Root;
    THandler Handler;
    QList<TTestHttpRequest> Requests;

    QList<TTestHttpRequest> RequestsFor(const QByteArray& APathOnly) const
    {
        QList<TTestHttpRequest> list;
        for (const auto& r : Requests)
            if (r.PathOnly() == APathOnly)
                list << r;
        return list;
    }

private:
    void Read(QTcpSocket* ASocket)
    {
        QByteArray& buffer = FBuffers[ASocket];
        buffer += ASocket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // buffer refers to nothing after this, but lines holds its own copies. Bytes after the
        // blank line go too, so a request body is not recorded.
        FBuffers.remove(ASocket);
        TTestHttpRequest r;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.Method = first.value(0);
        r.Path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // trimmed drops the CR left by the split at LF. Only the first colon divides, so
            // "Host: a:80" gives Host and a:80; a line without a name is skipped.
            const QByteArray l = lines.at(i).trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon > 0)
                r.Headers << qMakePair(l.left(colon).trimmed(), l.mid(colon + 1).trimmed());
        }
        // Recorded before Handler runs, so requests it answers or leaves silent are listed as
        // well.
        Requests << r;
        // After true nothing is sent or closed here: the socket is left to the handler, which may
        // answer later or not at all.
        if (Handler && Handler(r, ASocket))
            return;
        // mid(1) drops the leading slash, since QDir::filePath returns an absolute path unchanged:
        // /a/b.txt becomes a/b.txt under Root.
        QFile f(QDir(Root).filePath(QString::fromUtf8(r.PathOnly()).mid(1)));
        if (Root.isEmpty() || r.PathOnly().contains("..") || !f.open(QIODevice::ReadOnly)) {
            Answer(ASocket, 404, "not found");
            return;
        }
        Answer(ASocket, 200, f.readAll(), "application/octet-stream");
    }

    QTcpServer FServer;
    QHash<QTcpSocket*, QByteArray> FBuffers;
};
