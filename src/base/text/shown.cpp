#include "text/shown.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool Continues(unsigned char b) { return (b & 0xC0) == 0x80; }

// The characters of UTF-8 from outside. A character is taken when all its
// bytes are there and it is the shortest spelling of a code point that is
// no surrogate; otherwise its first byte is U+FFFD and the next byte begins
// afresh.
std::u32string Decoded(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t i = utf8.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += lead;
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t cp = 0, least = 0;
        if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            cp = lead & 0x1Fu;
            least = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            cp = lead & 0x0Fu;
            least = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            cp = lead & 0x07u;
            least = 0x10000;
        }
        bool whole = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            whole = Continues(b);
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if (whole && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            out += cp;
            i += length;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

std::u32string PathCharacters(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return Decoded(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

}  // namespace

Text ShownName(std::string_view name) {
    constexpr char kHex[] = "0123456789ABCDEF";
    Text shown;
    shown.reserve(name.size());
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0x98) {
            shown += "\\x";
            shown += kHex[b >> 4];
            shown += kHex[b & 15];
        } else if (c == '\\') {
            shown += "\\\\";
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string TerminalText(std::string_view text) { return cp1251::ToUtf8(ShownName(text)); }

std::u16string ShownPathUtf16(const std::filesystem::path& path) {
    std::u16string out;
    for (char32_t cp : PathCharacters(path)) {
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

Text ShownPath(const std::filesystem::path& path) {
    Text out;
    for (char32_t cp : PathCharacters(path)) {
        const int byte = cp1251::ByteOf(cp);
        out.push_back(byte < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(byte)));
    }
    return out;
}
