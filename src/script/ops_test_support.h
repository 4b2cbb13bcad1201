// A VM over a counting allocator for the value operation tests, with small value makers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "array.h"
#include "ops.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace sq_test {

// Gives a test its own VM over a counting allocator, and fails the test if any bytes or blocks are
// still held once the VM is released. Values made in a test body are locals and die before
// TearDown; a Value kept as a fixture member would still be alive there.
class OpsTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        hooks = counter.hooks();
        vm = sq::VM::create(&hooks, 64);
        ASSERT_NE(vm, nullptr);
    }
    void TearDown() override {
        vm->release();
        EXPECT_EQ(counter.bytes, 0);
        EXPECT_EQ(counter.blocks, 0);
    }

    static sq::Value I(int v) { return sq::Value::integer(v); }
    static sq::Value F(float v) { return sq::Value::number(v); }
    static sq::Value B(bool v) { return sq::Value::boolean(v); }
    // The length is passed along, so a zero byte inside text is kept.
    sq::Value S(const std::string& text) { return vm->makeString(text.data(), text.size()); }
    sq::Value T() { return vm->makeTable(); }
    sq::Value A(std::size_t size = 0) { return sq::Value(sq::Array::create(*vm, size)); }

    // A string value's bytes.
    static std::string str(const sq::Value& v) {
        // A marker text turns a wrong type into a failed comparison.
        if (!v.is(sq::Type::String)) return "<not a string>";
        const sq::String* s = v.as<sq::String>();
        return std::string(s->bytes(), s->length());
    }

    CountingAllocator counter;
    sq::Allocator hooks;
    sq::VM* vm = nullptr;
};

}  // namespace sq_test
