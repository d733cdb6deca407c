#pragma once
// Unpacking the update archive with libzip, password-protected entries
// included, folders of the archive recreated. Every entry name is checked
// before the first byte is written: an absolute name, a name that climbs out
// of the target folder with "..", or a symbolic link refuses the whole
// archive, so a hostile archive cannot write outside the work folder.

#include <QString>

class TxVclZip
{
public:
    enum class TResult
    {
        Ok,
        Failed,
        Unsafe
    };

    // Failed: no entry, not a zip, wrong password, damaged entry, disk full.
    // Unsafe: AProblem names the first entry refused.
    static TResult UnZipAllFilesToDir(const QString& AZipFilePath, const QString& AOutDir,
                                      const QString& APassword, QString* AProblem = nullptr);

    // Whether an entry name stays inside the folder it is unpacked into.
    static bool IsSafeEntryName(const QString& AName);
};
