// Copies of the game appending to one history at the same time, each in a
// process of its own: the folder's turn must keep every line, each copy's
// in order. The scenario is written here once; each system hands in its own
// way to start a copy.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/folderfixture.h"

// Waits for a started child and answers its exit code (-1 when it did not
// end by itself).
using WaitForChild = std::function<int()>;
// Starts a child that appends the lines "TAG 0" to "TAG count-1" to the file.
using StartAppender = std::function<WaitForChild(const fs::path& file, const std::string& tag, int count)>;

// One child per tag, all started before any is waited for.
inline void AppendSideBySide(const fs::path& file, const std::vector<std::string>& tags, int count,
                             const StartAppender& start) {
    std::vector<WaitForChild> children;
    for (const std::string& tag : tags) children.push_back(start(file, tag, count));
    for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(children[i](), 0) << "child " << tags[i];

    LineList lines;
    ASSERT_TRUE(LoadLines(lines, file));
    ASSERT_EQ(lines.size(), tags.size() * static_cast<std::size_t>(count));
    std::vector<int> next(tags.size(), 0);
    for (const Text& line : lines) {
        std::size_t i = 0;
        while (i < tags.size() && line.rfind(tags[i] + " ", 0) != 0) ++i;
        ASSERT_LT(i, tags.size()) << "a line no child wrote: " << line;
        EXPECT_EQ(line, tags[i] + " " + std::to_string(next[i]++));
    }
    for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(next[i], count) << "child " << tags[i];
}
