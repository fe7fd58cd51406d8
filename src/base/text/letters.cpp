/*
 * Works byte by byte with fixed ranges, so the system locale plays no part.
 */
#include "text/letters.h"

Text LowerCp1251(std::string_view text) {
    Text out(text);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF)) c = static_cast<char>(b + 0x20);
    }
    return out;
}

Text TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Without this, substr would throw on text that is empty or all spaces.
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return Text(text.substr(first, last - first + 1));
}
