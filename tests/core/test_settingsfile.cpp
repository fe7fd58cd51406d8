// The settings file against other processes: a start with little memory,
// another copy that saves while a start rebuilds the file.
#include "settings/settingsstore.h"
#include "support/filefixture.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

class SettingsFile : public TextFiles {
protected:
    static std::string Settings(const char* count, const char* minShow, const char* gap) {
        return Text("[Настройки пользователя программы]\r\n"_w) + "Count=" + count + "\r\nminSek=" + minShow +
               "\r\ninterv=" + gap + "\r\n";
    }
};

// Reading the settings costs about the file's bytes, however many lines
// they make: one string for each of 64 M empty lines would take 2 GB.
TEST_F(SettingsFile, AStartReadsTheLargestFileOfEmptyLinesInLittleMemory) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves terabytes: no address-space limit can hold";
    Write("Программа.ini"_w, std::string(platform::kMaxWholeFile, '\n'));
    EXPECT_EQ(RunChild({"start", Root().string(), "256"}), 6);  // 256 MiB beyond what the process has at start
    const std::string rebuilt = Read("Программа.ini"_w);
    EXPECT_TRUE(rebuilt == Settings("6", "300", "300")) << rebuilt.size() << " bytes";  // not 64 MiB of them shown
}

}  // namespace
