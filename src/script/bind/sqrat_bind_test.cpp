// Tests of bound classes and functions: construction, calls, conversions, errors, ownership and
// borrowed-object validity.
#include <gtest/gtest.h>

#include <string>

#include "script/api.h"
#include "script/bind/sqrat.h"
#include "script/bind/sqrat_test_support.h"
#include "script/collector.h"
#include "script/vm_test_support.h"

namespace {

using sqrat_test::shapeCounts;
using sqrat_test::vecCounts;

// Each test gets its own toy world and a zeroed Vec tally, with the toy classes bound under the
// script table T. Set-up runs from the VM outwards and tear-down takes it apart again, ending with
// a check that each Vec made has also been destroyed, so a leak fails the test that caused it.
class SqratBindTest : public sq_test::VmFixture {
protected:
    void SetUp() override {
        VmFixture::SetUp();
        sqrat_test::world() = &world;
        // The tally is shared by all tests in the process, so without this reset one test's
        // leftovers would fail the next.
        vecCounts() = {};
        sqrat_test::bindToys(vm);
    }
    void TearDown() override {
        // The registry holds script values, so it has to go before the VM does.
        Sqrat::ReleaseClassRegistry(vm);
        VmFixture::TearDown();
        sqrat_test::world() = nullptr;
        // Counted only after the registry and the VM fixture are torn down, so Vecs they were
        // still holding are not mistaken for leaks.
        EXPECT_EQ(vecCounts().live(), 0);
    }

