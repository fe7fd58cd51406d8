// The history's append protocol: a line at the end, every other byte of the
// file kept, on whatever system the tests run.
#include "history/append.h"
#include "support/folderfixture.h"

namespace {

struct AppendCase {
    const char* name;
    std::string before;
    std::string after;
};

void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }

class AppendLineTable : public TextFiles, public testing::WithParamInterface<AppendCase> {};

TEST_P(AppendLineTable, AddsTheLine) {
    Write("h.txt", GetParam().before);
    history::AppendLine(P("h.txt"), "new");
    EXPECT_EQ(Read("h.txt"), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Table, AppendLineTable,
                         testing::Values(AppendCase{"Empty", "", "new\r\n"},
                                         AppendCase{"LastLineWithoutBreak", "a\r\nb", "a\r\nb\r\nnew\r\n"},
                                         AppendCase{"LoneBreaksBecomeCrLf", "a\rb\nc\r\n", "a\r\nb\r\nc\r\nnew\r\n"},
                                         // A NUL would make a rewrite lose bytes: the old bytes stay as they are.
                                         AppendCase{"NulKeepsEveryByte", "a\0b\r\nc"s, "a\0b\r\nc\r\nnew\r\n"s},
                                         AppendCase{"NulAndFinalBreak", "a\0b\n"s, "a\0b\nnew\r\n"s}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TextFiles, AppendLineCreatesAMissingFileAndUsesTheNameFound) {
    history::AppendLine(P("new.txt"), "one");
    EXPECT_EQ(Read("new.txt"), "one\r\n");
    Write("История.txt"_w, "x\r\n");
    history::AppendLine(P("история.TXT"_w), "y");
    EXPECT_EQ(Read("История.txt"_w), "x\r\ny\r\n");
    EXPECT_FALSE(Listed("история.TXT"_w));
}

TEST_F(TextFiles, AppendLineNeverWritesOverAFolder) {
    fs::create_directory(Os("dir.txt"));
    history::AppendLine(P("dir.txt"), "x");
    EXPECT_TRUE(fs::is_directory(Os("dir.txt")));
    EXPECT_TRUE(OccupiedByNonFile(P("DIR.txt")));
    EXPECT_FALSE(OccupiedByNonFile(P("missing.txt")));
}

// A history larger than anything the program holds in memory. Sparse on
// POSIX, so 64 GB take no room; NTFS reserves what a file's length says.
#ifdef _WIN32
constexpr std::uintmax_t kHuge = platform::kMaxWholeFile + (1u << 20);
#else
constexpr std::uintmax_t kHuge = 64ull << 30;
#endif

std::string Tail(const fs::path& file, std::size_t n) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(-static_cast<std::streamoff>(n), std::ios::end);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

TEST_F(TextFiles, AHugeHistoryGetsItsLineAtTheEnd) {
    { std::ofstream(Os("История.txt"_w)) << "first\r\n"; }
    fs::resize_file(Os("История.txt"_w), kHuge);
    history::AppendLine(P("история.TXT"_w), "new");
    EXPECT_EQ(fs::file_size(Os("История.txt"_w)), kHuge + 7);
    EXPECT_EQ(Tail(Os("История.txt"_w), 8), "\0\r\nnew\r\n"s);  // its last line had no break
    EXPECT_FALSE(Listed("история.TXT"_w));
}

}  // namespace
