#pragma once
// The check that an update archive comes from the vendor: a detached Ed25519
// signature in minisign format beside the archive ("<archive>.minisig"),
// verified against a public key built into the program. Both minisign forms
// are accepted: "Ed" (the file signed as it is) and "ED" (its BLAKE2b-512
// hash signed). The trusted comment's global signature is checked too, so a
// signature cannot be moved to another comment.

#include <QByteArray>
#include <QString>

class TxMinisign
{
public:
    // The public key the program was built with (the base64 line of a
    // minisign public key file).
    static QString BuiltInPublicKey();

    // True when ASignatureText is a valid signature of the file at AFilePath
    // by APublicKey; else false with the reason in AError.
    static bool VerifyFile(const QString& AFilePath, const QByteArray& ASignatureText,
                           const QString& APublicKey, QString& AError);
};
