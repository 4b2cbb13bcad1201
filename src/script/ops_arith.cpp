// Arithmetic, bitwise operations, comparisons and truth.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ops.h"
#include "string_table.h"
#include "value.h"

namespace sq {

// The text lands in err's fixed buffer: at most 255 bytes and the NUL, the rest cut off. No format
// argument may point into err.text, because vsnprintf would read it while writing over it.
bool opFail(OpError& err, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(err.text, sizeof err.text, format, args);
    va_end(args);
    return false;
}

bool opOutOfMemory(OpError& err) { return opFail(err, "out of memory"); }

namespace {

bool opsArithIsNumber(const Value& v) { return v.is(Type::Integer) || v.is(Type::Float); }

// Call it only after opsArithIsNumber, since anything but an integer is read as a float. A float32
// holds 24 significant bits, so large integers get rounded: 16777217 becomes 16777216.0f.
float opsArithToFloat(const Value& v) {
    return v.is(Type::Integer) ? static_cast<float>(v.asInteger()) : v.asFloat();
}

char opsArithSymbol(ArithOp op) {
    switch (op) {
        case ArithOp::Add:
            return '+';
        case ArithOp::Sub:
            return '-';
        case ArithOp::Mul:
            return '*';
        case ArithOp::Div:
            return '/';
        case ArithOp::Mod:
            return '%';
    }
    return '?';
}

// Add, Sub and Mul run on the unsigned copies because signed overflow is undefined in C++, while
// unsigned arithmetic wraps: 2147483647 + 1 gives -2147483648. A zero divisor leaves out
// untouched.
bool opsArithIntegers(ArithOp op, std::int32_t a, std::int32_t b, Value& out, OpError& err) {
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    switch (op) {
        case ArithOp::Add:
            out = Value::integer(static_cast<std::int32_t>(ua + ub));
            return true;
        case ArithOp::Sub:
            out = Value::integer(static_cast<std::int32_t>(ua - ub));
            return true;
        case ArithOp::Mul:
            out = Value::integer(static_cast<std::int32_t>(ua * ub));
            return true;
        case ArithOp::Div:
            if (b == 0) return opFail(err, "division by zero");
            // The one quotient that does not fit wraps to itself.
            if (b == -1) {
                out = Value::integer(static_cast<std::int32_t>(0u - ua));
                return true;
            }
            // Truncates toward zero, so -7 / 2 gives -3. Zero and -1 must be handled before this
            // point, as -2147483648 / -1 would overflow.
            out = Value::integer(a / b);
            return true;
        case ArithOp::Mod:
            if (b == 0) return opFail(err, "division by zero");
            // Any integer divided by -1 leaves remainder 0; computing it with % would be undefined
            // for -2147483648. Otherwise the result takes the sign of a: -7 % 3 gives -1.
            out = Value::integer(b == -1 ? 0 : a % b);
            return true;
    }
    return opFail(err, "arith op on unknown operator");
}

// Unlike the integer case, a zero divisor is no error here: 1.0 / 0.0 gives infinity and fmod(1.0,
// 0.0) gives NaN.
float opsArithFloats(ArithOp op, float a, float b) {
    switch (op) {
        case ArithOp::Add:
            return a + b;
        case ArithOp::Sub:
            return a - b;
        case ArithOp::Mul:
            return a * b;
        case ArithOp::Div:
            return a / b;
        case ArithOp::Mod:
            return std::fmod(a, b);
    }
    return 0.0f;
}

const char* opsBitName(const Value& v) { return typeName(v.type()); }

// Three-way comparison of byte strings by unsigned bytes, a prefix first.
int opsCompareBytes(const String* a, const String* b) {
    const std::uint32_t n = a->length() < b->length() ? a->length() : b->length();
    // Only the shared length is compared, by count and not up to a NUL, so embedded zero bytes
    // take part.
    const int c = n == 0 ? 0 : std::memcmp(a->bytes(), b->bytes(), n);
    if (c != 0) return c;
    if (a->length() == b->length()) return 0;
    // The shared part is equal, so length decides: "ab" against "abc" compares 2 bytes as equal,
    // then 2 < 3 gives -1.
    return a->length() < b->length() ? -1 : 1;
}

// Only the sign of c matters, as memcmp may return any magnitude. A three-way result cannot
// express "unordered", which is why compare does not send floats through here.
bool opsApplyOrder(CompareOp op, int c) {
    switch (op) {
        case CompareOp::Lt:
            return c < 0;
        case CompareOp::Le:
            return c <= 0;
        case CompareOp::Gt:
            return c > 0;
        case CompareOp::Ge:
            return c >= 0;
    }
    return false;
}

}  // namespace

// The order of the tests sets the meaning: two integers stay exact, a mixed pair goes through
// float32, and only then does a string turn + into concatenation, so 1 + "2" joins text. Bools are
// not numbers, so true + 1 is an error.
bool arith(VM& vm, ArithOp op, const Value& a, const Value& b, Value& out, OpError& err) {
    if (a.is(Type::Integer) && b.is(Type::Integer))
        return opsArithIntegers(op, a.asInteger(), b.asInteger(), out, err);
    if (opsArithIsNumber(a) && opsArithIsNumber(b)) {
        out = Value::number(opsArithFloats(op, opsArithToFloat(a), opsArithToFloat(b)));
        return true;
    }
    if (op == ArithOp::Add && (a.is(Type::String) || b.is(Type::String)))
        return concat(vm, a, b, out, err);
    return opFail(err, "arith op %c on between '%s' and '%s'", opsArithSymbol(op),
                  typeName(a.type()), typeName(b.type()));
}

bool negate(const Value& a, Value& out, OpError& err) {
    if (a.is(Type::Integer)) {
        // Subtracting from unsigned zero wraps, so negating -2147483648 gives the same value back.
        out = Value::integer(
            static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a.asInteger())));
        return true;
    }
    if (a.is(Type::Float)) {
        out = Value::number(-a.asFloat());
        return true;
    }
    return opFail(err, "attempt to negate a %s", typeName(a.type()));
}

