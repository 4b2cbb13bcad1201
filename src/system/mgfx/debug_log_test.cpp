// The debug log: the mask, the pieces a line writes, the writer, the lock hook and lines from
// two threads.
#include "system/mgfx/debug_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32.h"
#include "system/mgfx/system_test_support.h"

namespace mgfx {
namespace {

// Checks the debug log by hooking the debugger output and comparing the exact strings, in order,
// that each call sends there. The single-thread fixture swaps out the lock hook and writer, so a
// test sees just the pieces it asked for; the two-thread fixture keeps the system's own lock hook
// and checks that it holds lines together. Strings, hook calls and writer calls share one captured
// list, which makes their relative order testable. The mask, writer and hooks are process-wide, so
// each test puts back what it changes; this first one relies on that, as it expects the full mask
// on entry.
TEST(DebugLogMaskTest, StartsFullAndKeepsWhatIsSetUntilRestored) {
    const std::uint32_t saved = mgfx::getDebugLogMask();
    EXPECT_EQ(saved, mgfx::kDebugLogAll);
    for (std::uint32_t mask : {0u, 0x5u, 0x80000000u}) {
        // The setter answers the new mask, not the one it replaced, so the old value has to be
        // read beforehand.
        EXPECT_EQ(mgfx::setDebugLogMask(mask), mask);
        EXPECT_EQ(mgfx::getDebugLogMask(), mask);
    }
    mgfx::setDebugLogMask(saved);
    EXPECT_EQ(mgfx::getDebugLogMask(), mgfx::kDebugLogAll);
}

namespace debug_log_test {

// Sets bits 1, 2, 12, 13, 18 and 19: the thread-id and tag prefixes and levels 12, 13, 18 and 19.
// Bit 0 is clear, so lines under this mask carry no file and line.
constexpr std::uint32_t kStartUpMask = 0xC3006u;

// Debugger strings and lock-hook calls in the order they happened.
std::mutex gCaptureMutex;
// Guarded by gCaptureMutex, since the output hook runs on whichever thread is logging. It is a
// global because the hooks are plain functions without a context argument.
std::vector<std::string> gCaptured;

void captureOutput(const char* text) {
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    gCaptured.emplace_back(text);
}

// Gives the other thread a chance to run between the pieces of a line.
void captureOutputAndYield(const char* text) {
    // The capture mutex is released again when this returns, so the yield happens without it and
    // the other thread is free to add a piece. Yielding while holding it would hide interleaving.
    captureOutput(text);
    std::this_thread::yield();
}

// leave is 0 on entering and non-zero on leaving.
void recordLockHook(std::uint8_t leave) {
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    gCaptured.emplace_back(leave == 0 ? "<enter>" : "<leave>");
}

// Empties the list while answering it, so each check starts from nothing; the fixtures also call
// it just to drop leftovers.
std::vector<std::string> takeCaptured() {
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    std::vector<std::string> out;
    out.swap(gCaptured);
    return out;
}

// Must run on the thread whose lines are to be recognised, as it uses the current thread's id.
std::string threadPrefix() {
    char text[64];
    std::snprintf(text, sizeof text,
                  "(TID:0x%llx):", static_cast<unsigned long long>(win32::GetCurrentThreadId()));
    return text;
}

class RecordingWriter : public IDebugLogWriter {
public:
    // Holds copies of the strings, so a call can still be checked after debugLog has returned and
    // its text buffer is gone.
    struct Call {
        std::int32_t level;
        std::uint32_t reserved;
        std::string file;
        std::int32_t line;
        std::string tag;
        std::string text;
    };
    void write(std::int32_t level, std::uint32_t reserved, const char* file, std::int32_t line,
               const char* tag, const char* text) override {
        calls.push_back({level, reserved, file, line, tag, text});
        // Leaves a mark in the shared list, which shows where the writer ran relative to the lock
        // hook.
        captureOutput("<writer>");
    }
    std::vector<Call> calls;
};

// Captures the debugger output; restores the mask, writer and lock hook afterwards.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedMask = getDebugLogMask();
        // setLockHook answers the hook it replaces, unlike the mask and writer setters, which
        // answer the new value.
        savedHook = setLockHook(nullptr);
        setDebugLogWriter(nullptr);
        takeCaptured();
        win32::setDebugOutputHook(&captureOutput);
    }
    void TearDown() override {
        win32::setDebugOutputHook(nullptr);
        // A test's RecordingWriter is a local that is already destroyed here, so the log must stop
        // pointing at it before anything else is logged.
        setDebugLogWriter(nullptr);
        setLockHook(savedHook);
        setDebugLogMask(savedMask);
        takeCaptured();
    }
    std::uint32_t savedMask = 0;
    LockHook savedHook = nullptr;
};

TEST_F(DebugLogTest, MaskLevelAndSuppressDecideThePiecesOfALine) {
    const std::string tid = threadPrefix();
    struct Case {
        std::uint32_t mask;
        std::int32_t level;
        std::uint8_t suppress;
        std::vector<std::string> expected;
    };
    // Under kStartUpMask, level 8 writes nothing because bit 8 is clear, while level 12 gives
    // thread id, tag, level name and text. The 0x80 row shows that every non-zero suppress value
    // counts, not just 1.
    const Case cases[] = {
        {kStartUpMask, 8, 0, {}},
        {kStartUpMask, 12, 0, {tid, "(chara)", " - err1_r - ", "lost 3\n"}},
        {kStartUpMask, 19, 0, {tid, "(chara)", " - err2_f - ", "lost 3\n"}},
        {kStartUpMask, 12, 1, {}},
        {kStartUpMask, 12, 0x80, {}},
        {0u, 12, 0, {}},
        {0u, 7, 0, {}},
        {(1u << 0) | (1u << 12), 12, 0, {"model.cpp(42):", " - err1_r - ", "lost 3\n"}},
        {kDebugLogAll, 7, 0, {"model.cpp(42):", tid, "(chara)", " - log - ", "lost 3\n"}},
        {1u << 14, 14, 0, {" - info_f - ", "lost 3\n"}},
        // A level without a name has its bit but no level piece.
        {kDebugLogAll, 20, 0, {"model.cpp(42):", tid, "(chara)", "lost 3\n"}},
        // Levels outside the mask's bits are never written.
        {kDebugLogAll, 32, 0, {}},
        {kDebugLogAll, -1, 0, {}},
    };
    for (const Case& c : cases) {
        // suppress is widened to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << std::hex << c.mask << std::dec << " level " << c.level
                                        << " suppress " << int{c.suppress});
        setDebugLogMask(c.mask);
        debugLog(c.level, c.suppress, "model.cpp", 42, "chara", "lost %d\n", 3);
        EXPECT_EQ(takeCaptured(), c.expected);
    }
}

