// Script files and memory: files in every encoding through the engine's file layer, the io
// library on the engine's streams, and the machine's memory on the unaligned heap.
#include "field/script/script_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "field/script/script_test_support.h"
#include "script/api.h"
#include "script/bind/sqrat.h"
#include "script/host.h"
#include "script/lib/std_libs.h"
#include "script/string_table.h"
#include "script/vm.h"
#include "system/fs/file_system.h"
#include "system/mgfx/system.h"
#include "testing/mounted_folder.h"
#include "testing/script_file_writer.h"

namespace script_io_test {

using z64test::ScriptTextEncoding;
using Bytes = std::vector<std::uint8_t>;

// Checks script loading, the io library and the memory hooks against real files in a temporary
// mounted folder. The fixture opens a machine for each test, and this sink gathers what scripts
// print into a string that the tests compare. Most checks write a file, load and run it through
// loadAndRun, then look at the load result, the error text and the output. TearDown closes the
// machine and expects both heaps back at the levels noted in SetUp, so a leak in a test's path
// makes that test fail.
void scriptIoTestSink(void* user, const char* text, std::size_t length) {
    static_cast<std::string*>(user)->append(text, length);
}

// Copies by iterator and not as a C string, so NUL characters inside the text are kept.
Bytes scriptIoTestBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The framework's heaps, a fresh folder mounted as "ROOT:" and a VM on the hooks.
class ScriptIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT inside open only returns from open; this wrapper makes SetUp stop as
        // well, before it uses heaps that may not exist.
        ASSERT_NO_FATAL_FAILURE(
            root.open(framework, {1 << 20, 2 << 20, 1 << 20, 16 << 20, 1 << 20}));
        folder = root.folder;
        unaligned = framework.getUnalignedAllocator();
        defaultHeap = framework.getDefaultAllocator();
        // The levels are taken after the mount and before openVm, so what the mount holds is part
        // of the baseline and everything the machine allocates counts against it.
        unalignedStart = unaligned->getExactUsedSize();
        defaultStart = defaultHeap->getExactUsedSize();
        openVm();
    }
    void TearDown() override {
        // The machine must go first: its blocks are returned through the framework's heap, which
        // root.close() finalizes. The level checks sit between the two for the same reason, since
        // they need the machine gone and the heaps still there.
        closeVm();
        EXPECT_EQ(nspSQ::ScriptIo::openFileCount(), 0);
        EXPECT_EQ(defaultHeap->getExactUsedSize(), defaultStart);
        EXPECT_EQ(unaligned->getExactUsedSize(), unalignedStart);
        root.close();
    }

    void openVm() {
        const sq::Allocator allocator = nspSQ::ScriptIo::vmAllocator();
        vm = sq::openVM(0x40000, &allocator);
        ASSERT_NE(vm, nullptr);
        ASSERT_TRUE(sq::registerBaseFunctions(*vm));
        // The machine keeps the address of printed, and the sink appends to it, so tests clear the
        // string before each output they want to compare.
        sq::setPrintFunction(*vm, &scriptIoTestSink, &printed);
        ASSERT_TRUE(nspSQ::ScriptIo::registerIo(*vm));
        ASSERT_TRUE(sq::registerBlobLibrary(*vm, vm->rootTable()));
    }
    void closeVm() {
        sq::closeVM(vm);
        vm = nullptr;
    }

    void write(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(z64test::writeScriptFile(folder / name, bytes));
    }
    std::string errorText() const {
        const sq::Value& e = sq::lastError(*vm);
        if (!e.is(sq::Type::String)) return "<not a string>";
        return std::string(e.as<sq::String>()->bytes(), e.as<sq::String>()->length());
    }
    // Loads "ROOT:" + name and runs it with the root table as this: the load result, and the
    // error of a failed load or run (empty when both succeed).
    int loadAndRun(const std::string& name, std::string& error) {
        error.clear();
        const std::size_t height = sq::stackHeight(*vm);
        const int result = nspSQ::ScriptIo::loadFile(vm, ("ROOT:" + name).c_str(), true);
        // A failed load returns its own code, but a failed run still returns 0 and shows only in
        // error, so callers must look at both. The root table is pushed as the single argument,
        // "this". The height check below then requires that the call has removed the closure and
        // the table, and that a failed load or run has left nothing behind.
        if (result != 0) {
            error = errorText();
        } else if (!sq::pushRootTable(*vm) || !sq::callOnStack(*vm, 1, false, false)) {
            error = errorText();
        }
        EXPECT_EQ(sq::stackHeight(*vm), height);
        return result;
    }
    // Runs a script given as text (through the 8-bit loader).
    bool run(const std::string& text, std::string& error) {
        write("run.nut", scriptIoTestBytes(text));
        return loadAndRun("run.nut", error) == 0 && error.empty();
    }

    vantor::VNFramework framework;
    script_test_support::ScriptRoot root;
    std::filesystem::path folder;
    vantor::VNMemoryAllocator* unaligned = nullptr;
    vantor::VNMemoryAllocator* defaultHeap = nullptr;
    std::size_t unalignedStart = 0;
    std::size_t defaultStart = 0;
    sq::VM* vm = nullptr;
    std::string printed;
};

