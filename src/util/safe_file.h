#pragma once
// Replacing a file only by a whole new one. QSaveFile alone is not enough: a
// buffered write that the disk cuts short (a full disk, a file-size limit)
// is committed as a shorter file, so the write goes unbuffered and must take
// every byte before the new file replaces the old one.

#include <QByteArray>
#include <QString>

class TxSafeFile
{
public:
    // False (the old file untouched) when the new content could not be
    // written whole. ADirectWriteFallback: a folder that allows no new file
    // may still hold a writable file, which is then rewritten in place.
    static bool WriteWhole(const QString& APath, const QByteArray& AContent,
                           bool ADirectWriteFallback = false);
};
