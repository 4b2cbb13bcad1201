// Test fixture of the framework: a temporary documents folder with an optional settings file,
// small heaps, a scripted Direct3D factory, instant sleeps and the step trace in one log; and a
// capture of the debug output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/framework_services.h"
#include "platform/d3d9/d3d9.h"
#include "platform/steam/steam.h"
#include "platform/win32/win32.h"
#include "testing/platform_hooks.h"

namespace vantor::framework_test {

// One log for the framework's steps and the test's own entries (any thread).
class StepLog {
public:
    static StepLog& instance() {
        static StepLog log;
        return log;
    }
    static void trace(const char* step) { instance().add(step); }
    void add(const std::string& entry) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_entries.push_back(entry);
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<std::string> out;
        out.swap(m_entries);
        return out;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_entries;
};

// Everything written to the debug output while it lives; the output is on meanwhile.
class DebugCapture {
public:
    DebugCapture() {
        text().clear();
        win32::setDebugOutputHook(&add);
        setDebugOutput(true);
    }
    ~DebugCapture() {
        setDebugOutput(false);
        win32::setDebugOutputHook(nullptr);
    }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::string take() {
        std::lock_guard hold(lock());
        return std::exchange(text(), std::string());
    }

private:
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static std::string& text() {
        static std::string t;
        return t;
    }
    static void add(const char* line) {
        std::lock_guard hold(lock());
        text() += line;
    }
};

inline HeapSizes smallHeapSizes() { return {4 << 20, 4 << 20, 2 << 20, 2 << 20, 1 << 20}; }

class FrameworkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("z64-framework-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder / "docs");
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) oldDocuments = old;
        ::setenv("XDG_DOCUMENTS_DIR", (folder / "docs").c_str(), 1);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        steam::resetSteam();
        StepLog::instance().take();
        setFrameworkTrace(&StepLog::trace);
    }

    void TearDown() override {
        setFrameworkTrace(nullptr);
        if (factory) factory->Release();
        steam::resetSteam();
        win32::setDisplayModes(nullptr, 0);
        win32::resetWindowSystem();
        if (oldDocuments) {
            ::setenv("XDG_DOCUMENTS_DIR", oldDocuments->c_str(), 1);
        } else {
            ::unsetenv("XDG_DOCUMENTS_DIR");
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes the settings file with the given lines.
    void writeSettings(const std::string& text) {
        const std::filesystem::path dir = folder / "docs" / "Harbeck" / "Z64";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "Z64Config.ini") << text;
    }

    // Makes the framework ready for initialize: small heaps and the scripted factory.
    void prepare(VNFramework& framework) {
        framework.setHeapSizes(smallHeapSizes());
        framework.displayParams().device.direct3D = factory;
    }

    // The framework's threads poll with Sleep; a short rest keeps them from taking the
    // processor from the threads they wait for.
    z64test::InstantSleep sleep{std::chrono::microseconds(50)};
    std::filesystem::path folder;
    std::optional<std::string> oldDocuments;
    d3d9::IDirect3D9* factory = nullptr;
};

}  // namespace vantor::framework_test