TEST_F(ScriptIoTest, FilesLoadByTheirMarks) {
    const std::string u3000 = "\xE3\x80\x80";
    const std::string lStroke = "\xC5\x81";  // U+0141, whose low byte is 'A'
    const Bytes compiled = z64test::compileScriptText("print(\"bin\")");
    ASSERT_FALSE(compiled.empty());
    // The result column is the load result alone. With the UTF-8 mark, C5 81 decodes to 321 and
    // prints as its low byte, 321 - 256 = 65, "A"; without the mark both bytes pass through
    // unchanged. The NUL case gives its length, 10 + 1 + 10 = 21, because a string built from the
    // bare literal would stop at the NUL.
    const struct {
        const char* name;
        Bytes bytes;
        int result;
        const char* prints;
        const char* error;  // "*": any error
    } cases[] = {
        {"compiled", compiled, 0, "bin", ""},
        {"other FA FA", {0xFA, 0xFA, 'p', 'r', 'i', 'n', 't'}, -1, "", "invalid compiled script"},
        {"UTF-8 mark",
         z64test::encodeScriptText("print(\"" + lStroke + "\")", ScriptTextEncoding::Utf8Mark), 0,
         "A", ""},
        {"UTF-8 without mark reads as bytes",
         z64test::encodeScriptText("print(\"" + lStroke + "\")", ScriptTextEncoding::Utf8), 0,
         "\xC5\x81", ""},
        {"EF BB other", {0xEF, 0xBB, 0xBE, 'p'}, -1, "", "Unrecognozed ecoding"},
        {"EF BB at the end", {0xEF, 0xBB}, -1, "", "io error"},
        {"UTF-16 LE", z64test::encodeScriptText("print(\"le\")", ScriptTextEncoding::Utf16Le), 0,
         "le", ""},
        {"UTF-16 BE", z64test::encodeScriptText("print(\"be\")", ScriptTextEncoding::Utf16Be), 0,
         "be", ""},
        {"one byte", {'1'}, 0, "", ""},
        {"one byte that does not compile", {'('}, -1, "", "*"},
        {"empty", {}, 0, "", ""},
        {"UTF-16 ends at U+3000",
         z64test::encodeScriptText("print(\"a\")" + u3000 + "print(\"b\")",
                                   ScriptTextEncoding::Utf16Le),
         0, "a", ""},
        {"UTF-8 ends at an invalid byte",
         z64test::encodeScriptText("print(\"a\")\x80print(\"b\")", ScriptTextEncoding::Utf8Mark), 0,
         "a", ""},
        {"NUL ends 8-bit text", scriptIoTestBytes(std::string("print(\"a\")\0print(\"b\")", 21)), 0,
         "a", ""},
        {"syntax error", scriptIoTestBytes("print(\"a\""), -1, "", "*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("case.nut", c.bytes);
        printed.clear();
        std::string error;
        EXPECT_EQ(loadAndRun("case.nut", error), c.result);
        // For "*" the wording is left open, and the output is not compared either.
        if (std::string(c.error) == "*") {
            EXPECT_FALSE(error.empty());
        } else {
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(printed, c.prints);
        }
        EXPECT_EQ(nspSQ::ScriptIo::openFileCount(), 0);
    }

    std::string error;
    printed.clear();
    // The provider returns an empty stream for a missing path, so loading succeeds with an empty
    // script that prints nothing.
    EXPECT_EQ(loadAndRun("missing.nut", error), 0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(printed, "");
}

TEST_F(ScriptIoTest, FilesOpenThroughTheEngineStreams) {
    write("ten.bin", scriptIoTestBytes("0123456789"));
    std::string error;
    // Mode ignored, reads all-or-nothing, the end is the engine stream's last byte.
    ASSERT_TRUE(
        run("local f = file(\"ROOT:ten.bin\", \"wb\");"
            "print(typeof f + \" \" + f.len() + \" \" + f.readn('b') + \" \");"
            "local b = f.readblob(100); print(b.len() + \" \" + f.eos() + \" \");"
            "f.seek(0, 'e'); print(f.tell() + \" \");"
            "f.seek(3); f.seek(2, 'c'); print(f.tell() + \" \");"
            "print(file(\"ROOT:missing.bin\", \"r\").len());",
            error))
        << error;
    // 48 is the character "0". With one byte read, readblob(100) returns the 9 that are left and
    // eos turns true. Seeking with 'e' lands on the last byte, position 9 and not 10. Position 3
    // moved on by 2 gives 5, and the missing file has length 0.
    EXPECT_EQ(printed, "std_file 10 48 9 true 9 5 0");

    // In the first case the seek leaves position 9 of 10, so one byte remains and the four-byte
    // read of 'i' fails as a whole. In the second the first readblob takes all ten bytes. The
    // write cases fail whatever mode the file was opened with.
    const struct {
        const char* script;
        const char* error;
    } failures[] = {
        {"local f = file(\"ROOT:ten.bin\", \"r\"); f.seek(0, 'e'); f.readn('i')", "io error"},
        {"local f = file(\"ROOT:ten.bin\", \"r\"); f.readblob(10); f.readblob(1)",
         "no data left to read"},
        {"file(\"ROOT:ten.bin\", \"r\").seek(0, 'x')", "invalid origin"},
        {"file(\"ROOT:ten.bin\", \"w\").writen(1, 'b')", "the stream is read only"},
        {"file(\"ROOT:ten.bin\", \"a\").writeblob(blob(2))", "the stream is read only"},
        {"stdin.writen(1, 'b')", "the stream is read only"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.script);
        EXPECT_FALSE(run(f.script, error));
        EXPECT_EQ(error, f.error);
    }

    // A seek outside the file is refused and leaves the position.
    printed.clear();
    ASSERT_TRUE(
        run("local f = file(\"ROOT:ten.bin\", \"r\"); f.seek(4);"
            "print(f.seek(11) + \" \" + f.seek(-5, 'c') + \" \" + f.tell());",
            error))
        << error;
    EXPECT_EQ(printed, "-1 -1 4");

    // The standard streams: output to the print function, input empty.
    printed.clear();
    // Bytes 65 and 66 arrive as "A" and "B" in the same string, since stdout and stderr both end
    // in the print function.
    ASSERT_TRUE(
        run("stdout.writen(65, 'b'); stderr.writen(66, 'b');"
            "print(\" \" + stdin.len() + \" \" + stdin.eos());",
            error))
        << error;
    EXPECT_EQ(printed, "AB 0 true");

    // The file class carries the tag.
    ASSERT_TRUE(sq::pushRootTable(*vm));
    ASSERT_TRUE(sq::pushString(*vm, "file", 4));
    // The lookup replaces the key on top with the class it finds, so two values remain, the table
    // and the class, and both are popped at the end.
    ASSERT_TRUE(sq::slotRawGet(*vm, -2));
    EXPECT_EQ(sq::typeTagAt(*vm, -1), nspSQ::kScriptFileTypeTag);
    sq::popValues(*vm, 2);
}

TEST_F(ScriptIoTest, BindingScriptsCompileThroughTheEngineFiles) {
    write("Script/text.nut", scriptIoTestBytes("print(\"text\")"));
    write("Script/bin.nut", z64test::compileScriptText("print(\"bin\")"));
    {
        Sqrat::Script script(vm);
        // Each name serves as the file name and as the text its script prints, so one loop covers
        // the plain and the compiled form.
        for (const char* name : {"text", "bin"}) {
            const std::string path = std::string("ROOT:Script/") + name + ".nut";
            ASSERT_TRUE(script.CompileFile(path.c_str(), nspSQ::ScriptIo::fileProvider())) << name;
            EXPECT_EQ(nspSQ::ScriptIo::openFileCount(), 0);
            printed.clear();
            EXPECT_TRUE(script.Run());
            EXPECT_EQ(printed, name);
        }
        // A missing file reads as empty, as for the loader.
        ASSERT_TRUE(script.CompileFile("ROOT:Script/none.nut", nspSQ::ScriptIo::fileProvider()));
        printed.clear();
        EXPECT_TRUE(script.Run());
        EXPECT_EQ(printed, "");
    }
}

TEST_F(ScriptIoTest, TheMachineLivesOnTheUnalignedHeap) {
    // Everything the VM holds is in the unaligned heap; the default heap holds none of it.
    EXPECT_GE(unaligned->getExactUsedSize() - unalignedStart, vm->memory().outstandingBytes());
    EXPECT_GT(vm->memory().outstandingBytes(), 0x40000u);
    std::string error;
    ASSERT_TRUE(
        run("::keep <- []; for (local i = 0; i < 2000; ++i) ::keep.append(\"s\" + i);"
            "::keep.resize(10);",
            error))
        << error;
    // Loading the script put a stream object on the default heap for a while; the level matches
    // again because that stream was closed before loadFile returned.
    EXPECT_EQ(defaultHeap->getExactUsedSize(), defaultStart);
    closeVm();
    EXPECT_EQ(unaligned->getExactUsedSize(), unalignedStart);
    // TearDown closes a machine too, so the test must leave an open one in place of the one it
    // closed.
    openVm();
}

TEST_F(ScriptIoTest, AFullUnalignedHeapRaisesOutOfMemoryAndTheMachineGoesOn) {
    write("grow.nut", scriptIoTestBytes("local a = []; for (local i = 0; i < 20000; ++i) "
                                        "a.append(\"item\" + i); print(\"done\");"));
    // Fill what the VM left of the heap, keeping a little room aside.
    const mgfx::S_ALLOCATION_INFO info{0, 0};
    void* room = unaligned->allocate(64u << 10, &info);
    ASSERT_NE(room, nullptr);
    std::vector<void*> filler;
    // Takes blocks of 1 MiB until one is refused, then halves the size and goes on. The loop ends
    // after a 16-byte request has failed, so hardly any space is left apart from the 64 KiB set
    // aside first.
    for (std::size_t size = 1u << 20; size >= 16;) {
        if (void* p = unaligned->allocate(size, &info)) {
            filler.push_back(p);
        } else {
            size /= 2;
        }
    }
    std::string error;
    // The file itself still opens, because its stream object comes from the default heap; it is
    // the machine's own allocation on the full heap that fails, so the load returns -1.
    EXPECT_EQ(loadAndRun("grow.nut", error), -1);
    EXPECT_EQ(error, "out of memory");

    // A little room: the load works and the run fails.
    unaligned->free(room);
    printed.clear();
    // The freed 64 KiB are enough to compile the script but not to hold 20000 strings. The load
    // therefore returns 0 while error comes from the run, and "done" is not printed because it
    // follows the loop.
    EXPECT_EQ(loadAndRun("grow.nut", error), 0);
    EXPECT_EQ(error, "out of memory");
    EXPECT_EQ(printed, "");

    // With the space returned, the same machine runs the same script to its end, which shows that
    // the two failures left it usable.
    for (void* p : filler) unaligned->free(p);
    EXPECT_EQ(loadAndRun("grow.nut", error), 0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(printed, "done");
}

}  // namespace script_io_test
