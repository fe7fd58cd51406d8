// Which file of a folder is the history. The game's log makes and appends to
// it, and the record's readers read it; both must mean the same file.
#include "history/historyfile.h"

#include "support/folderfixture.h"

namespace {

constexpr std::string_view kOwnName = "История.txt"_w;
constexpr std::string_view kOtherCase = "ИСТОРИЯ.TXT"_w;

using HistoryFile = TextFiles;

TEST_F(HistoryFile, AHistoryUnderTheNameInAnotherCaseIsTheOneForTheLogAndTheReaders) {
    Write(kOtherCase, "Тестер :> 12.03.2024 10:00:00\r\n");
    const fs::path found = history::FileIn(Root());
    EXPECT_EQ(found, P(kOtherCase));
    EXPECT_EQ(history::EnsureFileIn(Root()), found);
    // Nothing was made beside it, and it was not touched.
    EXPECT_EQ(std::distance(fs::directory_iterator(Root()), fs::directory_iterator()), 1);
    EXPECT_EQ(Read(kOtherCase), "Тестер :> 12.03.2024 10:00:00\r\n");
}

TEST_F(HistoryFile, AMissingHistoryIsNamedForTheReadersAndMadeEmptyForTheLog) {
    EXPECT_EQ(history::FileIn(Root()), P(kOwnName));
    EXPECT_FALSE(Listed(kOwnName));

    EXPECT_EQ(history::EnsureFileIn(Root()), P(kOwnName));
    EXPECT_TRUE(Listed(kOwnName));
    EXPECT_EQ(Read(kOwnName), "");
    EXPECT_EQ(history::FileIn(Root()), P(kOwnName));
}

TEST_F(HistoryFile, NoFolderHasNoHistory) {
    EXPECT_EQ(history::FileIn({}), fs::path());
    EXPECT_EQ(history::EnsureFileIn({}), fs::path());
}

}  // namespace
