// The debugger output (what the program writes to standard error) gathered while a capture
// lives, for tests of the lines a loader writes. One capture at a time; any thread may write.
#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "platform/win32/win32.h"

namespace z64test {

class DebugOutputCapture {
public:
    DebugOutputCapture() {
        take();
        win32::setDebugOutputHook(&add);
    }
    ~DebugOutputCapture() { win32::setDebugOutputHook(nullptr); }
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    // The text since the capture began or the last take.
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

}  // namespace z64test
