// Text inside the program is a string of Windows-1251 bytes. This header
// holds the type, the compile-time literal that turns UTF-8 source text into
// those bytes, and the conversions for file names. The widgets' conversions
// to QString live apart (qt/cp1251qt.h), so that everything below the
// widgets builds without Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using Text = std::string;

namespace cp1251 {

// Unicode code point of every byte from 0x80 to 0xFF. Byte 0x98 has no
// character in Windows-1251; it stands for U+0098 so that any byte string
// survives a trip through a widget and back unchanged.
inline constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// The Windows-1251 byte of a code point, or -1 when the code page lacks it.
constexpr int ByteOf(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

constexpr char32_t CodePointOf(unsigned char byte) {
    return byte < 0x80 ? char32_t{byte} : char32_t{kHighHalf[byte - 0x80u]};
}

template <std::size_t N>
struct Utf8Source {
    char bytes[N]{};
    consteval Utf8Source(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

template <std::size_t N>
struct Encoded {
    char bytes[N]{};
    std::size_t size = 0;
};

// Runs at compile time only: a character outside Windows-1251 or broken
// UTF-8 stops the build at the literal that holds it.
template <std::size_t N>
consteval Encoded<N> EncodeUtf8(const Utf8Source<N>& src) {
    Encoded<N> out;
    std::size_t i = 0;
    const std::size_t len = N - 1;  // without the terminating NUL
    while (i < len) {
        const auto b0 = static_cast<unsigned char>(src.bytes[i]);
        char32_t cp = 0;
        std::size_t extra = 0;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1Fu;
            extra = 1;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0Fu;
            extra = 2;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07u;
            extra = 3;
        } else
            throw "broken UTF-8 in a Windows-1251 literal";
        if (i + extra >= len + (extra ? 0 : 1)) throw "broken UTF-8 in a Windows-1251 literal";
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(src.bytes[i + k]);
            if ((b & 0xC0) != 0x80) throw "broken UTF-8 in a Windows-1251 literal";
            cp = (cp << 6) | (b & 0x3Fu);
        }
        const int byte = ByteOf(cp);
        if (byte < 0) throw "character outside Windows-1251";
        out.bytes[out.size++] = static_cast<char>(static_cast<unsigned char>(byte));
        i += extra + 1;
    }
    return out;
}

template <Utf8Source S>
struct Storage {
    static constexpr Encoded<sizeof(S.bytes)> value = EncodeUtf8(S);
};

}  // namespace cp1251

// "Квадрикс"_w is the Windows-1251 spelling of a UTF-8 source literal,
// made by the compiler. The view points at static storage.
// clang 14 crashes when it has to print an expression that holds such a
// literal, and it does so while it tries to evaluate the initialiser of a
// local with a destructor: `const Text t = Text("…"_w);`, `Text t{"…"_w};` or
// a `const LineList l = {Text("…"_w)};`. Name the literal first
// (`constexpr std::string_view kHeading = "…"_w;`) and build from the name.
template <cp1251::Utf8Source S>
consteval std::string_view operator""_w() {
    return {cp1251::Storage<S>::value.bytes, cp1251::Storage<S>::value.size};
}

namespace cp1251 {

// For the system's file names and the log: UTF-8 and UTF-16 spellings of
// Windows-1251 bytes, and back. Going back answers nothing when the text is
// not well formed or holds a character the code page lacks, so that a name
// from outside is never mistaken for another.
std::string ToUtf8(std::string_view text);
std::optional<Text> FromUtf8Exact(std::string_view utf8);
std::wstring ToWide(std::string_view text);
std::optional<Text> FromWideExact(std::wstring_view wide);

}  // namespace cp1251
