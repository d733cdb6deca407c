#include "data/fb_services.h"

#include "data/firebird_env.h"
#include "data/keep_term_signals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <dirent.h>
#include <ibase.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Every parameter block and answer buffer of the service calls has a 16-bit
// length; strings of the attach block have one length byte, those of the
// start block two.
constexpr int kMaxBlock = 0xFFFF;
constexpr int kMaxAttachString = 0xFF;
constexpr int kMaxStartString = 0xFFFF;
constexpr unsigned short kAnswerSize = 64000;
// Backup bytes sent in one query: with their item and its two length bytes
// they fill the send block.
constexpr int kStdinChunk = kMaxBlock - 3;

QString StatusText(const ISC_STATUS* AStatus)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS* p = AStatus;
    while (fb_interpret(buffer, sizeof buffer, &p) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.isEmpty() ? QStringLiteral("The service manager failed without a reason")
                           : lines.join(QLatin1Char('\n'));
}

// Whether a failure means the connection to the server went: the service
// may have gone on without this program.
bool IsLostConnection(const ISC_STATUS* AStatus)
{
    for (const ISC_STATUS* p = AStatus; p[0] == isc_arg_gds && p[1] != 0;) {
        switch (p[1]) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_conn_lost:
        case isc_lost_db_connection:
        case isc_att_shutdown:
            return true;
        default:
            break;
        }
        // Skip this code's arguments to the next isc_arg_gds.
        p += 2;
        while (p[0] != isc_arg_end && p[0] != isc_arg_gds)
            p += 2;
    }
    return false;
}

void AddInt(QByteArray& ABlock, char ATag, quint32 AValue)
{
    ABlock += ATag;
    for (int i = 0; i < 4; ++i)
        ABlock += char((AValue >> (8 * i)) & 0xFF);
}

// AWhat names the value in the error, never shows it: it may be a password.
bool AddString(QByteArray& ABlock, char ATag, const QByteArray& AValue, bool AWideLength,
               const char* AWhat, QString& AError)
{
    const int max = AWideLength ? kMaxStartString : kMaxAttachString;
    if (AValue.size() > max) {
        AError = QStringLiteral("%1 is longer than the %2 bytes the service manager takes")
                     .arg(QLatin1String(AWhat))
                     .arg(max);
        return false;
    }
    ABlock += ATag;
    ABlock += char(AValue.size() & 0xFF);
    if (AWideLength)
        ABlock += char((AValue.size() >> 8) & 0xFF);
    ABlock += AValue;
    if (ABlock.size() > kMaxBlock) {
        AError = QStringLiteral("%1 does not fit the service manager's parameters")
                     .arg(QLatin1String(AWhat));
        return false;
    }
    return true;
}

