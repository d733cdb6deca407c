#include "sum/line_totals_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// One part of the input, block by block: all of a pipe, or a stretch of a
// regular file between two line ends (see the header).
class TLineTotalsReader::TPart
{
public:
    // ANextStart -1: the part runs to the end of the input.
    TPart(int AFd, bool ASeekable, off_t AStart, off_t ANextStart, bool AFirst)
        : FFd(AFd), FSeekable(ASeekable), FPos(AStart), FNextStart(ANextStart), FSkipToLine(!AFirst)
    {
    }

    // Up to ACapacity bytes of the part; 0 at its end, -1 on an error (errno).
    ssize_t Read(char* ADst, size_t ACapacity)
    {
        while (!FDone) {
            const ssize_t n =
                FSeekable ? pread(FFd, ADst, ACapacity, FPos) : read(FFd, ADst, ACapacity);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n;
            const off_t at = FPos;
            FPos += n;
            size_t from = 0;
            if (FSkipToLine) {
                const void* lf = std::memchr(ADst, '\n', size_t(n));
                if (lf == nullptr)
                    continue; // still the line that the previous part ends with
                from = size_t(static_cast<const char*>(lf) - ADst) + 1;
                FSkipToLine = false;
                if (FNextStart >= 0 && at + off_t(from) - 1 >= FNextStart) {
                    FDone = true; // that line spans this whole part
                    return 0;
                }
            }
            size_t to = size_t(n);
            if (FNextStart >= 0 && FPos > FNextStart) {
                const size_t look = std::max(from, size_t(std::max<off_t>(FNextStart - at, 0)));
                const void* lf = std::memchr(ADst + look, '\n', size_t(n) - look);
                if (lf != nullptr) {
                    to = size_t(static_cast<const char*>(lf) - ADst) + 1;
                    FDone = true;
                }
            }
            FPos = at + off_t(to); // where a part cut short would go on (ReadToEnd)
            if (from > 0)
                std::memmove(ADst, ADst + from, to - from);
            if (to > from || FDone)
                return ssize_t(to - from);
        }
        return 0;
    }

    void ReadToEnd()
    {
        FNextStart = -1;
        FDone = false;
    }

    // Reads the part to its end and adds its lines to ATotals; ABuffer holds
    // its first AHave bytes already.
    bool Scan(TBuffer& ABuffer, size_t AHave, char ASeparator, TLineTotals& ATotals)
    {
        size_t have = AHave;
        size_t unsearched = 0; // no complete line break before this
        while (true) {
            const size_t cut = AfterLastBreak(ABuffer.Data(), unsearched, have);
            if (cut > 0) {
                TxLineTotals::ScanMore(ATotals, ABuffer.Data(), ABuffer.Data() + cut, ASeparator);
                std::memmove(ABuffer.Data(), ABuffer.Data() + cut, have - cut);
                have -= cut;
            }
            unsearched = have > 0 ? have - 1 : 0; // a CR at the end is looked at again
            if (have == ABuffer.Size() && !ABuffer.Resize(ABuffer.Size() * 2))
                return false; // a line longer than the buffer, and no memory for it
            const ssize_t n = Read(ABuffer.Data() + have, ABuffer.Size() - have);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            have += size_t(n);
        }
        TxLineTotals::ScanMore(ATotals, ABuffer.Data(), ABuffer.Data() + have, ASeparator);
        return true;
    }

private:
    // Where [ABuffer + AFrom, ABuffer + AEnd) may be cut after a complete
    // line break (0: nowhere). A CR at the very end may be the first half of
    // a CR LF pair, so it does not count yet.
    static size_t AfterLastBreak(const char* ABuffer, size_t AFrom, size_t AEnd)
    {
        if (AEnd <= AFrom)
            return 0;
        const void* lf = memrchr(ABuffer + AFrom, '\n', AEnd - AFrom);
        const size_t afterLf = lf ? size_t(static_cast<const char*>(lf) - ABuffer) + 1 : 0;
        const size_t from = std::max(afterLf, AFrom);
        const void* cr = AEnd - 1 > from ? memrchr(ABuffer + from, '\r', AEnd - 1 - from) : nullptr;
        return cr ? size_t(static_cast<const char*>(cr) - ABuffer) + 1 : afterLf;
    }

    int FFd;
    bool FSeekable;
    off_t FPos;
    off_t FNextStart;
    bool FSkipToLine;
    bool FDone = false;
};

