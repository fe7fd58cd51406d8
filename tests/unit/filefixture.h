// A temporary folder for the file tests, and the helper program they run
// in a second process.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/osfiles.h"
#include "toolbox/textfiles.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

// A temporary folder; the current folder is put back afterwards, as
// FileExistsNoCase moves it.
class TextFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Let the unprivileged child of some tests write here too.
        fs::permissions(Root(), fs::perms::all);
        saved_ = fs::current_path();
    }
    void TearDown() override { fs::current_path(saved_); }

    fs::path Root() const { return fs::path(dir_.path().toStdString()); }
    // A file in the folder, its name spelled the program's way ("\\" between parts).
    fs::path P(std::string_view name) const {
        return platform::OsPath(cp1251::FromUtf8(dir_.path().toStdString()) + "\\" + Text(name));
    }
    fs::path Os(std::string_view name) const { return P(name); }

    void Write(std::string_view name, const std::string& bytes) const {
        std::ofstream(Os(name), std::ios::binary) << bytes;
    }
    std::string Read(std::string_view name) const {
        std::ifstream in(Os(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the helper program; its exit code, or -1 when it did not exit.
    static int RunChild(std::vector<std::string> args, const std::string& program = FILECHILD_PATH) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The names in a folder of the fixture, sorted.
    std::vector<std::string> Names(std::string_view folder = "") const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.empty() ? Root() : Os(folder)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir dir_;
    fs::path saved_;
};

