// The history's queue: lines that cannot be written now wait, in order.
#include "keeping/historylog.h"

#include "support/storefixture.h"

namespace {

TEST_F(History, LinesWaitForAnotherCopyAndKeepTheirOrder) {
    HistoryLog log(Os("История.txt"_w));
    auto other = std::make_unique<platform::FolderLock>(Folder());
    ASSERT_EQ(other->Acquire(0), platform::FolderLock::State::Held);
    log.Add("one");
    log.Add("two");
    EXPECT_EQ(log.Waiting(), 2u);
    other.reset();
    log.Add("three");  // never before the lines that wait
    EXPECT_EQ(Waited(log), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(History, WaitingLinesAreWrittenBeforeTheProgramGoes) {
    auto other = std::make_unique<platform::FolderLock>(Folder());
    ASSERT_EQ(other->Acquire(0), platform::FolderLock::State::Held);
    {
        HistoryLog log(Os("История.txt"_w));
        log.Add("last");
        EXPECT_EQ(log.Waiting(), 1u);
        other.reset();
    }
    EXPECT_EQ(Read("История.txt"_w), "last\r\n");
}

}  // namespace
