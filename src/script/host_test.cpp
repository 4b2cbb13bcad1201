// Tests of the host interface: compiling to the stack, the host stack and slots, calls that keep
// the stack height, natives with free values and type masks, host references, host classes,
// the error handlers and use from another thread.
#include "host.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "api.h"
#include "collector.h"
#include "string_table.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

// The helpers reach the VM through the host interface and keep a fixed stack effect, which lets
// the tests check exact heights: pushRootSlot leaves one value on success and none on failure,
// while hostRun, callRootWith and stringAt add nothing whatever happens inside the script.
class HostTest : public sq_test::VmFixture {
protected:
    // Compiles and runs text with the root table as this, leaving the stack as it was.
    bool hostRun(const std::string& text) {
        // A failed compile pushes nothing, so this early return has nothing to pop.
        if (!sq::compileBufferToStack(*vm, text.data(), text.size(), "host.nut", false))
            return false;
        if (!sq::pushRootTable(*vm)) return false;
        // The count 1 is the root table alone, passed as this. The call consumes it with the
        // closure below it, and with keepResult false nothing replaces them, on success or
        // failure.
        return sq::callOnStack(*vm, 1, false, false);
    }
    // The root slot name as a value on the stack (pushes it; false when missing).
    bool pushRootSlot(const char* name) {
        sq::pushRootTable(*vm);
        sq::pushString(*vm, name, std::char_traits<char>::length(name));
        // The stack is [root, name], so -2 names the root table. The index is resolved before
        // slotGet pops the key.
        const bool ok = sq::slotGet(*vm, -2);
        if (ok) {
            // The copy is a strong reference that carries the value across the pop. The stack goes
            // from [root, value] to empty to [value]; a reference into the stack would not stay
            // valid through those changes.
            sq::Value v = sq::stackValue(*vm, -1);
            sq::popValues(*vm, 2);
            sq::pushValue(*vm, v);
        } else {
            // slotGet has already popped the key and pushed nothing, so the root table is all that
            // is left to drop.
            sq::popValues(*vm, 1);
        }
        return ok;
    }
    // The root function name called with the root as this and args; nothing to call (a missing
    // or null slot) answers false with found cleared.
    bool callRootWith(const char* name, const std::vector<int>& args, int* result, bool* found,
                      bool raise = false) {
        *found = false;
        if (!pushRootSlot(name)) return false;
        // A slot that exists but holds null makes slotGet succeed, so it has to be detected by
        // type and its null popped here to keep the height unchanged.
        if (sq::stackType(*vm, -1) == sq::Type::Null) {
            sq::popValues(*vm, 1);
            return false;
        }
        *found = true;
        // The root table goes in as this before the arguments and is counted with them: two
        // arguments give an argCount of 3.
        sq::pushRootTable(*vm);
        for (int a : args) sq::pushInteger(*vm, a);
        // On failure the function and its arguments are already consumed and no result is pushed,
        // so there is nothing to pop. Since found is already true, a caller can tell a call that
        // failed from a name with nothing to call.
        if (!sq::callOnStack(*vm, static_cast<int>(args.size()) + 1, true, raise)) return false;
        // readInteger leaves value untouched for a type it cannot read, so such a result is
        // reported as -1 together with a false return.
        std::int32_t value = -1;
        const bool isInt = sq::readInteger(*vm, -1, value);
        sq::popValues(*vm, 1);
        if (result != nullptr) *result = value;
        return isInt;
    }
    std::string stringAt(int index) {
        const char* text = nullptr;
        std::size_t length = 0;
        if (!sq::readString(*vm, index, text, length)) return "<not a string>";
        // Building from the length keeps NUL bytes inside the string, and the copy stays usable
        // after the value is popped.
        return std::string(text, length);
    }
};

// A character source that counts how often it is asked. It does not step past the terminating NUL,
// so further calls after the end keep answering 0 and never read beyond the text.
struct HostCharReader {
    const char* text;
    std::size_t at;
    int calls;
    static int next(void* user) {
        auto* self = static_cast<HostCharReader*>(user);
        ++self->calls;
        const char c = self->text[self->at];
        if (c == '\0') return 0;
        ++self->at;
        // Where char is signed, a byte such as 0xE9 would otherwise reach the compiler as a
        // negative int; through unsigned char it arrives as 233.
        return static_cast<unsigned char>(c);
    }
};