bool increment(const Value& a, int delta, Value& out, OpError& err) {
    if (a.is(Type::Integer)) {
        // A delta of -1 becomes 4294967295 as unsigned, and adding that modulo 2^32 subtracts one:
        // 5 becomes 4.
        out = Value::integer(static_cast<std::int32_t>(static_cast<std::uint32_t>(a.asInteger()) +
                                                       static_cast<std::uint32_t>(delta)));
        return true;
    }
    if (a.is(Type::Float)) {
        out = Value::number(a.asFloat() + static_cast<float>(delta));
        return true;
    }
    return opFail(err, "arith op %c on between '%s' and 'integer'", delta < 0 ? '-' : '+',
                  typeName(a.type()));
}

bool bitwise(BitOp op, const Value& a, const Value& b, Value& out, OpError& err) {
    // Floats are refused even when they hold a whole number, so 1.0 & 1 is an error.
    if (!a.is(Type::Integer) || !b.is(Type::Integer))
        return opFail(err, "bitwise op between '%s' and '%s'", opsBitName(a), opsBitName(b));
    const auto ua = static_cast<std::uint32_t>(a.asInteger());
    const auto ub = static_cast<std::uint32_t>(b.asInteger());
    // Shifting a 32-bit value by 32 or more is undefined in C++. The mask keeps the count within 0
    // to 31: 33 shifts by 1, and -1 shifts by 31.
    const std::uint32_t count = ub & 31u;
    std::uint32_t r = 0;
    switch (op) {
        case BitOp::And:
            r = ua & ub;
            break;
        case BitOp::Or:
            r = ua | ub;
            break;
        case BitOp::Xor:
            r = ua ^ ub;
            break;
        case BitOp::Shl:
            r = ua << count;
            break;
        case BitOp::Shr:
            // Shifts the signed value so the sign bit is copied in: -8 >> 1 gives -4, where UShr
            // gives 2147483644.
            r = static_cast<std::uint32_t>(a.asInteger() >> count);
            break;
        case BitOp::UShr:
            r = ua >> count;
            break;
    }
    out = Value::integer(static_cast<std::int32_t>(r));
    return true;
}

