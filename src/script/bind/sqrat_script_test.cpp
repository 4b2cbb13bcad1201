// Tests of the layer's tables, constants, scripts, error handling and per-VM registries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "script/api.h"
#include "script/bind/sqrat.h"
#include "script/bind/sqrat_test_support.h"
#include "script/collector.h"
#include "script/compiled.h"
#include "script/host.h"
#include "script/lib/file_provider.h"
#include "script/vm_test_support.h"

namespace {

// One compile error as the handler received it. The strings are copies, so an entry stays readable
// after the callback's pointers are gone.
struct SqratScriptCompileError {
    std::string message;
    std::string source;
    int line = 0;
    int column = 0;
};

// Expects user to be the vector that SetUp registers, and message and source to be non-null, since
// each builds a std::string.
void sqratScriptRecordCompileError(void* user, const char* message, const char* source, int line,
                                   int column) {
    static_cast<std::vector<SqratScriptCompileError>*>(user)->push_back(
        {message, source, line, column});
}

// Expects user to be an open FILE*. With an item size of 1, fwrite returns a byte count, so a
// short write compares unequal to size and gives false.
bool sqratScriptWriteFile(void* user, const unsigned char* bytes, std::size_t size) {
    return std::fwrite(bytes, 1, size, static_cast<std::FILE*>(user)) == size;
}

// A global because the handler's signature carries no user pointer; the test that counts sets it
// to zero first.
int g_sqratScriptHandlerCalls = 0;

bool sqratScriptCountingHandler(sq::VM&, const sq::Value*, int, sq::Value& result) {
    ++g_sqratScriptHandlerCalls;
    result.setNull();
    return true;
}

class SqratScriptTest : public sq_test::VmFixture {
protected:
    void SetUp() override {
        VmFixture::SetUp();
        // Enable takes no VM, so a value left by one test would carry over to the next; it is set
        // here and again in TearDown.
        Sqrat::ErrorHandling::Enable(true);
        sq::setCompileErrorHandler(*vm, &sqratScriptRecordCompileError, &compileErrors);
    }
    void TearDown() override {
        Sqrat::ErrorHandling::Enable(true);
        // Uses vm, so it has to come before the base class's TearDown.
        Sqrat::ReleaseClassRegistry(vm);
        VmFixture::TearDown();
    }