TEST_F(HostTest, CompilesFromReadersAndBuffersOntoTheStack) {
    // One character per call, to the end.
    const char* text = "::a <- 40 + 2;\n::b <- \"x\";";
    HostCharReader reader{text, 0, 0};
    ASSERT_TRUE(sq::compileToStack(*vm, &HostCharReader::next, &reader, "reader.nut", false));
    EXPECT_EQ(sq::stackCount(*vm), 1);
    EXPECT_EQ(sq::stackType(*vm, -1), sq::Type::Closure);
    // A lower bound is enough: the compiler has to ask at least once per character, and the number
    // of extra calls at the end of the text is left open.
    EXPECT_GE(reader.calls, static_cast<int>(std::char_traits<char>::length(text)));
    sq::pushRootTable(*vm);
    ASSERT_TRUE(sq::callOnStack(*vm, 1, false, false)) << errorText();
    EXPECT_EQ(sq::stackCount(*vm), 0);
    EXPECT_EQ(output("print(a + b)"), "42x");

    // A reader that gives 0 early ends the text there: the rest is never compiled.
    const char early[] = "::c <- 1;\0::d <- syntax error here";
    HostCharReader shortReader{early, 0, 0};
    // The text after the NUL is not valid script, so a successful compile already shows that it
    // was never read; the missing slot d confirms it.
    ASSERT_TRUE(sq::compileToStack(*vm, &HostCharReader::next, &shortReader, "short.nut", false));
    sq::pushRootTable(*vm);
    ASSERT_TRUE(sq::callOnStack(*vm, 1, false, false));
    EXPECT_EQ(output("print(\"c\" in getroottable()); print(\"d\" in getroottable())"),
              "truefalse");

    // A failure leaves the stack as it was with the message as the last error.
    sq::pushInteger(*vm, 7);
    const std::string bad = "local x = ;";
    EXPECT_FALSE(sq::compileBufferToStack(*vm, bad.data(), bad.size(), "bad.nut", false));
    // The one value is the 7 pushed before the compile: the failure neither added a closure nor
    // dropped what was there.
    EXPECT_EQ(sq::stackCount(*vm), 1);
    EXPECT_EQ(errorText(), "expression expected");
    sq::popValues(*vm, 1);
}

