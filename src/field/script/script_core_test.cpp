// The script engine on the framework's heaps with scripts in a mounted temporary folder.
#include "field/script/script_core.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/framework/framework.h"
#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/script/event_data.h"
#include "field/script/script_test_support.h"
#include "platform/win32/win32.h"
#include "save/state/event_bridges.h"
#include "script/api.h"
#include "script/bind/sqrat.h"
#include "script/host.h"
#include "system/fs/file_system.h"
#include "system/mgfx/system.h"
#include "testing/mounted_folder.h"
#include "testing/script_file_writer.h"

namespace script_core_test {

using nspSQ::programMacro;
using nspSQ::ScriptCore;

// Reads of files through the platform layer while installed (the file layer's disc reads), with
// the sizes asked for in order.
std::atomic<int> g_fileReads{0};
// The counter is atomic and the list is locked, so the hook may be entered from more than one
// thread.
std::mutex g_readSizesLock;
std::vector<std::uint32_t> g_readSizes;
win32::DWORD countFileReads(bool write, win32::HANDLE, win32::DWORD bytes, win32::DWORD*) {
    if (!write) {
        ++g_fileReads;
        std::lock_guard hold(g_readSizesLock);
        g_readSizes.push_back(bytes);
    }
    // Answering 0 lets the real read go ahead: scripts loaded while the hook is installed still
    // compile from their files.
    return 0;
}

// The text without the compile error lines ("ROOT:Script/... : error ...\n").
std::string withoutCompileErrors(std::string text) {
    // Cuts from the path to the end of its line, newline included, and keeps what was printed
    // before it: "utility;ROOT:Script/a.nut : error\nmacro_battle;" becomes
    // "utility;macro_battle;". A last line without a newline is cut to the end of the text. Each
    // pass removes at least the path it found, so the loop ends.
    for (std::size_t at; (at = text.find("ROOT:Script/")) != std::string::npos;) {
        const std::size_t end = text.find('\n', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return text;
}

// `user` is the fixture's `printed` string, registered together with this function in makeCore.
void appendPrinted(void* user, const char* text, std::size_t length) {
    static_cast<std::string*>(user)->append(text, length);
}

// Gives each test its own heaps, a mounted script folder and an initialised core. Tests write
// script files, drive the core, and compare its answers with the text collected in `printed`.
class ScriptCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // system block, main, default, unaligned, sound
        ASSERT_NO_FATAL_FAILURE(
            root.open(framework, {2 << 20, 1 << 20, 4 << 20, 8 << 20, 1 << 20}));
        folder = root.folder;
        // Taken before the core exists, so that TearDown can compare against a heap without a
        // machine.
        unalignedAtStart = unalignedUsed();
        makeCore();
    }

    void TearDown() override {
        // The hook and the bridge are taken out first, because a failed ASSERT can leave a test
        // before it does so itself. A bridge is a local of the test body and already destroyed by
        // now, so the registered pointer must not be used again.
        win32::setFileFaultHook(nullptr);
        setEventBridgeServices(nullptr);
        // The core goes before the measurement and before root.close(), since its machine, entries
        // and scripts live on the framework's heaps.
        core.reset();
        // Every byte of the machine went back to its heap.
        EXPECT_EQ(unalignedUsed(), unalignedAtStart);
        root.close();
    }

    // The test's sink replaces the core's print function unless asked not to.
    void makeCore(bool sink = true) {
        // The assignment builds the new core before it drops the old one. A test that wants a
        // second core therefore calls core.reset() first, so that only one singleton instance
        // exists at a time.
        core = std::make_unique<ScriptCore>();
        ASSERT_TRUE(core->initialize());
        vm = core->getVM();
        // Has to follow initialize, which installs the discarding print function itself.
        if (sink) sq::setPrintFunction(*vm, &appendPrinted, &printed);
    }

    std::size_t unalignedUsed() const {
        return framework.measureHeapUsage().used[vantor::HeapUsage::UNALIGNED];
    }

    void write(const std::string& name, const std::string& text) {
        // The Bytes encoding keeps the file as long as the text; the start-up test relies on this
        // when it recognises files by their size.
        ASSERT_TRUE(z64test::writeScriptFile(
            folder / "Script" / (name + ".nut"),
            z64test::encodeScriptText(text, z64test::ScriptTextEncoding::Bytes)));
    }

    // Empties the sink while reading it, so each check sees only what was printed since the
    // previous one.
    std::string takePrinted() { return std::exchange(printed, std::string()); }

    vantor::VNFramework framework;
    script_test_support::ScriptRoot root;
    std::filesystem::path folder;
    std::size_t unalignedAtStart = 0;
    std::unique_ptr<ScriptCore> core;
    sq::VM* vm = nullptr;
    std::string printed;
};

// ---- Loading and running ------------------------------------------------------------------------

TEST_F(ScriptCoreTest, LoadsOnceRunsFreshLocalsAndKeepsRootGlobals) {
    EXPECT_EQ(core->loadScript("", 1), 3);
    // The same 3 has another meaning here: for runScript it says that the name has no entry.
    EXPECT_EQ(core->runScript("counter"), 3);

    // The script counts its runs in a root table slot and adds one to a fresh local. The slot
    // lives on between runs and the local does not, hence 11:1 and then 11:2.
    write("counter",
          "if (!(\"runs\" in getroottable())) ::runs <- 0;\n"
          "::runs += 1;\n"
          "local fresh = 10;\n"
          "fresh += 1;\n"
          "print(fresh + \":\" + ::runs + \";\");\n");
    win32::setFileFaultHook(&countFileReads);
    g_fileReads = 0;
    EXPECT_EQ(core->loadScript("counter", 1), 0);
    // Proves that the hook sees the loader's reads; without this the zero expected further down
    // would mean nothing.
    EXPECT_GT(g_fileReads.load(), 0);
    // A second load neither reads the file nor compiles its new text.
    write("counter", "print(\"changed\");");
    g_fileReads = 0;
    EXPECT_EQ(core->loadScript("counter", 0), 0);
    EXPECT_EQ(g_fileReads.load(), 0);
    win32::setFileFaultHook(nullptr);
    // The second load asked for keep 0, but the first load's value stands.
    EXPECT_EQ(core->scripts().at("counter")->keep, 1);

    EXPECT_EQ(core->runScript("counter"), 0);
    EXPECT_EQ(core->runScript("counter"), 0);
    EXPECT_EQ(takePrinted(), "11:1;11:2;");

    // A missing file is an empty script that runs and does nothing.
    EXPECT_EQ(core->loadScript("ghost", 0), 0);
    EXPECT_EQ(core->runScript("ghost"), 0);
    EXPECT_EQ(takePrinted(), "");
}

TEST_F(ScriptCoreTest, ASyntaxErrorMakesNoEntryAndCompilesAgainOnTheNextLoad) {
    write("broken", "function (");
    EXPECT_EQ(core->loadScript("broken", 1), 1);
    EXPECT_FALSE(core->isLoaded("broken"));
    EXPECT_EQ(core->runScript("broken"), 3);
    // The compile error reached the handler, printed through the print function.
    EXPECT_NE(takePrinted().find("ROOT:Script/broken.nut line = (1)"), std::string::npos);

    write("broken", "print(\"mended\");");
    // The failed load left no entry behind, so this one reads the file again and gets the new
    // text.
    EXPECT_EQ(core->loadScript("broken", 1), 0);
    EXPECT_EQ(core->runScript("broken"), 0);
    EXPECT_EQ(takePrinted(), "mended");
}

TEST_F(ScriptCoreTest, FailingRunsAnswerTwoReportAndKeepTheStackHeight) {
    write("fails", "local a = 1;\nthrow \"boom\";\n");
    ASSERT_EQ(core->loadScript("fails", 0), 0);
    // Taken after the load, so only the runs can move it.
    const std::size_t height = sq::stackHeight(*vm);
    EXPECT_EQ(core->runScript("fails"), 2);
    const std::string report = takePrinted();
    EXPECT_NE(report.find("AN ERROR HAS OCCURRED [boom]"), std::string::npos) << report;
    EXPECT_NE(report.find("CALLSTACK"), std::string::npos);
    // Many failures in a row make a leak visible: a single slot left behind by each run would put
    // the height off by 1000 at the end.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(core->runScript("fails"), 2);
    EXPECT_EQ(sq::stackHeight(*vm), height);
}

TEST_F(ScriptCoreTest, NamesThatLeaveTheScriptFolderAreRefusedUnopened) {
    // The file outside the folder really exists, so its refusal does not come from a missing file.
    // A missing file would even load with 0, as the first test shows for "ghost".
    write("../outside", "print(\"outside\");");
    write("sub/inside", "print(\"inside\");");
    std::filesystem::create_directories(folder / "abs");
    // The last name needs its explicit length: built from the literal alone it would end at the
    // NUL and be just "x", an allowed name.
    const std::string refused[] = {
        "../outside", "sub/../../outside",   "ROOT:Script/x", "a:b", "/abs",
        "\\abs",      std::string("x\0y", 3)};
    win32::setFileFaultHook(&countFileReads);
    g_fileReads = 0;
    for (const std::string& name : refused) {
        EXPECT_EQ(core->loadScript(name, 0), 1) << name;
        EXPECT_EQ(core->runScript(name), 3) << name;
        // 3 and not 1, because importScript drops the load's answer and runScript finds no entry.
        EXPECT_EQ(core->importScript(name), 3) << name;
    }
    EXPECT_EQ(g_fileReads.load(), 0);
    win32::setFileFaultHook(nullptr);
    EXPECT_TRUE(core->scripts().empty());
    // Subfolders stay allowed.
    EXPECT_EQ(core->loadScript("sub/inside", 0), 0);
    EXPECT_EQ(core->runScript("sub/inside"), 0);
    EXPECT_EQ(takePrinted(), "inside");
}

TEST_F(ScriptCoreTest, TheMachineHasTheGameLibraries) {
    // The printed terms draw on different libraries: blob, math, string, regexp, system and io. If
    // one were not registered, its name would be unknown, the script would throw and the run would
    // answer 2. The getenv call sits in its own try block, as it is expected to throw.
    write("libraries",
          "print(blob(4).len() + \",\" + abs(-3) + \",\" + format(\"%02d\", 5) + \",\" +\n"
          "      regexp(\"a+\").match(\"aa\") + \",\" + (typeof clock()) + \",\" +\n"
          "      (typeof file) + \",\" + (\"_version_\" in getroottable()) + \";\");\n"
          "try { getenv(\"HOME\"); } catch (e) { print(e); }\n");
    ASSERT_EQ(core->loadScript("libraries", 0), 0);
    EXPECT_EQ(core->runScript("libraries"), 0);
    EXPECT_EQ(takePrinted(), "4,3,05,true,float,class,true;not available");
}

// ---- The budget ---------------------------------------------------------------------------------

TEST_F(ScriptCoreTest, TheBudgetStopsEndlessScriptsAndCountsEachRunAndCallAfresh) {
    EXPECT_EQ(core->instructionBudget(), nspSQ::kScriptInstructionBudget);
    // Small enough to stop an endless loop quickly, yet large enough for one pass over the 500
    // steps in "short".
    core->setInstructionBudget(20000);
    write("endless", "while (true) {}");
    write("guarded", "try { while (true) {} } catch (e) { ::caught <- e; }");
    write("short",
          "if (!(\"done\" in getroottable())) ::done <- 0;\n"
          "for (local i = 0; i < 500; i++) {}\n"
          "::done += 1;\n"
          "function spin(n) { for (local i = 0; i < n; i++) {} ::done += 100; }\n");
    write("probe", "print((\"caught\" in getroottable()) + \"\");");
    for (const char* name : {"endless", "guarded", "short", "probe"})
        ASSERT_EQ(core->loadScript(name, 1), 0);

    const std::size_t height = sq::stackHeight(*vm);
    EXPECT_EQ(core->runScript("endless"), 2);
    EXPECT_NE(takePrinted().find("instruction budget exceeded"), std::string::npos);
    // The script catches errors, but running out of budget still ends the whole run. Had its catch
    // block been entered, `caught` would exist and "probe" would print true.
    EXPECT_EQ(core->runScript("guarded"), 2);
    takePrinted();
    EXPECT_EQ(core->runScript("probe"), 0);
    EXPECT_EQ(takePrinted().substr(0, 5), "false");  // no catch stopped the budget
    EXPECT_EQ(sq::stackHeight(*vm), height);

    // Each run and each call has the whole budget: ten runs together would exceed it.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(core->runScript("short"), 0);
    // `spin` exists because running "short" defined it in the root table.
    for (int i = 0; i < 10; ++i) core->callFunction1("spin", 500);
    core->callFunction1("spin", 1000000);  // stopped
    write("report", "print(::done + \"\");");
    ASSERT_EQ(core->loadScript("report", 0), 0);
    // Throws away the report of the stopped call, so that only the sum is left to compare.
    takePrinted();
    EXPECT_EQ(core->runScript("report"), 0);
    // Ten runs add 1 each and ten calls add 100 each: 10 + 1000 = 1010. The stopped call did not
    // get as far as its own 100, or the sum would be 1110.
    EXPECT_EQ(takePrinted(), "1010");
}

// ---- Calls by name ------------------------------------------------------------------------------

TEST_F(ScriptCoreTest, CallsByNameFindTheSlotEachTimeAndPassIntegersInOrder) {
    const std::size_t height = sq::stackHeight(*vm);
    // Missing functions do nothing.
    EXPECT_EQ(core->callFunction1("wandAttack", 0), 0);
    // "later" is missing now and defined further down; the call that then succeeds shows that the
    // miss was not remembered.
    EXPECT_EQ(core->callFunction0("later"), 0);
    EXPECT_EQ(takePrinted(), "");

    write("calls",
          "function later() { print(\"later;\"); }\n"
          "function one(a) { print((this == getroottable()) + \":\" + a + \";\"); }\n"
          "function two(a, b) { print(a + \",\" + b + \";\"); }\n"
          "function eight(a, b, c, d, e, f, g, h) {\n"
          "  print(a + \",\" + b + \",\" + c + \",\" + d + \",\" + e + \",\" + f + \",\" + g +\n"
          "        \",\" + h + \";\");\n"
          "}\n"
          "function fails() { throw \"no\"; }\n");
    ASSERT_EQ(core->loadScript("calls", 1), 0);
    ASSERT_EQ(core->runScript("calls"), 0);

    EXPECT_EQ(core->callFunction0("later"), 0);
    EXPECT_EQ(core->callFunction1("one", 7), 0);
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // literal. Together with the highest value it shows that both ends of the range arrive
    // unchanged.
    EXPECT_EQ(core->callFunction2("two", -2147483647 - 1, 2147483647), 0);
    EXPECT_EQ(core->callFunction8("eight", 1, 2, 3, 4, 5, 6, 7, 8), 0);
    EXPECT_EQ(takePrinted(), "later;true:7;-2147483648,2147483647;1,2,3,4,5,6,7,8;");

    // Wrong parameter counts and failures have no effect beyond the error report.
    EXPECT_EQ(core->callFunction1("two", 1), 0);
    EXPECT_EQ(core->callFunction0("fails"), 0);
    const std::string report = takePrinted();
    // The body of "two" would print a semicolon; finding none in the report shows that it did not
    // run.
    EXPECT_EQ(report.find(';'), std::string::npos) << report;
    EXPECT_NE(report.find("AN ERROR HAS OCCURRED [no]"), std::string::npos) << report;

    // The slot is looked up again: a redefinition is what the next call reaches.
    write("redefine", "function later() { print(\"redefined;\"); }");
    ASSERT_EQ(core->importScript("redefine"), 0);
    core->callFunction0("later");
    EXPECT_EQ(takePrinted(), "redefined;");
    // Covers each kind of call made above: missing, successful, wrongly counted and throwing ones
    // leave the height as it was.
    EXPECT_EQ(sq::stackHeight(*vm), height);
}

// ---- Start-up and lifetime ----------------------------------------------------------------------

TEST_F(ScriptCoreTest, StartUpRunsTheLibrariesInOrderAndOnlyLoadsTheBehaviours) {
    const std::vector<std::string> libraries = {"utility",          "macro_battle",
                                                "macro_attacking",  "macro_encount",
                                                "macro_production", "macro_treasure_appear"};
    const std::vector<std::string> behaviours = {"ai_wait", "ai_wait_npc", "ai_party",
                                                 "ai_move", "ai_tracking", "ai_tracking2"};
    // Each library prints its own name when run, so the output shows both which ones ran and in
    // what order.
    for (const std::string& name : libraries) write(name, "print(\"" + name + ";\");");
    write("macro_encount", "function (");  // fails to compile: absent later

    // Each file a size of its own, so that the reads tell which file was read.
    std::vector<std::uint32_t> sizes;
    // The padding grows by 100 bytes per file while the names differ by at most five letters, so
    // no two sizes agree: "ai_wait" gives 1022 bytes and "ai_wait_npc" 1126.
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        const std::string text =
            "print(\"ran " + behaviours[i] + ";\");" + std::string(1000 + 100 * i, ' ');
        write(behaviours[i], text);
        sizes.push_back(static_cast<std::uint32_t>(text.size()));
    }
    // Replaced by a single byte that does not compile. The read is then too short to pass the
    // filter below, so the third expected size is taken out as well.
    write("ai_party", "}");
    sizes.erase(sizes.begin() + 2);
    g_readSizes.clear();
    win32::setFileFaultHook(&countFileReads);
    core->loadStartupScripts();
    win32::setFileFaultHook(nullptr);
    std::vector<std::uint32_t> behaviourReads;
    // The library files are far shorter than 1000 bytes, so this leaves just the padded behaviour
    // files.
    for (std::uint32_t size : g_readSizes)
        if (size >= 1000) behaviourReads.push_back(size);
    // Comparing the whole lists checks the order of loading too, and that the broken "ai_party"
    // did not stop the ones after it.
    EXPECT_EQ(behaviourReads, sizes);
    EXPECT_EQ(withoutCompileErrors(takePrinted()),
              "utility;macro_battle;macro_attacking;macro_production;macro_treasure_appear;");
    // Twelve names are loaded, and "macro_encount" and "ai_party" fail to compile: 12 - 2 = 10.
    EXPECT_EQ(core->scripts().size(), 10u);
    for (const auto& [name, entry] : core->scripts()) EXPECT_EQ(entry->keep, 1) << name;
    EXPECT_EQ(core->runScript("macro_encount"), 3);
    EXPECT_EQ(core->runScript("ai_party"), 3);
    // The first time this behaviour prints anything: start-up compiled it without running it, so
    // its text was absent above.
    EXPECT_EQ(core->runScript("ai_move"), 0);
    EXPECT_EQ(takePrinted(), "ran ai_move;");
}

