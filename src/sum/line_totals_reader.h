#pragma once
// Totals of a file or a pipe, scanned as it is read:
//
//   fd --read a block--> buffer --its complete lines--> TxLineTotals::ScanMore
//
// A block and the lines scanned from it are still in the cache, and nothing
// is held whole, so a big input costs only its buffers: no mapping of the
// file, no page faults per page of it. A regular file is cut into parts read
// side by side (pread), one thread each: a part begins after the first LF at
// or after its start (the first part at the start) and ends after the first
// LF at or after the next part's start, so parts meet at line ends.

#include "sum/line_totals.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <sys/types.h>

class TLineTotalsReader
{
public:
    // Small enough for a block and the lines scanned from it to stay in the
    // cache, large enough that reading costs few system calls.
    static constexpr size_t kBlockSize = 64 * 1024;
    // A regular file is cut into parts only where each gets this much.
    static constexpr off_t kMinPartSize = 1 << 20;

    // AFd is read from where it stands and not closed. AThreads: the most
    // parts a regular file is cut into.
    explicit TLineTotalsReader(int AFd, int AThreads = 1, size_t ABlockSize = kBlockSize,
                               off_t AMinPartSize = kMinPartSize);
    ~TLineTotalsReader();

    // Reads the first bytes of the input: four, or all of a shorter input,
    // enough for a byte-order mark. False on a read error (errno tells).
    bool ReadHead();
    QByteArrayView Head() const;

    // After ReadHead: scans all of the input as UTF-8 (a UTF-8 byte-order
    // mark at its start is no text); ASeparator must be ASCII.
    bool Scan(char ASeparator, TLineTotals& ATotals);
    // After ReadHead: all of the input, to be decoded.
    bool ReadAll(QByteArray& ABytes);

private:
    class TPart;
    // Bytes of its own mapping: it grows without being filled first or
    // copied (mremap moves the pages), so that a line of many megabytes
    // costs only the pages it fills.
    class TBuffer
    {
    public:
        TBuffer() = default;
        TBuffer(const TBuffer&) = delete;
        TBuffer& operator=(const TBuffer&) = delete;
        ~TBuffer();
        char* Data() const { return FData; }
        size_t Size() const { return FSize; }
        // False when there is no memory for it (errno tells).
        bool Resize(size_t ASize);

    private:
        char* FData = nullptr;
        size_t FSize = 0;
    };

    int FFd;
    int FPartCount = 1;
    off_t FStart = -1; // where a regular file's parts begin; -1 for a pipe
    off_t FPartSize = 0;
    size_t FBlockSize;
    std::unique_ptr<TPart> FFirst;
    TBuffer FBuffer;
    size_t FHave = 0; // bytes of the first part in FBuffer
};
