// The file layer on a disk that fails one call at a time (faultfs): a sync
// or a close that reports a lost write, a rename that does not happen, a
// file system that refuses links, or one that does not yet show a link put
// in the folder. Saving, appending and copying are written once for every
// system, so what these rows prove holds on Windows too. Each row says what
// must be on the disk afterwards.
#include <map>

#include "support/faultmount.h"
#include "support/filefixture.h"

namespace {

using platform::FileStatus;

enum class Op { Save, Append, Copy };

struct FaultCase {
    const char* name;
    Op op;
    const char* faults;                         // faultfs's control lines
    std::map<std::string, std::string> before;  // the files on the disk
    FileStatus status;
    std::map<std::string, std::string> after;  // every file on the disk, nothing beside
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// faultfs over Root()/store at Root()/disk, its control file in Root().
class FaultDisk : public TextFiles {
protected:
    void SetUp() override {
        TextFiles::SetUp();
        if (const std::string why = FuseUnavailable(); !why.empty()) GTEST_SKIP() << why;
        fs::create_directory(Os("store"));
        fs::create_directory(Os("disk"));
        mount_ = std::make_unique<FaultMount>(Os("store"), Os("disk"), Root(), false);
        ASSERT_EQ(mount_->Error(), "");
    }
    void TearDown() override {
        if (mount_) EXPECT_TRUE(mount_->Unmount()) << "the mount would not go";
        mount_.reset();
        TextFiles::TearDown();
    }
    std::unique_ptr<FaultMount> mount_;
};

class FailingCall : public FaultDisk, public testing::WithParamInterface<FaultCase> {};

FileStatus Do(Op op, const fs::path& disk) {
    switch (op) {
        case Op::Save: return platform::ReplaceFileContent(disk / "f.txt", "new\r\n");
        case Op::Append: return platform::AppendToFile(disk / "f.txt", "new\r\n");
        case Op::Copy: return platform::CopyToNewFile(disk / "f.txt", disk / "copy.txt");
    }
    return FileStatus::Done;
}

TEST_P(FailingCall, LeavesTheDiskAsTheRowSays) {
    const FaultCase& c = GetParam();
    for (const auto& [name, bytes] : c.before) Write("disk\\" + name, bytes);
    mount_->SetFaults(c.faults);
    const FileStatus status = Do(c.op, Os("disk"));
    const std::string answered = mount_->Answered();
    mount_->SetFaults("");

    EXPECT_EQ(status, c.status);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : c.after) {
        names.push_back(name);
        EXPECT_EQ(Read("disk\\" + name), bytes) << name;
    }
    EXPECT_EQ(NamesIn(Os("disk")), names);  // no work file left beside them
    // Every fault the row names was met: a row whose call never came proves nothing.
    std::istringstream lines(c.faults);
    for (std::string call, rest; lines >> call && std::getline(lines, rest);)
        EXPECT_NE(answered.find(call + " "), std::string::npos) << call << " was never answered:\n" << answered;
}

const std::map<std::string, std::string> kOld = {{"f.txt", "old\r\n"}};
const std::map<std::string, std::string> kCopied = {{"copy.txt", "old\r\n"}, {"f.txt", "old\r\n"}};

INSTANTIATE_TEST_SUITE_P(
    Table, FailingCall,
    testing::Values(
        // The new content never reached the disk: the old file stays, whole.
        FaultCase{"SaveWhoseSyncFails", Op::Save, "fsync EIO", kOld, FileStatus::Failed, kOld},
        // A network file system tells a lost write only when the file is closed.
        FaultCase{"SaveWhoseCloseFails", Op::Save, "flush EIO /.f.txt.new*", kOld, FileStatus::Failed, kOld},
        FaultCase{"SaveWhoseRenameFails", Op::Save, "rename EIO", kOld, FileStatus::Failed, kOld},
        // The line is taken back: the history is as long as before.
        FaultCase{"AppendWhoseSyncFails", Op::Append, "fsync EIO", kOld, FileStatus::Failed, kOld},
        FaultCase{"CopyWhoseSyncFails", Op::Copy, "fsync EIO", kOld, FileStatus::Failed, kOld},
        FaultCase{"CopyWhoseCloseFails", Op::Copy, "flush EIO /.copy.txt.new*", kOld, FileStatus::Failed, kOld},
        // Neither a rename that refuses to replace nor a link: the name is
        // claimed empty first, and the copy renamed over the claim.
        FaultCase{"CopyWithoutLinks", Op::Copy, "renameflags EINVAL\nlink EPERM\n", kOld, FileStatus::Done, kCopied}),
    [](const auto& info) { return std::string(info.param.name); });

// A network file system may not show at once a name another machine has just
// put in the folder: here faultfs keeps quiet about the link planted under
// the copy's name (getattr answers ENOENT), so the copy finds the name free.
// Where neither a rename that refuses to replace nor a link is to be had,
// the name is then claimed empty, and that claim must not follow the link:
// nothing is made where it points, the link stays, and the copy fails.
TEST_F(FaultDisk, TheClaimOfAnEmptyNameNeverFollowsALinkUnderIt) {
    Write("disk\\f.txt", "old\r\n");
    fs::create_symlink(Os("aimed.txt"), Os("store\\copy.txt"));
    const std::string faults = "renameflags EINVAL\nlink EPERM\ngetattr ENOENT /copy.txt\n";
    mount_->SetFaults(faults);
    const FileStatus status = platform::CopyToNewFile(Os("disk\\f.txt"), Os("disk\\copy.txt"));
    const std::string answered = mount_->Answered();
    mount_->SetFaults("");

    EXPECT_NE(status, FileStatus::Done);
    EXPECT_FALSE(fs::exists(fs::symlink_status(Os("aimed.txt")))) << "the claim made the file the link points at";
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Os("store\\copy.txt")))) << "the link was replaced";
    EXPECT_EQ(NamesIn(Os("store")), (std::vector<std::string>{"copy.txt", "f.txt"}));  // no work file left
    std::istringstream lines(faults);
    for (std::string call, rest; lines >> call && std::getline(lines, rest);)
        EXPECT_NE(answered.find(call + " "), std::string::npos) << call << " was never answered:\n" << answered;
}

}  // namespace
