#include "data/fb_services.h"

#include "data/firebird_env.h"
#include "data/keep_term_signals.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QThread>
#include <ibase.h>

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
class TService
{
public:
    TService() = default;
    TService(const TService&) = delete;
    TService& operator=(const TService&) = delete;
    ~TService()
    {
        if (FHandle) {
            ISC_STATUS_ARRAY status;
            isc_service_detach(status, &FHandle);
        }
    }

    bool Attach(const TFbServiceLogin& ALogin, QString& AError)
    {
        const bool local = ALogin.Host.trimmed().isEmpty();
        AError = local ? TFirebirdEnv::LocalFileRefusal() : TFirebirdEnv::ServerRefusal();
        if (!AError.isEmpty())
            return false;
        QByteArray name;
        if (local) {
            name = "service_mgr";
        } else {
            if (ALogin.Port < 1 || ALogin.Port > 65535) {
                AError = QStringLiteral("The server's port %1 is not a port").arg(ALogin.Port);
                return false;
            }
            // Written as everywhere in the program: "host", or "host/port"
            // for any port but the default one.
            name = ALogin.Host.trimmed().toUtf8();
            if (ALogin.Port != 3050)
                name += '/' + QByteArray::number(ALogin.Port);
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
        if (isc_service_attach(status, static_cast<unsigned short>(name.size()), name.constData(),
                               &FHandle, static_cast<unsigned short>(spb.size()),
                               spb.constData())) {
            FHandle = 0;
            AError = StatusText(status);
            if (!local)
                AError = TFirebirdEnv::ExplainLoginError(AError);
            return false;
        }
        TFirebirdEnv::NoteClientThreads();
        return true;
    }

    bool Start(const QByteArray& ABlock, QString& AError)
    {
        ISC_STATUS_ARRAY status;
        if (isc_service_start(status, &FHandle, nullptr, static_cast<unsigned short>(ABlock.size()),
                              ABlock.constData())) {
            AError = StatusText(status);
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
            AError = StatusText(status);
            return false;
        }
        if (!Parse(buffer, AAnswer)) {
            AError = QStringLiteral("The service manager gave an answer this program cannot read");
            return false;
        }
        return true;
    }

private:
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

bool Backup(const TFbServiceLogin& ALogin, const QString& ADatabase, const QString& AFbkPath,
            const std::function<bool(qint64)>& AProgress, QString& AError)
{
    QByteArray start(1, char(isc_action_svc_backup));
    if (!AddString(start, isc_spb_dbname, ADatabase.toUtf8(), true, "The database name", AError) ||
        !AddString(start, isc_spb_bkp_file, "stdout", true, "The backup file", AError))
        return false;
    if (ALogin.Host.trimmed().isEmpty() && !TFirebirdEnv::MayOpenLocalFile(ADatabase)) {
        AError = QStringLiteral("The database file belongs to another user of this computer");
        return false;
    }
    // Unbuffered: a write the disk cuts short is seen at once, never
    // committed as a shorter file.
    QSaveFile file(AFbkPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        AError = QStringLiteral("Cannot write %1: %2").arg(AFbkPath, file.errorString());
        return false;
    }
    // A backup holds every record: for its owner's eyes only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto fail = [&file] {
        file.cancelWriting();
        return false;
    };
    TService service;
    if (!service.Attach(ALogin, AError) || !service.Start(start, AError))
        return fail();
    // No timeout: with one the service answers in pieces of 1 KB.
    const QByteArray send;
    QByteArray items;
    items += char(isc_info_svc_to_eof);
    items += char(isc_info_svc_running);
    qint64 received = 0;
    for (;;) {
        TAnswer answer;
        if (!service.Query(send, items, answer, AError))
            return fail();
        if (!answer.Data.isEmpty()) {
            if (file.write(answer.Data) != answer.Data.size()) {
                AError = QStringLiteral("Cannot write %1: %2").arg(AFbkPath, file.errorString());
                return fail();
            }
            received += answer.Data.size();
        }
        if (AProgress && !AProgress(received)) {
            AError = QStringLiteral("The backup was cancelled");
            return fail();
        }
        if (answer.Data.isEmpty() && !answer.More && !answer.Running)
            break;
        PauseIfIdle(answer);
    }
    if (!CheckFinished(service, AError))
        return fail();
    if (received == 0) {
        AError = QStringLiteral("The server sent no backup data");
        return fail();
    }
    if (!file.commit()) {
        AError = QStringLiteral("Cannot write %1: %2").arg(AFbkPath, file.errorString());
        return false;
    }
    return true;
}

bool Restore(const TFbServiceLogin& ALogin, const QString& AFbkPath, const QString& ADatabase,
             bool AReplace, QString& AError)
{
    QByteArray start(1, char(isc_action_svc_restore));
    if (!AddString(start, isc_spb_bkp_file, "stdin", true, "The backup file", AError) ||
        !AddString(start, isc_spb_dbname, ADatabase.toUtf8(), true, "The database name", AError))
        return false;
    AddInt(start, isc_spb_options, AReplace ? isc_spb_res_replace : isc_spb_res_create);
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
    TService service;
    if (!service.Attach(ALogin, AError) || !service.Start(start, AError))
        return false;
    QByteArray items;
    items += char(isc_info_svc_stdin);
    items += char(isc_info_svc_line);
    items += char(isc_info_svc_running);
    QByteArray send;
    int askedAfterEnd = 0;
    for (;;) {
        TAnswer answer;
        if (!service.Query(send, items, answer, AError))
            return false;
        send.clear();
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
            continue;
        }
        if (answer.Data.isEmpty() && !answer.More && !answer.NotReady && !answer.Running)
            break;
        PauseIfIdle(answer);
    }
    return CheckFinished(service, AError);
}

} // namespace

QString TFbServices::ServerVersion(const TFbServiceLogin& ALogin, QString* AError)
{
    TFirebirdEnv::Prepare();
    const TKeepTermSignals keep;
    QString error;
    QString version;
    {
        TService service;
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
                               const std::function<bool(qint64)>& AProgress)
{
    TFirebirdEnv::Prepare();
    const TKeepTermSignals keep;
    QString error;
    const bool ok = Backup(ALogin, ADatabase, AFbkPath, AProgress, error);
    if (AError)
        *AError = ok ? QString() : error;
    return ok;
}

bool TFbServices::RestoreFromFile(const TFbServiceLogin& ALogin, const QString& AFbkPath,
                                  const QString& ADatabase, bool AReplace, QString* AError)
{
    TFirebirdEnv::Prepare();
    const TKeepTermSignals keep;
    const bool local = ALogin.Host.trimmed().isEmpty();
    const bool existed = local && QFileInfo::exists(ADatabase);
    QString error;
    const bool ok = Restore(ALogin, AFbkPath, ADatabase, AReplace, error);
    // A local file that the failed restore made is no database to keep. The
    // service has detached by now, so the engine no longer holds it.
    if (!ok && local && !existed)
        QFile::remove(ADatabase);
    if (AError)
        *AError = ok ? QString() : error;
    return ok;
}
