#include "update/update_signature.h"

#include <QFile>
#include <QList>
#include <sodium.h>

namespace {

constexpr qsizetype kKeyIdBytes = 8;

// The base64 payload lines of a minisign text: every line that is not a
// comment, in order.
QList<QByteArray> PayloadLines(const QByteArray& AText, QList<QByteArray>& AComments)
{
    QList<QByteArray> lines;
    for (QByteArray line : AText.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith("untrusted comment:") || line.startsWith("trusted comment:"))
            AComments << line;
        else
            lines << line;
    }
    return lines;
}

bool Base64(const QByteArray& AText, QByteArray& AOut)
{
    const auto r = QByteArray::fromBase64Encoding(AText, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    AOut = *r;
    return true;
}

} // namespace

QString TxMinisign::BuiltInPublicKey()
{
    return QStringLiteral(KITLET_UPDATE_PUBLIC_KEY);
}

bool TxMinisign::VerifyFile(const QString& AFilePath, const QByteArray& ASignatureText,
                            const QString& APublicKey, QString& AError)
{
    if (sodium_init() < 0) {
        AError = QStringLiteral("libsodium could not start");
        return false;
    }
    QByteArray pk;
    QString keyLine = APublicKey.trimmed();
    if (keyLine.contains(QLatin1Char('\n'))) // a whole .pub file
        keyLine = keyLine.section(QLatin1Char('\n'), -1).trimmed();
    if (!Base64(keyLine.toLatin1(), pk) || pk.size() != 2 + kKeyIdBytes + 32 ||
        !pk.startsWith("Ed")) {
        AError = QStringLiteral("no valid public key is built in");
        return false;
    }

    QList<QByteArray> comments;
    const QList<QByteArray> payload = PayloadLines(ASignatureText, comments);
    QByteArray sig;
    QByteArray globalSig;
    QByteArray trusted;
    for (const QByteArray& c : comments)
        if (c.startsWith("trusted comment:"))
            trusted = c.mid(int(qstrlen("trusted comment: ")));
    if (payload.size() != 2 || !Base64(payload.at(0), sig) || !Base64(payload.at(1), globalSig) ||
        sig.size() != 2 + kKeyIdBytes + crypto_sign_BYTES ||
        globalSig.size() != crypto_sign_BYTES || comments.isEmpty() ||
        !comments.last().startsWith("trusted comment:")) {
        AError = QStringLiteral("the signature file is not in minisign format");
        return false;
    }
    const QByteArray algorithm = sig.left(2);
    if (algorithm != "Ed" && algorithm != "ED") {
        AError = QStringLiteral("unknown signature algorithm");
        return false;
    }
    if (sig.mid(2, kKeyIdBytes) != pk.mid(2, kKeyIdBytes)) {
        AError = QStringLiteral("signed with another key");
        return false;
    }

    QFile f(AFilePath);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("the archive cannot be read");
        return false;
    }
    QByteArray message;
    if (algorithm == "ED") {
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
        while (!f.atEnd()) {
            const QByteArray chunk = f.read(1 << 20);
            if (chunk.isEmpty())
                break;
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(chunk.data()),
                                      quint64(chunk.size()));
        }
        message.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(message.data()),
                                 size_t(message.size()));
    } else {
        message = f.readAll();
    }
    if (f.error() != QFile::NoError) {
        AError = QStringLiteral("the archive cannot be read");
        return false;
    }

    const auto* key = reinterpret_cast<const unsigned char*>(pk.constData() + 2 + kKeyIdBytes);
    const auto* signature =
        reinterpret_cast<const unsigned char*>(sig.constData() + 2 + kKeyIdBytes);
    if (crypto_sign_verify_detached(signature,
                                    reinterpret_cast<const unsigned char*>(message.constData()),
                                    quint64(message.size()), key) != 0) {
        AError = QStringLiteral("the signature does not match the archive");
        return false;
    }
    const QByteArray globalMessage = sig.mid(2 + kKeyIdBytes) + trusted;
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char*>(globalSig.constData()),
            reinterpret_cast<const unsigned char*>(globalMessage.constData()),
            quint64(globalMessage.size()), key) != 0) {
        AError = QStringLiteral("the trusted comment's signature does not match");
        return false;
    }
    return true;
}