TEST_F(ScriptCoreTest, TheVisitsScriptsGoAndTheirCyclesAreCollected) {
    write("ai_move", "::moves <- 1;");
    // The table holds itself, so reference counting alone cannot free it when the run ends; it
    // stays until a collection.
    write("visit", "local t = {}; t.self <- t; print(\"visit;\");");
    ASSERT_EQ(core->loadScript("ai_move", 1), 0);
    // An import runs on every call and compiles once.
    EXPECT_EQ(core->importScript("visit"), 0);
    write("visit", "print(\"recompiled;\");");
    EXPECT_EQ(core->importScript("visit"), 0);
    EXPECT_EQ(takePrinted(), "visit;visit;");
    EXPECT_EQ(core->scripts().at("visit")->keep, 0);

    EXPECT_EQ(core->unloadTransientScripts(), 0);
    EXPECT_EQ(core->runScript("visit"), 3);
    EXPECT_TRUE(core->isLoaded("ai_move"));
    EXPECT_EQ(core->loadScript("ai_move", 0), 0);
    // Asking again with keep 0 does not turn a kept script into a transient one.
    EXPECT_EQ(core->scripts().at("ai_move")->keep, 1);
    // The script ran twice and each run left one such table. The comparison allows for more, as
    // the collector may find other unreachable objects.
    EXPECT_GE(core->collectGarbage(), 2);  // the two tables that held each other
    EXPECT_EQ(core->collectGarbage(), 0);

    core->unloadAllScripts();
    EXPECT_TRUE(core->scripts().empty());
    EXPECT_EQ(core->runScript("ai_move"), 3);
}

