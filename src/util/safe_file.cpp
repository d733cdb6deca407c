/*
 * Hands all bytes to a QSaveFile in one write; a short count cancels it, otherwise the result of
 * commit decides.
 */
#include "util/safe_file.h"

#include <QSaveFile>

bool TxSafeFile::WriteWhole(const QString& APath, const QByteArray& AContent,
                            bool ADirectWriteFallback)
{
    QSaveFile f(APath);
    f.setDirectWriteFallback(ADirectWriteFallback);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (f.write(AContent) != AContent.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}