// Numbers in answers are little-endian and unsigned; the client library's
// own reader would take a length from 32768 up as negative.
quint32 LittleEndian(const char* AData, int ABytes)
{
    quint32 value = 0;
    for (int i = ABytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(AData[i]);
    return value;
}

// What one query answered; every item is optional.
struct TAnswer
{
    QByteArray Data;   // output of the service (backup bytes or text)
    bool More = false; // the answer was full: more output is waiting
    bool NotReady = false;
    bool Running = true; // until the service says otherwise
    qint32 Wanted = 0;   // backup bytes the service asks for
    QByteArray Version;
};

// One service attachment, detached with the object.
const QString& CancelledText()
{
    static const QString text = QStringLiteral("The service was cancelled");
    return text;
}

// "host", or "host/port" for any port but the default one, as everywhere
// in the program; empty with AError set when the port is none.
QByteArray ServerAddress(const TFbServiceLogin& ALogin, QString& AError)
{
    if (ALogin.Port < 1 || ALogin.Port > 65535) {
        AError = QStringLiteral("The server's port %1 is not a port").arg(ALogin.Port);
        return QByteArray();
    }
    QByteArray name = ALogin.Host.trimmed().toUtf8();
    if (ALogin.Port != 3050)
        name += '/' + QByteArray::number(ALogin.Port);
    return name;
}

// Marks the connection an attachment opens for the control, for its life.
class TWatchedAttach
{
public:
    TWatchedAttach(TFbServiceControl* AControl, const TFbServiceLogin& ALogin)
        : FControl(ALogin.Host.trimmed().isEmpty() ? nullptr : AControl)
    {
        if (FControl)
            FControl->Watch(ALogin.Port);
    }
    ~TWatchedAttach() { Release(); }
    TWatchedAttach(const TWatchedAttach&) = delete;
    TWatchedAttach& operator=(const TWatchedAttach&) = delete;
    void Attached()
    {
        if (FControl)
            FControl->Attached();
    }
    // Before the detach: the socket closes there, and its number may be
    // given to another connection at once.
    void Release()
    {
        if (FControl)
            FControl->Unwatch();
        FControl = nullptr;
    }

private:
    TFbServiceControl* FControl;
};

class TService
{
public:
    explicit TService(TFbServiceControl* AControl = nullptr) : FControl(AControl) {}
    TService(const TService&) = delete;
    TService& operator=(const TService&) = delete;
    ~TService()
    {
        if (FWatch)
            FWatch->Release();
        if (FHandle) {
            ISC_STATUS_ARRAY status;
            isc_service_detach(status, &FHandle);
        }
    }

    // Whether the last failure was the loss of the connection.
    bool Lost() const { return FLost; }

    bool Attach(const TFbServiceLogin& ALogin, QString& AError)
    {
        const bool local = ALogin.Host.trimmed().isEmpty();
        AError = local ? TFirebirdEnv::LocalFileRefusal() : TFirebirdEnv::ServerRefusal();
        if (!AError.isEmpty())
            return false;
        if (FControl && FControl->Cancelled()) {
            AError = CancelledText();
            return false;
        }
        QByteArray name;
        if (local) {
            name = "service_mgr";
        } else {
            name = ServerAddress(ALogin, AError);
            if (name.isEmpty())
                return false;
            name += ":service_mgr";
            if (name.size() > kMaxAttachString) {
                AError = QStringLiteral("The server's name is too long");
                return false;
            }
        }
        QByteArray spb;
        spb += char(isc_spb_version);
        spb += char(isc_spb_current_version);
        if (!ALogin.User.isEmpty() && !AddString(spb, isc_spb_user_name, ALogin.User.toUtf8(),
                                                 false, "The user name", AError))
            return false;
        // The embedded engine trusts the user of this process.
        if (!local && !ALogin.Password.isEmpty() &&
            !AddString(spb, isc_spb_password, ALogin.Password.toUtf8(), false, "The password",
                       AError))
            return false;
        // The login methods of the program's own configuration, named here
        // too so that they hold under an administrator's FIREBIRD as well.
        if (!local && !AddString(spb, isc_spb_auth_plugin_list, TFirebirdEnv::ClientLogins(), false,
                                 "The login methods", AError))
            return false;
        // Paths in the service's parameters are UTF-8, whatever the locale.
        spb += char(isc_spb_utf8_filename);
        spb += char(0);
        ISC_STATUS_ARRAY status;
        FWatch = std::make_unique<TWatchedAttach>(FControl, ALogin);
        if (isc_service_attach(status, static_cast<unsigned short>(name.size()), name.constData(),
                               &FHandle, static_cast<unsigned short>(spb.size()),
                               spb.constData())) {
            FHandle = 0;
            FWatch.reset();
            AError = Failed(status);
            if (!local && !FLost)
                AError = TFirebirdEnv::ExplainLoginError(AError);
            return false;
        }
        FWatch->Attached();
        TFirebirdEnv::NoteClientThreads();
        return true;
    }

    bool Start(const QByteArray& ABlock, QString& AError)
    {
        ISC_STATUS_ARRAY status;
        if (isc_service_start(status, &FHandle, nullptr, static_cast<unsigned short>(ABlock.size()),
                              ABlock.constData())) {
            AError = Failed(status);
            return false;
        }
        return true;
    }

    bool Query(const QByteArray& ASend, const QByteArray& AItems, TAnswer& AAnswer, QString& AError)
    {
        QByteArray buffer(kAnswerSize, '\0');
        ISC_STATUS_ARRAY status;
        if (isc_service_query(status, &FHandle, nullptr, static_cast<unsigned short>(ASend.size()),
                              ASend.constData(), static_cast<unsigned short>(AItems.size()),
                              AItems.constData(), kAnswerSize, buffer.data())) {
            AError = Failed(status);
            return false;
        }
        if (!Parse(buffer, AAnswer)) {
            AError = QStringLiteral("The service manager gave an answer this program cannot read");
            return false;
        }
        return true;
    }

private:
    QString Failed(const ISC_STATUS* AStatus)
    {
        FLost = IsLostConnection(AStatus);
        // A cut connection is the cancel's doing, not the server's.
        return FControl && FControl->Cancelled() ? CancelledText() : StatusText(AStatus);
    }

    static bool Parse(const QByteArray& ABuffer, TAnswer& AAnswer)
    {
        AAnswer = TAnswer();
        const char* p = ABuffer.constData();
        const char* const end = p + ABuffer.size();
        const auto length2 = [&](int& ALength) {
            if (end - p < 2)
                return false;
            ALength = int(LittleEndian(p, 2));
            p += 2;
            return end - p >= ALength;
        };
        while (p < end) {
            const char item = *p++;
            int length = 0;
            switch (item) {
            case isc_info_end:
                return true;
            case isc_info_truncated:
                // The buffer is full; later items did not fit.
                AAnswer.More = true;
                return true;
            case isc_info_data_not_ready:
                AAnswer.NotReady = true;
                break;
            case isc_info_svc_to_eof:
            case isc_info_svc_line:
            case isc_info_svc_server_version:
                if (!length2(length))
                    return false;
                (item == isc_info_svc_server_version ? AAnswer.Version : AAnswer.Data)
                    .append(p, length);
                p += length;
                break;
            case isc_info_svc_running:
            case isc_info_svc_stdin: {
                if (end - p < 4)
                    return false;
                const auto value = qint32(LittleEndian(p, 4));
                p += 4;
                if (item == isc_info_svc_running)
                    AAnswer.Running = value != 0;
                else
                    AAnswer.Wanted = value;
                break;
            }
            default:
                return false;
            }
        }
        return false; // no end mark
    }

    isc_svc_handle FHandle = 0;
    TFbServiceControl* FControl;
    std::unique_ptr<TWatchedAttach> FWatch;
    bool FLost = false;
};

// After the output has ended and the service says it no longer runs, one
// more query: a service that failed at its end reports its error there.
bool CheckFinished(TService& AService, QString& AError)
{
    TAnswer answer;
    if (!AService.Query(QByteArray(), QByteArray(1, char(isc_info_svc_running)), answer, AError))
        return false;
    if (answer.Running) {
        AError = QStringLiteral("The service manager still runs the service after its end");
        return false;
    }
    return true;
}

// An answer without output while the service runs: wait a moment rather
// than ask again at once, should a server answer such queries immediately.
void PauseIfIdle(const TAnswer& AAnswer)
{
    if (AAnswer.Data.isEmpty() && !AAnswer.More && AAnswer.Wanted <= 0)
        QThread::msleep(10);
}

// The size the server reports for the database: its allocated pages times
// the page size (a local file's size for the embedded engine); -1 with
// AError when it cannot be asked.
qint64 DatabaseBytes(const TFbServiceLogin& ALogin, const QString& ADatabase,
                     TFbServiceControl* AControl, QString& AError)
{
    if (ALogin.Host.trimmed().isEmpty())
        return QFileInfo(ADatabase).size();
    QByteArray name = ServerAddress(ALogin, AError);
    if (name.isEmpty())
        return -1;
    name += ':' + ADatabase.toUtf8();
    QByteArray dpb(1, char(isc_dpb_version1));
    if (!AddString(dpb, isc_dpb_user_name, ALogin.User.toUtf8(), false, "The user name", AError) ||
        !AddString(dpb, isc_dpb_password, ALogin.Password.toUtf8(), false, "The password",
                   AError) ||
        !AddString(dpb, isc_dpb_auth_plugin_list, TFirebirdEnv::ClientLogins(), false,
                   "The login methods", AError))
        return -1;
    dpb += char(isc_dpb_utf8_filename);
    dpb += char(0);
    if (name.size() > 0x7FFF) {
        AError = QStringLiteral("The database name is too long");
        return -1;
    }
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    TWatchedAttach watch(AControl, ALogin);
    if (isc_attach_database(status, short(name.size()), name.constData(), &db, short(dpb.size()),
                            dpb.constData())) {
        AError = AControl && AControl->Cancelled()
                     ? CancelledText()
                     : TFirebirdEnv::ExplainLoginError(StatusText(status));
        return -1;
    }
    watch.Attached();
    const char items[] = {isc_info_page_size, isc_info_allocation, isc_info_end};
    char answer[64] = {};
    const bool asked = isc_database_info(status, &db, short(sizeof items), items,
                                         short(sizeof answer), answer) == 0;
    const QString failure = asked ? QString() : StatusText(status);
    watch.Release();
    isc_detach_database(status, &db);
    if (!asked) {
        AError = AControl && AControl->Cancelled() ? CancelledText() : failure;
        return -1;
    }
    qint64 pageSize = 0;
    qint64 pages = 0;
    for (const char* p = answer; p + 3 <= answer + sizeof answer && *p != isc_info_end;) {
        const char item = *p;
        const int length = int(LittleEndian(p + 1, 2));
        p += 3;
        if (length > 4 || p + length > answer + sizeof answer)
            break;
        const qint64 value = LittleEndian(p, length);
        p += length;
        if (item == isc_info_page_size)
            pageSize = value;
        else if (item == isc_info_allocation)
            pages = value;
    }
    if (pageSize <= 0 || pages <= 0) {
        AError = QStringLiteral("The server did not tell the size of the database");
        return -1;
    }
    return pageSize * pages;
}

bool Backup(const TFbServiceLogin& ALogin, const QString& ADatabase, const QString& AFbkPath,
            const std::function<bool(qint64)>& AProgress, TFbServiceControl* AControl,
            double ASizeFactor, QString& AError)
{
    QByteArray start(1, char(isc_action_svc_backup));
    if (!AddString(start, isc_spb_dbname, ADatabase.toUtf8(), true, "The database name", AError) ||
        !AddString(start, isc_spb_bkp_file, "stdout", true, "The backup file", AError))
        return false;
    if (ALogin.Host.trimmed().isEmpty() && !TFirebirdEnv::MayOpenLocalFile(ADatabase)) {
        AError = QStringLiteral("The database file belongs to another user of this computer");
        return false;
    }
    qint64 limit = 0;
    if (ASizeFactor > 0) {
        const qint64 databaseBytes = DatabaseBytes(ALogin, ADatabase, AControl, AError);
        if (databaseBytes < 0)
            return false;
        limit = qMax<qint64>(1, qint64(double(databaseBytes) * ASizeFactor));
    }
    // A name of its own, created exclusively (and readable by its owner
    // only: a backup holds every record); renamed over AFbkPath once whole.
    QTemporaryFile file(AFbkPath + QStringLiteral(".XXXXXX.part"));
    if (!file.open()) {
        AError = QStringLiteral("Cannot write %1: %2").arg(AFbkPath, file.errorString());
        return false;
    }
    TService service(AControl);
    if (!service.Attach(ALogin, AError) || !service.Start(start, AError))
        return false;
    // No timeout: with one the service answers in pieces of 1 KB.
    const QByteArray send;
    QByteArray items;
    items += char(isc_info_svc_to_eof);
    items += char(isc_info_svc_running);
    qint64 received = 0;
    for (;;) {
        TAnswer answer;
        if (!service.Query(send, items, answer, AError))
            return false;
        if (!answer.Data.isEmpty()) {
            if (limit > 0 && received + answer.Data.size() > limit) {
                AError = QStringLiteral("The server sent more than %1 bytes, more than a backup "
                                        "of this database can hold; the backup was stopped")
                             .arg(limit);
                return false;
            }
            if (file.write(answer.Data) != answer.Data.size()) {
                AError = QStringLiteral("Cannot write %1: %2").arg(AFbkPath, file.errorString());
                return false;
            }
            received += answer.Data.size();
            if (AControl)
                AControl->Done = received;
        }
        if ((AProgress && !AProgress(received)) || (AControl && AControl->Cancelled())) {
            AError = QStringLiteral("The backup was cancelled");
            return false;
        }
        if (answer.Data.isEmpty() && !answer.More && !answer.Running)
            break;
        PauseIfIdle(answer);
    }
    if (!CheckFinished(service, AError))
        return false;
    if (received == 0) {
        AError = QStringLiteral("The server sent no backup data");
        return false;
    }
    // A backup that says it is whole must be on the disk; rename() replaces
    // AFbkPath in one step, a link at that name included.
    if (!file.flush() || ::fsync(file.handle()) != 0 ||
        ::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(AFbkPath).constData()) != 0) {
        AError = QStringLiteral("Cannot write %1: %2").arg(AFbkPath, file.errorString());
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

bool Restore(const TFbServiceLogin& ALogin, const QString& AFbkPath, const QString& ADatabase,
             bool AReplace, TFbServiceControl* AControl, bool& AOutcomeUnknown, QString& AError)
{
    QByteArray start(1, char(isc_action_svc_restore));
    if (!AddString(start, isc_spb_bkp_file, "stdin", true, "The backup file", AError) ||
        !AddString(start, isc_spb_dbname, ADatabase.toUtf8(), true, "The database name", AError))
        return false;
    // A backup names its shadow files with their full paths: restored, they
    // would be made wherever that is on the server.
    AddInt(start, isc_spb_options,
           (AReplace ? isc_spb_res_replace : isc_spb_res_create) | isc_spb_res_no_shadow);
    QFile in(AFbkPath);
    if (!in.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("Cannot read %1: %2").arg(AFbkPath, in.errorString());
        return false;
    }
    const bool local = ALogin.Host.trimmed().isEmpty();
    if (local && !TFirebirdEnv::MayOpenLocalFile(ADatabase)) {
        AError = QStringLiteral("The database file belongs to another user of this computer");
        return false;
    }
    TService service(AControl);
    if (!service.Attach(ALogin, AError) || !service.Start(start, AError))
        return false;
    // From here on the server works on the database.
    const auto failed = [&service, &AOutcomeUnknown] {
        AOutcomeUnknown = service.Lost();
        return false;
    };
    QByteArray items;
    items += char(isc_info_svc_stdin);
    items += char(isc_info_svc_line);
    items += char(isc_info_svc_running);
    QByteArray send;
    int askedAfterEnd = 0;
    qint64 sent = 0;
    for (;;) {
        TAnswer answer;
        if (!service.Query(send, items, answer, AError))
            return failed();
        send.clear();
        if (AControl && AControl->Cancelled()) {
            // The server ends the restore when its connection goes.
            AError = CancelledText();
            AOutcomeUnknown = true;
            return false;
        }
        if (answer.Wanted > 0) {
            // An empty piece tells the service that the file has ended.
            const QByteArray piece = in.read(qMin<qint64>(answer.Wanted, kStdinChunk));
            if (piece.isEmpty() && in.error() != QFileDevice::NoError) {
                AError = QStringLiteral("Cannot read %1: %2").arg(AFbkPath, in.errorString());
                return false;
            }
            if (piece.isEmpty() && ++askedAfterEnd > 3) {
                AError = QStringLiteral("The backup file %1 ends too early").arg(AFbkPath);
                return false;
            }
            send += char(isc_info_svc_line);
            send += char(piece.size() & 0xFF);
            send += char((piece.size() >> 8) & 0xFF);
            send += piece;
            sent += piece.size();
            if (AControl)
                AControl->Done = sent;
            continue;
        }
        if (answer.Data.isEmpty() && !answer.More && !answer.NotReady && !answer.Running)
            break;
        PauseIfIdle(answer);
    }
    return CheckFinished(service, AError) || failed();
}

} // namespace

QString TFbServices::ServerVersion(const TFbServiceLogin& ALogin, QString* AError,
                                   TFbServiceControl* AControl)
{
    TFirebirdEnv::Prepare();
    const TKeepTermSignals keep;
    QString error;
    QString version;
    {
        TService service(AControl);
        TAnswer answer;
        if (service.Attach(ALogin, error) &&
            service.Query(QByteArray(), QByteArray(1, char(isc_info_svc_server_version)), answer,
                          error)) {
            version = QString::fromUtf8(answer.Version);
            if (version.isEmpty())
                error = QStringLiteral("The service manager did not tell its version");
        }
    }
    if (AError)
        *AError = version.isEmpty() ? error : QString();
    return version;
}

bool TFbServices::BackupToFile(const TFbServiceLogin& ALogin, const QString& ADatabase,
                               const QString& AFbkPath, QString* AError,
                               const std::function<bool(qint64)>& AProgress,
                               TFbServiceControl* AControl, double ASizeFactor)
{
    TFirebirdEnv::Prepare();
    const TKeepTermSignals keep;
    QString error;
    const bool ok = Backup(ALogin, ADatabase, AFbkPath, AProgress, AControl, ASizeFactor, error);
    if (AError)
        *AError = ok ? QString() : error;
    return ok;
}

bool TFbServices::RestoreFromFile(const TFbServiceLogin& ALogin, const QString& AFbkPath,
                                  const QString& ADatabase, bool AReplace, QString* AError,
                                  TFbServiceControl* AControl, bool* AOutcomeUnknown)
{
    TFirebirdEnv::Prepare();
    const TKeepTermSignals keep;
    const bool local = ALogin.Host.trimmed().isEmpty();
    const bool existed = local && QFileInfo::exists(ADatabase);
    QString error;
    bool unknown = false;
    const bool ok = Restore(ALogin, AFbkPath, ADatabase, AReplace, AControl, unknown, error);
    if (AOutcomeUnknown)
        *AOutcomeUnknown = !ok && unknown && !local;
    // A local file that the failed restore made is no database to keep. The
    // service has detached by now, so the engine no longer holds it.
    if (!ok && local && !existed)
        QFile::remove(ADatabase);
    if (AError)
        *AError = ok ? QString() : error;
    return ok;
}

// --------------------------------------------------------- TFbServiceControl

namespace {

QByteArray LinkOfFd(int AFd)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", AFd);
    char target[128];
    const ssize_t n = ::readlink(path, target, sizeof target);
    return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}

int PeerPort(int AFd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(AFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

} // namespace

std::vector<TFbServiceControl::TSocket> TFbServiceControl::SocketsTo(int APort)
{
    std::vector<TSocket> sockets;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return sockets;
    while (const dirent* entry = ::readdir(dir)) {
        bool ok = false;
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        if (!ok || fd == ::dirfd(dir))
            continue;
        const QByteArray link = LinkOfFd(fd);
        if (link.startsWith("socket:") && PeerPort(fd) == APort)
            sockets.push_back({fd, link});
    }
    ::closedir(dir);
    return sockets;
}

std::vector<TFbServiceControl::TSocket> TFbServiceControl::NewSocketsLocked() const
{
    std::vector<TSocket> fresh;
    for (const TSocket& s : SocketsTo(FPort)) {
        const bool old = std::any_of(FBefore.cbegin(), FBefore.cend(),
                                     [&s](const TSocket& B) { return B.Inode == s.Inode; });
        if (!old)
            fresh.push_back(s);
    }
    return fresh;
}

void TFbServiceControl::Watch(int APort)
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FPort = APort;
    FBefore = SocketsTo(APort);
    FSockets.clear();
    FAttached = false;
    FWatching = true;
}

void TFbServiceControl::Attached()
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FSockets = NewSocketsLocked();
    FAttached = true;
    if (FCancelled)
        CutLocked();
}

void TFbServiceControl::Unwatch()
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FWatching = false;
    FSockets.clear();
    FBefore.clear();
}

void TFbServiceControl::Cancel()
{
    FCancelled = true;
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FWatching)
        CutLocked();
}

void TFbServiceControl::CutLocked()
{
    // While the attachment is made, its connection is a new one to the
    // server's port (the waiting thread opens none meanwhile).
    const std::vector<TSocket> targets = FAttached ? FSockets : NewSocketsLocked();
    // Only the very socket seen: a number closed meanwhile may name
    // another file now.
    for (const TSocket& s : targets)
        if (LinkOfFd(s.Fd) == s.Inode)
            ::shutdown(s.Fd, SHUT_RDWR);
}
