// A toy hierarchy for the binding layer's tests: a base class with virtual methods and a liveness
// flag, two derived classes, a counted value class and a non-copyable class, bound into a VM.
#pragma once

#include <cstdint>
#include <string>

#include "script/bind/sqrat.h"

namespace sqrat_test {

// Counts of value objects made and destroyed (every constructor and the destructor).
struct Counts {
    int made = 0;
    int destroyed = 0;
    // Holds at any moment, also for copies, as long as every constructor of the counted class adds
    // to made.
    int live() const { return made - destroyed; }
};
// The static inside an inline function gives all source files that include this one the same
// object. It is returned by reference so that a test can reset it with = {}.
inline Counts& vecCounts() {
    static Counts counts;
    return counts;
}
inline Counts& shapeCounts() {
    static Counts counts;
    return counts;
}

struct Vec {
    float x = 0, y = 0, z = 0;
    Vec() { ++vecCounts().made; }
    Vec(float ax, float ay, float az) : x(ax), y(ay), z(az) { ++vecCounts().made; }
    // Written out in order to count. Declaring it also means there is no implicit move
    // constructor, so moves of a Vec are counted here as copies.
    Vec(const Vec& o) : x(o.x), y(o.y), z(o.z) { ++vecCounts().made; }
    // Assignment creates no object, so the default, which leaves the counts alone, is right.
    Vec& operator=(const Vec&) = default;
    ~Vec() { ++vecCounts().destroyed; }
    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }
    void set(float ax, float ay, float az) {
        x = ax;
        y = ay;
        z = az;
    }
    Vec add(const Vec& o) const { return Vec(x + o.x, y + o.y, z + o.z); }
    // Assigns o to this object and returns it; it does not compare. The result is a reference to
    // the object itself, not a new Vec.
    Vec& equal(const Vec& o) {
        *this = o;
        return *this;
    }
};

// Copying is deleted, which holds for Circle and Square as well, so scripts can only be given
// pointers or references to existing shapes.
class Shape {
public:
    Shape() { ++shapeCounts().made; }
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
    virtual ~Shape() { ++shapeCounts().destroyed; }
    virtual std::string name() const { return "shape"; }
    virtual int sides() const { return 0; }
    // Not virtual: through a Shape pointer even a Square answers "a shape".
    const char* describe() const { return "a shape"; }
    int getId() const { return id; }
    void setId(int v) { id = v; }
    // The static type is Shape* even when the object is a Circle or a Square.
    Shape* self() { return this; }

    int id = 0;
    // Read together with generation by shapeAlive; clearing it marks the shape dead while its
    // memory stays.
    bool alive = true;
    std::uint32_t generation = 0;
};

class Circle : public Shape {
public:
    std::string name() const override { return "circle"; }
    float getRadius() const { return radius; }
    void setRadius(float r) { radius = r; }
    float radius = 1.0f;
};

class Square : public Shape {
public:
    std::string name() const override { return "square"; }
    int sides() const override { return 4; }
    const char* describeSquare() const { return "a square"; }
};

// A class that cannot be copied, constructible from scripts.
class Handle {
public:
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int value() const { return 7; }
};

// Both conditions must hold: a shape remembered at generation 0 and now at 1 counts as gone
// although alive is true. It reads through s, so the memory must still exist.
inline bool shapeAlive(const Shape* s, std::uint32_t generation) {
    return s->alive && s->generation == generation;
}
inline std::uint32_t shapeGeneration(const Shape* s) { return s->generation; }

// Objects owned by the test, reached by scripts through borrowed pointers.
struct World {
    Shape shape;
    Circle circle;
    Square square;
    int lastInt = 0;
};
// Returns a reference to the pointer, so a test sets it by assignment. It starts null and must be
// set before store, findShape or theCircle is called.
inline World*& world() {
    static World* w = nullptr;
    return w;
}

