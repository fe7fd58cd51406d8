/*
 * Converts between the program's one-byte text and UTF-8 or UTF-16, going through CodePointOf and
 * ByteOf. Going out cannot fail, since every byte has a code point. Coming in, the first character
 * that is malformed or has no byte abandons the whole result, so a caller never gets part of a
 * text.
 */
#include "text/cp1251.h"

namespace cp1251 {

namespace {

// Spreads the bits over one to three bytes: U+0416 splits into 0x10 and 0x16, which gives D0 96.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {  // every character of the code page lies below U+10000
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool Continues(unsigned char b) { return (b & 0xC0) == 0x80; }

bool AppendByteOf(Text& out, char32_t cp) {
    const int byte = ByteOf(cp);
    if (byte < 0) return false;
    out.push_back(static_cast<char>(static_cast<unsigned char>(byte)));
    return true;
}

}  // namespace

std::string ToUtf8(std::string_view text) {
    std::string out;
    // Two bytes are enough for a Cyrillic letter; the euro sign and others from U+0800 up take
    // three, so the string may still grow.
    out.reserve(text.size() * 2);
    for (char c : text) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
    return out;
}

// The branches test `left` before they read further bytes, so a sequence cut off by the end of the
// text falls to the last branch. Lead bytes C0 and C1 match no branch, because they could only
// spell ASCII the long way.
std::optional<Text> FromUtf8Exact(std::string_view utf8) {
    Text out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        const std::size_t left = utf8.size() - i;
        auto at = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
        char32_t cp = 0;
        std::size_t length = 1;
        if (b0 < 0x80) {
            cp = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && Continues(at(1))) {
            cp = (char32_t{b0} & 0x1F) << 6 | (at(1) & 0x3F);
            length = 2;
        } else if ((b0 & 0xF0) == 0xE0 && left >= 3 && Continues(at(1)) && Continues(at(2))) {
            cp = (char32_t{b0} & 0x0F) << 12 | char32_t{at(1) & 0x3Fu} << 6 | (at(2) & 0x3F);
            length = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;  // overlong or a surrogate
        } else {
            return std::nullopt;  // broken, or beyond U+FFFF where the code page has nothing
        }
        if (!AppendByteOf(out, cp)) return std::nullopt;
        i += length;
    }
    return out;
}

std::wstring ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    // One unit for each byte, as no code point in the table needs a surrogate pair.
    for (char c : text) out.push_back(static_cast<wchar_t>(CodePointOf(static_cast<unsigned char>(c))));
    return out;
}

std::optional<Text> FromWideExact(std::wstring_view wide) {
    Text out;
    out.reserve(wide.size());
    // A surrogate is in no code page: a pair fails at its first half.
    for (wchar_t c : wide)
        if (!AppendByteOf(out, static_cast<char32_t>(c))) return std::nullopt;
    return out;
}

}  // namespace cp1251
