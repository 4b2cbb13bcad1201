// Test fixture of the file calls: a fresh host folder reached as Z:\... and as drive Q:.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32/win32.h"

namespace win32 {

// Gives each test a newly made host folder under the temporary directory and lets the test reach
// it by native path and by host path. SetUp maps drive Q: to the folder, and TearDown unmaps the
// drive and deletes the folder, so a derived fixture with its own SetUp has to call this one
// first. native() and host() spell the same relative name in the two forms, while the read, write
// and existence helpers use the host's files directly, so win32 results are checked independently.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps test processes that run side by side apart, and the counter does
        // the same for tests within one process.
        root_ = std::filesystem::temp_directory_path() /
                ("z64-win32-files-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter.fetch_add(1)));
        // create_directories returns false for a folder that already exists, so a leftover with
        // the same name would fail the assertion below.
        std::filesystem::remove_all(root_);
        ASSERT_TRUE(std::filesystem::create_directories(root_));
        setDrive('Q', root_.c_str(), DRIVE_CDROM);
        SetLastError(ERROR_SUCCESS);
    }
    void TearDown() override {
        setFileFaultHook(nullptr);
        setDrive('Q', nullptr, DRIVE_UNKNOWN);
        std::filesystem::remove_all(root_);
    }

    // The native Z: path of a name under the folder ('\' or '/' inside 'relative' kept).
    std::string native(const std::string& relative = "") const {
        std::string path = "Z:";
        for (char c : root_.string()) path += c == '/' ? '\\' : c;
        return relative.empty() ? path : path + '\\' + relative;
    }
    std::string host(const std::string& relative = "") const {
        return relative.empty() ? root_.string() : root_.string() + '/' + relative;
    }
    void writeHost(const std::string& relative, const std::string& bytes) const {
        std::ofstream out(host(relative), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string readHost(const std::string& relative) const {
        std::ifstream in(host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool hostExists(const std::string& relative) const {
        return std::filesystem::exists(std::filesystem::symlink_status(host(relative)));
    }

private:
    std::filesystem::path root_;
};

}  // namespace win32
