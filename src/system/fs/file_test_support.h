// Test helpers of the file system: a temporary folder behind a drive letter, a file system in
// its own block, and scripted caller-implemented files that log and can hold the worker.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "system/fs/file_system.h"

namespace mgfx::fstest {

// The operation table of a caller-implemented file whose operations are T's static functions.
template <class T>
S_USER_FILE_OPS userFileOps(std::uint32_t driveKind) {
    S_USER_FILE_OPS table{};
    table.driveKind = driveKind;
    table.open = &T::open;
    table.close = &T::close;
    table.read = &T::read;
    table.write = &T::write;
    table.seek = &T::seek;
    table.getSize = &T::getSize;
    table.getTimes = &T::getTimes;
    table.flush = &T::flush;
    return table;
}

// A fresh host folder, declared as a drive letter of the given type for the scope.
class TempDrive {
public:
    TempDrive(char letter, win32::UINT type) : m_letter(letter) {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("z64-fs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
        win32::setDrive(letter, m_path.c_str(), type);
    }
    ~TempDrive() {
        win32::setDrive(m_letter, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    const std::filesystem::path& host() const { return m_path; }
    // Writes a host file (folders created) and answers its host path.
    std::filesystem::path put(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(m_path / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    char m_letter;
    std::filesystem::path m_path;
};

// A file system created in a block of its own; destroyed at the end of the scope.
class FileSystemInBlock {
public:
    explicit FileSystemInBlock(const S_FILE_SYSTEM_CONFIG& config)
        : m_block(CFileSystem::getRequiredMemory(&config)) {
        result = CFileSystem::create(&fs, &config, m_block.data(), m_block.size());
    }
    ~FileSystemInBlock() {
        if (fs != nullptr) {
            EXPECT_EQ(CFileSystem::destroy(fs), m_block.data());
        }
    }
    FileSystemInBlock(const FileSystemInBlock&) = delete;
    FileSystemInBlock& operator=(const FileSystemInBlock&) = delete;
    CFileSystem* operator->() const { return fs; }

    CFileSystem* fs = nullptr;
    int result = 0;

private:
    std::vector<unsigned char> m_block;
};

// Caller-implemented files whose contents are a byte pattern. Every call is logged in order;
// a read or write can be held inside the worker until the test releases it.
class ScriptedFiles {
public:
    friend S_USER_FILE_OPS userFileOps<ScriptedFiles>(std::uint32_t driveKind);
    struct Call {
        int file;
        char op;  // 'o'pen, 'c'lose, 'r'ead, 'w'rite, 's'eek, 'f'lush
        std::uint64_t offset;
        std::uint64_t size;
    };
    struct File {
        std::uint64_t size;
        std::uint64_t position;
    };

    // A file of 'size' bytes; its path for openUser is its index.
    std::string add(std::uint64_t size) {
        std::lock_guard lock(m_mutex);
        m_files.push_back(File{size, 0});
        return std::to_string(m_files.size() - 1);
    }
    S_USER_FILE_OPS ops(std::uint32_t driveKind) const {
        return userFileOps<ScriptedFiles>(driveKind);
    }
    std::uintptr_t data() { return reinterpret_cast<std::uintptr_t>(this); }

    std::vector<Call> calls(char op = 0) {
        std::lock_guard lock(m_mutex);
        std::vector<Call> out;
        for (const Call& c : m_calls) {
            if (op == 0 || c.op == op) out.push_back(c);
        }
        return out;
    }
    // The next read or write of 'file' waits inside the worker until release().
    void holdNext(int file) {
        std::lock_guard lock(m_mutex);
        m_holdFile = file;
        m_held = false;
        m_released = false;
    }
    // Waits until the held call has started (bounded so a failing test cannot hang).
    bool waitHeld() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_held; });
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }
    // The next read of any file answers 'error' (non-zero) or, with error 0, 'count' bytes.
    void failNextRead(int error, std::uint64_t count) {
        std::lock_guard lock(m_mutex);
        m_failError = error;
        m_failCount = count;
        m_failArmed = true;
    }
    int openCount() {
        std::lock_guard lock(m_mutex);
        return m_openFiles;
    }

private:
    static ScriptedFiles& self(std::uintptr_t data) {
        return *reinterpret_cast<ScriptedFiles*>(data);
    }
    static int index(std::uintptr_t handle) { return static_cast<int>(handle) - 1; }

    void log(int file, char op, std::uint64_t offset, std::uint64_t size) {
        m_calls.push_back(Call{file, op, offset, size});
    }
    void holdIfAsked(std::unique_lock<std::mutex>& lock, int file) {
        if (m_holdFile != file) return;
        m_holdFile = -1;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released; });
    }