TEST_F(ScriptCoreTest, EntriesAndScriptsComeFromTheDefaultHeap) {
    vantor::VNMemoryAllocator& defaultHeap = *framework.getDefaultAllocator();
    vantor::VNMemoryAllocator& unaligned = *framework.getUnalignedAllocator();
    write("small", "::x <- 1;");
    const std::size_t defaultBefore = defaultHeap.getExactUsedSize();
    ASSERT_EQ(core->loadScript("small", 0), 0);
    // Only a lower bound, because the heap may add its own bytes per block. After the unload the
    // use has to match exactly.
    EXPECT_GE(defaultHeap.getExactUsedSize() - defaultBefore,
              sizeof(nspSQ::ScriptEntry) + sizeof(Sqrat::Script));
    core->unloadAllScripts();
    EXPECT_EQ(defaultHeap.getExactUsedSize(), defaultBefore);
    // The machine itself is on the unaligned heap.
    EXPECT_GE(unaligned.getExactUsedSize() - unalignedAtStart, 0x40000u);
}

TEST_F(ScriptCoreTest, AFullUnalignedHeapFailsTheLoadOrTheRunAndTheGameGoesOn) {
    vantor::VNMemoryAllocator& unaligned = *framework.getUnalignedAllocator();
    write("grow",
          "local a = []; for (local i = 0; i < 20000; ++i) a.append(\"item\" + i);"
          "print(\"done\");");
    const mgfx::S_ALLOCATION_INFO info{0, 0};
    // Set aside before the heap is filled, so that 64 KiB can be given back later: enough to
    // compile the script, too little for its 20,000 strings.
    void* room = unaligned.allocate(64u << 10, &info);
    ASSERT_NE(room, nullptr);
    std::vector<void*> filler;
    // Takes blocks of 1 MiB until none fits, then halves the size, down to 16 bytes. Going from
    // large to small closes the gaps too, so hardly anything is left to allocate.
    for (std::size_t size = 1u << 20; size >= 16;) {
        if (void* p = unaligned.allocate(size, &info)) {
            filler.push_back(p);
        } else {
            size /= 2;
        }
    }
    // The entry itself comes from the default heap, which still has room; the load fails on the
    // machine's own memory.
    EXPECT_EQ(core->loadScript("grow", 0), 1);
    EXPECT_FALSE(core->isLoaded("grow"));

    unaligned.free(room);
    ASSERT_EQ(core->loadScript("grow", 0), 0);
    // Now the script compiles but runs out of memory while its array grows, which is reported like
    // any other failed run.
    EXPECT_EQ(core->runScript("grow"), 2);
    EXPECT_NE(takePrinted().find("out of memory"), std::string::npos);

    for (void* p : filler) unaligned.free(p);
    // The same entry runs to its end once there is room, so the failed run left both the script
    // and the machine usable. The fillers also had to go for TearDown's byte count to match.
    EXPECT_EQ(core->runScript("grow"), 0);
    EXPECT_EQ(takePrinted(), "done");
}