TEST_F(HostTest, CallsRootFunctionsByNameWithIntegerArguments) {
    ASSERT_TRUE(
        hostRun("function f0() { return 5 }\n"
                "function f1(a) { return a * 2 }\n"
                "function f2(a, b) { return a * 10 + b }\n"
                "function f8(a, b, c, d, e, f, g, h) {\n"
                "  return a + b * 2 + c * 3 + d * 4 + e * 5 + f * 6 + g * 7 + h * 8 }\n"
                "::nothing <- null"))
        << errorText();
    struct Case {
        const char* name;
        std::vector<int> args;
        int expected;
    };
    // f2 checks the argument order, as 4 and 2 give 4 * 10 + 2 = 42 and swapped they would give
    // 24. f8 checks the number passed: eight ones weighted 1 to 8 add up to 36.
    const Case cases[] = {
        {"f0", {}, 5},
        {"f1", {21}, 42},
        {"f2", {4, 2}, 42},
        {"f8", {1, 1, 1, 1, 1, 1, 1, 1}, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        bool found = false;
        EXPECT_TRUE(callRootWith(c.name, c.args, &result, &found)) << errorText();
        EXPECT_TRUE(found);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(sq::stackCount(*vm), 0);
    }
    // Nothing to call: a null slot, a missing slot.
    bool found = true;
    // found starts out true, so seeing it false afterwards shows that the helper cleared it.
    EXPECT_FALSE(callRootWith("nothing", {}, nullptr, &found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(callRootWith("missing", {}, nullptr, &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(sq::stackCount(*vm), 0);
    // A wrong argument count fails cleanly and the VM goes on.
    EXPECT_FALSE(callRootWith("f2", {1}, nullptr, &found));
    // f2 exists, so found is set; the call itself is refused because one argument arrives where
    // two are declared.
    EXPECT_TRUE(found);
    EXPECT_EQ(errorText(), "wrong number of parameters");
    EXPECT_EQ(sq::stackCount(*vm), 0);
    int result = 0;
    EXPECT_TRUE(callRootWith("f1", {3}, &result, &found));
    EXPECT_EQ(result, 6);
}

TEST_F(HostTest, FailedCallsConsumeTheFunctionAndArgumentsOnly) {
    ASSERT_TRUE(
        hostRun("function boom(x) { throw \"boom \" + x }\n"
                "function two(a, b) { return a + b }\n"
                "::handled <- 0\n"
                "function badHandler(e) { ::handled += 1; throw \"again\" }"))
        << errorText();
    struct Case {
        const char* what;
        const char* function;  // null: push null as the function
        int args;
        bool withHandler;
        const char* error;
    };
    // The calls get the integers from 0 upwards as arguments, so boom receives 0 and throws "boom
    // 0".
    const Case cases[] = {
        {"missing function", nullptr, 1, false, "attempt to call 'null'"},
        {"script error", "boom", 1, false, "boom 0"},
        {"wrong arity", "two", 1, false, "wrong number of parameters"},
        {"error inside the handler", "boom", 1, true, "boom 0"},
    };
    // Four cases run with and without a kept result, which makes eight failing calls, two of them
    // with a handler set.
    for (const Case& c : cases) {
        for (int keep = 0; keep < 2; ++keep) {
            SCOPED_TRACE(c.what);
            sq::pushInteger(*vm, 99);  // below the call: must survive
            if (c.withHandler) {
                ASSERT_TRUE(pushRootSlot("badHandler"));
                sq::setErrorHandler(*vm, sq::stackValue(*vm, -1));
                sq::popValues(*vm, 1);
            }
            if (c.function == nullptr)
                sq::pushNull(*vm);
            else
                ASSERT_TRUE(pushRootSlot(c.function));
            sq::pushRootTable(*vm);
            for (int i = 0; i < c.args; ++i) sq::pushInteger(*vm, i);
            // The extra 1 counts the root table passed as this. raise is true in all the cases, so
            // what differs for the last one is that a handler is installed.
            EXPECT_FALSE(sq::callOnStack(*vm, c.args + 1, keep == 1, true));
            // In the handler case the expected text is still "boom 0": the handler's own throw of
            // "again" must not replace the error that started it.
            EXPECT_EQ(errorText(), c.error);
            // Neither the function nor its arguments remain, and with keep set no result appears
            // either. The one value left is the 99.
            EXPECT_EQ(sq::stackCount(*vm), 1);
            std::int32_t below = 0;
            EXPECT_TRUE(sq::readInteger(*vm, -1, below));
            EXPECT_EQ(below, 99);
            sq::popValues(*vm, 1);
            // A null value removes the handler, so the next case starts without one and the count
            // in handled stays exact.
            sq::setErrorHandler(*vm, sq::Value());
        }
    }
    // The handler ran once per failing call made with it set (twice: with and without a result).
    EXPECT_EQ(output("print(handled)"), "2");
    // Too few values for the count: nothing consumed.
    sq::pushRootTable(*vm);
    // A count of 1 needs two values, the function and its this, and the frame holds just the root
    // table.
    EXPECT_FALSE(sq::callOnStack(*vm, 1, true, false));
    EXPECT_EQ(errorText(), "invalid stack index");
    EXPECT_EQ(sq::stackCount(*vm), 1);
    sq::popValues(*vm, 1);
    // The VM still runs.
    EXPECT_EQ(output("print(two(1, 2))"), "3");
}

// The handler runs before the failing frames are unwound, so it can walk them with getstackinfos
// and record their function names. It starts at level 1 and stops at the first null.
TEST_F(HostTest, TheRuntimeErrorHandlerSeesTheFailingFramesOnlyWhenAsked) {
    ASSERT_TRUE(
        hostRun("::seen <- \"\"\n"
                "function handler(e) {\n"
                "  ::seen += \"[\" + e + \"]\"\n"
                "  for (local i = 1; i < 10; ++i) {\n"
                "    local s = getstackinfos(i)\n"
                "    if (s == null) break\n"
                "    ::seen += s.func + \",\"\n"
                "  }\n"
                "}\n"
                "function inner() { throw \"bad\" }\n"
                "function outer() { inner() }"))
        << errorText();
    ASSERT_TRUE(pushRootSlot("handler"));
    sq::setErrorHandler(*vm, sq::stackValue(*vm, -1));
    sq::popValues(*vm, 1);

    bool found = false;
    // The handler is installed but raise is false, so seen stays empty although the call fails.
    EXPECT_FALSE(callRootWith("outer", {}, nullptr, &found, false));
    EXPECT_EQ(output("print(seen)"), "");

    EXPECT_FALSE(callRootWith("outer", {}, nullptr, &found, true));
    const std::string seen = output("print(seen)");
    // rfind with position 0 can match only at the start, so this tests for a prefix: the error
    // value is recorded before any frame name.
    EXPECT_EQ(seen.rfind("[bad]", 0), 0u) << seen;
    EXPECT_NE(seen.find("inner,"), std::string::npos) << seen;
    EXPECT_NE(seen.find("outer,"), std::string::npos) << seen;
    // The levels go outwards from the failure, so inner, which threw, is listed before its caller
    // outer. Searching for the names instead of comparing the whole text leaves room for other
    // frames.
    EXPECT_LT(seen.find("inner,"), seen.find("outer,")) << seen;
    EXPECT_EQ(sq::stackCount(*vm), 0);
    sq::setErrorHandler(*vm, sq::Value());
}

struct HostCompileErrors {
    int calls = 0;
    std::string message;
    std::string source;
    int line = 0;
    int column = 0;
    // The handler type is a plain function pointer, so this is a static function that gets its
    // object back from the user word.
    static void handler(void* user, const char* message, const char* source, int line, int column) {
        auto* self = static_cast<HostCompileErrors*>(user);
        ++self->calls;
        // Assigning to std::string copies the text, so the test can compare it after the compile
        // has returned, whatever the lifetime of the pointers.
        self->message = message;
        self->source = source;
        self->line = line;
        self->column = column;
    }
};

TEST_F(HostTest, TheCompileErrorHandlerGetsMessageSourceLineAndColumnWhenAsked) {
    HostCompileErrors seen;
    sq::setCompileErrorHandler(*vm, &HostCompileErrors::handler, &seen);
    const std::string bad = "local a = 1\nlocal b = )";
    EXPECT_FALSE(sq::compileBufferToStack(*vm, bad.data(), bad.size(), "quiet.nut", false));
    EXPECT_EQ(seen.calls, 0);
    EXPECT_FALSE(sq::compileBufferToStack(*vm, bad.data(), bad.size(), "loud.nut", true));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.message, "expression expected");
    EXPECT_EQ(seen.source, "loud.nut");
    EXPECT_EQ(seen.line, 2);
    // Counted from 1, the ')' is the 11th character of "local b = )": local takes 1 to 5, b is 7,
    // = is 9 and the space after it is 10.
    EXPECT_EQ(seen.column, 11);
    EXPECT_EQ(errorText(), "expression expected");
    EXPECT_EQ(sq::stackCount(*vm), 0);
    // compilestring never reaches the handler.
    EXPECT_FALSE(run("compilestring(\"local x = )\")"));
    EXPECT_EQ(seen.calls, 1);
    // The handler's user word points at the local seen, which dies with this function while the
    // fixture's VM lives on, so the handler is removed first.
    sq::setCompileErrorHandler(*vm, nullptr, nullptr);
}

TEST_F(HostTest, StackPushesReadsAndIndexes) {
    int marker = 0;
    sq::pushInteger(*vm, -5);
    sq::pushFloat(*vm, 2.5f);
    sq::pushBool(*vm, true);
    sq::pushNull(*vm);
    sq::pushString(*vm, "a\0b", 3);
    sq::pushUserPointer(*vm, &marker);
    sq::pushRootTable(*vm);
    sq::pushConstTable(*vm);
    sq::pushRegistryTable(*vm);
    sq::pushNewTable(*vm);
    // Ten values make the two ways of counting easy to match: index i is also i - 10. The bool at
    // 2 is -8, the string at 4 is -6, and the root table at 6 is -4.
    ASSERT_EQ(sq::stackCount(*vm), 10);

    std::int32_t i = 0;
    float f = 0;
    bool b = false;
    void* p = nullptr;
    EXPECT_TRUE(sq::readInteger(*vm, 0, i));
    EXPECT_EQ(i, -5);
    EXPECT_TRUE(sq::readFloat(*vm, 1, f));
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(sq::readInteger(*vm, 1, i));  // a float reads truncated
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(sq::readBool(*vm, -8, b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(sq::readBool(*vm, 0, b));  // wrong type
    EXPECT_EQ(sq::stackType(*vm, 3), sq::Type::Null);
    EXPECT_EQ(stringAt(-6), std::string("a\0b", 3));
    EXPECT_TRUE(sq::readUserPointer(*vm, 5, p));
    EXPECT_EQ(p, &marker);
    EXPECT_EQ(sq::stackValue(*vm, -4).asObject(), vm->rootTable());
    EXPECT_EQ(sq::stackValue(*vm, -3).asObject(), vm->constTable());
    EXPECT_EQ(sq::stackValue(*vm, -2).asObject(), vm->registryTable());
    EXPECT_EQ(sq::stackType(*vm, -1), sq::Type::Table);
    EXPECT_NE(sq::stackValue(*vm, -1).asObject(), vm->rootTable());
    // Outside the frame: null.
    EXPECT_TRUE(sq::stackValue(*vm, 10).isNull());
    // With ten values -10 is the bottom, so -11 is the first index below the frame, just as 10 is
    // the first above it.
    EXPECT_TRUE(sq::stackValue(*vm, -11).isNull());
    EXPECT_FALSE(sq::readInteger(*vm, 10, i));

    sq::popValues(*vm, 4);
    EXPECT_EQ(sq::stackCount(*vm), 6);
    sq::popValues(*vm, 100);  // never below the frame
    EXPECT_EQ(sq::stackCount(*vm), 0);
    // Outside a call the frame starts at the bottom of the stack, so an empty frame must also mean
    // an absolute height of zero.
    EXPECT_EQ(sq::stackHeight(*vm), 0u);
}

TEST_F(HostTest, SlotOperationsPopTheirOperandsAndPushResults) {
    ASSERT_TRUE(
        hostRun("::d <- { _get = function(k) { return \"got \" + k } }\n"
                "::t <- delegate d : { a = 1 }"))
        << errorText();
    ASSERT_TRUE(pushRootSlot("t"));  // [t]

    // get: own slot, _get, the default delegate.
    sq::pushString(*vm, "a", 1);
    // While the stack is [t, key], 0 and -2 both name t. The test uses both forms to show that the
    // index is counted with the key still in place.
    ASSERT_TRUE(sq::slotGet(*vm, 0));
    EXPECT_EQ(sq::stackCount(*vm), 2);
    std::int32_t v = 0;
    EXPECT_TRUE(sq::readInteger(*vm, -1, v));
    EXPECT_EQ(v, 1);
    sq::popValues(*vm, 1);
    sq::pushString(*vm, "zz", 2);
    ASSERT_TRUE(sq::slotGet(*vm, -2));
    EXPECT_EQ(stringAt(-1), "got zz");
    sq::popValues(*vm, 1);
    // _get comes before the default delegate; without _get the default method is found.
    sq::pushString(*vm, "len", 3);
    ASSERT_TRUE(sq::slotGet(*vm, 0));
    EXPECT_EQ(stringAt(-1), "got len");
    sq::popValues(*vm, 1);
    // A _get serves the tables that delegate to d, not d itself. Read directly, d has no delegate
    // holding a _get, so "len" falls through to the default delegate of tables.
    ASSERT_TRUE(pushRootSlot("d"));
    sq::pushString(*vm, "len", 3);
    ASSERT_TRUE(sq::slotGet(*vm, -2));
    EXPECT_EQ(sq::stackType(*vm, -1), sq::Type::NativeClosure);
    sq::popValues(*vm, 2);

    // rawget: own slots only.
    sq::pushString(*vm, "zz", 2);
    // The same key read with slotGet gave "got zz" through the delegate; the raw read does not ask
    // it and fails.
    EXPECT_FALSE(sq::slotRawGet(*vm, 0));
    EXPECT_EQ(errorText(), "the index 'zz' does not exist");
    EXPECT_EQ(sq::stackCount(*vm), 1);

    // set needs an existing slot; newslot makes one; rawset makes or replaces.
    sq::pushString(*vm, "b", 1);
    sq::pushInteger(*vm, 2);
    EXPECT_FALSE(sq::slotSet(*vm, 0));
    EXPECT_EQ(errorText(), "the index 'b' does not exist");
    EXPECT_EQ(sq::stackCount(*vm), 1);
    sq::pushString(*vm, "b", 1);
    sq::pushInteger(*vm, 2);
    EXPECT_TRUE(sq::slotNewSlot(*vm, 0));
    sq::pushString(*vm, "b", 1);
    sq::pushInteger(*vm, 3);
    // Two operands lie above the table, [t, "b", 3], so from the top it is -3.
    EXPECT_TRUE(sq::slotSet(*vm, -3));
    sq::pushString(*vm, "c", 1);
    sq::pushInteger(*vm, 4);
    EXPECT_TRUE(sq::slotRawSet(*vm, 0));
    EXPECT_EQ(sq::stackCount(*vm), 1);
    EXPECT_EQ(output("print(t.b + \",\" + t.c)"), "3,4");

    // delete gives the removed value when asked.
    sq::pushString(*vm, "b", 1);
    // The slot was made with 2 and then set to 3, so 3 is the value handed back.
    ASSERT_TRUE(sq::slotDelete(*vm, 0, true));
    EXPECT_TRUE(sq::readInteger(*vm, -1, v));
    EXPECT_EQ(v, 3);
    sq::popValues(*vm, 1);
    sq::pushString(*vm, "b", 1);
    EXPECT_FALSE(sq::slotDelete(*vm, 0, false));
    EXPECT_EQ(sq::stackCount(*vm), 1);

    // A null key; an index outside the frame (the operands are still popped).
    sq::pushNull(*vm);
    sq::pushInteger(*vm, 1);
    EXPECT_FALSE(sq::slotNewSlot(*vm, 0));
    EXPECT_EQ(errorText(), "null cannot be used as index");
    sq::pushString(*vm, "a", 1);
    // The frame is [t, "a"], so 5 names nothing. The key is popped all the same, which is why one
    // value remains afterwards.
    EXPECT_FALSE(sq::slotGet(*vm, 5));
    EXPECT_EQ(errorText(), "invalid stack index");
    EXPECT_EQ(sq::stackCount(*vm), 1);
    sq::popValues(*vm, 1);
}

// A native adding its free value 0 to its argument; it leaves a value pushed on purpose.
bool hostAddFree(sq::VM& vm, const sq::Value* args, int, sq::Value& result) {
    // The argument is read before the push below, since a push may move the stack and leave args
    // pointing at its old place.
    const std::int32_t x = args[1].asInteger();
    sq::pushString(vm, "left behind", 11);
    const sq::Value& free0 = sq::nativeFreeValue(vm, 0);
    // The native is created with the free values 100 and "second", hence the count of 2; free
    // value 0 has to be the integer.
    if (!free0.is(sq::Type::Integer) || sq::nativeFreeValueCount(vm) != 2) {
        sq::raiseError(vm, "free values missing");
        return false;
    }
    result = sq::Value::integer(x + free0.asInteger());
    return true;
}

// A native adding its free value 0 to its argument.
bool hostAddFreePlain(sq::VM& vm, const sq::Value* args, int, sq::Value& result) {
    // Nothing is pushed here, so args stays valid for the whole expression.
    result = sq::Value::integer(args[1].asInteger() + sq::nativeFreeValue(vm, 0).asInteger());
    return true;
}

// A native failing with a message.
bool hostFails(sq::VM& vm, const sq::Value*, int, sq::Value&) {
    sq::raiseError(vm, "host said no");
    return false;
}

// Pushes a table holding a native whose free value is the table (a cycle).
bool hostPushNativeCycle(sq::VM& vm) {
    // The stack goes [table], [table, "f"], [table, "f", table]; pushNative then swaps the top
    // copy for the native, and slotNewSlot stores it, leaving [table] for the caller.
    if (!sq::pushNewTable(vm)) return false;
    sq::pushString(vm, "f", 1);
    sq::pushValue(vm, sq::stackValue(vm, -2));
    if (!sq::pushNative(vm, &hostFails, 1, 0, nullptr, "cycle")) return false;
    return sq::slotNewSlot(vm, -3);
}

// A native calling the script function in its free value 0 through the host stack.
bool hostCallsBack(sq::VM& vm, const sq::Value* args, int, sq::Value& result) {
    // The argument is copied because the pushes and the call below may both invalidate args.
    const sq::Value arg = args[1];
    if (sq::vmState(vm) != sq::VMState::Running) return false;
    sq::pushInteger(vm, 1000);  // below the call, inside this native's frame
    sq::pushValue(vm, sq::nativeFreeValue(vm, 0));
    sq::pushRootTable(vm);
    sq::pushValue(vm, arg);
    // Above the 1000 lie the function, the root table as this, and the argument. The call consumes
    // those three and pushes one result, so the frame ends as [1000, result].
    if (!sq::callOnStack(vm, 2, true, false)) return false;
    std::int32_t v = 0;
    std::int32_t below = 0;
    // Index 0 is the bottom of this native's own frame, the 1000, and not one of its arguments,
    // which lie below that frame.
    if (sq::stackCount(vm) != 2 || !sq::readInteger(vm, -1, v) || !sq::readInteger(vm, 0, below))
        return false;
    result = sq::Value::integer(v + below);
    return true;
}

TEST_F(HostTest, NativesWithFreeValuesMasksAndErrors) {
    sq::pushRootTable(*vm);
    sq::pushString(*vm, "addFree", 7);
    sq::pushInteger(*vm, 100);
    sq::pushString(*vm, "second", 6);
    // The stack is [root, "addFree", 100, "second"], and the lower of the two taken values, 100,
    // becomes free value 0. The parameter count of 2 includes this, so scripts pass one argument;
    // the mask lets this be anything and wants an integer after it.
    ASSERT_TRUE(sq::pushNative(*vm, &hostAddFree, 2, 2, "any integer", "addFree"));
    EXPECT_EQ(sq::stackCount(*vm), 3);  // the free values were taken
    ASSERT_TRUE(sq::slotNewSlot(*vm, 0));
    sq::pushString(*vm, "fails", 5);
    ASSERT_TRUE(sq::pushNative(*vm, &hostFails, 0, 0, nullptr, "fails"));
    ASSERT_TRUE(sq::slotNewSlot(*vm, 0));
    sq::pushString(*vm, "callsBack", 9);
    // The key "callsBack" is already waiting on the stack. hostRun leaves it alone and
    // pushRootSlot puts twice above it, where pushNative takes it as the free value.
    ASSERT_TRUE(hostRun("::twice <- function(x) { return x * 2 }"));
    ASSERT_TRUE(pushRootSlot("twice"));
    ASSERT_TRUE(sq::pushNative(*vm, &hostCallsBack, 1, 2, nullptr, "callsBack"));
    ASSERT_TRUE(sq::slotNewSlot(*vm, 0));
    sq::popValues(*vm, 1);

    EXPECT_EQ(output("print(addFree(5))"), "105");
    // What the native left pushed is gone: a fresh local starts null.
    EXPECT_EQ(output("function g() { local a; local b; return a == null && b == null }\n"
                     "print(addFree(1) + \" \" + g())"),
              "101 true");
    // twice(21) gives 42, and the native adds the 1000 it had kept below the call.
    EXPECT_EQ(output("print(callsBack(21))"), "1042");
    // Slots above the current height must have been reset to null. A value left there would be a
    // strong reference that keeps its object alive after it was dropped.
    std::size_t stale = 0;
    for (std::size_t i = sq::stackHeight(*vm); i < vm->stack().size(); ++i)
        stale += vm->stack()[i].isNull() ? 0 : 1;
    EXPECT_EQ(stale, 0u);
    EXPECT_FALSE(run("addFree(\"x\")"));
    // Parameter numbers start with this as 0, so the first written argument is parameter 1.
    EXPECT_EQ(errorText(), "parameter 1 has an invalid type 'string' ; expected: 'integer'");
    EXPECT_FALSE(run("addFree(1, 2)"));
    EXPECT_EQ(errorText(), "wrong number of parameters");
    EXPECT_EQ(output("try { fails() } catch (e) { print(e) }"), "host said no");
    EXPECT_EQ(sq::stackCount(*vm), 0);

    // A free value lives as long as the native: a cycle through it is collected.
    ASSERT_TRUE(hostPushNativeCycle(*vm));
    sq::popValues(*vm, 1);
    // The table and the native hold each other, so popping the last outside reference frees
    // neither; the collector has to find at least these two.
    EXPECT_GE(sq::collectGarbage(*vm), 2u);

    // Bad requests change nothing.
    sq::pushInteger(*vm, 1);
    // Two free values are asked for while the frame holds one, and the request after it has an
    // unknown type name in its mask. The integer must survive both.
    EXPECT_FALSE(sq::pushNative(*vm, &hostFails, 2, 0, nullptr, "x"));
    EXPECT_FALSE(sq::pushNative(*vm, &hostFails, 0, 0, "integer bogus", "x"));
    EXPECT_EQ(errorText(), "invalid type mask");
    EXPECT_EQ(sq::stackCount(*vm), 1);
    sq::popValues(*vm, 1);
    EXPECT_EQ(sq::vmState(*vm), sq::VMState::Idle);
}

TEST_F(HostTest, HostReferencesKeepObjectsAliveUntilDropped) {
    ASSERT_TRUE(hostRun("::kept <- { n = 7 }\n::w <- ::kept.weakref()"));
    ASSERT_TRUE(pushRootSlot("kept"));
    // Once the stack copy is popped and the root slot deleted, this is the one strong reference
    // left, as w holds the table weakly. The collection below must therefore spare it.
    sq::Value ref = sq::stackValue(*vm, -1);  // the host's reference
    sq::popValues(*vm, 1);
    ASSERT_TRUE(hostRun("delete ::kept"));
    sq::collectGarbage(*vm);
    // A weakref in a slot reads as its object (null once dead).
    EXPECT_EQ(output("print(w != null)"), "true");
    // Still usable from the host.
    sq::pushValue(*vm, ref);
    sq::pushString(*vm, "n", 1);
    ASSERT_TRUE(sq::slotGet(*vm, -2));
    std::int32_t n = 0;
    EXPECT_TRUE(sq::readInteger(*vm, -1, n));
    EXPECT_EQ(n, 7);
    // This drops the read value and also the table pushed from ref, so ref is again the last
    // strong reference.
    sq::popValues(*vm, 2);
    // Releasing ref frees the table at once: the weak reference reads null on the next line with
    // no collection in between.
    ref.setNull();  // released explicitly
    EXPECT_EQ(output("print(w == null)"), "true");
}

struct HostReleaseCounts {
    int released[4] = {};
};

// The host memory of each instance is its own counter, so the hook counts releases per instance
// without any other state.
void hostCountRelease(void* memory, std::size_t) { ++*static_cast<int*>(memory); }

bool hostReadPointer(sq::VM& vm, const sq::Value* args, int, sq::Value& result) {
    // args[0] is this, the instance the method was called on.
    const void* p = sq::instanceHostPointer(args[0]);
    if (p == nullptr) {
        sq::raiseError(vm, "no host pointer");
        return false;
    }
    // The added 1000 makes a live instance with a counter of 0 read as 1000, which cannot be
    // mistaken for a default zero.
    result = sq::Value::integer(*static_cast<const int*>(p) + 1000);
    return true;
}

TEST_F(HostTest, HostClassesCheckTagChainsAndReleaseInstancesOnce) {
    constexpr sq::TypeTag kBase = 0x10, kDerived = 0x20, kSibling = 0x30;
    HostReleaseCounts counts;
    sq::pushRootTable(*vm);                            // 0
    ASSERT_TRUE(sq::pushNewClass(*vm, false, kBase));  // 1
    // The hook is set on the base class alone. Instances of the two derived classes are counted
    // through it further down, so it applies to them too.
    ASSERT_TRUE(sq::setInstanceReleaseHook(sq::stackValue(*vm, 1), &hostCountRelease));
    sq::pushString(*vm, "read", 4);
    ASSERT_TRUE(sq::pushNative(*vm, &hostReadPointer, 0, 1, "instance", "read"));
    ASSERT_TRUE(sq::slotNewSlot(*vm, 1));
    // pushNewClass pops its base, so a copy is pushed for it and the original stays at index 1 for
    // the second derivation and the later instance.
    sq::pushValue(*vm, sq::stackValue(*vm, 1));
    ASSERT_TRUE(sq::pushNewClass(*vm, true, kDerived));  // 2
    sq::pushValue(*vm, sq::stackValue(*vm, 1));
    ASSERT_TRUE(sq::pushNewClass(*vm, true, kSibling));  // 3
    EXPECT_EQ(sq::typeTagAt(*vm, 2), kDerived);
    sq::pushInteger(*vm, 1);
    EXPECT_FALSE(sq::pushNewClass(*vm, true, 0));  // the base must be a class
    // The refused request did not take the integer, so it is removed here to keep the indexes
    // noted beside the pushes right.
    sq::popValues(*vm, 1);

    ASSERT_TRUE(sq::pushNewInstance(*vm, 2, &counts.released[0], sizeof(int)));  // 4
    ASSERT_TRUE(sq::pushNewInstance(*vm, 3, &counts.released[1], sizeof(int)));  // 5
    sq::Value derived = sq::stackValue(*vm, 4);
    sq::Value sibling = sq::stackValue(*vm, 5);
    EXPECT_EQ(sq::typeTagAt(*vm, 4), kDerived);
    EXPECT_TRUE(sq::hasTypeTag(derived, kDerived));
    // typeTagAt gives the tag of the instance's own class, while hasTypeTag also accepts those of
    // its bases: derived matches kDerived and kBase but not its sibling's tag.
    EXPECT_TRUE(sq::hasTypeTag(derived, kBase));
    EXPECT_FALSE(sq::hasTypeTag(derived, kSibling));
    EXPECT_TRUE(sq::hasTypeTag(sibling, kBase));
    EXPECT_FALSE(sq::hasTypeTag(sibling, kDerived));
    EXPECT_EQ(sq::instanceHostPointer(derived), &counts.released[0]);
    // These two copies are strong references. If they were kept, the pop further down would not
    // release the instances and the counters would still be 0.
    derived.setNull();
    sibling.setNull();

    // The host-added method is inherited and reads the host pointer.
    sq::pushString(*vm, "obj", 3);
    sq::pushValue(*vm, sq::stackValue(*vm, 4));
    ASSERT_TRUE(sq::slotNewSlot(*vm, 0));
    EXPECT_EQ(output("print(obj.read())"), "1000");
    // The root slot is one more strong reference to the first instance; without deleting it the
    // pop would release only the second.
    ASSERT_TRUE(hostRun("delete ::obj"));
    sq::popValues(*vm, 2);  // both instances
    EXPECT_EQ(counts.released[0], 1);
    EXPECT_EQ(counts.released[1], 1);

    // An instance held only by a cycle goes with the collector.
    ASSERT_TRUE(hostRun("::cyc <- {}\n::cyc.me <- ::cyc"));
    ASSERT_TRUE(pushRootSlot("cyc"));
    sq::pushString(*vm, "inst", 4);
    // The earlier pop took indexes 4 and 5, so index 2 is still the derived class.
    ASSERT_TRUE(sq::pushNewInstance(*vm, 2, &counts.released[2], sizeof(int)));
    ASSERT_TRUE(sq::slotNewSlot(*vm, -3));
    sq::popValues(*vm, 1);
    ASSERT_TRUE(hostRun("delete ::cyc"));
    // The table refers to itself and holds the instance, so deleting the root slot releases
    // neither; the hook has to wait for the collector.
    EXPECT_EQ(counts.released[2], 0);
    EXPECT_GE(sq::collectGarbage(*vm), 2u);
    EXPECT_EQ(counts.released[2], 1);

    // One still alive when the VM closes.
    ASSERT_TRUE(sq::pushNewInstance(*vm, 1, &counts.released[3], sizeof(int)));
    // The classes and the last instance are still on the stack, so closing has to release them.
    // The counters are plain test memory and can be read afterwards.
    sq::closeVM(vm);
    // The fixture's pointer would otherwise still name the closed VM.
    vm = nullptr;
    // The earlier counters must still be 1: closing does not run the hook again for instances
    // already released.
    EXPECT_EQ(counts.released[0], 1);
    EXPECT_EQ(counts.released[1], 1);
    EXPECT_EQ(counts.released[2], 1);
    EXPECT_EQ(counts.released[3], 1);
}

TEST_F(HostTest, EveryFailingAllocationLeavesTheStackAndMemorySound) {
    const std::string text = "function use(f) { return f(2) + \"!\" }";
    bool sawSuccess = false;
    // The point of failure moves one allocation further per round, until a round completes before
    // reaching it. The limit of 2000 ends the loop if that never happens.
    for (std::size_t n = 0; n < 2000 && !sawSuccess; ++n) {
        SCOPED_TRACE(n);
        // failAt is measured against the running call count, so n is added to the calls made so
        // far; n = 0 aims at the next allocation.
        alloc.failAt = alloc.calls + n;
        bool ok = sq::compileBufferToStack(*vm, text.data(), text.size(), "oom.nut", false) &&
                  sq::pushRootTable(*vm) && sq::callOnStack(*vm, 1, false, false);
        if (ok) {
            sq::pushRootTable(*vm);
            ok = sq::pushString(*vm, "use", 3) && sq::slotGet(*vm, -2);
            if (ok) {
                sq::pushRootTable(*vm);
                ok = sq::pushInteger(*vm, 40) &&
                     sq::pushNative(*vm, &hostAddFreePlain, 1, 2, "any integer", "add") &&
                     sq::callOnStack(*vm, 2, true, false);
                if (ok) {
                    EXPECT_EQ(stringAt(-1), "42!");
                    sq::popValues(*vm, 1);
                }
            }
            // An attempt can stop with the root table, the function or some operands still pushed,
            // so whatever the frame holds is cleared in one go.
            sq::popValues(*vm, sq::stackCount(*vm));
        }
        // Failures are switched off before the checks and the collection, so that these cannot run
        // into the planned one.
        alloc.failAt = std::numeric_limits<std::size_t>::max();
        if (!ok) {
            EXPECT_EQ(errorText(), "out of memory");
        }
        EXPECT_EQ(sq::stackCount(*vm), 0);
        sawSuccess = ok;
        // Collecting after each round makes the collector walk the heap that a failed attempt left
        // behind, before the next attempt builds on it.
        sq::collectGarbage(*vm);
    }
    // Without this check the test would also pass if the loop ran to its limit with no successful
    // round.
    EXPECT_TRUE(sawSuccess);
}

void hostAppendPrint(void* user, const char* text, std::size_t length) {
    // The length is passed on because the text is not assumed to end in a NUL.
    static_cast<std::string*>(user)->append(text, length);
}

TEST(HostVmTest, AVmMadeOnOneThreadIsCalledFromAnother) {
    sq_test::CountingAllocator alloc;
    const sq::Allocator hooks = alloc.hooks();
    sq::VM* vm = nullptr;
    bool firstOk = false;
    std::string printed;
    std::thread maker([&] {
        vm = sq::openVM(0x40000, &hooks);  // the size the game asks for
        // This return ends just the thread's function; the null pointer is then caught by the
        // assertion after the join.
        if (vm == nullptr) return;
        sq::setPrintFunction(*vm, &hostAppendPrint, &printed);
        const std::string text = "::count <- 0\nfunction bump(n) { ::count += n; return ::count }";
        firstOk = sq::compileBufferToStack(*vm, text.data(), text.size(), "boot.nut", false) &&
                  sq::pushRootTable(*vm) && sq::callOnStack(*vm, 1, false, false);
    });
    // Joining before the second thread starts keeps the VM to one thread at a time and makes
    // everything the first one wrote visible to the next.
    maker.join();
    ASSERT_NE(vm, nullptr);
    EXPECT_TRUE(firstOk);
    std::int32_t result = 0;
    std::thread caller([&] {
        for (int i = 1; i <= 3; ++i) {
            sq::pushRootTable(*vm);
            sq::pushString(*vm, "bump", 4);
            // After this the stack is [root, bump]. The call consumes bump, this and i and pushes
            // its result, so the two values popped at the end of a turn are the result and the
            // root table.
            if (!sq::slotGet(*vm, -2)) return;
            sq::pushRootTable(*vm);
            sq::pushInteger(*vm, i);
            if (!sq::callOnStack(*vm, 2, true, true)) return;
            sq::readInteger(*vm, -1, result);
            sq::popValues(*vm, 2);
        }
    });
    caller.join();
    // The counter lives in the VM between calls, so the turns return 1, 3 and 6, and the last one
    // remains in result.
    EXPECT_EQ(result, 6);
    EXPECT_EQ(sq::stackCount(*vm), 0);
    void* user = nullptr;
    EXPECT_EQ(sq::printFunction(*vm, &user), &hostAppendPrint);
    EXPECT_EQ(user, &printed);
    sq::closeVM(vm);
    // The counters are read after closing: zero bytes and zero blocks mean that all memory went
    // back through the same hooks, including what the other thread allocated.
    EXPECT_EQ(alloc.bytes, 0);
    EXPECT_EQ(alloc.blocks, 0);
}

}  // namespace
