// The math library: float32 functions computed in double precision, integer abs, the per-thread
// C-runtime random generator of the platform layer, PI and RAND_MAX.
#include <cmath>
#include <cstdint>

#include "platform/win32/win32.h"
#include "script/api.h"
#include "script/native.h"
#include "script/ops.h"
#include "script/table.h"
#include "script/value.h"
#include "script/vm.h"
#include "std_libs.h"

namespace sq {

namespace {

// A number argument as float32 (an integer is rounded to the nearest float).
double mathLibArgument(const Value& v) {
    // Above 16777216 float32 cannot hold every integer, so 16777217 arrives here as 16777216.
    // Widening to double afterwards is exact.
    const float f = v.is(Type::Float) ? v.asFloat() : static_cast<float>(v.asInteger());
    return static_cast<double>(f);
}

// Every result is a float, even that of floor(5). Domain errors and overflow come back as NaN or
// infinity and never as a script error, so this cannot fail.
bool mathLibResult(double r, Value& result) {
    result = Value::number(static_cast<float>(r));
    return true;
}

// One native is generated per math function, with F fixed at compile time. args[0] is the call's
// this value, so the first script argument is args[1].
template <double (*F)(double)>
bool mathLibUnary(VM& /*vm*/, const Value* args, int /*count*/, Value& result) {
    return mathLibResult(F(mathLibArgument(args[1])), result);
}

// The C++ library overloads these names for several types. The wrappers select the double version
// and give mathLibUnary one plain function to take as its template argument.
double mathLibAcos(double x) { return std::acos(x); }
double mathLibAsin(double x) { return std::asin(x); }
double mathLibAtan(double x) { return std::atan(x); }
double mathLibCeil(double x) { return std::ceil(x); }
double mathLibCos(double x) { return std::cos(x); }
double mathLibExp(double x) { return std::exp(x); }
double mathLibFabs(double x) { return std::fabs(x); }
double mathLibFloor(double x) { return std::floor(x); }
double mathLibLog(double x) { return std::log(x); }
double mathLibLog10(double x) { return std::log10(x); }
double mathLibSin(double x) { return std::sin(x); }
double mathLibSqrt(double x) { return std::sqrt(x); }
double mathLibTan(double x) { return std::tan(x); }

bool mathLibAtan2(VM& /*vm*/, const Value* args, int /*count*/, Value& result) {
    // The first script argument is y and the second x, as in C.
    return mathLibResult(std::atan2(mathLibArgument(args[1]), mathLibArgument(args[2])), result);
}

bool mathLibPow(VM& /*vm*/, const Value* args, int /*count*/, Value& result) {
    return mathLibResult(std::pow(mathLibArgument(args[1]), mathLibArgument(args[2])), result);
}

// An integer argument: a float is truncated as tointeger does.
std::int32_t mathLibInteger(const Value& v) { return numberAsInteger(v); }

// Negation in unsigned arithmetic, so the most negative integer stays itself.
bool mathLibAbs(VM& /*vm*/, const Value* args, int /*count*/, Value& result) {
    const std::int32_t x = mathLibInteger(args[1]);
    const std::uint32_t bits = static_cast<std::uint32_t>(x);
    // For -5 the bits are 0xFFFFFFFB, and 0 minus that wraps to 5. Plain -x would overflow for
    // -2147483648.
    result = Value::integer(static_cast<std::int32_t>(x < 0 ? 0u - bits : bits));
    return true;
}

bool mathLibRand(VM& /*vm*/, const Value* /*args*/, int /*count*/, Value& result) {
    // Scripts and C++ code on the same thread draw from one sequence, so each moves the other's
    // position.
    result = Value::integer(win32::rand());
    return true;
}

bool mathLibSrand(VM& /*vm*/, const Value* args, int /*count*/, Value& /*result*/) {
    // A negative seed wraps to unsigned, so -1 seeds with 4294967295. The result is left as the
    // caller set it.
    win32::srand(static_cast<unsigned>(mathLibInteger(args[1])));
    return true;
}

// The number counts this as well, so 2 means one script argument. The type list starts with this
// too: "any" for it, then "number" for each argument. rand takes no argument and has no list to
// check.
constexpr NativeEntry kMathLibEntries[] = {
    {"acos", &mathLibUnary<&mathLibAcos>, 2, "any number"},
    {"asin", &mathLibUnary<&mathLibAsin>, 2, "any number"},
    {"atan", &mathLibUnary<&mathLibAtan>, 2, "any number"},
    {"ceil", &mathLibUnary<&mathLibCeil>, 2, "any number"},
    {"cos", &mathLibUnary<&mathLibCos>, 2, "any number"},
    {"exp", &mathLibUnary<&mathLibExp>, 2, "any number"},
    {"fabs", &mathLibUnary<&mathLibFabs>, 2, "any number"},
    {"floor", &mathLibUnary<&mathLibFloor>, 2, "any number"},
    {"log", &mathLibUnary<&mathLibLog>, 2, "any number"},
    {"log10", &mathLibUnary<&mathLibLog10>, 2, "any number"},
    {"sin", &mathLibUnary<&mathLibSin>, 2, "any number"},
    {"sqrt", &mathLibUnary<&mathLibSqrt>, 2, "any number"},
    {"tan", &mathLibUnary<&mathLibTan>, 2, "any number"},
    {"atan2", &mathLibAtan2, 3, "any number number"},
    {"pow", &mathLibPow, 3, "any number number"},
    {"abs", &mathLibAbs, 2, "any number"},
    {"rand", &mathLibRand, 1, nullptr},
    {"srand", &mathLibSrand, 2, "any number"},
};

bool mathLibNewSlot(VM& vm, Table* into, const char* name, const Value& value) {
    // A key that could not be made is null and is reported as a failure instead of being stored.
    const Value key = vm.makeString(name);
    return !key.isNull() && !value.isNull() && into->newSlot(key, value);
}

}  // namespace

bool registerMathLibrary(VM& vm, Table* into) {
    // The chain stops at the first failure, and what was added before it stays in the table. The
    // caller has to treat false as a partly filled library.
    return registerNatives(vm, into, kMathLibEntries) &&
           mathLibNewSlot(vm, into, "PI", Value::number(3.14159265358979f)) &&
           mathLibNewSlot(vm, into, "RAND_MAX", Value::integer(win32::CRT_RAND_MAX));
}

}  // namespace sq