    static int open(const char* path, std::uint32_t, std::uintptr_t* handle, std::uintptr_t data) {
        ScriptedFiles& s = self(data);
        std::lock_guard lock(s.m_mutex);
        const int file = std::atoi(path);
        if (file < 0 || file >= static_cast<int>(s.m_files.size())) return FS_ERR_SYSTEM;
        s.m_files[file].position = 0;
        s.log(file, 'o', 0, 0);
        ++s.m_openFiles;
        *handle = static_cast<std::uintptr_t>(file) + 1;
        return 0;
    }
    static int close(std::uintptr_t handle, std::uintptr_t data) {
        ScriptedFiles& s = self(data);
        std::lock_guard lock(s.m_mutex);
        s.log(index(handle), 'c', 0, 0);
        --s.m_openFiles;
        return 0;
    }
    static int transfer(std::uintptr_t handle, void* buffer, std::uint64_t size,
                        std::uint64_t* count, std::uintptr_t data, char op) {
        ScriptedFiles& s = self(data);
        std::unique_lock lock(s.m_mutex);
        const int file = index(handle);
        File& f = s.m_files[file];
        s.log(file, op, f.position, size);
        s.holdIfAsked(lock, file);
        std::uint64_t n = size;
        if (op == 'r' && s.m_failArmed) {
            s.m_failArmed = false;
            if (s.m_failError != 0) return s.m_failError;
            n = s.m_failCount;
        }
        if (op == 'r') {
            n = std::min(n, f.position < f.size ? f.size - f.position : 0);
            auto* bytes = static_cast<unsigned char*>(buffer);
            // Only the first byte of a chunk is filled: enough to check where it came from.
            if (n != 0) bytes[0] = static_cast<unsigned char>(f.position / 4096);
        } else {
            f.size = std::max(f.size, f.position + n);
        }
        f.position += n;
        *count = n;
        return 0;
    }
    static int read(std::uintptr_t handle, void* buffer, std::uint64_t size, std::uint64_t* count,
                    std::uintptr_t data) {
        return transfer(handle, buffer, size, count, data, 'r');
    }
    static int write(std::uintptr_t handle, const void* buffer, std::uint64_t size,
                     std::uint64_t* count, std::uintptr_t data) {
        return transfer(handle, const_cast<void*>(buffer), size, count, data, 'w');
    }
    static int seek(std::uintptr_t handle, std::int64_t offset, int origin, std::uint64_t* position,
                    std::uintptr_t data) {
        ScriptedFiles& s = self(data);
        std::lock_guard lock(s.m_mutex);
        File& f = s.m_files[index(handle)];
        if (origin != 0 || offset < 0) return FS_ERR_INVALID_ARGUMENT;
        f.position = static_cast<std::uint64_t>(offset);
        s.log(index(handle), 's', f.position, 0);
        *position = f.position;
        return 0;
    }
    static int getSize(std::uintptr_t handle, std::uint64_t* size, std::uintptr_t data) {
        ScriptedFiles& s = self(data);
        std::lock_guard lock(s.m_mutex);
        *size = s.m_files[index(handle)].size;
        return 0;
    }
    static int getTimes(std::uintptr_t, S_FILE_TIME* created, S_FILE_TIME* written,
                        S_FILE_TIME* accessed, std::uintptr_t) {
        *created = *written = *accessed = S_FILE_TIME{2024, 5, 6, 7, 8, 9, 0};
        return 0;
    }
    static int flush(std::uintptr_t handle, std::uintptr_t data) {
        ScriptedFiles& s = self(data);
        std::lock_guard lock(s.m_mutex);
        s.log(index(handle), 'f', 0, 0);
        return 0;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<File> m_files;
    std::vector<Call> m_calls;
    int m_holdFile = -1;
    bool m_held = false;
    bool m_released = false;
    bool m_failArmed = false;
    int m_failError = 0;
    std::uint64_t m_failCount = 0;
    int m_openFiles = 0;
};

}  // namespace mgfx::fstest
