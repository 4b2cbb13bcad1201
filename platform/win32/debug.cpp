// Debugger output (standard error unless quiet), detection through the tracer field of the
// process status, and breaks.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

std::atomic<DebugOutputHook> g_debugOutput{nullptr};
std::atomic<DebuggerPresentHook> g_debuggerPresent{nullptr};
std::atomic<DebugBreakHook> g_debugBreak{nullptr};

// The status file is read with plain system calls so that this works in any context
// (no allocation, no stdio lock).
bool tracerAttached() {
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[4096];
    std::size_t used = 0;
    while (used < sizeof text - 1) {
        ssize_t got = read(fd, text + used, sizeof text - 1 - used);
        if (got <= 0) break;
        used += static_cast<std::size_t>(got);
    }
    close(fd);
    text[used] = '\0';
    static constexpr char kField[] = "\nTracerPid:";
    const char* at = std::strstr(text, kField);
    if (at == nullptr) return false;
    at += sizeof kField - 1;
    while (*at == ' ' || *at == '\t') ++at;
    return *at >= '1' && *at <= '9';  // a pid without leading zero; "0" means none
}

// Z64_QUIET=1 keeps debugger output off standard error.
bool quiet() {
    const char* text = std::getenv("Z64_QUIET");
    return text != nullptr && text[0] == '1' && text[1] == '\0';
}

}  // namespace

void OutputDebugStringA(const char* text) {
    if (text == nullptr) return;
    if (DebugOutputHook hook = g_debugOutput.load()) {
        hook(text);
        return;
    }
    if (quiet()) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void setDebugOutputHook(DebugOutputHook hook) { g_debugOutput.store(hook); }

BOOL IsDebuggerPresent() {
    if (DebuggerPresentHook hook = g_debuggerPresent.load()) return hook() ? TRUE : FALSE;
    return tracerAttached() ? TRUE : FALSE;
}

void DebugBreak() {
    if (DebugBreakHook hook = g_debugBreak.load()) {
        hook();
        return;
    }
    std::raise(SIGTRAP);
}

void setDebuggerPresentHook(DebuggerPresentHook hook) { g_debuggerPresent.store(hook); }
void setDebugBreakHook(DebugBreakHook hook) { g_debugBreak.store(hook); }

}  // namespace win32
