// Values to text and back: tostring formatting, typeof, concatenation, string to number, float
// to integer, and the index error message.
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory.h"
#include "ops.h"
#include "string_table.h"
#include "value.h"
#include "vm.h"

namespace sq {

namespace {

// A formatted number or reference fits in this.
constexpr std::size_t kOpsTextScalarBytes = 64;

// Returns the full length even when the copy was cut, so a caller sees truncation as a result >=
// capacity: 6 bytes into a buffer of 4 store 3 and a terminator, and return 6. With capacity 0
// nothing is written.
std::size_t opsTextCopy(const char* text, std::size_t length, char* buffer, std::size_t capacity) {
    if (capacity > 0) {
        const std::size_t n = length < capacity - 1 ? length : capacity - 1;
        if (n > 0) std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    return length;
}

// The attribute has the compiler check the arguments against the format. It needs this separate
// declaration, since GCC does not accept it in that place on a definition.
std::size_t opsTextPrintf(char* buffer, std::size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Formats into a local buffer first, so the result goes through opsTextCopy like the other texts.
// The returned length is at most 63, what local can hold, and a formatting error gives an empty
// text.
std::size_t opsTextPrintf(char* buffer, std::size_t capacity, const char* format, ...) {
    char local[kOpsTextScalarBytes];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    const std::size_t length = n < 0 ? 0 : static_cast<std::size_t>(n);
    return opsTextCopy(local, length < sizeof local ? length : sizeof local - 1, buffer, capacity);
}

// The decimal text of v, as %d prints it.
std::size_t opsTextDecimal(std::int32_t v, char* buffer, std::size_t capacity) {
    // The longest text is a sign and 10 digits, 11 characters. No terminator is stored here;
    // opsTextCopy adds it.
    char digits[12];
    std::size_t n = 0;
    const bool negative = v < 0;
    // Negating as unsigned keeps INT32_MIN defined: its magnitude 2147483648 does not fit in
    // int32_t.
    auto magnitude = negative ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    // Digits come out lowest first, so -7 is collected as "7-" and reversed below. The body runs
    // at least once, which gives "0" for zero.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits[n++] = '-';
    char text[12];
    for (std::size_t i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    return opsTextCopy(text, n, buffer, capacity);
}

// The text of v: a string's own bytes, or the formatted text in scratch.
struct OpsTextPiece {
    const char* bytes;
    std::size_t length;
};

// The piece owns nothing: it points into the string or into scratch, so both v and scratch must
// outlive it.
OpsTextPiece opsTextPieceOf(const Value& v, char (&scratch)[kOpsTextScalarBytes]) {
    if (v.is(Type::String)) {
        const String* s = v.as<String>();
        return {s->bytes(), s->length()};
    }
    const std::size_t n = formatValue(v, scratch, sizeof scratch);
    return {scratch, n < sizeof scratch ? n : sizeof scratch - 1};
}

// Reads the number at the start of text: a float (strtod) when asFloat or the text holds a '.',
// else a base-10 integer clamped to 32 bits. false when no digit is read.
bool opsTextReadNumber(const String* s, bool& isFloat, double& real, std::int32_t& integer) {
    const char* text = s->bytes();
    char* end = nullptr;
    // Only a '.' selects the float reading. "1e5" has none, so it is read as the integer 1 and the
    // rest is ignored.
    isFloat = std::memchr(text, '.', s->length()) != nullptr;
    if (isFloat) {
        real = std::strtod(text, &end);
    } else {
        errno = 0;
        // strtoll itself stops at the long long limits on overflow, so the clamp below holds for
        // any number of digits.
        const long long v = std::strtoll(text, &end, 10);
        if (v > INT32_MAX)
            integer = INT32_MAX;
        else if (v < INT32_MIN)
            integer = INT32_MIN;
        else
            integer = static_cast<std::int32_t>(v);
    }
    // end stays at text when nothing was converted, as for "abc", "-" or an empty string. Trailing
    // text is accepted: "12abc" gives 12.
    return end != text;
}

}  // namespace

// Writes a terminated text, cut to capacity, and returns the length from opsTextCopy, which can
// exceed what was stored. Callers that use the length must clamp it.
std::size_t formatValue(const Value& v, char* buffer, std::size_t capacity) {
    switch (v.type()) {
        case Type::Null:
            return opsTextCopy("null", 4, buffer, capacity);
        case Type::Integer:
            return opsTextDecimal(v.asInteger(), buffer, capacity);
        case Type::Float:
            return opsTextPrintf(buffer, capacity, "%g", static_cast<double>(v.asFloat()));
        case Type::Bool:
            return v.asBool() ? opsTextCopy("true", 4, buffer, capacity)
                              : opsTextCopy("false", 5, buffer, capacity);
        case Type::String: {
            const String* s = v.as<String>();
            return opsTextCopy(s->bytes(), s->length(), buffer, capacity);
        }
        case Type::UserPointer:
            return opsTextPrintf(buffer, capacity, "(userpointer : 0x%" PRIxPTR ")",
                                 reinterpret_cast<std::uintptr_t>(v.asUserPointer()));
        // The remaining types are taken to hold an object, whose address is printed. A new type
        // that holds none needs its own case above, because asObject is called here.
        default:
            return opsTextPrintf(buffer, capacity, "(%s : 0x%" PRIxPTR ")", typeName(v.type()),
                                 reinterpret_cast<std::uintptr_t>(v.asObject()));
    }
}

// Passes on the false from opFail, so a failing operation can return this call directly.
bool opIndexError(const Value& key, OpError& err) {
    if (key.is(Type::String)) {
        const String* s = key.as<String>();
        // The precision argument of %.*s must be an int. The cut counts bytes, not characters.
        const int n = s->length() < 50 ? static_cast<int>(s->length()) : 50;
        return opFail(err, "the index '%.*s' does not exist", n, s->bytes());
    }
    char text[kOpsTextScalarBytes];
    formatValue(key, text, sizeof text);
    return opFail(err, "the index '%s' does not exist", text);
}

bool typeOf(VM& vm, const Value& v, Value& out, OpError& err) {
    Value name = vm.makeString(typeName(v.type()));
    if (name.isNull()) return opOutOfMemory(err);
    out = std::move(name);
    return true;
}

// A string is returned as the same value, with no new text built. On failure out keeps its old
// value.
bool toStringValue(VM& vm, const Value& v, Value& out, OpError& err) {
    if (v.is(Type::String)) {
        out = v;
        return true;
    }
    char text[kOpsTextScalarBytes];
    const std::size_t n = formatValue(v, text, sizeof text);
    Value s = vm.makeString(text, n < sizeof text ? n : sizeof text - 1);
    if (s.isNull()) return opOutOfMemory(err);
    out = std::move(s);
    return true;
}

// Both operands are turned into byte ranges, then joined in one step without a temporary string
// for a formatted scalar. out is assigned last, so a failure leaves it as it was.
bool concat(VM& vm, const Value& a, const Value& b, Value& out, OpError& err) {
    // Two buffers are needed because both formatted texts must stay intact until internJoined has
    // read them.
    char scratchA[kOpsTextScalarBytes];
    char scratchB[kOpsTextScalarBytes];
    const OpsTextPiece left = opsTextPieceOf(a, scratchA);
    const OpsTextPiece right = opsTextPieceOf(b, scratchB);
    // A result over the length limit is reported as out of memory too.
    if (left.length + right.length > StringTable::kMaxLength) return opOutOfMemory(err);
    // Strings bring their hash state; only formatted scalars are hashed here.
    const StringPiece l = a.is(Type::String) ? StringPiece::of(a.as<String>())
                                             : StringPiece::of(left.bytes, left.length);
    const StringPiece r = b.is(Type::String) ? StringPiece::of(b.as<String>())
                                             : StringPiece::of(right.bytes, right.length);
    String* s = vm.strings().internJoined(l, r);
    if (s == nullptr) return opOutOfMemory(err);
    out = Value(s);
    return true;
}

// The negated range test also catches NaN, for which both comparisons are false. Casting a value
// outside the range would be undefined. In range the cast drops the fraction, so -1.9 gives -1.
// INT32_MIN can therefore mean a real -2^31 or a value that did not fit.
std::int32_t floatToInteger(float f) {
    // Exactly representable bounds: [-2^31, 2^31).
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(f);
}

bool stringToInteger(const Value& s, Value& out, OpError& err) {
    bool isFloat = false;
    double real = 0.0;
    std::int32_t integer = 0;
    if (!s.is(Type::String) || !opsTextReadNumber(s.as<String>(), isFloat, real, integer))
        return opFail(err, "cannot convert the string");
    // Text with a '.' is narrowed to float before the conversion, so "16777217.0" gives 16777216
    // while "16777217" stays exact.
    out = Value::integer(isFloat ? floatToInteger(static_cast<float>(real)) : integer);
    return true;
}

bool stringToFloat(const Value& s, Value& out, OpError& err) {
    bool isFloat = false;
    double real = 0.0;
    std::int32_t integer = 0;
    if (!s.is(Type::String) || !opsTextReadNumber(s.as<String>(), isFloat, real, integer))
        return opFail(err, "cannot convert the string");
    // Integer text is clamped to 32 bits before it becomes a float: "99999999999" gives
    // 2147483647, which rounds to 2147483648.0f.
    out = Value::number(isFloat ? static_cast<float>(real) : static_cast<float>(integer));
    return true;
}

}  // namespace sq