TEST_F(DebugLogTest, BitQueriesAnswerAnyOfTheBits) {
    setDebugLogMask(kStartUpMask);
    EXPECT_TRUE(isDebugLogBitSet(DEBUG_LOG_THREAD_ID));
    // One matching bit is enough: bit 0 is clear in the mask, but bit 2 is set.
    EXPECT_TRUE(isDebugLogBitSet(DEBUG_LOG_FILE_LINE | DEBUG_LOG_TAG));
    EXPECT_FALSE(isDebugLogBitSet(DEBUG_LOG_FILE_LINE));
    EXPECT_FALSE(isDebugLogBitSet(1u << 8));
    EXPECT_FALSE(isDebugLogBitSet(0));
    EXPECT_TRUE(isDebugLogBitSet(1u << 19));
}

TEST_F(DebugLogTest, LongMessagesAreCutTo1023Characters) {
    setDebugLogMask(1u << 12);
    const std::string longText(3000, 'x');
    debugLog(12, 0, "f", 1, "t", "%s", longText.c_str());
    std::vector<std::string> pieces = takeCaptured();
    // With just bit 12 set there are no prefixes, so the line is two pieces: the level name and
    // the text.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1], std::string(1023, 'x'));

    // The 3000 characters alone fill the buffer, so "|tail" falls behind the cut.
    printDebug("%s|%s", longText.c_str(), "tail");
    pieces = takeCaptured();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], std::string(1023, 'x'));
    // Text is passed as text: a '%' in an argument is not formatted again.
    debugLog(12, 0, "f", 1, "t", "%s", "100%s %d");
    EXPECT_EQ(takeCaptured().back(), "100%s %d");
}

TEST_F(DebugLogTest, AnInstalledWriterReceivesTheLineInsteadOfTheDebugger) {
    RecordingWriter writer;
    EXPECT_EQ(setDebugLogWriter(&writer), &writer);
    EXPECT_EQ(getDebugLogWriter(), &writer);
    setDebugLogMask(kStartUpMask);
    debugLog(13, 0, "scene.cpp", 7, "fx", "pack %s missing\n", "012");
    // Bit 8 is clear, so this line is dropped before it reaches the writer.
    debugLog(8, 0, "scene.cpp", 8, "fx", "muted\n");
    ASSERT_EQ(writer.calls.size(), 1u);
    const RecordingWriter::Call& call = writer.calls[0];
    EXPECT_EQ(call.level, 13);
    EXPECT_EQ(call.reserved, 0u);
    EXPECT_EQ(call.file, "scene.cpp");
    EXPECT_EQ(call.line, 7);
    EXPECT_EQ(call.tag, "fx");
    EXPECT_EQ(call.text, "pack 012 missing\n");
    EXPECT_EQ(takeCaptured(), std::vector<std::string>{"<writer>"});

    // Null puts the standard writer back.
    EXPECT_EQ(setDebugLogWriter(nullptr), nullptr);
    debugLog(13, 0, "scene.cpp", 9, "fx", "again\n");
    // Thread id, tag, level name and text, each its own string.
    EXPECT_EQ(takeCaptured().size(), 4u);
    EXPECT_EQ(writer.calls.size(), 1u);
}

