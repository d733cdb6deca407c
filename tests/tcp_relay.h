/*
 * While its thread runs, that thread alone handles the connection pairs; the test's thread only
 * sets atomic flags and reads atomic counters. Each round of the loop first applies the cuts and
 * stalls asked for, then polls for at most 20 ms, accepts a new client and forwards what has
 * arrived. The short poll is what lets a flag be noticed when no data comes. The destructor joins
 * the thread before it closes the descriptors that are left, as the pairs have no lock.
 */
#pragma once
// A TCP relay on 127.0.0.1 in front of a real server, for tests of a server
// that stops answering and of connections that go: it forwards both ways
// until told to stall connections (they stay open, nothing passes) or to cut
// them. A stalled connection is cut after 30 s, so a program that would
// wait for it forever fails its test instead of hanging it.

#include <QtGlobal>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class TTcpRelay
{
public:
    explicit TTcpRelay(quint16 ATargetPort) : FTarget(ATargetPort)
    {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Port 0 lets the kernel choose a free port, which getsockname then writes back into
        // address. When one of the calls fails, FPort stays 0 and no thread starts, hence the
        // joinable check in the destructor.
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(FListen, 16) != 0 ||
            ::getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        FPort = ntohs(address.sin_port);
        // Started in the body, not the initialiser list: Run uses members declared after FThread,
        // which must be initialised by then.
        FThread = std::thread([this] { Run(); });
    }
    ~TTcpRelay()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        for (const TPair& p : FPairs)
            Close(p);
        if (FListen >= 0)
            ::close(FListen);
    }
    TTcpRelay(const TTcpRelay&) = delete;
    TTcpRelay& operator=(const TTcpRelay&) = delete;

    // 0 when the relay could not listen.
    quint16 Port() const { return FPort; }
    // Connections accepted from now on pass nothing.
    void StallNew(bool AStall) { FStallNew = AStall; }
    // The connections open now pass nothing more.
    void StallAll() { FStallAll = true; }
    // Every connection goes at once.
    void CutAll() { FCutAll = true; }
    // Every connection goes once ABytes more have passed from the clients.
    void CutAfterUpload(qint64 ABytes) { FCutAt = FUploaded + ABytes; }
    qint64 Uploaded() const { return FUploaded; }
    int Accepted() const { return FAccepted; }
    int Stalled() const { return FStalled; }

private:
    struct TPair
    {
        int Client = -1;
        int Server = -1;
        bool Stalled = false;
        std::chrono::steady_clock::time_point Since;
    };

    static sockaddr_in Loopback(quint16 APort)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(APort);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    static void Close(const TPair& APair)
    {
        ::close(APair.Client);
        ::close(APair.Server);
    }

    // False when the connection has ended.
    bool Pass(int AFrom, int ATo, bool AUpload)
    {
        char buffer[65536];
        const ssize_t n = ::recv(AFrom, buffer, sizeof buffer, 0);
        // 0 is the peer's orderly end, a negative value an error. Either ends both directions, so
        // a half-closed connection is not kept.
        if (n <= 0)
            return false;
        // send may take only part of the bytes. MSG_NOSIGNAL makes a write to a closed peer fail
        // here instead of raising SIGPIPE, which would end the test process.
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t m = ::send(ATo, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
            if (m <= 0)
                return false;
            sent += m;
        }
        if (AUpload)
            FUploaded += n;
        return true;
    }

    void Accept()
    {
        const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in target = Loopback(FTarget);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        // The stall is fixed at this moment: a later StallNew(false) does not revive the
        // connection.
        TPair pair{client, server, FStallNew.load(), std::chrono::steady_clock::now()};
        FStalled += pair.Stalled ? 1 : 0;
        FPairs.push_back(pair);
        ++FAccepted;
    }

    void Run()
    {
        while (!FStop) {
            const auto now = std::chrono::steady_clock::now();
            // exchange takes a request once; an FCutAt of 0 means no limit. With 1000 bytes
            // uploaded, CutAfterUpload(500) sets 1500. This is compared between rounds only, so
            // more than 500 bytes may pass before the cut.
            const bool cutAll = FCutAll.exchange(false) || (FCutAt > 0 && FUploaded >= FCutAt);
            if (cutAll)
                FCutAt = 0;
            if (FStallAll.exchange(false))
                for (TPair& p : FPairs)
                    if (!p.Stalled) {
                        // Pairs stalled earlier are skipped, so their 30 s do not start again and
                        // they are counted once.
                        p.Stalled = true;
                        p.Since = now;
                        ++FStalled;
                    }
            std::vector<TPair> kept;
            for (const TPair& p : FPairs) {
                if (cutAll || (p.Stalled && now - p.Since > std::chrono::seconds(30)))
                    Close(p);
                else
                    kept.push_back(p);
            }
            FPairs.swap(kept);
            // Entry 0 is the listener; then each flowing pair takes two, client first: 1 and 2, 3
            // and 4. Stalled pairs are left out, so their bytes stay unread.
            std::vector<pollfd> fds{{FListen, POLLIN, 0}};
            for (const TPair& p : FPairs)
                if (!p.Stalled) {
                    fds.push_back({p.Client, POLLIN, 0});
                    fds.push_back({p.Server, POLLIN, 0});
                }
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            // Accepting comes before the closes below, so a new socket cannot get a number that
            // still stands in fds for a closed pair.
            if (fds[0].revents & POLLIN)
                Accept();
            for (size_t i = 1; i < fds.size(); i += 2) {
                // A hang-up or error must also lead to recv, which reports the end; ignored, it
                // would make every poll return at once.
                const bool fromClient = fds[i].revents & (POLLIN | POLLHUP | POLLERR);
                const bool fromServer = fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR);
                const bool alive = (!fromClient || Pass(fds[i].fd, fds[i + 1].fd, true)) &&
                                   (!fromServer || Pass(fds[i + 1].fd, fds[i].fd, false));
                if (alive)
                    continue;
                // Searched by descriptor, because stalled pairs and earlier erasures shift
                // positions in FPairs. erase invalidates the iterator, hence the break.
                for (auto it = FPairs.begin(); it != FPairs.end(); ++it)
                    if (it->Client == fds[i].fd) {
                        Close(*it);
                        FPairs.erase(it);
                        break;
                    }
            }
        }
    }

    quint16 FTarget;
    quint16 FPort = 0;
    int FListen = -1;
    std::thread FThread;
    std::vector<TPair> FPairs; // the relay thread's own
    std::atomic<bool> FStop{false};
    std::atomic<bool> FStallNew{false};
    std::atomic<bool> FCutAll{false};
    std::atomic<bool> FStallAll{false};
    std::atomic<qint64> FCutAt{0};
    std::atomic<qint64> FUploaded{0};
    std::atomic<int> FAccepted{0};
    std::atomic<int> FStalled{0};
};
