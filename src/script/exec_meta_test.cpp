// Metamethod dispatch seen from the host: fatal errors are not swallowed by _get/_set, the
// interpreter survives a metamethod that moves the value stack, host-made userdata takes its
// metamethods from its delegate, and memory failures inside metamethods stay "out of memory".
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "api.h"
#include "collector.h"
#include "string_table.h"
#include "table.h"
#include "userdata.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

// A VM made by hand, because these tests need a small starting stack. open must succeed before the
// other members are used, and printed text gathers in output across runs.
struct MetaTestVm {
    sq::VM* vm = nullptr;
    std::string output;

    // Static so that it can be handed over as a plain function pointer; user carries the object
    // that open registered.
    static void printInto(void* user, const char* text, std::size_t length) {
        static_cast<MetaTestVm*>(user)->output.append(text, length);
    }
    bool open() {
        vm = sq::VM::create(nullptr, 64);
        // On failure vm may already be set; the destructor releases it, so nothing has to be
        // undone here.
        if (vm == nullptr || !sq::registerBaseFunctions(*vm)) return false;
        // The VM keeps this address for printing, so the object must stay where it is once open
        // has run.
        sq::setPrintFunction(*vm, &printInto, this);
        return true;
    }
    // False stands for a compile error as well as a failed call; the value the script returns is
    // discarded.
    bool run(const char* text) {
        sq::Value closure;
        if (!sq::compileString(*vm, text, std::strlen(text), "meta", closure, nullptr))
            return false;
        const sq::Value root(vm->rootTable());
        return sq::call(*vm, closure, root, nullptr, 0, nullptr);
    }
    // An error that is not a string gives an empty text, the same as an error whose text is empty.
    std::string error() const {
        const sq::Value& e = sq::lastError(*vm);
        return e.is(sq::Type::String) ? std::string(e.as<sq::String>()->bytes()) : "";
    }
    ~MetaTestVm() {
        if (vm != nullptr) vm->release();
    }
};

// Both metamethods loop for ever, so only the budget can end them. The empty output proves that
// the script's own catch did not run either.
TEST(ScriptMetaDispatch, BudgetRunningOutInsideGetOrSetIsNotSwallowed) {
    const char* const scripts[] = {
        "class A { function _get(k) { while (true) {} } }\n"
        "try { local x = A().missing } catch (e) { print(\"caught\") }\n",
        "class A { function _set(k, v) { while (true) {} } }\n"
        "try { A().missing = 1 } catch (e) { print(\"caught\") }\n",
    };
    // A fresh VM for each script keeps the budget, the last error and the collected output of one
    // from reaching the next.
    for (const char* script : scripts) {
        MetaTestVm t;
        ASSERT_TRUE(t.open());
        sq::setInstructionBudget(*t.vm, 20000);
        EXPECT_FALSE(t.run(script)) << script;
        EXPECT_EQ(t.error(), "instruction budget exceeded") << script;
        EXPECT_EQ(t.output, "") << script;
        // The unwinding has to release every frame, including that of the metamethod cut short, or
        // the next run would start on leftover slots.
        EXPECT_EQ(sq::stackHeight(*t.vm), 0u);
        // The VM goes on.
        sq::setInstructionBudget(*t.vm, 0);
        // With the limit lifted the same VM must run again; the output is exactly "after" because
        // nothing was printed before.
        EXPECT_TRUE(t.run("print(\"after\")"));
        EXPECT_EQ(t.output, "after");
    }
}

TEST(ScriptMetaDispatch, MetamethodsThatGrowTheStackLeaveTheCallerIntact) {
    // Each metamethod recurses deep enough to grow the 64-slot stack several times while the
    // calling frame still has registers to write.
    MetaTestVm t;
    ASSERT_TRUE(t.open());
    EXPECT_TRUE(t.run(
        "function deep(n) { local a = 1, b = 2, c = 3; return n == 0 ? 0 : 1 + deep(n - 1) }\n"
        "class V {\n"
        "  function _add(o) { return ::deep(300) + o }\n"
        "  function _cmp(o) { return ::deep(300) - o }\n"
        "  function _get(k) { return ::deep(300) }\n"
        "  function _tostring() { return \"v\" + ::deep(300) }\n"
        "}\n"
        "local v = V(), x = 7\n"
        "print((v + 1) + \" \" + (v < 301) + \" \" + v.zz + \" \" + v + \" \" + x)\n"))
        << t.error();
    // deep(300) adds 1 at each of 300 levels and returns 300. That gives 300 + 1 = 301, then 300 -
    // 301 = -1 for the < test, hence true. The closing 7 is x, a register that must survive every
    // move of the stack.
    EXPECT_EQ(t.output, "301 true 300 v300 7");
    EXPECT_EQ(sq::stackHeight(*t.vm), 0u);
}

