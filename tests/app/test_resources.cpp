// The program file's icon and version as Windows reads them from the
// resource script: Explorer's icon, the Properties dialog's details.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

#pragma pack(push, 2)
// Packed to two bytes because the entries lie 14 bytes apart in the resource; default alignment
// would pad the struct to 16 and misread the second entry onwards.
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

std::wstring OwnFile() {
    std::wstring path(32768, L'\0');
    // The call returns the length without the terminator, so the resize trims the buffer to the
    // path; a failure returns 0 and gives an empty path.
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

std::vector<char> VersionBlock() {
    const std::wstring self = OwnFile();
    DWORD ignored = 0;
    // A size of 0 means no version resource could be found, so an empty block stands for failure
    // of either call and the tests assert on it first.
    std::vector<char> block(GetFileVersionInfoSizeW(self.c_str(), &ignored));
    if (block.empty() || !GetFileVersionInfoW(self.c_str(), 0, static_cast<DWORD>(block.size()), block.data()))
        block.clear();
    return block;
}

TEST(Resources, TheIconHasEverySizeFromSixteenTo256) {
    HRSRC found = FindResourceW(nullptr, L"IDI_ICON1", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const WORD*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group[1], 1);  // an icon, not a cursor
    // The header is three WORDs (reserved, type, count), so the entries begin 6 bytes in.
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(group + 3);
    std::vector<int> sides;
    for (WORD i = 0; i < group[2]; ++i) {
        // A side is stored in one byte, which cannot hold 256; the format writes 0 for it.
        sides.push_back(entries[i].width == 0 ? 256 : entries[i].width);
        EXPECT_EQ(entries[i].height, entries[i].width);
        EXPECT_EQ(entries[i].bitCount, 32);
        // The group only describes the images; each entry's id must lead to an icon resource of
        // its own.
        EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(entries[i].id), MAKEINTRESOURCEW(3)), nullptr);  // RT_ICON
    }
    EXPECT_EQ(sides, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

TEST(Resources, TheVersionIsTheProjectsOwn) {
    const std::vector<char> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    // The root query points fixed into block's own memory, so block has to outlive its use.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(version, KVADRIKS_VERSION);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// Cyrillic survives the resource compiler: the script is read as UTF-8.
TEST(Resources, TheDetailsAreInRussian) {
    const std::vector<char> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT length = 0;
        // The key names the string table by language and code page in hex: 0419 is Russian, 04B0
        // is 1200, Unicode.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
        // A missing entry becomes an empty string, so the comparison fails instead of reading a
        // null pointer.
        if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &length)) return std::wstring();
        return std::wstring(text);
    };
    EXPECT_EQ(value(L"ProductName"), L"\u041A\u0432\u0430\u0434\u0440\u0438\u043A\u0441");  // Квадрикс
    EXPECT_EQ(value(L"CompanyName"), L"\u041A\u043E\u043C\u0430\u043D\u0434\u0430 "
                                     L"\u041A\u0432\u0430\u0434\u0440\u0438\u043A\u0441");  // Команда Квадрикс
    // The empty wide literal joins with the narrow version literal and makes the whole string
    // wide.
    EXPECT_EQ(value(L"ProductVersion"), L"" KVADRIKS_VERSION);
    EXPECT_EQ(value(L"OriginalFilename"), L"kvadriks.exe");
}

}  // namespace
