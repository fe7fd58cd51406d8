// Format against a model: %% is one per cent sign, %s and %d take the next
// argument, and nothing an argument holds is ever read as a format.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/format.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

Text Model(std::string_view format, const std::vector<FormatArg>& args) {
    Text out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char kind = format[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
            if ((kind == 's' || kind == 'd') && next < args.size()) {
                const FormatArg& a = args[next++];
                out += std::holds_alternative<std::int64_t>(a) ? std::to_string(std::get<std::int64_t>(a))
                                                               : std::string(std::get<std::string_view>(a));
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string s1 = in.ConsumeRandomLengthString(32);
    const std::string s2 = in.ConsumeRandomLengthString(32);
    const std::int64_t n = in.ConsumeIntegral<std::int64_t>();
    const int count = in.ConsumeIntegralInRange(0, 3);
    const std::string format = in.ConsumeRemainingBytesAsString();

    const std::vector<FormatArg> all = {Arg(s1), Arg(n), Arg(s2)};
    const std::vector<FormatArg> args(all.begin(), all.begin() + count);
    Text got;
    switch (count) {
        case 0: got = Format(format, {}); break;
        case 1: got = Format(format, {args[0]}); break;
        case 2: got = Format(format, {args[0], args[1]}); break;
        default: got = Format(format, {args[0], args[1], args[2]}); break;
    }
    Check(got == Model(format, args));
    return 0;
}
