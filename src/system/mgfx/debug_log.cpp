// The leveled debug log, its standard writer and the plain debugger print.
#include "system/mgfx/debug_log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "platform/win32/win32.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

// One word holds both the level bits tested by debugLog and the prefix bits tested by the standard
// writer. Relaxed order is enough because no other data is published through it.
std::atomic<std::uint32_t> g_debugLogMask{kDebugLogAll};
// Not owned: replacing a writer does not delete it, so it must outlive any log call still using
// it. Null selects the standard writer.
std::atomic<IDebugLogWriter*> g_debugLogWriter{nullptr};

constexpr std::int32_t kFirstNamedLevel = 7;
// Indexed by level minus 7, so the order is fixed: level 12 gives index 5, "err1_r", and the last
// entry is level 19.
constexpr const char* kLevelNames[] = {"log",    "info_r", "war1_r", "war2_r", "war3_r",
                                       "err1_r", "err2_r", "info_f", "war1_f", "war2_f",
                                       "war3_f", "err1_f", "err2_f"};
constexpr std::int32_t kLevelCount = static_cast<std::int32_t>(std::size(kLevelNames));

constexpr std::size_t kHexDumpLineBytes = 16;

// vsnprintf cuts what does not fit; a format error leaves an empty text.
void formatText(char (&text)[kDebugLogTextSize], const char* format, std::va_list args) {
    // The array reference keeps sizeof equal to the whole buffer. A cut text returns the length it
    // would have needed, which is not negative, so its beginning is kept.
    if (format == nullptr || std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
}

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// Holds the lock hook installed at entry from construction to destruction.
class LogLockScope {
public:
    // The hook is copied so that the leaving call reaches the same function as the entering one,
    // even if another hook is installed in between.
    LogLockScope() : m_hook(getLockHook()) {
        if (m_hook != nullptr) m_hook(0);
    }
    ~LogLockScope() {
        if (m_hook != nullptr) m_hook(1);
    }
    LogLockScope(const LogLockScope&) = delete;
    LogLockScope& operator=(const LogLockScope&) = delete;

private:
    LockHook m_hook;
};

// The name printed for a level, or null outside 7 to 19.
const char* debugLogLevelName(std::int32_t level) {
    if (level < kFirstNamedLevel || level >= kFirstNamedLevel + kLevelCount) return nullptr;
    return kLevelNames[level - kFirstNamedLevel];
}

}  // namespace

// Emits the line in several pieces, each a separate debugger call; the hook held by debugLog is
// what can keep pieces of different threads apart. Level 12 adds " - err1_r - ", while levels
// without a name skip that part.
void CStandardDebugLogWriter::write(std::int32_t level, std::uint32_t, const char* file,
                                    std::int32_t line, const char* tag, const char* text) {
    if (isDebugLogBitSet(DEBUG_LOG_FILE_LINE)) printDebug("%s(%d):", orEmpty(file), line);
    if (isDebugLogBitSet(DEBUG_LOG_THREAD_ID)) {
        printDebug("(TID:0x%llx):", static_cast<unsigned long long>(win32::GetCurrentThreadId()));
    }
    if (isDebugLogBitSet(DEBUG_LOG_TAG)) printDebug("(%s)", orEmpty(tag));
    if (const char* name = debugLogLevelName(level)) printDebug(" - %s - ", name);
    // Passed as it is, not as a format, so percent signs in the finished message are not
    // interpreted again. No newline is added; the message must bring its own.
    win32::OutputDebugStringA(orEmpty(text));
}

void debugLog(std::int32_t level, std::uint8_t suppress, const char* file, std::int32_t line,
              const char* tag, const char* format, ...) {
    // Levels beyond the mask's 32 bits have no bit and are never written.
    if (level < 0 || level > 31 || suppress != 0) return;
    // Comes after the range check, since shifting by a negative count or by 32 and more is
    // undefined. Filtered messages cost neither the lock nor the formatting.
    if (!isDebugLogBitSet(1u << level)) return;

    LogLockScope lock;
    char text[kDebugLogTextSize];
    std::va_list args;
    va_start(args, format);
    formatText(text, format, args);
    va_end(args);
    // The pointer is loaded once, so the null test and the call see the same writer even if it is
    // replaced meanwhile.
    if (IDebugLogWriter* writer = getDebugLogWriter()) {
        writer->write(level, 0, file, line, tag, text);
    } else {
        CStandardDebugLogWriter standard;
        standard.write(level, 0, file, line, tag, text);
    }
}

// Prints whatever the mask says. 20 bytes give two lines, at offsets 00000000 and 00000010, the
// second with 4 bytes and 12 blank groups; size 0 prints nothing.
void debugLogHexDump(const void* data, std::size_t size) {
    if (data == nullptr) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    LogLockScope lock;
    for (std::size_t start = 0; start < size; start += kHexDumpLineBytes) {
        // 16 "XX " groups, then up to 16 characters and the terminator.
        char body[kHexDumpLineBytes * 3 + kHexDumpLineBytes + 1];
        std::size_t at = 0;
        const std::size_t count = std::min(kHexDumpLineBytes, size - start);
        for (std::size_t i = 0; i < kHexDumpLineBytes; ++i) {
            if (i < count) {
                // Writes three characters and a terminator, which the next group or the text
                // column overwrites. The last group starts at 45 of 65, so there is room.
                std::snprintf(body + at, sizeof body - at, "%.2X ", bytes[start + i]);
            } else {
                std::snprintf(body + at, sizeof body - at, "   ");
            }
            at += 3;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char c = bytes[start + i];
            // A fixed ASCII range, so the result does not depend on the locale. Bytes such as
            // newline or zero become dots and cannot break or end the line.
            body[at++] = c >= 32 && c <= 126 ? static_cast<char>(c) : '.';
        }
        body[at] = '\0';
        printDebug("%.8X %s\n", static_cast<unsigned>(start), body);
    }
}

// Checks no mask and takes no lock hook, so a writer can call it while debugLog already holds the
// hook. Longer texts are cut to the buffer.
void printDebug(const char* format, ...) {
    char text[kDebugLogTextSize];
    std::va_list args;
    va_start(args, format);
    formatText(text, format, args);
    va_end(args);
    win32::OutputDebugStringA(text);
}

// Answers the new mask, not the previous one; a caller who wants to restore the old value must
// read it first.
std::uint32_t setDebugLogMask(std::uint32_t mask) {
    g_debugLogMask.store(mask, std::memory_order_relaxed);
    return mask;
}

std::uint32_t getDebugLogMask() { return g_debugLogMask.load(std::memory_order_relaxed); }

// True when at least one of the given bits is set, not only when all are.
bool isDebugLogBitSet(std::uint32_t bits) { return (getDebugLogMask() & bits) != 0; }

IDebugLogWriter* setDebugLogWriter(IDebugLogWriter* writer) {
    g_debugLogWriter.store(writer);
    return writer;
}

IDebugLogWriter* getDebugLogWriter() { return g_debugLogWriter.load(); }

}  // namespace mgfx
