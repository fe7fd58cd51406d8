// The settings store and the history's queue as the game window starts them,
// in a folder of their own for each test, with the files read and written
// byte for byte: Store; History also waits for the lines that wait.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "files/osfiles.h"
#include "keeping/settingsstore.h"

namespace fs = std::filesystem;

class Store : public testing::Test {
protected:
    void TearDown() override { fs::current_path(saved_); }

    fs::path Folder() const { return fs::path(dir_.path().toStdString()); }
    fs::path Os(std::string_view name) const { return Folder() / platform::OsName(name); }
    std::string Read(std::string_view name) const {
        std::ifstream in(Os(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(std::string_view name, const std::string& bytes) const {
        std::ofstream(Os(name), std::ios::binary) << bytes;
    }
    static Text SettingsFile(const char* count, const char* minShow, const char* gap) {
        return Text("[Настройки пользователя программы]\r\n"_w) + "Count=" + count + "\r\nminSek=" + minShow +
               "\r\ninterv=" + gap + "\r\n";
    }

    // Taken before the history below moves into the folder, so that the
    // next test in the same run does not start in a folder that is gone.
    fs::path saved_ = fs::current_path();
    QTemporaryDir dir_;
    // As the game window starts: the folder's history, then the settings
    // that log their changes to it.
    HistoryLog history{FilesPlace{Folder(), {}, {}}};
    SettingsStore store{history};
};

// Lines that cannot be written now wait, in order, without holding up the window.
class History : public Store {
protected:
    // What the history holds once no line waits, or after 10 s at most,
    // however busy the machine.
    std::string Waited(HistoryLog& log) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (log.Waiting() > 0 && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Read("История.txt"_w);
    }
};