// Free functions of every supported type.
inline int addInts(int a, int b) { return a + b; }
inline float half(float f) { return f / 2; }
inline bool negate(bool b) { return !b; }
inline const char* echo(const char* s) { return s; }
inline std::string upper(const std::string& s) {
    std::string r = s;
    // Changes only a to z, so 'q' becomes 'Q' and other bytes pass through. The cast is needed
    // because the arithmetic is done in int.
    for (char& c : r) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return r;
}
inline void store(int v) { world()->lastInt = v; }
// Any number other than 0, 1 or 2 gives null. The circle and the square come back as Shape*, so
// their real class is known only at run time.
inline Shape* findShape(int which) {
    World* w = world();
    switch (which) {
        case 0:
            return &w->shape;
        case 1:
            return &w->circle;
        case 2:
            return &w->square;
        default:
            return nullptr;
    }
}
inline Circle* theCircle() { return &world()->circle; }
inline Vec makeVec(float x, float y, float z) { return Vec(x, y, z); }
inline float sumOf(const Vec& v) { return v.x + v.y + v.z; }
// Takes v by value, so a call adds a copy for the parameter as well as the result to the counts.
inline Vec doubled(Vec v) { return Vec(v.x * 2, v.y * 2, v.z * 2); }
inline bool isNullShape(const Shape* s) { return s == nullptr; }
// The reference needs a real object, unlike the pointer parameters beside it, which accept null.
inline int shapeId(Shape& s) { return s.id; }
// -1 stands for a null pointer, as opposed to the default radius of 1.
inline float circleRadius(const Circle* c) { return c != nullptr ? c->radius : -1.0f; }

// Binds the toy hierarchy and the functions into the root table slot "T" of vm.
inline void bindToys(sq::VM* vm) {
    // Filled through local holders and put into the root table only at the end.
    Sqrat::Table t(vm);
    Sqrat::Class<Vec> vec(vm, "Vec");
    vec.Ctor()
        .Func("getX", &Vec::getX)
        .Func("getY", &Vec::getY)
        .Func("getZ", &Vec::getZ)
        .Func("set", &Vec::set)
        .Func("add", &Vec::add)
        .Func("equal", &Vec::equal);
    // No Ctor here, unlike the other classes; scripts get a Shape from functions such as
    // findShape.
    Sqrat::Class<Shape> shape(vm, "Shape");
    shape.Func("name", &Shape::name)
        .Func("sides", &Shape::sides)
        .Func("describe", &Shape::describe)
        .Func("getId", &Shape::getId)
        .Func("setId", &Shape::setId)
        .Func("self", &Shape::self)
        .Liveness(&shapeAlive, &shapeGeneration);
    Sqrat::DerivedClass<Circle, Shape> circle(vm, "Circle");
    circle.Ctor().Func("getRadius", &Circle::getRadius).Func("setRadius", &Circle::setRadius);
    Sqrat::DerivedClass<Square, Shape> square(vm, "Square");
    // describe is bound to describeSquare under the name the base also uses, so a Square answers
    // "a square". getId is a Shape member bound again on the derived class.
    square.Ctor().Func("describe", &Square::describeSquare).Func("getId", &Shape::getId);
    Sqrat::Class<Handle> handle(vm, "Handle");
    handle.Ctor().Func("value", &Handle::value);
    t.Bind("Vec", vec).Bind("Shape", shape).Bind("Circle", circle).Bind("Square", square);
    t.Bind("Handle", handle);
    t.Func("addInts", &addInts)
        .Func("half", &half)
        .Func("negate", &negate)
        .Func("echo", &echo)
        .Func("upper", &upper)
        .Func("store", &store)
        .Func("findShape", &findShape)
        .Func("theCircle", &theCircle)
        .Func("makeVec", &makeVec)
        .Func("sumOf", &sumOf)
        .Func("doubled", &doubled)
        .Func("isNullShape", &isNullShape)
        .Func("shapeId", &shapeId)
        .Func("circleRadius", &circleRadius);
    // From here on the root slot keeps the table reachable after the local holders end.
    Sqrat::RootTable(vm).Bind("T", t);
}

}  // namespace sqrat_test