    // A member rather than a local of SetUp, because the handler is given its address and writes
    // to it during the test.
    std::vector<SqratScriptCompileError> compileErrors;
};

TEST_F(SqratScriptTest, ConstantsAreBareNamesForLaterScripts) {
    Sqrat::ConstTable(vm).Const("MOTION_RUN", 49).Const("ECT_END", 0x7F000000).Const("TWICE", 2);
    Sqrat::ConstTable(vm).Const("TWICE", 2);
    // 0x7F000000 >> 24 is 0x7F, printed as 127. TWICE was entered through two separate ConstTable
    // objects and still reads 2.
    EXPECT_EQ(output("print(MOTION_RUN + \" \" + (ECT_END >> 24) + \" \" + TWICE);"), "49 127 2");
    // An unknown bare name reads `this` at run time: a script that uses it fails.
    EXPECT_FALSE(run("return MOTION_EV_ACT_35;"));
}

TEST_F(SqratScriptTest, TablesHoldFunctionsAndNestedTables) {
    {
        // These holders end with the block, so the scripts below reach both tables only through
        // the root slot SQ.
        Sqrat::Table sq(vm);
        Sqrat::Table inner(vm);
        inner.Func("add", &sqrat_test::addInts).SetValue("name", "inner");
        sq.Bind("inner", inner).Func("upper", &sqrat_test::upper);
        Sqrat::RootTable(vm).Bind("SQ", sq);
        EXPECT_FALSE(sq.IsNull());
    }
    // add gives the integer 3; joining it to a string turns it into text, and "inner" and "Q"
    // follow.
    EXPECT_EQ(output("print(SQ.inner.add(1, 2) + SQ.inner.name + SQ.upper(\"q\"));"), "3innerQ");
    // upper is a slot of SQ, not of the root table, so the bare name is not found.
    EXPECT_FALSE(run("return upper(\"q\");"));
}

TEST_F(SqratScriptTest, CompileErrorsReachTheHandlerWithPosition) {
    Sqrat::Script script(vm);
    EXPECT_TRUE(script.IsNull());
    EXPECT_FALSE(script.CompileString("local a = 1;\nlocal b = ;\n", "bad.nut"));
    EXPECT_TRUE(script.IsNull());
    // An ASSERT, because the lines below index element 0.
    ASSERT_EQ(compileErrors.size(), 1u);
    EXPECT_EQ(compileErrors[0].source, "bad.nut");
    EXPECT_EQ(compileErrors[0].line, 2);
    EXPECT_EQ(compileErrors[0].column, 11);
    EXPECT_FALSE(compileErrors[0].message.empty());
    // With error handling off the handler hears nothing.
    Sqrat::ErrorHandling::Enable(false);
    // This text is broken too, yet the count must stay at the 1 left by the first failure.
    EXPECT_FALSE(script.CompileString("local = 1;", "bad2.nut"));
    EXPECT_EQ(compileErrors.size(), 1u);
}

TEST_F(SqratScriptTest, RunUsesTheRootTableAndKeepsTheStackOnFailure) {
    Sqrat::Script good(vm);
    // Keeps the comparison in a root slot, so that a separate script can print it after this one
    // has ended.
    ASSERT_TRUE(good.CompileString("ran <- (this == getroottable()); return 1;", "good.nut"));
    EXPECT_TRUE(good.Run());
    EXPECT_EQ(output("print(ran);"), "true");

    Sqrat::Script bad(vm);
    // Compiles without error: the absent key is only looked up when the script runs.
    ASSERT_TRUE(bad.CompileString("local t = {}; return t.missing;", "bad.nut"));
    const std::size_t height = sq::stackHeight(*vm);
    // Repeated so that even one value left behind by each failed run would show, as a height five
    // too large.
    for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(bad.Run());
    EXPECT_EQ(sq::stackHeight(*vm), height);
    EXPECT_EQ(sq::stackCount(*vm), 0);
    EXPECT_EQ(errorText(), "the index 'missing' does not exist");
    EXPECT_FALSE(Sqrat::Script(vm).Run());
}

TEST_F(SqratScriptTest, ErrorHandlingDecidesWhetherTheHandlerRuns) {
    const sq::Value handler(sq::NativeClosure::create(*vm, &sqratScriptCountingHandler, 0, "h"));
    sq::setErrorHandler(*vm, handler);
    // The counter outlives a test, so it starts again from zero before the first run.
    g_sqratScriptHandlerCalls = 0;
    Sqrat::Script failing(vm);
    ASSERT_TRUE(failing.CompileString("throw \"no\";", "fail.nut"));
    Sqrat::ErrorHandling::Enable(false);
    EXPECT_FALSE(Sqrat::ErrorHandling::IsEnabled());
    EXPECT_FALSE(failing.Run());
    EXPECT_EQ(g_sqratScriptHandlerCalls, 0);
    Sqrat::ErrorHandling::Enable(true);
    // The same held function runs again after its failure; the one added handler call comes from
    // this run, as the earlier one left the count at 0.
    EXPECT_FALSE(failing.Run());
    EXPECT_EQ(g_sqratScriptHandlerCalls, 1);
}

TEST_F(SqratScriptTest, DestroyingAScriptReleasesItsFunction) {
    // Collects first, so that garbage from the setup cannot be freed later and blur the comparison
    // of block counts.
    sq::collectGarbage(*vm);
    const long long blocksBefore = alloc.blocks;
    {
        Sqrat::Script script(vm);
        ASSERT_TRUE(
            script.CompileString("local f = function(x) { return x * 2; }; return f(3);", "f.nut"));
        EXPECT_GT(alloc.blocks, blocksBefore);
        // Compiling again replaces the function.
        ASSERT_TRUE(script.CompileString("return 2;", "g.nut"));
    }
    // Both functions, the replaced one and the last one held, must be gone here without another
    // collection.
    EXPECT_EQ(alloc.blocks, blocksBefore);
}

TEST_F(SqratScriptTest, CompileFileReadsSourceAndCompiledScripts) {
    const std::string path = ::testing::TempDir() + "sqrat_script_test.nut";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("fromFile <- 5;", f);
    // Closing flushes the buffered text; CompileFile opens the path on its own and would otherwise
    // risk reading an incomplete file.
    std::fclose(f);
    {
        Sqrat::Script script(vm);
        ASSERT_TRUE(script.CompileFile(path.c_str()));
        EXPECT_TRUE(script.Run());
        EXPECT_EQ(output("print(fromFile);"), "5");
        // The script still holds the function from the successful compile, so the null check after
        // this shows that a failed open drops it.
        EXPECT_FALSE(script.CompileFile((path + ".missing").c_str()));
        EXPECT_TRUE(script.IsNull());
        // A compiled script written back to the file loads as such.
        ASSERT_TRUE(script.CompileString("fromFile <- 6;"));
        // Mode "wb" empties the old source and keeps the compiled bytes free of newline
        // translation.
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(sq::writeCompiledScript(*vm, script.GetObject(), &sqratScriptWriteFile, out));
        std::fclose(out);
        ASSERT_TRUE(script.CompileFile(path.c_str()));
        EXPECT_TRUE(script.Run());
        EXPECT_EQ(output("print(fromFile);"), "6");
    }
    std::remove(path.c_str());
}

// Refuses every path; counts the asks.
class SqratScriptRefusingProvider final : public sq::FileProvider {
public:
    // A null stream is how a provider refuses a path.
    sq::FileStream* open(const char*, const char*) override {
        ++asked;
        return nullptr;
    }
    // Nothing to release, since open never hands out a stream.
    void close(sq::FileStream*) override {}
    int asked = 0;
};

TEST_F(SqratScriptTest, CompileFileReadsWholeFilesThroughAProvider) {
    // Long enough for several reads; the last one smaller than the others.
    std::string text = "fromProvider <- 0;";
    // Each line adds 19 bytes, so the text comes to 18 + 600 * 19 = 11418 bytes. Every line also
    // adds 1 to the result, so a lost or doubled piece would change the 600 printed below.
    for (int i = 0; i < 600; ++i) text += "fromProvider += 1;\n";
    for (const bool partial : {true, false}) {
        SCOPED_TRACE(partial);
        // A new provider for each pass, so the files and the stream count start afresh.
        sq::MemoryFileProvider files(true, partial);
        files.setFile("a.nut", text);
        Sqrat::Script script(vm);
        ASSERT_TRUE(script.CompileFile("a.nut", files));
        // Every stream opened for the compile has been closed again by the time it returns.
        EXPECT_EQ(files.openStreams(), 0);
        EXPECT_TRUE(script.Run());
        EXPECT_EQ(output("print(fromProvider);"), "600");

        // Our compiled form through the provider.
        ASSERT_TRUE(script.CompileString("fromProvider <- 7;"));
        std::string compiled;
        // The sink appends by pointer and size, so zero bytes in the compiled form do not cut it
        // short.
        ASSERT_TRUE(sq::writeCompiledScript(
            *vm, script.GetObject(),
            [](void* user, const unsigned char* bytes, std::size_t size) {
                static_cast<std::string*>(user)->append(reinterpret_cast<const char*>(bytes), size);
                return true;
            },
            &compiled));
        files.setFile("b.nut", compiled);
        ASSERT_TRUE(script.CompileFile("b.nut", files));
        EXPECT_TRUE(script.Run());
        EXPECT_EQ(output("print(fromProvider);"), "7");
        // Any other FA FA file is refused.
        files.setFile("c.nut", "\xFA\xFA" + text);
        // The two leading bytes mark the file as compiled, so the valid source after them is not
        // tried as text.
        EXPECT_FALSE(script.CompileFile("c.nut", files));
        EXPECT_TRUE(script.IsNull());
    }

    // A provider that refuses the path: no disc read, even where the disc has the file.
    const std::string path = ::testing::TempDir() + "sqrat_script_provider_test.nut";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("fromDisc <- 1;", f);
    std::fclose(f);
    SqratScriptRefusingProvider refusing;
    Sqrat::Script script(vm);
    // Gives the script a function to lose, so that the null check below means something.
    ASSERT_TRUE(script.CompileString("x <- 1;"));
    EXPECT_FALSE(script.CompileFile(path.c_str(), refusing));
    EXPECT_EQ(refusing.asked, 1);
    EXPECT_TRUE(script.IsNull());
    std::remove(path.c_str());
}

TEST_F(SqratScriptTest, AdoptFromStackTakesTheClosureOnTop) {
    // Taken before anything is pushed, as the baseline for both the adopted and the refused case.
    const std::size_t height = sq::stackHeight(*vm);
    Sqrat::Script script(vm);
    // 13 is the length of the text without its terminating zero.
    ASSERT_TRUE(sq::compileBufferToStack(*vm, "adopted <- 3;", 13, "adopt", false));
    ASSERT_TRUE(script.AdoptFromStack());
    EXPECT_EQ(sq::stackHeight(*vm), height);
    EXPECT_TRUE(script.Run());
    EXPECT_EQ(output("print(adopted);"), "3");

    // Anything else on top stays there and the script keeps its function.
    ASSERT_TRUE(sq::pushInteger(*vm, 5));
    EXPECT_FALSE(script.AdoptFromStack());
    // One above the baseline: the refused integer 5 is still on the stack.
    EXPECT_EQ(sq::stackHeight(*vm), height + 1);
    EXPECT_FALSE(script.IsNull());
    // Removes the integer by hand, since the refusal left it there.
    sq::popValues(*vm, 1);
    Sqrat::Script empty(vm);
    EXPECT_FALSE(empty.AdoptFromStack());
    EXPECT_TRUE(empty.IsNull());
}

TEST_F(SqratScriptTest, DefaultVmIsUsedWhenNoneIsGiven) {
    // Must precede the holders below: their default argument calls DefaultVM::Get() each time one
    // is made.
    Sqrat::DefaultVM::Set(vm);
    EXPECT_EQ(Sqrat::DefaultVM::Get(), vm);
    {
        Sqrat::Table t;
        t.SetValue("x", 4);
        Sqrat::RootTable().Bind("D", t);
        Sqrat::Script s;
        ASSERT_TRUE(s.CompileString("print(D.x);"));
        // Run is called directly here, so text printed earlier is cleared by hand before the
        // comparison.
        out.clear();
        EXPECT_TRUE(s.Run());
        EXPECT_EQ(out, "4");
    }
    // Releasing the registry of the default VM forgets it.
    Sqrat::ReleaseClassRegistry(vm);
    // TearDown releases the registry of this VM once more, so a second release has to be harmless.
    EXPECT_EQ(Sqrat::DefaultVM::Get(), nullptr);
}

// Two VMs bind the same classes independently; each closes back to zero.
TEST(SqratRegistry, TwoVmsBindTheSameClassesIndependently) {
    sqrat_test::World world;
    // Set before any script runs, because findShape goes through this pointer.
    sqrat_test::world() = &world;
    // The counts are static and keep what earlier tests added, so they restart at zero.
    sqrat_test::vecCounts() = {};
    sq_test::CountingAllocator allocA;
    sq_test::CountingAllocator allocB;
    const sq::Allocator hooksA = allocA.hooks();
    const sq::Allocator hooksB = allocB.hooks();
    sq::VM* a = sq::openVM(64, &hooksA);
    sq::VM* b = sq::openVM(64, &hooksB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(sq::registerBaseFunctions(*a));
    ASSERT_TRUE(sq::registerBaseFunctions(*b));
    sqrat_test::bindToys(a);
    sqrat_test::bindToys(b);
    const char* text =
        "keep <- T.makeVec(1, 2, 3).add(T.Vec()); if (keep.getZ() != 3) throw \"z\";"
        "if (T.findShape(1).name() != \"circle\") throw \"name\";";
    {
        // The scripts live in an inner block because they hold references into their VMs and must
        // let go before closeVM.
        Sqrat::Script sa(a);
        Sqrat::Script sb(b);
        ASSERT_TRUE(sa.CompileString(text));
        ASSERT_TRUE(sb.CompileString(text));
        EXPECT_TRUE(sa.Run());
        EXPECT_TRUE(sb.Run());
    }
    // Each VM keeps one Vec in its root slot keep; the temporaries from makeVec, T.Vec() and the
    // bound calls are already destroyed.
    EXPECT_EQ(sqrat_test::vecCounts().live(), 2);
    // The registry goes before its VM is closed; the zero byte and block counts then show that
    // nothing stayed allocated.
    Sqrat::ReleaseClassRegistry(a);
    sq::closeVM(a);
    EXPECT_EQ(allocA.bytes, 0);
    EXPECT_EQ(allocA.blocks, 0);
    EXPECT_EQ(sqrat_test::vecCounts().live(), 1);
    // The second VM's classes still work after the first closed.
    {
        Sqrat::Script sb(b);
        ASSERT_TRUE(sb.CompileString(
            "if (keep.add(T.makeVec(1, 0, 0)).getX() != 2) throw \"x\"; keep = null;"));
        // keep has x = 1 from the first script, and adding 1 gives the expected 2. Setting keep to
        // null then drops the last Vec, before the VM closes.
        EXPECT_TRUE(sb.Run());
    }
    EXPECT_EQ(sqrat_test::vecCounts().live(), 0);
    Sqrat::ReleaseClassRegistry(b);
    sq::closeVM(b);
    EXPECT_EQ(allocB.bytes, 0);
    EXPECT_EQ(allocB.blocks, 0);
    // world is a local of this test, so the shared pointer must not outlast it.
    sqrat_test::world() = nullptr;
}

}  // namespace
