#pragma once
// The check that an update archive comes from the vendor: a detached Ed25519
// signature in minisign format beside the archive ("<archive>.minisig"),
// verified against the vendor's public key. Both minisign forms are accepted:
// "Ed" (the file signed as it is) and "ED" (its BLAKE2b-512 hash signed). The
// trusted comment's global signature is checked too, so a signature cannot be
// moved to another comment; the comment names what was signed (see
// TrustedComment), and the update installs only what it names.

#include <QByteArray>
#include <QString>

class TxMinisign
{
public:
    // The four lines of a signature file, decoded.
    struct TSignature
    {
        QByteArray Algorithm; // "Ed" or "ED"
        QByteArray KeyId;     // 8 bytes
        QByteArray Signature; // 64 bytes
        QByteArray TrustedComment;
        QByteArray GlobalSignature; // 64 bytes, over Signature + TrustedComment
    };

    // The public key the program was built with (the base64 line of a
    // minisign public key file); empty when the build has none.
    static QString BuiltInPublicKey();

    // Reads a signature file exactly as the minisign tool does: an
    // "untrusted comment: " line, the signature line, a "trusted comment: "
    // line and the global signature line; anything after them is ignored.
    static bool ParseSignature(const QByteArray& AText, TSignature& AOut, QString& AError);

    // True when ASignatureText is a valid signature of the file at AFilePath
    // by APublicKey; else false with the reason in AError. ATrustedComment
    // receives the verified trusted comment.
    static bool VerifyFile(const QString& AFilePath, const QByteArray& ASignatureText,
                           const QString& APublicKey, QString& AError,
                           QByteArray* ATrustedComment = nullptr);

    // The trusted comment of a release: "kitlet:<id> version:<version>", for
    // example "kitlet:001_Sum version:1.06".
    static QByteArray TrustedComment(const QString& AKitletId, const QString& AVersion);
    // Reads such a comment; false for any other text.
    static bool ReadTrustedComment(const QByteArray& AComment, QString& AKitletId,
                                   QString& AVersion);
};
