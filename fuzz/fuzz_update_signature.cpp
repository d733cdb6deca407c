// The minisign signature file beside an update archive (<archive>.minisig):
// the input is the signature text, checked against a small archive with the
// test suite's key (tests/data/update_test_key), which also signed the seeds.
//
// Checked: a parsed signature has the fields' sizes and an algorithm the
// check knows, a trusted comment without line break, and reads back the same
// when written out in the canonical form; a refused one says why. A file
// that verifies was parsed, hands out its parsed trusted comment, and is one
// of the genuine signatures of the archive: only its untrusted comment (and
// what follows the four lines) can differ. A release comment reads back.

#include "fuzz_check.h"
#include "update/update_signature.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

namespace {

// The archive the seeds sign, and their signature lines: the prehashed
// ("ED") and the legacy ("Ed") form, both with the trusted comment below.
const QByteArray kArchive = "kitlet fuzz archive\n";
const QByteArray kTrustedComment = "kitlet:001_Sum version:1.06";
const char* const kGenuine[][2] = {
    {"RUTPMtDsMGLN62X/HHNL5xgTlvwpLufWoFLf8Pn03Q8SEMt07c97KaDWE+sKnUJDd6aWb/"
     "ne6ZOLFTvGHh+MkEpj3xLwa0"
     "rNvAw=",
     "mxnqJuID0ekWEf6wwDMMgtPaX0ptFKDrQNPPeMYrosqEPrr3bhPtI1kP0FH03dHWha71eKQ2ZAD++5KNoaJYAA=="},
    {"RWTPMtDsMGLN6zNQcP5Rm4vp6nwdsUdjVtAOExCfkQKxvm4BDK69uisQ4ShEC9zIOQxECjMLkOlC726ktZI2Jbmonemj"
     "E866ogk=",
     "c3NmJiNgGa/FsA+hma7AkxZou0Rt1eAz6p2IhHfTWMMfsPS4a2I/qK6bj4NBIvTx91Wmxxdqr7ezasIldzSZDA=="},
};

const QString& ArchivePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/update.zip");
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(kArchive) != kArchive.size())
            __builtin_trap();
        return p;
    }();
    return path;
}

QByteArray WriteOut(const TxMinisign::TSignature& ASig)
{
    return "untrusted comment: written out\n" +
           (ASig.Algorithm + ASig.KeyId + ASig.Signature).toBase64() +
           "\ntrusted comment: " + ASig.TrustedComment + '\n' + ASig.GlobalSignature.toBase64() +
           '\n';
}

bool Same(const TxMinisign::TSignature& A, const TxMinisign::TSignature& B)
{
    return A.Algorithm == B.Algorithm && A.KeyId == B.KeyId && A.Signature == B.Signature &&
           A.TrustedComment == B.TrustedComment && A.GlobalSignature == B.GlobalSignature;
}

bool IsGenuine(const TxMinisign::TSignature& ASig)
{
    for (const auto& genuine : kGenuine) {
        const QByteArray sig = QByteArray::fromBase64(genuine[0]);
        if (ASig.TrustedComment == kTrustedComment &&
            ASig.Algorithm + ASig.KeyId + ASig.Signature == sig &&
            ASig.GlobalSignature == QByteArray::fromBase64(genuine[1]))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    const QByteArray text(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    TxMinisign::TSignature sig;
    QString error;
    const bool parsed = TxMinisign::ParseSignature(text, sig, error);
    if (parsed) {
        FUZZ_CHECK(error.isEmpty());
        FUZZ_CHECK(sig.Algorithm == "Ed" || sig.Algorithm == "ED");
        FUZZ_CHECK(sig.KeyId.size() == 8 && sig.Signature.size() == 64 &&
                   sig.GlobalSignature.size() == 64);
        FUZZ_CHECK(!sig.TrustedComment.contains('\n') && !sig.TrustedComment.contains('\r') &&
                   !sig.TrustedComment.contains('\0'));
        TxMinisign::TSignature again;
        QString againError;
        FUZZ_CHECK(TxMinisign::ParseSignature(WriteOut(sig), again, againError));
        FUZZ_CHECK(Same(again, sig));

        QString kitletId;
        QString version;
        if (TxMinisign::ReadTrustedComment(sig.TrustedComment, kitletId, version))
            FUZZ_CHECK(TxMinisign::TrustedComment(kitletId, version) == sig.TrustedComment);
    } else {
        FUZZ_CHECK(!error.isEmpty());
    }

    QString verifyError;
    QByteArray comment;
    const bool verified = TxMinisign::VerifyFile(
        ArchivePath(), text, QStringLiteral(KITLET_FUZZ_PUBLIC_KEY), verifyError, &comment);
    if (verified) {
        FUZZ_CHECK(parsed && comment == sig.TrustedComment);
        FUZZ_CHECK(IsGenuine(sig));
    } else {
        FUZZ_CHECK(!verifyError.isEmpty());
    }
    return 0;
}
