/*
 * Checks an archive against a minisign signature and a public key, and writes and reads the
 * comment that signature covers. Verification decodes the key, takes the signature text apart,
 * compares the key ids, then checks two signatures: one over the archive, one over the first
 * signature together with the trusted comment. The comment reaches the caller only when both hold.
 * Decoding follows the minisign tool's own line limits and Base64 rules, so both should read a
 * signature file alike.
 */
#include "update/update_signature.h"

#include <QFile>
#include <QRegularExpression>
#include <sodium.h>

namespace {

constexpr qsizetype kKeyIdBytes = 8;
// Two bytes of algorithm, eight of key id and the 64-byte Ed25519 signature: 74 in all.
constexpr qsizetype kSignatureBytes = 2 + kKeyIdBytes + crypto_sign_BYTES;

// The room the minisign tool gives each line (it reads them with fgets into
// buffers of these sizes, newline and terminator included).
constexpr qsizetype kCommentRoom = 1024;
constexpr qsizetype kTrustedCommentRoom = 8192;
constexpr qsizetype Base64Room(qsizetype ABytes)
{
    // 74 bytes need 100 Base64 characters, which gives a room of 103. NextLine reads one byte less
    // than the room, so 102 remain: the characters and a CR LF.
    return (ABytes + 2) / 3 * 4 + 1 + 2;
}

// Reads one line as fgets does: up to ARoom - 1 bytes, ending after a
// newline. False at the end of the text.
bool NextLine(const QByteArray& AText, qsizetype& APos, qsizetype ARoom, QByteArray& ALine)
{
    if (APos >= AText.size())
        return false;
    qsizetype end = AText.indexOf('\n', APos);
    end = end < 0 ? AText.size() : end + 1;
    // An overlong line is cut here and its rest is read as the next line. The cut piece has no
    // newline, which is how ParseSignature notices it.
    end = qMin(end, APos + ARoom - 1);
    ALine = AText.mid(APos, end - APos);
    APos = end;
    return true;
}

// What the tool keeps of a line: its text up to the first NUL, CR or LF.
// AHadNewline tells whether a newline came before any NUL.
QByteArray Trimmed(const QByteArray& ALine, bool* AHadNewline = nullptr)
{
    qsizetype nul = ALine.indexOf('\0');
    const QByteArray text = nul < 0 ? ALine : ALine.left(nul);
    if (AHadNewline)
        *AHadNewline = text.contains('\n');
    // The earlier of CR and LF ends the text, so a lone CR in the middle cuts it as well.
    qsizetype cut = text.size();
    for (const char c : {'\r', '\n'}) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0)
            cut = qMin(cut, at);
    }
    return text.left(cut);
}

// Base64 as the minisign tool decodes it: padded to whole groups of four,
// "=" only at the end; the bits the padding drops are not looked at.
bool Base64(const QByteArray& AText, qsizetype ABytes, QByteArray& AOut)
{
    // Gives 0 to 63 for a digit, -1 for "=" and -2 for any other character, so the checks below
    // can tell padding from garbage.
    const auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return c == '=' ? -1 : -2;
    };
    if (AText.isEmpty() || AText.size() % 4 != 0)
        return false;
    AOut.clear();
    for (qsizetype i = 0; i < AText.size(); i += 4) {
        const int v[4] = {value(AText[i]), value(AText[i + 1]), value(AText[i + 2]),
                          value(AText[i + 3])};
        const bool last = i + 4 == AText.size();
        // "=" is accepted only in the third and fourth place of the last group, and a third "="
        // requires a fourth.
        if (v[0] < 0 || v[1] < 0 || v[2] == -2 || v[3] == -2 || (!last && (v[2] < 0 || v[3] < 0)) ||
            (v[2] < 0 && v[3] >= 0))
            return false;
        // Four 6-bit values form 24 bits. "QUI=" has the values 16, 20, 8 and padding, so t is
        // 0x414200; it yields the bytes 0x41 and 0x42, and the padding drops the third.
        const quint32 t = quint32(v[0]) << 18 | quint32(v[1]) << 12 | quint32(qMax(v[2], 0)) << 6 |
                          quint32(qMax(v[3], 0));
        AOut += char(t >> 16);
        if (v[2] >= 0)
            AOut += char(t >> 8);
        if (v[3] >= 0)
            AOut += char(t);
    }
    // Valid Base64 of another length is refused too; AOut has been overwritten by then.
    return AOut.size() == ABytes;
}

} // namespace

QString TxMinisign::BuiltInPublicKey()
{
    return QStringLiteral(KITLET_UPDATE_PUBLIC_KEY);
}

