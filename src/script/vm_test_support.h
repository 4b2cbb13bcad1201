// Test allocators for the interpreter: counting every byte through the hooks, optionally failing
// from the n-th allocation or reallocation on.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>

#include "api.h"
#include "collector.h"
#include "memory.h"
#include "string_table.h"
#include "vm.h"

namespace sq_test {

struct CountingAllocator {
    std::size_t failAt = std::numeric_limits<std::size_t>::max();  // calls allowed before failing
    std::size_t calls = 0;
    std::size_t failures = 0;
    long long bytes = 0;
    long long blocks = 0;
    long long peak = 0;  // the most blocks live at once

    static void* allocateHook(void* user, std::size_t size) {
        auto* self = static_cast<CountingAllocator*>(user);
        if (self->calls++ >= self->failAt) {
            ++self->failures;
            return nullptr;
        }
        void* p = std::malloc(size);
        self->bytes += static_cast<long long>(size);
        if (++self->blocks > self->peak) self->peak = self->blocks;
        return p;
    }
    static void* reallocateHook(void* user, void* block, std::size_t oldSize, std::size_t newSize) {
        auto* self = static_cast<CountingAllocator*>(user);
        if (self->calls++ >= self->failAt) {
            ++self->failures;
            return nullptr;
        }
        void* p = std::realloc(block, newSize);
        self->bytes += static_cast<long long>(newSize) - static_cast<long long>(oldSize);
        return p;
    }
    static void freeHook(void* user, void* block, std::size_t size) {
        if (block == nullptr) return;
        auto* self = static_cast<CountingAllocator*>(user);
        self->bytes -= static_cast<long long>(size);
        --self->blocks;
        std::free(block);
    }

    sq::Allocator hooks() {
        sq::Allocator a;
        a.user = this;
        a.allocate = &allocateHook;
        a.reallocate = &reallocateHook;
        a.free = &freeHook;
        return a;
    }
};

// A VM on a counting allocator with the base functions, its print going to `out`; when the test
// ends every byte must be back.
class VmFixture : public ::testing::Test {
protected:
    void SetUp() override {
        hooks = alloc.hooks();
        vm = sq::VM::create(&hooks, 16);
        ASSERT_NE(vm, nullptr);
        ASSERT_TRUE(sq::registerBaseFunctions(*vm));
        sq::setPrintFunction(*vm, &appendOut, &out);
    }
    void TearDown() override {
        if (vm != nullptr) vm->release();
        EXPECT_EQ(alloc.bytes, 0);
        EXPECT_EQ(alloc.blocks, 0);
    }
    static void appendOut(void* user, const char* text, std::size_t length) {
        static_cast<std::string*>(user)->append(text, length);
    }

    // Compiles and runs the text ("test.nut") with the root table as this; true when it ran
    // without error.
    bool run(const std::string& text, sq::Value* result = nullptr) {
        sq::Value closure;
        sq::CompileError error;
        if (!sq::compileString(*vm, text.data(), text.size(), "test.nut", closure, &error)) {
            ADD_FAILURE() << "compile: " << error.message << " at " << error.line;
            return false;
        }
        return sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, result);
    }
    // Calls the root function `name` with the root as this.
    bool callRoot(const char* name, sq::Value* result = nullptr) {
        const sq::Value* f = vm->rootTable()->find(vm->makeString(name));
        if (f == nullptr) {
            ADD_FAILURE() << "no function " << name;
            return false;
        }
        const sq::Value fn = *f;
        return sq::call(*vm, fn, sq::Value(vm->rootTable()), nullptr, 0, result);
    }
    // The printed text of a script that must succeed.
    std::string output(const std::string& text) {
        out.clear();
        EXPECT_TRUE(run(text)) << errorText();
        return out;
    }
    // The last error as text ("<not a string>" for other values).
    std::string errorText() {
        const sq::Value& e = sq::lastError(*vm);
        if (!e.is(sq::Type::String)) return "<not a string>";
        return std::string(e.as<sq::String>()->bytes(), e.as<sq::String>()->length());
    }

    // Runs script (compiled once) with allocation n failing, n = 0, 1 ... until a run succeeds:
    // each failed run must raise "out of memory" and the successful one print `expected`. A
    // collection follows every run. Answers how many runs failed.
    std::size_t runFailingEachAllocation(const std::string& script, const std::string& expected,
                                         std::size_t limit = 5000) {
        sq::Value closure;
        sq::CompileError error;
        EXPECT_TRUE(
            sq::compileString(*vm, script.data(), script.size(), "oom.nut", closure, &error));
        if (closure.isNull()) return 0;
        bool sawSuccess = false;
        std::size_t failures = 0;
        for (std::size_t n = 0; n < limit && !sawSuccess; ++n) {
            SCOPED_TRACE(n);
            out.clear();
            alloc.failAt = alloc.calls + n;
            const bool ok = sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, nullptr);
            alloc.failAt = std::numeric_limits<std::size_t>::max();
            if (ok) {
                sawSuccess = true;
                EXPECT_EQ(out, expected);
            } else {
                ++failures;
                const sq::Value& e = sq::lastError(*vm);
                EXPECT_TRUE(e.is(sq::Type::String));
                if (e.is(sq::Type::String)) {
                    EXPECT_EQ(
                        std::string(e.as<sq::String>()->bytes(), e.as<sq::String>()->length()),
                        "out of memory");
                }
            }
            sq::collectGarbage(*vm);
        }
        EXPECT_TRUE(sawSuccess);
        return failures;
    }

    CountingAllocator alloc;
    sq::Allocator hooks;
    sq::VM* vm = nullptr;
    std::string out;
};

}  // namespace sq_test
