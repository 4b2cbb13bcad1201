// Value operations of the script machine: arithmetic, bitwise operations, comparisons, truth,
// conversions to and from text, concatenation, membership, cloning, slot access by type with
// delegation, delegates and foreach stepping. Each operation works on the values of one VM and
// either gives its result or fills an OpError with the run-time error message (no allocation
// for the message). "out of memory" is such an error too; nothing has changed then.
//
// Metamethods and default delegates are not consulted here; the caller (the interpreter) offers
// them where the lookup orders say so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "value.h"

namespace sq {

class VM;

// A run-time error's message, NUL-terminated and bounded.
struct OpError {
    char text[256] = {};
};

// Fills err with the text (cut to fit); printf-like. Answers false so callers can
// `return opFail(err, ...)`.
bool opFail(OpError& err, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The error "out of memory" (answers false).
bool opOutOfMemory(OpError& err);

// The error "the index '<k>' does not exist": a string key shown as its first 50 bytes, other
// keys as tostring gives them (answers false).
bool opIndexError(const Value& key, OpError& err);

// ---- Arithmetic -------------------------------------------------------------------------------

enum class ArithOp : std::uint8_t { Add, Sub, Mul, Div, Mod };

// a op b: integers wrap in 32 bits; an integer meeting a float is rounded to float32 first;
// + with a string on either side concatenates. Errors: "division by zero" (integers),
// "arith op <op> on between '<t1>' and '<t2>'", "out of memory" (concatenation).
bool arith(VM& vm, ArithOp op, const Value& a, const Value& b, Value& out, OpError& err);

// Unary minus: "attempt to negate a <t>" for non-numbers.
bool negate(const Value& a, Value& out, OpError& err);

// The ++/-- step: a + delta (delta is +1 or -1) for integers (wrapping) and floats; otherwise
// "arith op <+ or -> on between '<t>' and 'integer'".
bool increment(const Value& a, int delta, Value& out, OpError& err);

enum class BitOp : std::uint8_t { And, Or, Xor, Shl, Shr, UShr };

// Integers only ("bitwise op between '<t1>' and '<t2>'"); shift counts use their low 5 bits;
// UShr shifts the left operand as unsigned 32-bit.
bool bitwise(BitOp op, const Value& a, const Value& b, Value& out, OpError& err);

// ~a: "attempt to perform a bitwise op on a <t>" for non-integers.
bool bitNot(const Value& a, Value& out, OpError& err);

// ---- Comparison and truth ---------------------------------------------------------------------

// == : numbers numerically (integer to float32 first, NaN unequal), other types by raw
// identity, different types unequal. Never an error.
bool valuesEqual(const Value& a, const Value& b);

enum class CompareOp : std::uint8_t { Lt, Le, Gt, Ge };

// Ordering: numbers numerically (false with NaN), strings by unsigned bytes (a prefix first),
// bools false < true, two nulls equal, two references of one type by identity. Different types
// (not both numbers): "comparison between '<t1>' and '<t2>'".
bool compare(CompareOp op, const Value& a, const Value& b, bool& out, OpError& err);

// False for null, false, 0, 0.0 and -0.0; true otherwise (NaN included).
bool isTrue(const Value& v);

// ---- Text -------------------------------------------------------------------------------------

// typeof without metamethods, as an interned string value ("out of memory" on failure).
bool typeOf(VM& vm, const Value& v, Value& out, OpError& err);

// Writes v as tostring gives it (no metamethods) into buffer (always NUL-terminated, cut to
// capacity) and answers the full length the text has. Strings are copied as they are.
// integer %d; float %g; bool, null by name; other references "(<t> : 0x<address>)".
std::size_t formatValue(const Value& v, char* buffer, std::size_t capacity);

// tostring(v) as a string value (a string gives itself).
bool toStringValue(VM& vm, const Value& v, Value& out, OpError& err);

// a + b where either side is a string: the other converted as tostring (no metamethods).
bool concat(VM& vm, const Value& a, const Value& b, Value& out, OpError& err);

// Reading a number from a string: tointeger reads a float (truncated) when the text holds a '.',
// otherwise a base-10 integer clamped to 32 bits; tofloat reads the same way giving a float.
// Leading white space and a sign are accepted, trailing text ignored; "cannot convert the string"
// when no digit is read. The value must be a string.
bool stringToInteger(const Value& s, Value& out, OpError& err);
bool stringToFloat(const Value& s, Value& out, OpError& err);

// Truncation toward zero; NaN and values outside the 32-bit range give -2147483648.
std::int32_t floatToInteger(float f);

// A number as an integer: an integer itself, a float truncated as above (v must be a number).
inline std::int32_t numberAsInteger(const Value& v) {
    return v.is(Type::Float) ? floatToInteger(v.asFloat()) : v.asInteger();
}

// numberAsInteger of v into out when v is a number; false for anything else.
inline bool integerOfNumber(const Value& v, std::int32_t& out) {
    if (!v.is(Type::Integer) && !v.is(Type::Float)) return false;
    out = numberAsInteger(v);
    return true;
}

// ---- Containers and slots ---------------------------------------------------------------------

// key in obj: a get through own slots and the delegate chain would succeed (tables), an index in
// range (arrays, strings; numbers only, floats truncated), a member name (classes, instances).
// Other right operands: false.
bool contains(const Value& obj, const Value& key);

// clone of a table (same slots, same delegate), an array (shallow copy) or an instance (same
// class and field values, no constructor run); other types: "cloning a <t>".
bool cloneValue(VM& vm, const Value& v, Value& out, OpError& err);

// The outcome of a slot access. Missing: the access did not succeed in a way that the root
// fallback may still mend when obj is the running function's this; err then holds the message
// to raise when no fallback applies. Failed: a hard error in err (null key, out of memory).
enum class Access : std::uint8_t { Done, Missing, Failed };

// obj[key]: table own slot then its delegate chain; array integer index (floats truncated) in
// range; string index (signed bytes; -len < i < 0 counts from the end); a class member; an
// instance's field value or its class's method or static. A weakref found in a slot, element or
// member reads as its object (null once dead). Every failure is Missing ("the index '<k>' does
// not exist").
Access getSlot(const Value& obj, const Value& key, Value& out, OpError& err);
// getSlot without the message of Missing (only Failed fills err); slotReadError writes it.
Access findSlot(const Value& obj, const Value& key, Value& out, OpError& err);
void slotReadError(const Value& obj, const Value& key, OpError& err);

// The raw read of a table's own slot (the root fallback's read): false when missing.
bool getOwnSlot(const Value& table, const Value& key, Value& out);

// obj[key] = value, never making a slot: a table's existing own slot, else the first table of its
// delegate chain that has the slot; an array index in range; an existing class member (also
// after the first instance); an instance's field (not a method or static). Missing: no such slot
// ("the index '<k>' does not exist"), array index out of range (same message), array with a
// non-number key ("indexing array with <t>"), other types ("trying to set '<t>'"). Failed: null
// key on a table ("null cannot be used as index").
Access setSlot(const Value& obj, const Value& key, const Value& value, OpError& err);
// setSlot without the message of Missing (only Failed fills err); slotWriteError writes it.
Access storeSlot(const Value& obj, const Value& key, const Value& value, OpError& err);
void slotWriteError(const Value& obj, const Value& key, OpError& err);

// obj[key] <- value on a table (made or replaced in that table) or a class (a new member only
// before the first instance: "trying to modify a class that has already been instantiated").
// Errors: "null cannot be used as index", "out of memory", instances "class instances do not
// support the new slot operator", other types "trying to set '<t>'".
bool newSlot(const Value& obj, const Value& key, const Value& value, OpError& err);

// delete obj[key]: removes a table's own slot and gives its value (a weakref's object, as getSlot
// reads it). Errors: a missing slot "the
// index '<k>' does not exist", a null key "null cannot be used as index", other types "cannot
// delete a slot from <t>".
bool deleteSlot(const Value& obj, const Value& key, Value& out, OpError& err);

// delegate d : t; out is t. Errors: "delegating a '<t>'" (t not a table), "using '<t>' as
// delegate" (d neither a table nor null), "delegate cycle detected".
bool setDelegate(const Value& d, const Value& t, Value& out, OpError& err);

// t.parent: a table's delegate or a class's base (null when none); other types "the <t> type
// doesn't have a parent slot".
bool getParent(const Value& v, Value& out, OpError& err);

// ---- foreach ----------------------------------------------------------------------------------

// Checks that the container can be iterated (table, array, string, class; else "cannot iterate
// <t>") and sets the iterator state to its start.
bool foreachInit(const Value& container, Value& iterator, OpError& err);

// The next step: key and value of the next slot, element or byte, the iterator advanced; done
// when none is left. Tables may change during the loop (never a crash; new slots may or may not
// be visited); arrays re-check their length at every step; strings give signed bytes; a class
// gives its members (name, value) in the order they were first added. Weakref values read as
// their objects, as getSlot gives them.
bool foreachNext(VM& vm, const Value& container, Value& iterator, Value& key, Value& value,
                 bool& done, OpError& err);

}  // namespace sq
