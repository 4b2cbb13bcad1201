// The compiler: constants across compilations, the table of compile errors, hostile input and
// memory accounting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler_test_support.h"
#include "function_proto.h"
#include "opcodes.h"
#include "string_table.h"
#include "table.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

// Checks the compiler from outside, through the text of its disassembly, the compiled prototypes,
// the reported errors and the calls made to the allocator. Tests on the fixture share one fresh VM
// for their whole body, so constants defined by one compilation are visible to the next. Tests
// that count or fail allocations create VMs of their own on a counting allocator. A successful
// compilation hands over a reference that the test must drop before it releases the VM, otherwise
// the byte and block counts would not return to zero.
class ScriptCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        vm = sq::VM::create(nullptr, 16);
        ASSERT_NE(vm, nullptr);
    }
    void TearDown() override { vm->release(); }

    // The literal of constant `name` from the VM's const table.
    sq::Value constant(const char* name) {
        const sq::Value* v = vm->findConstant(vm->makeString(name));
        // A missing constant gives a default value, so the type checks in the test fail instead of
        // a null pointer being read.
        return v != nullptr ? *v : sq::Value();
    }

    sq::VM* vm = nullptr;
};

TEST_F(ScriptCompilerTest, ConstantsAndEnumsEnterTheConstTableWhileCompiling) {
    // The first script is compiled and never run.
    sq::FunctionProto* first = sq_test::compileText(
        *vm,
        "const LIMIT = 40\nconst NEG = -7\nconst HALF = -0.5\nconst NAME = \"abc\"\n"
        "enum E { A, B = 10, C, D = -3, F }\n",
        nullptr);
    ASSERT_NE(first, nullptr);
    // The prototype goes before the constants are looked up, which shows that they live in the
    // VM's table and not in the compiled script.
    first->decRef();
    EXPECT_EQ(constant("LIMIT").asInteger(), 40);
    EXPECT_EQ(constant("NEG").asInteger(), -7);
    EXPECT_EQ(constant("HALF").asFloat(), -0.5f);
    ASSERT_TRUE(constant("NAME").is(sq::Type::String));
    const sq::Value e = constant("E");
    ASSERT_TRUE(e.is(sq::Type::Table));
    const struct {
        const char* member;
        int value;
    } members[] = {{"A", 0}, {"B", 10}, {"C", 1}, {"D", -3}, {"F", 2}};
    // Explicit values leave the running count alone. A takes 0, B is set to 10, C takes 1 and not
    // 11, D is set to -3, and F takes 2.
    for (const auto& m : members) {
        sq::Value v;
        ASSERT_TRUE(e.as<sq::Table>()->get(vm->makeString(m.member), v)) << m.member;
        EXPECT_EQ(v.asInteger(), m.value) << m.member;
    }

    // A later compilation in the same VM puts the values into its code.
    const std::string text = sq_test::compileToText(*vm, "x <- LIMIT + E.C + NEG\n");
    // The constants appear as plain operands: LIMIT as 40, E.C as 1 and NEG as -7. The absence of
    // GetK shows that none of the names is looked up at run time.
    EXPECT_NE(text.find("LoadInt     r2 40"), std::string::npos) << text;
    EXPECT_NE(text.find("AddK        r2 r2 K1  ; 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("AddK        r2 r2 K2  ; -7\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("GetK"), std::string::npos) << text;

    // A local of the same name hides the constant; another VM knows nothing of it.
    const std::string hidden = sq_test::compileToText(*vm, "local LIMIT = 1; return LIMIT\n");
    EXPECT_EQ(hidden.find("40"), std::string::npos) << hidden;
    sq::VM* other = sq::VM::create(nullptr, 16);
    ASSERT_NE(other, nullptr);
    const std::string unknown = sq_test::compileToText(*other, "return LIMIT\n");
    other->release();
    // In a VM without the constant the same name compiles to an ordinary lookup through r0, with
    // the name as literal K0.
    EXPECT_NE(unknown.find("GetK        r1 r0 K0  ; \"LIMIT\""), std::string::npos) << unknown;
}

// Line and column count from 1 and name the token at which the parser gave up. In `a = 1 b = 2`
// that is the b in column 7; for `x = 1 +` it is column 8, one past the end of the text.
struct CompileErrorCase {
    const char* source;
    const char* message;
    int line;
    int column;
};

TEST_F(ScriptCompilerTest, CompileErrorsReportMessageLineAndColumn) {
    // Several cases pin down where an error is noticed and not just its text: a forbidden
    // assignment is reported at the operator, so `(a) = 1` gives column 5, while a misplaced break
    // or continue is reported at the keyword.
    const CompileErrorCase cases[] = {
        // Statement end.
        {"a = 1 b = 2", "end of statement expected (; or lf)", 1, 7},
        {"local x = 1\nreturn x x", "end of statement expected (; or lf)", 2, 10},
        // Missing tokens.
        {"f(1, 2", "expected ')'", 1, 7},
        {"if (a {}", "expected ')'", 1, 7},
        {"local t = [1, 2\n", "expression expected", 2, 1},
        {"while (1) { x = 1", "expected '}'", 1, 18},
        {"a.", "expected 'identifier'", 1, 3},
        {"try {} x = 1", "expected 'catch'", 1, 8},
        {"foreach (k, v of t) {}", "expected 'in'", 1, 15},
        {"local function () {}", "expected 'identifier'", 1, 16},
        {"local function f.g() {}", "expected '('", 1, 17},
        // Expressions.
        {"x = )", "expression expected", 1, 5},
        {"x = 1 +", "expression expected", 1, 8},
        // Assignment restrictions.
        {"f() = 1", "can't assign expression", 1, 5},
        {"1 = 2", "can't assign expression", 1, 3},
        {"this = 2", "can't assign expression", 1, 6},
        {"vargv[0] = 1", "can't assign expression", 1, 10},
        {"vargc = 1", "can't assign expression", 1, 7},
        {"(a) = 1", "can't assign expression", 1, 5},
        {"local a; (a + 1)++", "can't assign expression", 1, 17},
        {"local a = 1\nlocal f = function() : (a) { a = 2 }", "free variables cannot be modified",
         2, 32},
        {"local a = 1\nlocal f = function() : (a) { a++ }", "free variables cannot be modified", 2,
         31},
        {"local a = 1\na <- 2", "can't 'create' a local slot", 2, 3},
        {"t.parent = 1", "parent cannot be set", 1, 10},
        {"t.parent <- 1", "parent cannot be set", 1, 10},
        // Loops.
        {"break", "'break' has to be in a loop block", 1, 1},
        {"if (x) {\n  continue\n}", "'continue' has to be in a loop block", 2, 3},
        {"switch (x) { case 1: continue }", "'continue' has to be in a loop block", 1, 22},
        {"local f = function() { break }\nwhile (1) f()", "'break' has to be in a loop block", 1,
         24},
        // Parameters.
        {"function f(a = 1, b) {}", "expected '='", 1, 20},
        {"function f(a, ..., b) {}", "expected ')'", 1, 18},
        // switch.
        {"switch (x) { default: y()\n case 1: z() }", "expected '}'", 2, 2},
        // class bodies.
        {"class C { a = 1, b = 2 }", "expected '}'", 1, 16},
        // Constants.
        {"const X = y", "scalar expected : integer,float or string", 1, 11},
        {"const X = -\"s\"", "scalar expected : integer,float or string", 1, 12},
        {"const X = true", "scalar expected : integer,float or string", 1, 11},
        {"enum E { A = [1] }", "scalar expected : integer,float or string", 1, 14},
        {"enum E { A, B }\nx = E.C", "invalid constant [E.C]", 2, 7},
        // Lexical errors pass through with their position.
        {"x = 08", "invalid octal number", 1, 6},
        {"x = \"abc", "unfinished string", 1, 9},
        {"x = 1 # comment", "unexpected character", 1, 7},
        {"/* open", "missing \"*/\" in comment", 1, 8},
    };
    for (const CompileErrorCase& c : cases) {
        sq::CompileError error;
        sq::FunctionProto* proto = sq_test::compileText(*vm, c.source, &error, "errors.nut");
        // An unexpected success has left nothing in error to compare, so the case is recorded as
        // failed, its prototype dropped and the loop goes on.
        if (proto != nullptr) {
            proto->decRef();
            ADD_FAILURE() << "compiled: " << c.source;
            continue;
        }
        EXPECT_STREQ(error.message, c.message) << c.source;
        EXPECT_EQ(error.line, c.line) << c.source;
        EXPECT_EQ(error.column, c.column) << c.source;
        EXPECT_STREQ(error.sourceName, "errors.nut") << c.source;
    }
}

TEST_F(ScriptCompilerTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const auto repeat = [](const char* piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += piece;
        return s;
    };
    // Each text drives a different recursive path: parentheses, blocks, unary operators, arrays,
    // functions, chained assignments, tables, nested ifs, conditionals and call arguments. Several
    // are never closed; the depth limit has to strike before the missing end is noticed.
    const std::string deep[] = {
        "x = " + repeat("(", 100000) + "1" + repeat(")", 100000),
        repeat("{", 100000) + repeat("}", 100000),
        "x = " + repeat("-", 100000) + "1",
        "x = " + repeat("[", 100000),
        "x = " + repeat("function() { return ", 100000),
        "x = " + repeat("a = ", 100000) + "1",
        "x = " + repeat("{a = ", 100000),
        repeat("if (1) ", 100000) + "x()",
        "x = " + repeat("c ? ", 100000) + "1",
        "x = " + repeat("f(", 100000),
    };
    for (const std::string& text : deep) {
        sq::CompileError error;
        sq::FunctionProto* proto = sq_test::compileText(*vm, text, &error);
        EXPECT_EQ(proto, nullptr) << text.substr(0, 40);
        if (proto != nullptr) proto->decRef();
        EXPECT_STREQ(error.message, "nesting too deep") << text.substr(0, 40);
    }
    // Just inside the limit compiles.
    const std::string inside = "x = " + repeat("(", 150) + "1" + repeat(")", 150);
    // Guards against a limit so low that it would refuse reasonable code: 150 nested parentheses
    // must still compile.
    sq::FunctionProto* proto = sq_test::compileText(*vm, inside, nullptr);
    ASSERT_NE(proto, nullptr);
    proto->decRef();
}

TEST_F(ScriptCompilerTest, LongFilesCompileWithoutPerStatementAllocations) {
    const std::string statement =
        "t.count += f(x, \"k\", 1.5) * 2; if (t.count > 3) { local y = [1, {a = 2}]; g(y) }\n";
    // Compiles n statements in a VM of its own; answers the allocator calls the compilation made.
    const auto callsFor = [&](int n, std::uint32_t* codeSize) {
        std::string text;
        for (int i = 0; i < n; ++i) text += statement;
        sq_test::CountingAllocator counter;
        const sq::Allocator hooks = counter.hooks();
        sq::VM* own = sq::VM::create(&hooks, 16);
        // EXPECT with an explicit return, because the ASSERT macros work only in functions
        // returning void and this lambda returns a count.
        EXPECT_NE(own, nullptr);
        if (own == nullptr) return std::size_t{0};
        // Read after the VM exists, so its own setup does not enter the result.
        const std::size_t before = counter.calls;
        sq::FunctionProto* proto = sq_test::compileText(*own, text, nullptr);
        const std::size_t calls = counter.calls - before;
        EXPECT_NE(proto, nullptr);
        if (proto != nullptr) {
            *codeSize = proto->codeSize();
            // The last instruction is the closing Return, so the one before it belongs to the
            // final statement. With one statement per line its line must be n.
            EXPECT_EQ(proto->lineAt(proto->codeSize() - 2), n);
            proto->decRef();
        }
        own->release();
        return calls;
    };
    std::uint32_t small = 0;
    std::uint32_t large = 0;
    const std::size_t c1 = callsFor(2000, &small);
    const std::size_t c8 = callsFor(16000, &large);
    // The 1 is the closing Return, which occurs once however long the text is. With k instructions
    // per statement the sizes are 2000k + 1 and 16000k + 1, so without it the larger is exactly
    // eight times the smaller.
    EXPECT_EQ(large - 1, (small - 1) * 8);
    // Buffers grow by doubling and repeated literals are interned once: eight times the text adds
    // a few allocations, not a number that grows with the statements.
    EXPECT_LT(c8, c1 + 32) << c1 << " " << c8;
}

TEST_F(ScriptCompilerTest, LiteralsBeyondTheShortOperandLoadIntoRegisters) {
    // 70000 distinct names: later keys no longer fit an instruction's 16-bit literal operand.
    std::string text;
    for (int i = 0; i < 70000; ++i) text += "t.k" + std::to_string(i) + " = 1\n";
    sq::FunctionProto* proto = sq_test::compileText(*vm, text, nullptr);
    ASSERT_NE(proto, nullptr);
    // The 70000 keys and the name t. As t comes first, key number i has index i + 1, and k69999
    // has index 70000.
    EXPECT_EQ(proto->literalCount(), 70001u);
    // Counted from the end: the closing Return, the Set, the load of the value 1, and before that
    // the load of the key. The key needs a register of its own here because its index no longer
    // fits the Set.
    const sq::Instruction& last = proto->code()[proto->codeSize() - 2];
    EXPECT_EQ(last.op, sq::Op::Set);
    const sq::Instruction& load = proto->code()[proto->codeSize() - 4];
    EXPECT_EQ(load.op, sq::Op::LoadLiteral);
    EXPECT_EQ(load.bx(), 70000u);
    const sq::Value& key = proto->literals()[load.bx()];
    ASSERT_TRUE(key.is(sq::Type::String));
    EXPECT_STREQ(key.as<sq::String>()->bytes(), "k69999");
    proto->decRef();
}

TEST_F(ScriptCompilerTest, ANumberTakenAsALiteralOperandCostsNoRegister) {
    // Registers of the function f: this, the parameters, then the temporaries in use at once.
    struct Case {
        const char* text;
        std::uint32_t registers;
    };
    // In the first case this, n and a make 3, as the 1 sits in the instruction itself. In the
    // third, a * 3 needs a temporary on top of this, n and a, which makes 4, but neither 2 nor 3
    // takes a register.
    const Case cases[] = {
        {"function f(n) { local a = n + 1; return a }", 3},
        {"function f(n) { return n < 2 }", 3},
        {"function f(n) { local a = n; a += 2; return a * 3 }", 4},
        {"function f(n) { return g(n - 1) }", 5},            // g, this, n - 1
        {"function f(n) { local a = n + m; return a }", 4},  // m needs a register
    };
    for (const Case& c : cases) {
        sq::FunctionProto* proto = sq_test::compileText(*vm, c.text, nullptr);
        ASSERT_NE(proto, nullptr) << c.text;
        // The text compiles to an outer script whose only nested function is f, and the register
        // count wanted is that of f.
        ASSERT_EQ(proto->functionCount(), 1u) << c.text;
        EXPECT_EQ(proto->functions()[0]->registerCount, c.registers) << c.text;
        proto->decRef();
    }
}

// Together these touch most statement and expression forms. The last one must keep failing and the
// others must compile, since the release test expects exactly one failure; the first also serves
// the test with failing allocations.
const char* const kMemoryScripts[] = {
    "local a = 1, b = [1, 2, {x = 3}]\nfunction f(p, q = 2, ...) : (a) { return p + q + vargc }\n"
    "class C extends B </ tag = 1 /> { x = 1; static y = 2; function m() { yield x } }\n"
    "foreach (k, v in b) { try { f(k) } catch (e) { throw e } }\n"
    "switch (a) { case 1: break; default: a++ }\nenum E { P, Q = 5 }\nconst K = \"s\"\n"
    "for (local i = 0, j = 3; i < j; i++, j--) ::print(i)\nreturn f(E.Q)\n",
    "local t = { function g() {}, [1] = 2, n = null }\ndelegate t : u\nx <- t.parent\n",
    "x = (1 + 2 * 3 - 4 / 5 % 6) << 1 >> 2 >>> 3 & 4 ^ 5 | 6 && 7 || 8 in t instanceof C\n",
    "x = y = ",  // a failure
};

TEST(ScriptCompilerMemoryTest, CompiledResultsReleaseEveryByte) {
    sq_test::CountingAllocator counting;
    const sq::Allocator hooks = counting.hooks();
    sq::VM* vm = sq::VM::create(&hooks, 16);
    ASSERT_NE(vm, nullptr);
    const std::size_t before = vm->memory().outstandingBytes();
    // Holds every result until all the scripts are compiled, so the prototypes live side by side
    // in one VM before any is released.
    std::vector<sq::FunctionProto*> results;
    for (const char* text : kMemoryScripts) {
        sq::FunctionProto* proto = sq_test::compileText(*vm, text, nullptr);
        if (proto != nullptr) results.push_back(proto);
    }
    EXPECT_EQ(results.size(), std::size(kMemoryScripts) - 1);
    for (sq::FunctionProto* proto : results) proto->decRef();
    // What remains are the constants in the const table.
    EXPECT_GE(vm->memory().outstandingBytes(), before);
    vm->release();
    // Also covers the script that failed: whatever its compilation had allocated before the error
    // must be gone as well.
    EXPECT_EQ(counting.bytes, 0);
    EXPECT_EQ(counting.blocks, 0);
}

TEST(ScriptCompilerMemoryTest, FailingAllocationsGiveOutOfMemory) {
    const std::string text = kMemoryScripts[0];
    int failures = 0;
    // Moves the failing allocation one step further each round, so that every allocation of the
    // compilation gets its turn. The normal way out is the break at the bottom; 4000 is only an
    // upper bound.
    for (std::size_t n = 0; n < 4000; n += 1) {
        sq_test::CountingAllocator counting;
        const sq::Allocator hooks = counting.hooks();
        sq::VM* vm = sq::VM::create(&hooks, 16);
        if (vm == nullptr) continue;
        // Counted from the calls already made, so that the failure falls into the compilation and
        // not into the creation of the VM.
        counting.failAt = counting.calls + n;
        sq::CompileError error;
        sq::FunctionProto* proto = sq_test::compileText(*vm, text, &error);
        // Switches the injected failure off before the cleanup, which is checked for leaks below.
        counting.failAt = static_cast<std::size_t>(-1);
        if (proto == nullptr) {
            EXPECT_STREQ(error.message, "out of memory") << n;
            ++failures;
        } else {
            proto->decRef();
        }
        vm->release();
        EXPECT_EQ(counting.bytes, 0) << n;
        EXPECT_EQ(counting.blocks, 0) << n;
        // A compilation that succeeded without meeting a failure has fewer allocations than n
        // reaches, so larger values would only repeat it. Success despite a failed allocation does
        // not end the loop.
        if (proto != nullptr && counting.failures == 0) break;
    }
    // Keeps the test from passing emptily, as it would if the failures never reached the compiler.
    EXPECT_GT(failures, 20);
}

}  // namespace
