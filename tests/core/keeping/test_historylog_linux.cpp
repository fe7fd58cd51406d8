// The history's queue when the program is asked to stop while a line waits
// for the folder's turn: by a signal, or by exit(1) from inside as Qt ends
// the program when the display goes.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>

#include "history/append.h"
#include "support/filefaults.h"

namespace {

struct StopCase {
    const char* name;
    int signal;  // 0: exit(1) from inside, as Qt ends the program when the display goes
    int status;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopWhileALineWaits : public OtherCopy, public testing::WithParamInterface<StopCase> {
protected:
    // A program whose line waits while another copy holds the folder until
    // Release, asked to stop as the case says.
    pid_t StopWithALineWaiting() {
        const StopCase& c = GetParam();
        Write("История.txt"_w, "old\r\n");
        HoldFolder(Os("release").string());
        const pid_t program = StartChild({"queue-then-run", P("История.txt"_w).string(), c.signal ? "run" : "exit"});
        const fs::path queued = P("История.txt"_w).string() + ".queued";
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(queued); })) << "the program never queued its line";
        if (c.signal) ::kill(program, c.signal);
        return program;
    }
    void Release() { std::ofstream(Os("release")) << "go"; }
};

TEST_P(StopWhileALineWaits, TheLineIsWrittenBeforeTheProgramEnds) {
    const pid_t program = StopWithALineWaiting();
    Release();  // the other copy lets go of the folder only now
    EXPECT_EQ(WaitChild(program), GetParam().status);
    EXPECT_EQ(Read("История.txt"_w), "old\r\nwaited\r\n");
    EXPECT_EQ(WaitHolder(), 0);
}

// The folder is never let go: the program still ends, soon, and takes no
// line with it.
TEST_P(StopWhileALineWaits, TheProgramEndsSoonAndKeepsTheLineWhileTheFolderStaysHeld) {
    const pid_t program = StopWithALineWaiting();
    // A few seconds for the turn it waits, and room for a busy machine; the
    // other copy holds the folder for a minute.
    int status = 0;
    const bool ended = WaitUntil([&] { return ::waitpid(program, &status, WNOHANG) == program; },
                                 std::chrono::milliseconds(history::kLongestTurnMs * 8));
    Release();
    if (!ended) WaitChild(program);
    ASSERT_TRUE(ended) << "the program still ran while the folder was held";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == GetParam().status);
    EXPECT_EQ(Read("История.txt"_w), "old\r\nwaited\r\n");
    EXPECT_EQ(WaitHolder(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, StopWhileALineWaits,
                         testing::Values(StopCase{"Logout", SIGTERM, 128 + SIGTERM},
                                         StopCase{"TerminalClosed", SIGHUP, 128 + SIGHUP},
                                         StopCase{"CtrlC", SIGINT, 128 + SIGINT},
                                         StopCase{"DisplayConnectionLost", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