TLineTotalsReader::TBuffer::~TBuffer()
{
    if (FData != nullptr)
        munmap(FData, FSize);
}

bool TLineTotalsReader::TBuffer::Resize(size_t ASize)
{
    void* data = FData != nullptr ? mremap(FData, FSize, ASize, MREMAP_MAYMOVE)
                                  : mmap(nullptr, ASize, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return false;
#ifdef MADV_POPULATE_WRITE
    // The pages are about to be filled: one call maps them all, where a
    // fault per page costs far more (a kernel without it faults as usual).
    if (ASize > FSize)
        madvise(static_cast<char*>(data) + FSize, ASize - FSize, MADV_POPULATE_WRITE);
#endif
    FData = static_cast<char*>(data);
    FSize = ASize;
    return true;
}

TLineTotalsReader::TLineTotalsReader(int AFd, int AThreads, size_t ABlockSize, off_t AMinPartSize)
    : FFd(AFd), FBlockSize(std::max<size_t>(ABlockSize, 1))
{
    struct stat st
    {
    };
    if (fstat(AFd, &st) == 0 && S_ISREG(st.st_mode))
        FStart = lseek(AFd, 0, SEEK_CUR);
    if (FStart >= 0) {
        const off_t size = std::max<off_t>(st.st_size - FStart, 0);
        const off_t fit = size / std::max<off_t>(AMinPartSize, 1);
        FPartCount = int(std::clamp<off_t>(fit, 1, std::max(AThreads, 1)));
        FPartSize = size / FPartCount;
    }
    FFirst = std::make_unique<TPart>(AFd, FStart >= 0, std::max<off_t>(FStart, 0),
                                     FPartCount > 1 ? FStart + FPartSize : -1, true);
}

TLineTotalsReader::~TLineTotalsReader() = default;

bool TLineTotalsReader::ReadHead()
{
    if (!FBuffer.Resize(std::max<size_t>(FBlockSize, 4)))
        return false;
    while (FHave < 4) {
        const ssize_t n = FFirst->Read(FBuffer.Data() + FHave, FBuffer.Size() - FHave);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        FHave += size_t(n);
    }
    return true;
}

QByteArrayView TLineTotalsReader::Head() const
{
    return QByteArrayView(FBuffer.Data(), qsizetype(FHave));
}

bool TLineTotalsReader::Scan(char ASeparator, TLineTotals& ATotals)
{
    if (FHave >= 3 && std::memcmp(FBuffer.Data(), "\xEF\xBB\xBF", 3) == 0) {
        std::memmove(FBuffer.Data(), FBuffer.Data() + 3, FHave - 3);
        FHave -= 3;
    }
    std::vector<TLineTotals> parts(static_cast<size_t>(FPartCount));
    std::vector<int> errors(static_cast<size_t>(FPartCount), 0);
    std::vector<std::thread> workers;
    for (int i = 1; i < FPartCount; ++i)
        workers.emplace_back([&, i] {
            const off_t next = i + 1 < FPartCount ? FStart + FPartSize * (i + 1) : -1;
            TPart part(FFd, true, FStart + FPartSize * i, next, false);
            TBuffer buffer;
            if (!buffer.Resize(FBlockSize) || !part.Scan(buffer, 0, ASeparator, parts[size_t(i)]))
                errors[size_t(i)] = errno;
        });
    if (!FFirst->Scan(FBuffer, FHave, ASeparator, parts[0]))
        errors[0] = errno;
    for (std::thread& worker : workers)
        worker.join();
    FHave = 0;
    for (int error : errors)
        if (error != 0) {
            errno = error;
            return false;
        }
    ATotals = std::move(parts[0]); // a long line's limbs are not copied
    for (int i = 1; i < FPartCount; ++i)
        ATotals.Append(std::move(parts[size_t(i)]));
    return true;
}

bool TLineTotalsReader::ReadAll(QByteArray& ABytes)
{
    FFirst->ReadToEnd();
    if (FBuffer.Size() < FBlockSize && !FBuffer.Resize(FBlockSize))
        return false;
    ABytes = QByteArray(FBuffer.Data(), qsizetype(FHave));
    FHave = 0;
    while (true) {
        const ssize_t n = FFirst->Read(FBuffer.Data(), FBuffer.Size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        ABytes.append(FBuffer.Data(), qsizetype(n));
    }
}