// A fixture whose root holds userdata `u` (tag kMetaUdTag, 8 bytes) with the table that the
// script left in root slot `udDelegate` as its delegate.
constexpr sq::TypeTag kMetaUdTag = 0x5eed;

// The steps have an order: a script fills udDelegate, placeUserData then binds it to u, and later
// scripts work on u.
class ScriptMetaUserData : public sq_test::VmFixture {
protected:
    sq::Value key(const char* text) { return vm->makeString(text); }
    // Returns the error text, or an empty string on success, so one comparison checks both. A
    // thrown value that is not a string shows as "?", and ok separates success from an empty
    // message.
    std::string runScript(const char* text, bool* ok = nullptr) {
        sq::Value closure;
        EXPECT_TRUE(sq::compileString(*vm, text, std::strlen(text), "ud", closure, nullptr));
        const bool done = sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, nullptr);
        if (ok != nullptr) *ok = done;
        if (done) return "";
        const sq::Value& e = sq::lastError(*vm);
        return e.is(sq::Type::String) ? std::string(e.as<sq::String>()->bytes()) : "?";
    }
    void placeUserData(bool withDelegate) {
        sq::Value ud = sq::UserData::create(*vm, 8, kMetaUdTag);
        ASSERT_FALSE(ud.isNull());
        if (withDelegate) {
            // d points into the root table, so it is used up before newSlot below adds to that
            // same table and may move its slots.
            const sq::Value* d = vm->rootTable()->find(key("udDelegate"));
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(d->is(sq::Type::Table));
            ud.as<sq::UserData>()->setDelegate(d->as<sq::Table>());
        }
        ASSERT_TRUE(vm->rootTable()->newSlot(key("u"), ud));
    }
};

// The delegate has a delegate of its own, udBase, so reading u.kind also checks that the search
// goes past the first table.
TEST_F(ScriptMetaUserData, EveryMetamethodComesFromTheDelegate) {
    bool ok = false;
    EXPECT_EQ(runScript(R"(
        log <- ""
        store <- {}
        udBase <- { kind = "vec" }
        udDelegate <- delegate udBase : {
            _get = function(k) { return "get " + k }
            _set = function(k, v) { ::store[k] <- v }
            _call = function(caller, a, b) { return typeof caller + " " + (a + b) }
            _typeof = function() { return "vec2" }
            _tostring = function() { return "<u>" }
            _cmp = function(o) { return 7 - o }
            _add = function(o) { return "add " + o }
            _sub = function(o) { return "sub " + o }
            _mul = function(o) { return "mul " + o }
            _div = function(o) { return "div " + o }
            _modulo = function(o) { return "mod " + o }
            _unm = function() { return "unm" }
            _nexti = function(p) { return p == null ? "kind" : p == "kind" ? 3 : null }
        }
    )",
                        &ok),
              "");
    // Without udDelegate in the root the next step cannot bind anything, so the test stops here.
    ASSERT_TRUE(ok);
    placeUserData(true);
    const sq::Value* u = vm->rootTable()->find(key("u"));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->as<sq::UserData>()->typeTag(), kMetaUdTag);
    // The ordering tests use 7 - o: u < 7 gives 0 and is false, u > 3 gives 4 and is true, u >= 8
    // gives -1 and is false. u == u does not go through _cmp. The increment is done on the local
    // w, so u still holds the userdata for the foreach.
    EXPECT_EQ(runScript(R"(
        print(u.kind + "|" + u.missing + "|")
        u.x = 5
        print(store.x + "|" + u(1, 2) + "|" + typeof u + "|" + type(u) + "|" + u + "|")
        print(u)
        print("|" + (u < 7) + (u <= 7) + (u > 3) + (u >= 8) + (u == u) + "|")
        print((u + 1) + "," + (u - 1) + "," + (u * 2) + "," + (u / 2) + "," + (u % 2) + "," + -u)
        local w = u
        w++
        local s = ""
        foreach (k, v in u) s += "|" + k + "=" + v
        print("|" + w + s)
    )",
                        &ok),
              "");
    EXPECT_TRUE(ok);
    // "table 3" shows that _call received the caller's this, the root table, ahead of 1 and 2.
    // typeof gives "vec2" through _typeof while type() still says "userdata". The last pair is
    // 3=get 3, since no slot 3 exists and _get answers.
    EXPECT_EQ(out,
              "vec|get missing|5|table 3|vec2|userdata|<u>|<u>|falsetruetruefalsetrue|"
              "add 1,sub 1,mul 2,div 2,mod 2,unm|add 1|kind=vec|3=get 3");
    // What userdata refuses, with and without a delegate.
    const struct {
        const char* script;
        const char* error;
    } rows[] = {
        {"u.y <- 1", "trying to set 'userdata'"},
        {"delete u.kind", "cannot delete a slot from userdata"},
        {"local c = clone u", "cloning a userdata"},
        {"udDelegate._set <- function(k, v) { throw \"no\" }; u.q = 1", "trying to set 'userdata'"},
        {"udDelegate._nexti <- function(p) { return p == null ? 99 : null };"
         "udDelegate._get <- function(k) { throw \"no\" }; foreach (k, v in u) {}",
         "_nexti returned an invalid idx"},
    };
    // The rows share one VM and run in order: the throwing _set and the replaced _nexti and _get
    // stay in the delegate for whatever runs later.
    for (const auto& row : rows) {
        EXPECT_EQ(runScript(row.script, &ok), row.error) << row.script;
        EXPECT_FALSE(ok);
    }
}

