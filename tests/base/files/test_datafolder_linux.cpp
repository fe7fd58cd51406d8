// Where the user's data folder is, from the environment as the system hands
// it over: absolute XDG_DATA_HOME, else HOME, else the user database.
#include <pwd.h>
#include <unistd.h>

#include "files/datafolder.h"
#include "support/folderfixture.h"

namespace {

struct DataCase {
    const char* name;
    const char* xdgDataHome;  // nullptr: unset
    const char* home;         // nullptr: unset
    std::string expected;     // "~" stands for the user database's home folder
};

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

class UserDataFolderTable : public testing::TestWithParam<DataCase> {};

TEST_P(UserDataFolderTable, KeepsTheEnvironmentsBytesAndNeverARelativeFolder) {
    const DataCase& c = GetParam();
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome), home("HOME", c.home);
    std::string expected = c.expected;
    if (expected.front() == '~') expected.replace(0, 1, ::getpwuid(::getuid())->pw_dir);
    EXPECT_EQ(platform::UserDataFolder().native(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserDataFolderTable,
    testing::Values(DataCase{"XdgDataHome", "/srv/data", "/home/p", "/srv/data/kvadriks"},
                    DataCase{"RelativeXdgDataHomeIsIgnored", "data", "/home/p", "/home/p/.local/share/kvadriks"},
                    DataCase{"EmptyXdgDataHomeIsIgnored", "", "/home/p", "/home/p/.local/share/kvadriks"},
                    DataCase{"HomeNotUtf8", nullptr, "/home/h\xff", "/home/h\xff/.local/share/kvadriks"},
                    DataCase{"XdgNotUtf8", "/d\xef\xbf", "/home/p", "/d\xef\xbf/kvadriks"},
                    DataCase{"HomeUnset", nullptr, nullptr, "~/.local/share/kvadriks"},
                    DataCase{"RelativeHome", nullptr, "home", "~/.local/share/kvadriks"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