bool TxMinisign::ParseSignature(const QByteArray& AText, TSignature& AOut, QString& AError)
{
    // sodium_init() may be called repeatedly and answers 1 when the library is already running, so
    // only a negative result is a failure.
    if (sodium_init() < 0) {
        AError = QStringLiteral("libsodium could not start");
        return false;
    }
    // Set in advance, so each format failure below can simply return false; it is cleared at the
    // end.
    AError = QStringLiteral("the signature file is not in minisign format");
    qsizetype pos = 0;
    QByteArray line;
    bool newline = false;
    if (!NextLine(AText, pos, kCommentRoom, line))
        return false;
    const QByteArray comment = Trimmed(line, &newline);
    // The newline is required: without it the line was cut at its limit or the text ended early.
    if (!newline || !comment.startsWith("untrusted comment: "))
        return false;

    if (!NextLine(AText, pos, Base64Room(kSignatureBytes), line))
        return false;
    const QByteArray sigLine = Trimmed(line, &newline);
    if (!newline)
        return false;

    if (!NextLine(AText, pos, kTrustedCommentRoom, line))
        return false;
    const QByteArray prefix = "trusted comment: ";
    // The text is cut at a NUL before the prefix is tested, so bytes behind it count neither for
    // the prefix nor for the comment.
    const qsizetype nul = line.indexOf('\0');
    const QByteArray text = nul < 0 ? line : line.left(nul);
    if (!text.startsWith(prefix))
        return false;
    // Kept without prefix and line ending, because these are exactly the bytes the global
    // signature covers.
    AOut.TrustedComment = Trimmed(text.mid(prefix.size()), &newline);
    if (!newline)
        return false;

    if (!NextLine(AText, pos, Base64Room(crypto_sign_BYTES), line))
        return false;
    // The last line may end without a newline, so the flag is not asked for here. Text after this
    // line is not read.
    const QByteArray globalLine = Trimmed(line);

    QByteArray sig;
    if (!Base64(sigLine, kSignatureBytes, sig) ||
        !Base64(globalLine, crypto_sign_BYTES, AOut.GlobalSignature))
        return false;
    // Bytes 0 and 1 are the algorithm, 2 to 9 the key id and 10 to 73 the signature.
    AOut.Algorithm = sig.left(2);
    AOut.KeyId = sig.mid(2, kKeyIdBytes);
    AOut.Signature = sig.mid(2 + kKeyIdBytes);
    // "Ed" signs the file's bytes themselves, "ED" their BLAKE2b hash; VerifyFile chooses by this.
    if (AOut.Algorithm != "Ed" && AOut.Algorithm != "ED") {
        AError = QStringLiteral("unknown signature algorithm");
        return false;
    }
    AError.clear();
    return true;
}

bool TxMinisign::VerifyFile(const QString& AFilePath, const QByteArray& ASignatureText,
                            const QString& APublicKey, QString& AError, QByteArray* ATrustedComment)
{
    if (sodium_init() < 0) {
        AError = QStringLiteral("libsodium could not start");
        return false;
    }
    QByteArray pk;
    QString keyLine = APublicKey.trimmed();
    // The key is the last line of such a file. The text was trimmed before, as a closing newline
    // would otherwise make that last line empty.
    if (keyLine.contains(QLatin1Char('\n'))) // a whole .pub file
        keyLine = keyLine.section(QLatin1Char('\n'), -1).trimmed();
    // Algorithm, key id and a 32-byte key make 42 bytes, or 56 Base64 characters. The key is
    // marked "Ed" for both kinds of signature.
    if (!Base64(keyLine.toLatin1(), 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES, pk) ||
        !pk.startsWith("Ed")) {
        AError = QStringLiteral("no valid public key is built in");
        return false;
    }

    TSignature sig;
    if (!ParseSignature(ASignatureText, sig, AError))
        return false;
    // Comparing the ids first lets the user read "another key" instead of a mismatch; the proof
    // itself comes from the signature checks below.
    if (sig.KeyId != pk.mid(2, kKeyIdBytes)) {
        AError = QStringLiteral("signed with another key");
        return false;
    }

    QFile f(AFilePath);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("the archive cannot be read");
        return false;
    }
    QByteArray message;
    // The hash is fed in pieces of 1 MiB, so memory use does not grow with the archive. The "Ed"
    // form needs the whole file in memory.
    if (sig.Algorithm == "ED") {
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
        while (!f.atEnd()) {
            const QByteArray chunk = f.read(1 << 20);
            // A failed read gives an empty chunk, perhaps without reaching the end of the file;
            // leaving the loop here keeps it from running forever.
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
    // Asked before verifying, so that a read failure is reported as such and not as a wrong
    // signature.
    if (f.error() != QFile::NoError) {
        AError = QStringLiteral("the archive cannot be read");
        return false;
    }

    // Points into pk behind algorithm and key id, so pk must stay unchanged until both checks are
    // done.
    const auto* key = reinterpret_cast<const unsigned char*>(pk.constData() + 2 + kKeyIdBytes);
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char*>(sig.Signature.constData()),
            reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
            key) != 0) {
        AError = QStringLiteral("the signature does not match the archive");
        return false;
    }
    // Signing both together ties the comment to this archive: a comment taken from another
    // signature file does not verify. Algorithm and key id are not part of the signed bytes.
    const QByteArray globalMessage = sig.Signature + sig.TrustedComment;
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char*>(sig.GlobalSignature.constData()),
            reinterpret_cast<const unsigned char*>(globalMessage.constData()),
            quint64(globalMessage.size()), key) != 0) {
        AError = QStringLiteral("the trusted comment's signature does not match");
        return false;
    }
    // Reached only after both checks, so a failed call leaves the caller's value as it was.
    if (ATrustedComment)
        *ATrustedComment = sig.TrustedComment;
    return true;
}

// Gives for example "kitlet:001_Sum version:1.05". The pattern in ReadTrustedComment must change
// together with this form. The arguments are not checked here, so an id with a space gives a text
// that cannot be read back.
QByteArray TxMinisign::TrustedComment(const QString& AKitletId, const QString& AVersion)
{
    return "kitlet:" + AKitletId.toUtf8() + " version:" + AVersion.toUtf8();
}

bool TxMinisign::ReadTrustedComment(const QByteArray& AComment, QString& AKitletId,
                                    QString& AVersion)
{
    // The whole comment must fit, with single spaces and nothing around it. An id such as
    // "001-Sum" is refused for its hyphen, and a version like "1." for its open end. The outputs
    // change only on a match.
    static const QRegularExpression form(
        QStringLiteral("^kitlet:([0-9A-Za-z_]+) version:([0-9]+(?:\\.[0-9]+)*)$"));
    const QRegularExpressionMatch m = form.match(QString::fromUtf8(AComment));
    if (!m.hasMatch())
        return false;
    AKitletId = m.captured(1);
    AVersion = m.captured(2);
    return true;
}
