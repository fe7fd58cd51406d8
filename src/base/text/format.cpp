/*
 * Copies the format in one pass from left to right, putting arguments straight into the output,
 * where they are not scanned again.
 */
#include "text/format.h"

#include <string>

namespace {
void AppendArg(Text& out, const FormatArg& arg) {
    if (const auto* s = std::get_if<std::string_view>(&arg))
        out += *s;
    else
        out += std::to_string(std::get<std::int64_t>(arg));
}
}  // namespace

Text Format(std::string_view format, std::initializer_list<FormatArg> args) {
    Text out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        const char kind = i + 1 < format.size() ? format[i + 1] : '\0';
        if (c == '%' && kind == '%') {
            out.push_back('%');
            ++i;
        } else if (c == '%' && (kind == 's' || kind == 'd') && next != args.end()) {
            // The argument's own type decides the spelling, so either placeholder takes text or a
            // number.
            AppendArg(out, *next++);
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}
