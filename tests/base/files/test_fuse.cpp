// The files on FUSE file systems, as many homes are: bindfs, which has
// neither nameless files nor a rename that refuses to replace.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "history/append.h"
#include "support/filefixture.h"

namespace {

const std::string kSettings9("[Настройки пользователя программы]\r\nCount=9\r\nminSek=300\r\ninterv=300\r\n"_w);

// A FUSE file system mounted over Root()/disk, its files kept in Root()/store.
class FuseFolder : public TextFiles {
protected:
    void Mount(const std::string& command) {
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0) GTEST_SKIP() << "/dev/fuse cannot be opened here";
        ::close(fuse);
        fs::create_directory(Os("store"));
        fs::create_directory(Os("disk"));
        fs::permissions(Os("store"), fs::perms::all);
        struct stat before {};
        ::stat(Os("disk").c_str(), &before);
        ASSERT_EQ(std::system((command + " " + Os("store").string() + " " + Os("disk").string()).c_str()), 0)
            << command;
        mounted_ = true;
        // The mount is there when the folder is on another device.
        for (int i = 0; i < 500; ++i) {
            struct stat now {};
            if (::stat(Os("disk").c_str(), &now) == 0 && now.st_dev != before.st_dev) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "the file system did not appear within 10 s: " << command;
    }
    void TearDown() override {
        if (mounted_ && std::system(("fusermount3 -u -z " + Os("disk").string()).c_str()) != 0)
            ADD_FAILURE() << "could not unmount";
        TextFiles::TearDown();
    }
    bool mounted_ = false;
};

class Bindfs : public FuseFolder {
protected:
    void SetUp() override {
        FuseFolder::SetUp();
        Mount("bindfs -o allow_other");
    }
};

// A first start copies the files beside the program into the user's folder
// on such a file system, once, whole; the next start keeps the copy.
TEST_F(Bindfs, TheFirstCopyIsMadeAndKept) {
    fs::create_directory(Os("game"));
    Write("game\\Программа.ini"_w, kSettings9);
    Write("game\\История.txt"_w, "old\r\n");
    fs::permissions(Os("game"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::vector<std::string> start = {"nobody", "play-count", Os("game").string(), Os("disk\\kvadriks").string()};
    EXPECT_EQ(RunChild(start), 9);
    EXPECT_EQ(Read("disk\\kvadriks\\Программа.ini"_w), kSettings9);
    EXPECT_EQ(Read("disk\\kvadriks\\История.txt"_w), "old\r\n");
    EXPECT_EQ(NamesIn(Os("disk\\kvadriks")).size(), 2u);  // no work file left beside them

    Write("disk\\kvadriks\\История.txt"_w, "mine\r\n");
    EXPECT_EQ(RunChild(start), 9);
    EXPECT_EQ(Read("disk\\kvadriks\\История.txt"_w), "mine\r\n");
    fs::permissions(Os("game"), fs::perms::all);
}

// Without RENAME_NOREPLACE the copy still never replaces what stands there.
TEST_F(Bindfs, ACopyNeverReplacesAFile) {
    Write("disk\\from", "new");
    Write("disk\\to", "old");
    EXPECT_FALSE(CopyToNewFile(Os("disk\\from"), Os("disk\\to")));
    EXPECT_EQ(Read("disk\\to"), "old");
    EXPECT_TRUE(CopyToNewFile(Os("disk\\from"), Os("disk\\other")));
    EXPECT_EQ(Read("disk\\other"), "new");
    EXPECT_EQ(NamesIn(Os("disk")).size(), 3u);
}

TEST_F(Bindfs, SavesAndAppendsWork) {
    EXPECT_TRUE(SaveLines({"a"}, P("disk\\Программа.ini"_w)));
    EXPECT_TRUE(SaveLines({"b"}, P("disk\\Программа.ini"_w)));
    EXPECT_TRUE(history::AppendLine(P("disk\\История.txt"_w), "one"));
    EXPECT_TRUE(history::AppendLine(P("disk\\История.txt"_w), "two"));
    EXPECT_EQ(Read("disk\\Программа.ini"_w), "b\r\n");
    EXPECT_EQ(Read("disk\\История.txt"_w), "one\r\ntwo\r\n");
    EXPECT_EQ(NamesIn(Os("disk")).size(), 2u);
}

}  // namespace