    // Borrowed instances point straight into this member. A new fixture per test also means that
    // changed ids, alive flags and generations do not carry over.
    sqrat_test::World world;
};

TEST_F(SqratBindTest, ScriptsConstructCallAndReceiveValues) {
    // The sum is 1 + 2.5 + 3 = 6.5. Adding (1, 1, 1) gives w = (2, 3.5, 4), whose sum is 9.5 and
    // whose doubled z is 8.
    EXPECT_EQ(output("local v = T.Vec(); v.set(1, 2.5, 3); print(v.getX() + v.getY() + v.getZ());"
                     "local w = v.add(T.makeVec(1, 1, 1)); print(\" \" + w.getY());"
                     "print(\" \" + T.sumOf(w) + \" \" + T.doubled(w).getZ());"),
              "6.5 3.5 9.5 8");
    EXPECT_EQ(output("print(T.addInts(2, 3) + \" \" + T.half(3) + \" \" + T.negate(false));"
                     "print(\" \" + T.echo(\"hi\") + \" \" + T.upper(\"abc\"));"
                     "T.store(41); print(\" \" + typeof T.store(1));"),
              "5 1.5 true hi ABC null");
    // The second store call, made inside typeof, ran last and overwrote 41. Its null type comes
    // from callWithArgs setting null for void results.
    EXPECT_EQ(world.lastInt, 1);
}

TEST_F(SqratBindTest, NumbersAndBoolsConvertLoosely) {
    // A float to an integer parameter truncates toward zero; NaN gives the most negative integer.
    EXPECT_EQ(output("print(T.addInts(2.9, -2.9) + \" \" + T.half(3) + \" \" + T.half(5.0));"),
              "0 1.5 2.5");
    // A bool parameter accepts any type, because its reader only asks isTruthy: 0, 0.0 and null
    // count as false, while an array, even an empty one, counts as true.
    EXPECT_EQ(
        output("print(T.addInts(0, 1.0e30) + \" \" + T.negate(0) + \" \" + T.negate(\"\"));"
               "print(\" \" + T.negate(null) + \" \" + T.negate(0.0) + \" \" + T.negate([]));"),
        "-2147483648 true false true true false");
}

TEST_F(SqratBindTest, WrongArityAndWrongTypesRaiseExactErrors) {
    struct Row {
        const char* call;
        const char* error;
    };
    // Index 0 in a message is the receiver and arguments count from 1. An expected type ending in
    // "|null" marks a pointer parameter; references and values omit it. T.findShape(1) is refused
    // as a Circle because it was pushed as Shape and lookup only walks towards base classes.
    // T.Vec.instance() skips the constructor, so there is no object to reach. Calling Vec's
    // constructor on a Circle fails because exactBox wants the nearest bound class to be Vec
    // itself.
    const Row rows[] = {
        {"T.addInts(1)", "wrong number of parameters"},
        {"T.addInts(1, 2, 3)", "wrong number of parameters"},
        {"T.Vec().getX(1)", "wrong number of parameters"},
        {"T.Vec(1)", "wrong number of parameters"},
        {"T.addInts(1, \"2\")",
         "parameter 2 has an invalid type 'string' ; expected: 'integer|float'"},
        {"T.half(null)", "parameter 1 has an invalid type 'null' ; expected: 'integer|float'"},
        {"T.upper(1)", "parameter 1 has an invalid type 'integer' ; expected: 'string'"},
        {"T.echo(T.Vec())", "parameter 1 has an invalid type 'instance' ; expected: 'string'"},
        {"T.sumOf(null)", "parameter 1 has an invalid type 'null' ; expected: 'Vec'"},
        {"T.doubled({})", "parameter 1 has an invalid type 'table' ; expected: 'Vec'"},
        {"T.shapeId(null)", "parameter 1 has an invalid type 'null' ; expected: 'Shape'"},
        {"T.sumOf(T.findShape(0))", "parameter 1 has an invalid type 'instance' ; expected: 'Vec'"},
        {"T.circleRadius(T.Square())",
         "parameter 1 has an invalid type 'instance' ; expected: 'Circle|null'"},
        {"T.circleRadius(T.findShape(1))",
         "parameter 1 has an invalid type 'instance' ; expected: 'Circle|null'"},
        {"T.isNullShape(1)", "parameter 1 has an invalid type 'integer' ; expected: 'Shape|null'"},
        {"T.Vec().add(T.Circle())", "parameter 1 has an invalid type 'instance' ; expected: 'Vec'"},
        {"T.Circle().getRadius.call(T.Square())",
         "parameter 0 has an invalid type 'instance' ; expected: 'Circle'"},
        {"T.Vec().getX.call({})", "parameter 0 has an invalid type 'table' ; expected: 'Vec'"},
        {"class Mine {} ; T.Vec().getX.call(Mine())",
         "parameter 0 has an invalid type 'instance' ; expected: 'Vec'"},
        {"T.Vec.instance().getX()", "the object is no longer valid"},
        {"T.Shape()", "this class cannot be constructed from scripts"},
        {"T.Shape.instance()", "this class cannot be constructed from scripts"},
        {"local c = T.Circle(); c.constructor()", "the object is already constructed"},
        {"T.Vec.constructor.call(T.Circle())", "this class cannot be constructed from scripts"},
    };
    for (const Row& row : rows) {
        // Expectations do not stop the loop, so the trace is what tells which call a failure
        // belongs to.
        SCOPED_TRACE(row.call);
        EXPECT_FALSE(run(row.call));
        EXPECT_EQ(errorText(), row.error);
    }
}

TEST_F(SqratBindTest, DerivedInstancesPassAsTheBaseAndOverridesAnswer) {
    // Different ids prove that a base-typed parameter reaches the right object: shapeId answers 11
    // for the circle and 12 for the square.
    world.circle.id = 11;
    world.square.id = 12;
    // Pointers pushed as Shape answer with their overrides; a re-bound name answers per class.
    EXPECT_EQ(output("local s = T.findShape(1); print(s.name() + \" \" + s.sides() + \" \");"
                     "local q = T.findShape(2); print(q.name() + \" \" + q.sides() + \" \");"
                     "print(T.shapeId(s) + \" \" + T.shapeId(q) + \" \" + s.getId() + \" \");"
                     "print(T.Square().describe() + \"/\" + T.Circle().describe() + \" \");"
                     "print((s instanceof T.Shape) + \" \" + (s instanceof T.Circle));"),
              "circle 0 square 4 11 12 11 a square/a shape true false");
    // A script-made Circle reaches base methods, base-typed parameters and its own.
    EXPECT_EQ(output("local c = T.Circle(); c.setId(5); c.setRadius(2.5);"
                     "print(T.shapeId(c) + \" \" + c.getRadius() + \" \" + T.circleRadius(c));"
                     "print(\" \" + T.theCircle().getRadius() + \" \" + c.self().name());"),
              "5 2.5 2.5 1 circle");
    // Script subclasses of a bound class keep its object.
    EXPECT_EQ(output("class Big extends T.Circle { function twice() { return getRadius() * 2; } }"
                     "local b = Big(); b.setRadius(4); print(b.twice() + \" \" + T.shapeId(b));"),
              "8 0");
}

TEST_F(SqratBindTest, NullIsAcceptedForPointersOnly) {
    // T.findShape(9) returns a null pointer, which makeBorrowed turns into script null instead of
    // an instance without an object.
    EXPECT_EQ(output("print(T.isNullShape(null) + \" \" + T.isNullShape(T.findShape(0)) + \" \" +"
                     "T.circleRadius(null) + \" \" + T.findShape(9));"),
              "true false -1 null");
    // These parameters do not allow null, so reading the argument fails and the C++ function is
    // never entered.
    EXPECT_FALSE(run("T.shapeId(null)"));
    EXPECT_FALSE(run("T.doubled(null)"));
}

TEST_F(SqratBindTest, OwnedValuesAreDestroyedExactlyOnce) {
    ASSERT_TRUE(run("local a = T.makeVec(1, 2, 3); local b = a.add(a); local c = T.Vec();"));
    EXPECT_EQ(vecCounts().live(), 0);
    // A by-value result is built once by the C++ function and again inside the instance's box, so
    // three script values take more than three constructions.
    EXPECT_GT(vecCounts().made, 3);
    // Values in a cycle live until the collector runs.
    ASSERT_TRUE(run("local t = { v = T.makeVec(1, 2, 3), w = T.Vec() }; t.me <- t;"));
    // The table refers to itself, so the end of the script does not free it or the two Vecs it
    // holds.
    EXPECT_EQ(vecCounts().live(), 2);
    sq::collectGarbage(*vm);
    EXPECT_EQ(vecCounts().live(), 0);
    // Kept by the root table until removed.
    ASSERT_TRUE(run("keep <- T.makeVec(4, 5, 6);"));
    EXPECT_EQ(vecCounts().live(), 1);
    EXPECT_EQ(output("print(keep.getZ());"), "6");
    ASSERT_TRUE(run("delete keep;"));
    EXPECT_EQ(vecCounts().live(), 0);
}

// memberEntry passes the receiver along, and callWithArgs returns that instance when the result's
// address matches it. A new borrowed instance would compare unequal to v, and r would point into a
// temporary already destroyed.
TEST_F(SqratBindTest, AMethodAnsweringItsReceiverGivesTheSameInstance) {
    // The answer keeps the temporary's object alive rather than borrowing it.
    EXPECT_EQ(output("local r = T.Vec().equal(T.makeVec(1, 2, 3)); print(r.getY());"
                     "local v = T.Vec(); print(\" \" + (v.equal(v) == v));"
                     "local s = T.findShape(2); print(\" \" + (s.self() == s));"),
              "2 true true");
    EXPECT_EQ(vecCounts().live(), 0);
}

TEST_F(SqratBindTest, BorrowedObjectsAreNeverDeleted) {
    // SetUp does not reset the shape tally, so only the difference from this starting value means
    // anything.
    const int destroyedBefore = shapeCounts().destroyed;
    ASSERT_TRUE(
        run("local all = [T.findShape(0), T.findShape(1), T.findShape(2)];"
            "all.append(all); all[0].self(); all = null;"));
    // The array contains itself, so clearing the variable is not enough to release its instances;
    // the collector has to run before the count says anything.
    sq::collectGarbage(*vm);
    EXPECT_EQ(shapeCounts().destroyed, destroyedBefore);
    // A script-made Circle is owned: its object goes with the instance.
    ASSERT_TRUE(run("local c = T.Circle();"));
    EXPECT_EQ(shapeCounts().destroyed, destroyedBefore + 1);
}

TEST_F(SqratBindTest, FailedLivenessCheckMakesEveryMethodRaise) {
    // Root table slots keep both instances alive across the separate runs below.
    ASSERT_TRUE(run("held <- T.findShape(1); kept <- T.findShape(2);"));
    EXPECT_EQ(output("print(held.name());"), "circle");
    // T.isNullShape(held) is in the list because a pointer parameter must raise for a dead object,
    // not quietly receive null.
    world.circle.alive = false;
    for (const char* call : {"held.name()", "held.getId()", "held.setId(1)", "held.describe()",
                             "T.shapeId(held)", "T.isNullShape(held)"}) {
        SCOPED_TRACE(call);
        EXPECT_FALSE(run(call));
        EXPECT_EQ(errorText(), "the object is no longer valid");
    }
    // The check is asked again on every call and its failure is not remembered, so the same
    // instance works once more.
    world.circle.alive = true;
    EXPECT_EQ(output("print(held.name());"), "circle");
    // A reused object (a new generation) is not the one the script kept.
    ++world.square.generation;
    // The instance still carries the generation recorded when it was pushed, which no longer
    // matches. Pushing the square again records the new one, so the fresh findShape(2) below
    // works.
    EXPECT_FALSE(run("kept.sides()"));
    EXPECT_EQ(errorText(), "the object is no longer valid");
    EXPECT_EQ(output("print(T.findShape(2).sides());"), "4");
    ASSERT_TRUE(run("held = null; kept = null;"));
}

TEST_F(SqratBindTest, CloneCopiesOwnedCopyableObjectsOnly) {
    EXPECT_EQ(output("local v = T.makeVec(1, 2, 3); local w = clone v; w.set(9, 9, 9);"
                     "print(v.getX() + \" \" + w.getX());"),
              "1 9");
    EXPECT_EQ(vecCounts().live(), 0);
    // Ownership alone does not permit a clone: T.Circle() owns its object and is still refused,
    // because clonedEntry also needs a copy constructor.
    for (const char* call :
         {"clone T.findShape(0)", "clone T.theCircle()", "clone T.Handle()", "clone T.Circle()"}) {
        SCOPED_TRACE(call);
        EXPECT_FALSE(run(call));
        EXPECT_EQ(errorText(), "this object cannot be copied");
    }
}

TEST_F(SqratBindTest, ValuesStoredFromCpp) {
    {
        Sqrat::RootTable root(vm);
        const sqrat_test::Vec v(1, 2, 3);
        // The cast to Shape* selects the class the circle is bound as. A pointer is stored as a
        // borrowed instance, whereas the Vec is copied into an owned one.
        root.SetValue("count", 3)
            .SetValue("ratio", 0.5f)
            .SetValue("flag", true)
            .SetValue("title", "walk")
            .SetValue("label", std::string("run"))
            .SetValue("vec", v)
            .SetValue("circle", static_cast<sqrat_test::Shape*>(&world.circle));
        EXPECT_EQ(output("print(count + \" \" + ratio + \" \" + flag + \" \" + title + label);"
                         "print(\" \" + vec.getY() + \" \" + circle.name());"),
                  "3 0.5 true walkrun 2 circle");
        // One is the local v, the other the copy owned by the script instance.
        EXPECT_EQ(vecCounts().live(), 2);
    }
    // The local v is gone by now, so clearing the slot destroys the last Vec.
    ASSERT_TRUE(run("vec = null; circle = null;"));
    EXPECT_EQ(vecCounts().live(), 0);
}

TEST_F(SqratBindTest, ResultsSurviveAllocationFailure) {
    const std::size_t failures = runFailingEachAllocation(
        "local v = T.makeVec(1, 2, 3).add(T.Vec()); local s = T.findShape(1);"
        "print(v.getX() + \" \" + s.name() + \" \" + T.upper(\"x\"));",
        "1 circle X");
    // Guards against a run in which hardly any allocation was made to fail, which would prove
    // little.
    EXPECT_GT(failures, 5u);
    // makeOwned builds the object only once its instance and box exist, so a failed allocation
    // leaves no half-owned Vec behind.
    EXPECT_EQ(vecCounts().live(), 0);
}

}  // namespace
