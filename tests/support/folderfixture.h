// A temporary folder for the file tests, built with the standard library
// only, so that the same tests run on Windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "files/osfiles.h"
#include "files/textfiles.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh folder per test, removed afterwards; the current folder is put
// back, as FileExistsNoCase moves it.
class TextFiles : public testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        for (int i = 0; i < 100 && root_.empty(); ++i) {
            const fs::path candidate = fs::temp_directory_path() / ("kvadriks-test-" + std::to_string(seed()));
            if (fs::create_directory(candidate)) root_ = candidate;
        }
        ASSERT_FALSE(root_.empty());
        // Let the unprivileged child of some tests write here too.
        fs::permissions(root_, fs::perms::all);
        saved_ = fs::current_path();
    }
    void TearDown() override {
        std::error_code ec;
        fs::current_path(saved_, ec);
        fs::remove_all(root_, ec);
    }

    fs::path Root() const { return root_; }
    // A file in the folder, its name spelled the program's way ("\\" between parts).
    fs::path P(std::string_view name) const { return root_ / platform::OsPath(name); }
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
    // True when the folder holds an entry of exactly this spelling; on a
    // system that ignores letter case, fs::exists cannot tell.
    bool Listed(std::string_view name) const {
        const fs::path wanted = platform::OsName(name);
        for (const auto& e : fs::directory_iterator(root_))
            if (e.path().filename().native() == wanted.native()) return true;
        return false;
    }

private:
    fs::path root_;
    fs::path saved_;
};

// An environment variable set (or unset, for nullptr) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(name, value);
    }
    ~ScopedEnv() { Set(name_.c_str(), old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    static void Set(const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value ? value : "");
#else
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
#endif
    }
    std::string name_;
    std::optional<std::string> old_;
};
