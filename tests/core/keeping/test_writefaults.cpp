// A write that fails is told, once for each kind in a run, and loses nothing.
#include "keeping/writefaults.h"

#include "support/storefixture.h"

namespace {

class Faults : public History {
protected:
    void SetUp() override {
        History::SetUp();
        faults.Tell = [this](const Text& message) { told.push_back(message); };
    }
    WriteFaults faults;
    std::vector<Text> told;
};

TEST_F(Faults, ALineThatCannotBeWrittenWaitsAndIsWrittenWhenItCan) {
    HistoryLog log(Os("История.txt"_w));
    log.TellFaultsTo(&faults);
    fs::remove(Os("История.txt"_w));
    fs::create_directory(Os("История.txt"_w));  // nothing can hold lines there
    log.Add("one");
    log.Add("two");
    EXPECT_EQ(log.Waiting(), 2u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("историю игр"_w), Text::npos);
    fs::remove(Os("История.txt"_w));
    EXPECT_EQ(Waited(log), "one\r\ntwo\r\n");
    EXPECT_EQ(told.size(), 1u);
}

// Another copy stopped in its turn, or somebody else holding the folder:
// once no copy would take so long, the player is told, and the line waits
// for the folder as for a disk that failed.
TEST_F(Faults, AFolderHeldLongerThanAnyTurnIsToldAndTheLineWaits) {
    HistoryLog log(Os("История.txt"_w));
    log.TellFaultsTo(&faults);
    auto other = std::make_unique<platform::FolderLock>(Folder());
    ASSERT_EQ(other->Acquire(0), platform::FolderLock::State::Held);
    log.Add("one");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (told.empty() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(told.size(), 1u) << "the held folder was never told";
    EXPECT_NE(told[0].find("держит другая программа"_w), Text::npos);
    EXPECT_EQ(log.Waiting(), 1u);
    EXPECT_EQ(Read("История.txt"_w), "");
    other.reset();
    EXPECT_EQ(Waited(log), "one\r\n");
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(Faults, LinesThatCannotBeWrittenAsTheProgramGoesAreShownOnStandardError) {
    fs::remove(Os("История.txt"_w));
    fs::create_directory(Os("История.txt"_w));
    testing::internal::CaptureStderr();
    {
        HistoryLog log(Os("История.txt"_w));
        log.Add("   Поражение! Правильный ответ 2 (315 мс), а не 4 (312 мс)!"_w);
        log.Add("Имя\x1b]0;x\x07 :> 01.01.2027 10:00:00"_w);
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("   Поражение! Правильный ответ 2 (315 мс), а не 4 (312 мс)!\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Имя\\x1B]0;x\\x07 :> 01.01.2027"), std::string::npos) << printed;
    EXPECT_EQ(printed.find('\x1b'), std::string::npos);
}

// The history counts each game with the settings it was played with: a
// save that failed changes nothing and logs nothing.
TEST_F(Faults, ASettingsSaveThatFailsChangesNothing) {
    SettingsStore told_store(history, &faults);
    told_store.Load(Folder());
    fs::remove(Os("Программа.ini"_w));
    fs::create_directory(Os("Программа.ini"_w));
    EXPECT_FALSE(told_store.Apply({"10", "77", "77"}));
    EXPECT_FALSE(told_store.Apply({"11", "77", "77"}));
    EXPECT_EQ(told_store.Values.SquareCount, 6);
    EXPECT_EQ(told_store.Values.MinShowMs, 300);
    EXPECT_EQ(Read("История.txt"_w), "");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("параметры"_w), Text::npos);
    fs::remove(Os("Программа.ini"_w));
    EXPECT_TRUE(told_store.Apply({"10", "77", "77"}));
    EXPECT_EQ(told_store.Values.SquareCount, 10);
    EXPECT_EQ(Read("История.txt"_w), "   Параметры: Count = 10; minSek = 77; interv = 77\r\n"_w);
}

}  // namespace
