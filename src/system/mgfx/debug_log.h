// The graphics library's leveled debug log: lines of levels 7 to 19 written to the debugger
// output under a process-wide mask (bit n lets level n through; bits 0 to 2 add the file and
// line, thread-id and tag prefixes; 0 mutes the log), through a replaceable writer. Callers
// that mute it for a stretch save the mask and restore it. Any thread may log; the lock hook
// keeps the lines of several threads apart. printDebug is a plain formatted debugger print.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

// Every kind on.
inline constexpr std::uint32_t kDebugLogAll = 0xFFFFFFFFu;
inline constexpr std::uint32_t DEBUG_LOG_FILE_LINE = 1u << 0;
inline constexpr std::uint32_t DEBUG_LOG_THREAD_ID = 1u << 1;
inline constexpr std::uint32_t DEBUG_LOG_TAG = 1u << 2;
// Messages are formatted into this many bytes (longer ones are cut to one less).
inline constexpr std::size_t kDebugLogTextSize = 1024;

class IDebugLogWriter {
public:
    virtual ~IDebugLogWriter() = default;
    // reserved is always 0.
    virtual void write(std::int32_t level, std::uint32_t reserved, const char* file,
                       std::int32_t line, const char* tag, const char* text) = 0;
};

// Writes the prefixes the mask asks for, " - <level name> - " and the text, each as its own
// debugger string.
class CStandardDebugLogWriter : public IDebugLogWriter {
public:
    void write(std::int32_t level, std::uint32_t reserved, const char* file, std::int32_t line,
               const char* tag, const char* text) override;
};

// Writes one line of the level unless its mask bit is clear or suppress is non-zero. Add the
// newline to the format.
void debugLog(std::int32_t level, std::uint8_t suppress, const char* file, std::int32_t line,
              const char* tag, const char* format, ...) __attribute__((format(printf, 6, 7)));

// Writes size bytes as lines of 16 ("%.2X " each, then the printable ones) under the lock hook.
void debugLogHexDump(const void* data, std::size_t size);

// Formats into 1024 bytes and passes the text to the debugger output; no mask, no lock.
void printDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Answers the mask set.
std::uint32_t setDebugLogMask(std::uint32_t mask);
std::uint32_t getDebugLogMask();
// True when any of the bits is set in the mask.
bool isDebugLogBitSet(std::uint32_t bits);

// Installs the writer (null: the standard one) and answers it.
IDebugLogWriter* setDebugLogWriter(IDebugLogWriter* writer);
IDebugLogWriter* getDebugLogWriter();

}  // namespace mgfx
