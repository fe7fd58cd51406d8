// What a start tells the player when neither folder can keep the files.
#include <gtest/gtest.h>

#include "keeping/filesplace.h"

namespace {

TEST(FilesPlaceWarning, NamesTheFoldersThatWereTried) {
    const struct {
        const char* program;
        const char* user;
        std::string_view text;
        bool installed = false;
    } table[] = {
        {"/proc/kvadriks-game", "/proc/kvadriks-user",
         "История игр и параметры не будут сохраняться: в папку программы (/proc/kvadriks-game) и в папку "
         "пользователя (/proc/kvadriks-user) нельзя записывать."_w},
        {"", "/proc/kvadriks-user",
         "История игр и параметры не будут сохраняться: папку программы не удалось определить, а в папку "
         "пользователя (/proc/kvadriks-user) нельзя записывать."_w},
        {"/proc/kvadriks-game", "relative",
         "История игр и параметры не будут сохраняться: в папку программы (/proc/kvadriks-game) нельзя записывать, "
         "а папку пользователя не удалось определить."_w},
        {"", "",
         "История игр и параметры не будут сохраняться: не удалось определить ни папку программы, ни папку "
         "пользователя."_w},
        // An installed copy never tries its own folder: only the user's is named.
        {"/proc/kvadriks-game", "/proc/kvadriks-user",
         "История игр и параметры не будут сохраняться: в папку пользователя (/proc/kvadriks-user) нельзя "
         "записывать."_w,
         true},
        {"/proc/kvadriks-game", "",
         "История игр и параметры не будут сохраняться: папку пользователя не удалось определить."_w, true},
    };
    for (const auto& row : table) {
        const FilesPlace place = ChooseFilesPlace(row.program, row.user, row.installed);
        EXPECT_FALSE(place.Kept());
        EXPECT_EQ(place.warning, row.text) << row.program << " " << row.user;
    }
}

}  // namespace