bool bitNot(const Value& a, Value& out, OpError& err) {
    if (!a.is(Type::Integer))
        return opFail(err, "attempt to perform a bitwise op on a %s", typeName(a.type()));
    out = Value::integer(~a.asInteger());
    return true;
}

bool valuesEqual(const Value& a, const Value& b) {
    // An integer and a float can be equal after rounding: 16777217 equals 16777216.0, though the
    // integers 16777217 and 16777216 differ. Equality across the two types is therefore not
    // transitive.
    if (a.type() != b.type()) {
        if (opsArithIsNumber(a) && opsArithIsNumber(b))
            return opsArithToFloat(a) == opsArithToFloat(b);
        return false;
    }
    switch (a.type()) {
        case Type::Null:
            return true;
        case Type::Integer:
            return a.asInteger() == b.asInteger();
        case Type::Float:
            return a.asFloat() == b.asFloat();
        case Type::Bool:
            return a.asBool() == b.asBool();
        default:
            return rawEquals(a, b);
    }
}

bool compare(CompareOp op, const Value& a, const Value& b, bool& out, OpError& err) {
    if (a.is(Type::Integer) && b.is(Type::Integer)) {
        const std::int32_t x = a.asInteger();
        const std::int32_t y = b.asInteger();
        // Compares instead of subtracting, because x - y could overflow, as with -2147483648 and
        // 1.
        out = opsApplyOrder(op, x < y ? -1 : (x > y ? 1 : 0));
        return true;
    }
    if (opsArithIsNumber(a) && opsArithIsNumber(b)) {
        const float x = opsArithToFloat(a);
        const float y = opsArithToFloat(b);
        // Each operator is applied directly so that NaN makes all four false. Reduced to a
        // three-way value, NaN would look like 0 and satisfy Le and Ge.
        switch (op) {
            case CompareOp::Lt:
                out = x < y;
                break;
            case CompareOp::Le:
                out = x <= y;
                break;
            case CompareOp::Gt:
                out = x > y;
                break;
            case CompareOp::Ge:
                out = x >= y;
                break;
        }
        return true;
    }
    // Mixed types raise an error here, while valuesEqual simply answers false for them; null < 1
    // fails but null == 1 does not.
    if (a.type() != b.type())
        return opFail(err, "comparison between '%s' and '%s'", typeName(a.type()),
                      typeName(b.type()));
    int c = 0;
    switch (a.type()) {
        case Type::Null:
            c = 0;
            break;
        case Type::Bool:
            c = static_cast<int>(a.asBool()) - static_cast<int>(b.asBool());
            break;
        case Type::String:
            c = opsCompareBytes(a.as<String>(), b.as<String>());
            break;
        default:
            // Same reference (or user pointer) type: a fixed order by identity.
            c = a.bits() < b.bits() ? -1 : (a.bits() > b.bits() ? 1 : 0);
            break;
    }
    out = opsApplyOrder(op, c);
    return true;
}

bool isTrue(const Value& v) {
    switch (v.type()) {
        case Type::Null:
            return false;
        case Type::Integer:
            return v.asInteger() != 0;
        case Type::Float:
            // NaN differs from zero and so counts as true, while -0.0 compares equal to 0.0f and
            // counts as false.
            return v.asFloat() != 0.0f;
        case Type::Bool:
            return v.asBool();
        // Contents are not looked at, so an empty string or an empty table is true.
        default:
            return true;
    }
}

}  // namespace sq