TEST_F(ScriptMetaUserData, WithoutADelegateNothingApplies) {
    // No script has to run first, because the delegate table is looked up only when one is asked
    // for.
    placeUserData(false);
    const struct {
        const char* script;
        const char* error;
    } rows[] = {
        {"foreach (k, v in u) {}", "cannot iterate userdata"},
        {"local x = u.kind", "the index 'kind' does not exist"},
        {"u()", "attempt to call 'userdata'"},
        {"u.k = 1", "trying to set 'userdata'"},
    };
    for (const auto& row : rows) {
        // Starts as true so that the check below proves the failure was reported and not merely
        // left over.
        bool ok = true;
        EXPECT_EQ(runScript(row.script, &ok), row.error) << row.script;
        EXPECT_FALSE(ok);
    }
    bool ok = false;
    runScript("print(typeof u + \" \" + (u == u))", &ok);
    EXPECT_TRUE(ok);
    // typeof falls back to the plain type name and == still works, as neither depends on a
    // delegate.
    EXPECT_EQ(out, "userdata true");
}

using ScriptMetaMemory = sq_test::VmFixture;

// The expected text follows the script: i1 from _inherited with t = 1, q from _newmember, c from
// _cloned, n0 from the foreach, sa from _newslot, db from _delslot, and zz from the array that
// _get returns.
TEST_F(ScriptMetaMemory, AllocationFailureInsideTheNewMetamethodsIsOutOfMemory) {
    const std::string script = R"(
        log <- ""
        class B { function _inherited(a) { ::log += "i" + a.t } }
        class D extends B </ t = 1 /> {
            n = 0
            function _nexti(p) { return p == null ? "n" : null }
            function _cloned(o) { ::log += "c" }
        }
        class M { function _newmember(k, v, a) { ::log += k } }
        class N extends M { q = 1 }
        local d = D(), e = clone d
        foreach (k, v in e) log += k + v
        local dd = { _newslot = function(k, v) { ::log += "s" + k },
                     _delslot = function(k) { ::log += "d" + k },
                     _get = function(k) { return [k] } }
        local t = delegate dd : {}
        t.a <- 1
        delete t.b
        log += t.zz[0]
        print(log)
    )";
    // With the message already interned, a failure swallowed inside _get would surface as the
    // missing index instead of "out of memory".
    ASSERT_TRUE(vm->rootTable()->newSlot(vm->makeString("keep"),
                                         vm->makeString("the index 'zz' does not exist")));
    EXPECT_GT(runFailingEachAllocation(script, "i1qcn0sadbzz"), 10u);
}

}  // namespace