TEST_F(ScriptCoreTest, TheCoresOwnPrintFunctionWritesNowhere) {
    // Drops the fixture's core and builds one without the test's sink, which would otherwise hide
    // the print function under test.
    core.reset();
    makeCore(false);
    // The two stream writes do not use print, so this also checks that the script's stdout and
    // stderr do not reach the process's own.
    write("noisy", "print(\"text\"); ::stdout.writen(65, 'c'); ::stderr.writen(66, 'c');");
    write("failing", "throw \"boom\";");
    write("bad", "function (");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(core->loadScript("noisy", 0), 0);
    EXPECT_EQ(core->runScript("noisy"), 0);
    EXPECT_EQ(core->loadScript("failing", 0), 0);
    EXPECT_EQ(core->runScript("failing"), 2);
    EXPECT_EQ(core->loadScript("bad", 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ---- Macro programs -----------------------------------------------------------------------------

// Bridge services standing for a live manager: they keep what is pushed and dispatched.
class RecordingBridge : public EventBridgeServices {
public:
    ~RecordingBridge() override {
        // An accepted push passes ownership to the bridge. It is destroyed at the end of the test
        // body, before TearDown closes the heap the events came from.
        for (Event* event : pushed) vantor::deleteObject(event);
    }
    bool hasGameModeManager() override { return live; }
    bool pushEvent(Event* event, std::int32_t position) override {
        // The refusal that makes the core delete its event; nothing is stored, so there is no
        // second owner.
        if (!live) return false;
        pushed.push_back(event);
        positions.push_back(position);
        return true;
    }
    void dispatchEventCommands(Event& source, float dt, bool direct) override {
        // The loop fetches until the event has no more commands, so `commands` gets one word list
        // per command, in program order.
        std::vector<std::int32_t> words;
        while (source.fetchCommand(words, true)) commands.push_back(words);
        dispatchDt = dt;
        dispatchDirect = direct;
    }

    bool live = true;
    std::vector<Event*> pushed;
    std::vector<std::int32_t> positions;
    std::vector<std::vector<std::int32_t>> commands;
    // Differs from the expected 0.0f, so the check can only pass when a dispatch has taken place;
    // dispatchDirect starts as false for the same reason.
    float dispatchDt = -1.0f;
    bool dispatchDirect = false;
};

// Writes only the given words, at most kProgramMacroWords of them; the rest of the buffer keeps
// what it held, normally zeros from the last run.
void fillMacro(const std::vector<std::int32_t>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) programMacro()[i] = words[i];
}

bool macroIsZero() {
    for (std::int32_t w : programMacro())
        if (w != 0) return false;
    return true;
}

TEST_F(ScriptCoreTest, MacroProgramsArePushedAsEventsAndTheBufferIsZeroed) {
    // A word is left in the buffer while no core exists, so only the new core's constructor can
    // have zeroed it.
    core.reset();
    programMacro()[17] = 5;
    makeCore();
    EXPECT_TRUE(macroIsZero());

    RecordingBridge bridge;
    setEventBridgeServices(&bridge);
    // The word after kEventEndWord must not reach the event: of the four words, three are expected
    // in its sequence.
    const std::vector<std::int32_t> program = {0x70000001, 5, kEventEndWord, 0x70000002};
    fillMacro(program);
    core->execProgramMacro();
    EXPECT_TRUE(macroIsZero());
    // Each run zeroes the buffer, so the program has to be written again for the next one.
    fillMacro(program);
    core->execProgramMacroAddMode(0);
    fillMacro(program);
    core->execProgramMacroAddMode(2);
    ASSERT_EQ(bridge.pushed.size(), 3u);
    EXPECT_EQ(bridge.positions, (std::vector<std::int32_t>{1, 0, 2}));
    for (Event* event : bridge.pushed) {
        EXPECT_EQ(event->eventIndex(), -1);
        EXPECT_EQ(event->variant(), 1);
        EXPECT_EQ(event->postList(), 1);
        EXPECT_EQ(event->param().priority, 0);
        // The buffer has been zeroed several times by now, so the event must hold its own copy of
        // the words.
        EXPECT_EQ(event->data().sequence(0)->commandWords(),
                  (std::vector<std::int32_t>{0x70000001, 5, kEventEndWord}));
        // Sequence 0 is already the current one.
        std::vector<std::int32_t> first;
        ASSERT_TRUE(event->fetchCommand(first, false));
        EXPECT_EQ(first, (std::vector<std::int32_t>{0x70000001, 5}));
    }
    EXPECT_TRUE(macroIsZero());

    // A program without its end word stops at the end of the buffer.
    programMacro().fill(0x70000003);
    core->execProgramMacro();
    ASSERT_EQ(bridge.pushed.size(), 4u);
    const std::vector<std::int32_t>& words =
        bridge.pushed.back()->data().sequence(0)->commandWords();
    // The 4096 words of the buffer plus one end word appended to them make 4097.
    ASSERT_EQ(words.size(), nspSQ::kProgramMacroWords + 1);
    EXPECT_EQ(words.back(), kEventEndWord);
    EXPECT_TRUE(macroIsZero());
}

TEST_F(ScriptCoreTest, TheFastFormRunsAtOnceAndNothingIsPushedWithoutAManager) {
    RecordingBridge bridge;
    setEventBridgeServices(&bridge);
    // The last word lies behind the end word and must not be run. The words before it come out as
    // two commands, {0x70000001, 5} and {0x70000002}.
    fillMacro({0x70000001, 5, 0x70000002, kEventEndWord, 0x70000009});
    core->execProgramMacroFast();
    // The fast form goes through dispatchEventCommands alone; the event does not reach the runner.
    EXPECT_TRUE(bridge.pushed.empty());
    ASSERT_GE(bridge.commands.size(), 2u);
    EXPECT_EQ(bridge.commands[0], (std::vector<std::int32_t>{0x70000001, 5}));
    EXPECT_EQ(bridge.commands[1], (std::vector<std::int32_t>{0x70000002}));
    EXPECT_EQ(bridge.dispatchDt, 0.0f);
    EXPECT_TRUE(bridge.dispatchDirect);
    EXPECT_TRUE(macroIsZero());

    // From here the bridge reports no manager, so the three forms build no event and only zero the
    // buffer.
    bridge.live = false;
    bridge.commands.clear();
    for (int form = 0; form < 3; ++form) {
        // Refilled for each form; otherwise the zero check would pass on a buffer that was already
        // empty.
        fillMacro({0x70000001, 5, kEventEndWord});
        if (form == 0) core->execProgramMacro();
        if (form == 1) core->execProgramMacroAddMode(1);
        if (form == 2) core->execProgramMacroFast();
        EXPECT_TRUE(macroIsZero()) << form;
    }
    EXPECT_TRUE(bridge.pushed.empty());
    EXPECT_TRUE(bridge.commands.empty());
    // With the neutral services the same holds.
    setEventBridgeServices(nullptr);
    fillMacro({0x70000001, 5, kEventEndWord});
    core->execProgramMacro();
    EXPECT_TRUE(macroIsZero());
}

}  // namespace script_core_test