TEST_F(DebugLogTest, TheLockHookIsEnteredBeforeAndLeftAfterEachLine) {
    setLockHook(&recordLockHook);
    setDebugLogMask((1u << 12) | DEBUG_LOG_TAG);
    debugLog(12, 0, "f", 1, "a", "one\n");
    // Neither this line nor the masked one below shows up in the list, not even as enter and
    // leave: the decision to drop a line falls before the hook is called.
    debugLog(12, 1, "f", 1, "a", "suppressed\n");
    debugLog(9, 0, "f", 1, "a", "masked\n");
    RecordingWriter writer;
    setDebugLogWriter(&writer);
    debugLog(12, 0, "f", 1, "b", "two\n");
    EXPECT_EQ(takeCaptured(),
              (std::vector<std::string>{"<enter>", "(a)", " - err1_r - ", "one\n", "<leave>",
                                        "<enter>", "<writer>", "<leave>"}));

    // The hex dump holds the hook around all of its lines.
    const unsigned char bytes[18] = {'A', 'b', '~', ' ', 0x1F, 0x7F, 0x80, 0xFF, '0',
                                     '1', '2', '3', '4', '5',  '6',  '7',  '8',  '9'};
    // 18 bytes give one full line and one of two bytes, whose 14 missing bytes are padded with
    // three spaces each so that the text column lines up. 0x1F, 0x7F, 0x80 and 0xFF print as dots,
    // the space and '~' as themselves. The recording writer is still installed, yet no "<writer>"
    // appears: the dump goes straight to the debugger.
    debugLogHexDump(bytes, sizeof bytes);
    EXPECT_EQ(takeCaptured(),
              (std::vector<std::string>{
                  "<enter>",
                  "00000000 41 62 7E 20 1F 7F 80 FF 30 31 32 33 34 35 36 37 Ab~ ....01234567\n",
                  "00000010 38 39 " + std::string(14 * 3, ' ') + "89\n", "<leave>"}));
}

// Each thread's lines: four pieces in a row, its own thread id and tag, its texts in order.
void checkLinesAreWhole(const std::vector<std::string>& pieces,
                        const std::vector<std::string>& prefixes, int linesPerThread) {
    ASSERT_EQ(pieces.size(), prefixes.size() * linesPerThread * 4u);
    std::vector<int> next(prefixes.size(), 0);
    for (std::size_t i = 0; i < pieces.size(); i += 4) {
        // prefixes.size() means not found; the assertion below stops before it can be used as an
        // index.
        std::size_t who = prefixes.size();
        for (std::size_t k = 0; k < prefixes.size(); ++k) {
            if (pieces[i] == prefixes[k]) who = k;
        }
        ASSERT_LT(who, prefixes.size()) << "piece " << i << ": " << pieces[i];
        const std::string name = std::string(1, static_cast<char>('A' + who));
        ASSERT_EQ(pieces[i + 1], "(" + name + ")") << "piece " << i + 1;
        ASSERT_EQ(pieces[i + 2], " - err1_r - ") << "piece " << i + 2;
        // The counter runs per thread, so the two threads may alternate in any pattern, but each
        // must deliver its own lines as 0, 1, 2 and so on.
        ASSERT_EQ(pieces[i + 3], name + " " + std::to_string(next[who]++) + "\n")
            << "piece " << i + 3;
    }
    for (int n : next) EXPECT_EQ(n, linesPerThread);
}

class DebugLogThreadTest : public SystemFixture {
protected:
    void SetUp() override {
        // Runs first so that the system and its lock hook exist; whatever start-up logs is then
        // dropped before capturing begins.
        SystemFixture::SetUp();
        savedMask = getDebugLogMask();
        takeCaptured();
        win32::setDebugOutputHook(&captureOutputAndYield);
    }
    void TearDown() override {
        // Capturing stops before the system is torn down, so shut-down output does not land in the
        // list.
        win32::setDebugOutputHook(nullptr);
        setDebugLogMask(savedMask);
        takeCaptured();
        SystemFixture::TearDown();
    }
    std::uint32_t savedMask = 0;
};

TEST_F(DebugLogThreadTest, LinesFromTwoThreadsNeverInterleave) {
    ASSERT_EQ(getLockHook(), &lockHook);  // the system's log lock
    setDebugLogMask(kStartUpMask);
    constexpr int kLines = 400;
    std::vector<std::string> prefixes(2);
    // Releases both threads together, once each has stored its prefix, so that their loops
    // overlap.
    std::latch start(2);
    auto writeLines = [&](int who) {
        // Each thread writes its own element of a vector that is not resized, so no lock is
        // needed; the elements are read after the joins.
        prefixes[static_cast<std::size_t>(who)] = threadPrefix();
        const char tag[2] = {static_cast<char>('A' + who), '\0'};
        start.arrive_and_wait();
        for (int i = 0; i < kLines; ++i) debugLog(12, 0, "t.cpp", i, tag, "%s %d\n", tag, i);
    };
    std::thread first(writeLines, 0);
    std::thread second(writeLines, 1);
    first.join();
    second.join();
    // Lines are attributed by this prefix, so equal ones would make the check below meaningless.
    ASSERT_NE(prefixes[0], prefixes[1]);
    checkLinesAreWhole(takeCaptured(), prefixes, kLines);
}

}  // namespace debug_log_test
}  // namespace
}  // namespace mgfx
