// kitlet-sum [--json] [--money] [FILE]
//
// Reads UTF-8 text (a UTF-8, UTF-16 or UTF-32 byte-order mark is honoured)
// from FILE or standard input, applies the memo page's number rule to every line and
// prints the memo page's footer: the header and the sum, or the error footer.
// Exit status: 0 no error lines, 1 error lines, 2 unreadable input or bad usage.
//
// UTF-8 is scanned as it is read (TLineTotalsReader); the other encodings
// are read whole and decoded first.

#include "sum/line_totals.h"
#include "sum/line_totals_reader.h"
#include "sum/sum_format.h"
#include "util/number_text.h"
#include "util/text_utils.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const char kUsage[] = "usage: kitlet-sum [--json] [--money] [FILE]\n"
                      "Sums one number per line with the rules of the memo page.\n"
                      "  --json   print {\"count\",\"sum\",\"sum_value\",\"error_lines\"}\n"
                      "  --money  show the sum with two decimals\n"
                      "Exit status: 0 all lines valid, 1 some lines invalid, 2 input not read.\n";

void Print(const QString& AText)
{
    const QByteArray bytes = AText.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    bool json = false;
    bool money = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--json") == 0) {
            json = true;
        } else if (std::strcmp(a, "--money") == 0) {
            money = true;
        } else if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a[0] == '-' && a[1] != '\0') {
            std::fprintf(stderr, "kitlet-sum: unknown option %s\n%s", a, kUsage);
            return 2;
        } else if (path != nullptr) {
            std::fprintf(stderr, "kitlet-sum: only one file may be given\n%s", kUsage);
            return 2;
        } else {
            path = a;
        }
    }

    const bool fromStdin = path == nullptr || std::strcmp(path, "-") == 0;
    const int fd = fromStdin ? 0 : open(path, O_RDONLY | O_CLOEXEC);
    const auto fail = [&] {
        std::fprintf(stderr, "kitlet-sum: cannot read %s: %s\n",
                     fromStdin ? "standard input" : path, std::strerror(errno));
        return 2;
    };
    if (fd < 0)
        return fail();

    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    TLineTotalsReader reader(fd, threads);
    if (!reader.ReadHead())
        return fail();
    const auto encoding = QStringConverter::encodingForData(reader.Head());
    const bool utf8 = !encoding || *encoding == QStringConverter::Utf8;
    const QChar separator = TxNumberFormat::DecimalSeparator();
    TLineTotals totals;
    if (!utf8 || separator.unicode() > 0x7F) {
        // UTF-16 or UTF-32 input, or a separator that is no single byte: read
        // it all, decode and scan UTF-16. Decoding turns each invalid or
        // incomplete character into U+FFFD, a character that is no part of a
        // number, so a line holding one is an error line here as on the bytes.
        QByteArray bytes;
        if (!reader.ReadAll(bytes))
            return fail();
        const QString text = TxStr::FromBytesWithBom(bytes);
        bytes = QByteArray();
        const char16_t* b = reinterpret_cast<const char16_t*>(text.utf16());
        totals = TxLineTotals::Scan(b, b + text.size(), char16_t(separator.unicode()), threads);
    } else if (!reader.Scan(char(separator.unicode()), totals)) {
        return fail();
    }
    if (!fromStdin)
        close(fd);

    const double sum = totals.Sum.ToDouble();
    const QString sumText = money ? TxSumFormat::FormatMoney(sum) : TxSumFormat::FormatG(sum);
    const bool ok = totals.ErrorLineIndexes.empty();
    if (json) {
        char num[64];
        const auto r = std::to_chars(num, num + sizeof num, sum);
        std::string value(num, r.ptr);
        if (value == "inf" || value == "-inf" || value == "nan")
            value = "null"; // JSON has no infinity
        std::string lines;
        for (qint64 index : totals.ErrorLineIndexes) {
            if (!lines.empty())
                lines += ',';
            lines += std::to_string(index + 1);
        }
        std::printf("{\"count\":%lld,\"sum\":\"%s\",\"sum_value\":%s,\"error_lines\":[%s]}\n",
                    static_cast<long long>(totals.NumberCount), sumText.toUtf8().constData(),
                    value.c_str(), lines.c_str());
    } else if (ok) {
        Print(TxSumFormat::SumHeader(int(std::min<qint64>(totals.NumberCount, INT32_MAX))) +
              sumText + QLatin1Char('\n'));
    } else {
        Print(TxSumFormat::ErrorFooter(TxLineTotals::JoinLineNumbers(totals.ErrorLineIndexes)) +
              QLatin1Char('\n'));
    }
    return ok ? 0 : 1;
}
