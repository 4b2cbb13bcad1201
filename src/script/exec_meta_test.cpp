// Metamethod dispatch seen from the host: fatal errors are not swallowed by _get/_set, and the
// interpreter survives a metamethod that moves the value stack.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "api.h"
#include "string_table.h"
#include "value.h"
#include "vm.h"

namespace {

struct MetaTestVm {
    sq::VM* vm = nullptr;
    std::string output;

    static void printInto(void* user, const char* text, std::size_t length) {
        static_cast<MetaTestVm*>(user)->output.append(text, length);
    }
    bool open() {
        vm = sq::VM::create(nullptr, 64);
        if (vm == nullptr || !sq::registerBaseFunctions(*vm)) return false;
        sq::setPrintFunction(*vm, &printInto, this);
        return true;
    }
    bool run(const char* text) {
        sq::Value closure;
        if (!sq::compileString(*vm, text, std::strlen(text), "meta", closure, nullptr))
            return false;
        const sq::Value root(vm->rootTable());
        return sq::call(*vm, closure, root, nullptr, 0, nullptr);
    }
    std::string error() const {
        const sq::Value& e = sq::lastError(*vm);
        return e.is(sq::Type::String) ? std::string(e.as<sq::String>()->bytes()) : "";
    }
    ~MetaTestVm() {
        if (vm != nullptr) vm->release();
    }
};

TEST(ScriptMetaDispatch, BudgetRunningOutInsideGetOrSetIsNotSwallowed) {
    const char* const scripts[] = {
        "class A { function _get(k) { while (true) {} } }\n"
        "try { local x = A().missing } catch (e) { print(\"caught\") }\n",
        "class A { function _set(k, v) { while (true) {} } }\n"
        "try { A().missing = 1 } catch (e) { print(\"caught\") }\n",
    };
    for (const char* script : scripts) {
        MetaTestVm t;
        ASSERT_TRUE(t.open());
        sq::setInstructionBudget(*t.vm, 20000);
        EXPECT_FALSE(t.run(script)) << script;
        EXPECT_EQ(t.error(), "instruction budget exceeded") << script;
        EXPECT_EQ(t.output, "") << script;
        EXPECT_EQ(sq::stackHeight(*t.vm), 0u);
        // The VM goes on.
        sq::setInstructionBudget(*t.vm, 0);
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
    EXPECT_EQ(t.output, "301 true 300 v300 7");
    EXPECT_EQ(sq::stackHeight(*t.vm), 0u);
}

}  // namespace
