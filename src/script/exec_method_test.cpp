// Method calls `obj.name(args)` (the method and its this read in one instruction) and the member
// cache of reading and writing instructions: both must answer as the plain lookups would.
#include <gtest/gtest.h>

#include <string>

#include "compiler_test_support.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

class ExecMethodCallTest : public sq_test::VmFixture {};

TEST_F(ExecMethodCallTest, CompilesToOneReadForANamedMember) {
    sq::VM* vm2 = sq::VM::create(nullptr, 16);
    ASSERT_NE(vm2, nullptr);
    const std::string named = sq_test::compileToText(*vm2, "o.m(1)");
    const std::string computed = sq_test::compileToText(*vm2, "o[\"m\"](1)");
    vm2->release();
    EXPECT_NE(named.find("GetMethod   r2 r1 K1"), std::string::npos) << named;
    EXPECT_EQ(named.find("Move"), std::string::npos) << named;
    EXPECT_EQ(computed.find("GetMethod"), std::string::npos) << computed;
}

TEST_F(ExecMethodCallTest, EveryReceiverKindAnswersAsBefore) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        // An instance: the method from its class, this the instance; a field holding a function.
        {"class A { n = 2; f = null; function m(d) { return n + d } }\n"
         "a <- A(); a.f = function(d) { return this == ::a ? d : -1 }\n"
         "print(a.m(3) + \",\" + a.f(4))",
         "5,4"},
        // A table, its delegate, and a temporary receiver (a call's result).
        {"local t = { k = 7, m = function() { return k } }\n"
         "local u = delegate { g = function() { return k * 2 } } : { k = 5 }\n"
         "::t <- t; function mk() { return ::t }\n"
         "print(t.m() + \",\" + u.g() + \",\" + mk().m())",
         "7,10,7"},
        // Through a class: the caller's this; the class's own default methods keep the class.
        {"class B { v = 1; function who() { return this } }\n"
         "class C extends B { function test() { return B.who() == this } }\n"
         "print(C().test() + \",\" + (typeof B.instance()))",
         "true,instance"},
        // Default delegates of the other types.
        {"print(\"abc\".len() + \",\" + [1, 2, 3].len() + \",\" + (5).tostring())", "3,3,5"},
        // A _get metamethod answering a missing name, and chains of reads.
        {"function named() { return typeof this }\n"
         "class G { function _get(k) { return ::named } }\n"
         "local o = { inner = { deep = G() } }\n"
         "print(o.inner.deep.anything())",
         "instance"},
        // this.name() inside a method: the root table answers a name the object lacks.
        {"function helper() { return 9 }\n"
         "class H { function run() { return this.helper() } }\n"
         "print(H().run())",
         "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(output(c.script), c.expected);
    }
}

TEST_F(ExecMethodCallTest, MissingMethodRaisesTheReadsMessage) {
    // The same error as reading the member on its own.
    const char* receivers[] = {"{}", "class {}()", "[]", "\"s\"", "null", "3"};
    for (const char* r : receivers) {
        const std::string script = std::string("local o = ") + r +
                                   "\nlocal a = \"\", b = \"\"\n"
                                   "try { o.nope(1) } catch (e) { a = e }\n"
                                   "try { local f = o.nope } catch (e) { b = e }\n"
                                   "print(a == b && a != \"\" ? \"same\" : a + \" / \" + b)";
        SCOPED_TRACE(script);
        EXPECT_EQ(output(script), "same");
    }
}

TEST_F(ExecMethodCallTest, OneMemberInstructionServesEveryClassItMeets) {
    // The same read and write instructions (in getx/setx) meet classes with other layouts, a
    // derived class turning the field into a method, and classes made and dropped in a loop.
    EXPECT_EQ(output(R"(
        class A { x = 1; y = 2 }
        class B { p = 0; q = 0; y = 20; x = 10 }
        class C extends B { function x() { return 100 } }
        function getx(o) { return o.x }
        function setx(o, v) { o.x = v }
        local s = ""
        foreach (o in [A(), B(), A(), C(), B(), { x = "t" }]) {
            local v = getx(o)
            s += (typeof v == "function" ? "m" : v) + " "
        }
        local a = A(), b = B()
        setx(a, 5); setx(b, 6); setx(a, 7)
        s += a.x + "," + a.y + "," + b.x + "," + b.y
        local sum = 0
        for (local n = 0; n < 40; n++) {
            local k = n % 2 == 0 ? class { x = n } : class { pad = 0; x = -n }
            local o = k()
            setx(o, getx(o) * 2)
            sum += getx(o)
        }
        print(s + " " + sum)
    )"),
              "1 10 1 m 10 t 7,2,6,20 -40");
}

TEST_F(ExecMethodCallTest, AMemberChangingKindIsSeenByInstructionsThatReadItBefore) {
    // readv/writev ran on the field before the class member became a function; afterwards they
    // must answer as instructions that never ran before.
    EXPECT_EQ(output(R"(
        class K { v = 1 }
        local k = K()
        function readv(o) { return o.v }
        function writev(o, x) { o.v = x }
        writev(k, 2)
        local s = readv(k) + " "
        K.v = function() { return "fn" }
        local fresh = (function(o) { return o.v })(k)
        s += (readv(k) == fresh) + " " + typeof readv(k) + " "
        local e1 = "none", e2 = "none"
        try { writev(k, 3) } catch (e) { e1 = e }
        try { (function(o, x) { o.v = x })(k, 3) } catch (e) { e2 = e }
        s += (e1 == e2) + " " + typeof readv(k)
        print(s)
    )"),
              "2 true function true function");
}

}  // namespace
