// Default-delegate methods of integers, floats, bools, strings and tables: number conversions,
// string slicing, search and case mapping, and the raw slot access of tables.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "api.h"
#include "default_delegates.h"
#include "memory.h"
#include "ops.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "weakref.h"

namespace sq {

namespace {

// Case mapping builds strings up to this size on the stack.
constexpr std::size_t kValuesStackBytes = 256;

bool valuesOutOfMemory(VM& vm) {
    raiseError(vm, "out of memory");
    return false;
}

bool valuesRaise(VM& vm, const OpError& err) {
    raiseError(vm, err.text);
    return false;
}

// Methods with optional arguments: the native check gives the least count, this the most.
bool valuesAtMost(VM& vm, int count, int most) {
    if (count <= most) return true;
    raiseError(vm, "wrong number of parameters");
    return false;
}

// A numeric argument as an integer (floats truncated).
std::int32_t valuesIndex(const Value& v) { return numberAsInteger(v); }

bool valuesAnswerString(VM& vm, const char* bytes, std::size_t length, Value& result) {
    Value s = vm.makeString(bytes, length);
    if (s.isNull()) return valuesOutOfMemory(vm);
    result = std::move(s);
    return true;
}

// ---- integer, float, bool ---------------------------------------------------------------------

bool valuesToFloat(VM&, const Value* args, int, Value& result) {
    const Value& self = args[0];
    if (self.is(Type::Float))
        result = self;
    else if (self.is(Type::Integer))
        result = Value::number(static_cast<float>(self.asInteger()));
    else
        result = Value::number(self.asBool() ? 1.0f : 0.0f);
    return true;
}

bool valuesToInteger(VM&, const Value* args, int, Value& result) {
    const Value& self = args[0];
    if (self.is(Type::Integer))
        result = self;
    else if (self.is(Type::Float))
        result = Value::integer(floatToInteger(self.asFloat()));
    else
        result = Value::integer(self.asBool() ? 1 : 0);
    return true;
}

bool valuesToChar(VM& vm, const Value* args, int, Value& result) {
    const char c = static_cast<char>(static_cast<std::uint32_t>(valuesIndex(args[0])) & 0xFFu);
    return valuesAnswerString(vm, &c, 1, result);
}

// ---- string -----------------------------------------------------------------------------------

bool stringMethodLen(VM&, const Value* args, int, Value& result) {
    result = Value::integer(static_cast<std::int32_t>(args[0].as<String>()->length()));
    return true;
}

bool stringMethodToInteger(VM& vm, const Value* args, int, Value& result) {
    OpError err;
    if (!stringToInteger(args[0], result, err)) return valuesRaise(vm, err);
    return true;
}

bool stringMethodToFloat(VM& vm, const Value* args, int, Value& result) {
    OpError err;
    if (!stringToFloat(args[0], result, err)) return valuesRaise(vm, err);
    return true;
}

// slice(start, [end]): negative bounds count from the length.
bool stringMethodSlice(VM& vm, const Value* args, int count, Value& result) {
    if (!valuesAtMost(vm, count, 3)) return false;
    const String* s = args[0].as<String>();
    const std::int64_t length = s->length();
    std::int64_t start = valuesIndex(args[1]);
    std::int64_t end = count > 2 ? valuesIndex(args[2]) : length;
    if (start < 0) start += length;
    if (end < 0) end += length;
    if (end < start) {
        raiseError(vm, "wrong indexes");
        return false;
    }
    if (start < 0 || end > length) {
        raiseError(vm, "slice out of range");
        return false;
    }
    return valuesAnswerString(vm, s->bytes() + start, static_cast<std::size_t>(end - start),
                              result);
}

// find(sub, [start]): the first index at or after start, or null.
bool stringMethodFind(VM& vm, const Value* args, int count, Value& result) {
    if (!valuesAtMost(vm, count, 3)) return false;
    const String* s = args[0].as<String>();
    const String* sub = args[1].as<String>();
    const std::int64_t start = count > 2 ? valuesIndex(args[2]) : 0;
    result.setNull();
    if (start < 0 || start >= static_cast<std::int64_t>(s->length())) return true;
    const std::string_view text(s->bytes(), s->length());
    const std::size_t at =
        text.find(std::string_view(sub->bytes(), sub->length()), static_cast<std::size_t>(start));
    if (at != std::string_view::npos) result = Value::integer(static_cast<std::int32_t>(at));
    return true;
}

// ASCII letters only; every other byte stays.
bool stringChangeCase(VM& vm, const Value& self, bool upper, Value& result) {
    const String* s = self.as<String>();
    const std::size_t length = s->length();
    const char from = upper ? 'a' : 'A';
    const char to = upper ? 'A' : 'a';
    char local[kValuesStackBytes] = {};
    char* buffer = local;
    if (length > sizeof local) {
        buffer = static_cast<char*>(vm.memory().allocate(length));
        if (buffer == nullptr) return valuesOutOfMemory(vm);
    }
    const char* bytes = s->bytes();
    for (std::size_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        buffer[i] = c >= from && c <= from + 25 ? static_cast<char>(c - from + to) : c;
    }
    Value out = vm.makeString(buffer, length);
    if (buffer != local) vm.memory().free(buffer, length);
    if (out.isNull()) return valuesOutOfMemory(vm);
    result = std::move(out);
    return true;
}

bool stringMethodToLower(VM& vm, const Value* args, int, Value& result) {
    return stringChangeCase(vm, args[0], false, result);
}

bool stringMethodToUpper(VM& vm, const Value* args, int, Value& result) {
    return stringChangeCase(vm, args[0], true, result);
}

// ---- table ------------------------------------------------------------------------------------

bool tableMethodLen(VM&, const Value* args, int, Value& result) {
    result = Value::integer(static_cast<std::int32_t>(args[0].as<Table>()->size()));
    return true;
}

bool tableMethodRawGet(VM& vm, const Value* args, int, Value& result) {
    const Value* slot = args[0].as<Table>()->find(args[1]);
    if (slot == nullptr) {
        OpError err;
        opIndexError(args[1], err);
        return valuesRaise(vm, err);
    }
    Value v = *slot;
    resolveWeakRef(v);
    result = std::move(v);
    return true;
}

bool tableMethodRawSet(VM& vm, const Value* args, int, Value& result) {
    const Value key = args[1];
    const Value value = args[2];
    if (key.isNull()) {
        raiseError(vm, "null cannot be used as index");
        return false;
    }
    if (!args[0].as<Table>()->newSlot(key, value)) return valuesOutOfMemory(vm);
    result.setNull();
    return true;
}

bool tableMethodRawDelete(VM& vm, const Value* args, int, Value& result) {
    if (args[1].isNull()) {
        raiseError(vm, "null cannot be used as index");
        return false;
    }
    // Keep the table alive while the removed value goes.
    const Value table = args[0];
    Value removed;
    if (!table.as<Table>()->remove(args[1], &removed)) {
        result.setNull();
        return true;
    }
    resolveWeakRef(removed);
    result = std::move(removed);
    return true;
}

bool tableMethodRawIn(VM&, const Value* args, int, Value& result) {
    result = Value::boolean(args[0].as<Table>()->contains(args[1]));
    return true;
}

bool tableMethodClear(VM&, const Value* args, int, Value& result) {
    const Value table = args[0];
    table.as<Table>()->clear();
    result.setNull();
    return true;
}

constexpr std::uint32_t kValuesNumberBits =
    delegateTypeBit(Type::Integer) | delegateTypeBit(Type::Float);
constexpr std::uint32_t kValuesScalarBits = kValuesNumberBits | delegateTypeBit(Type::Bool);
constexpr std::uint32_t kValuesStringBit = delegateTypeBit(Type::String);
constexpr std::uint32_t kValuesTableBit = delegateTypeBit(Type::Table);

// Each mask names the type of this too: a method taken out of its delegate may be called on
// anything.
constexpr DefaultMethod kValueMethods[] = {
    {"tofloat", &valuesToFloat, 1, "number|bool", kValuesScalarBits},
    {"tointeger", &valuesToInteger, 1, "number|bool", kValuesScalarBits},
    {"tochar", &valuesToChar, 1, "number", kValuesNumberBits},
    {"len", &stringMethodLen, 1, "string", kValuesStringBit},
    {"tointeger", &stringMethodToInteger, 1, "string", kValuesStringBit},
    {"tofloat", &stringMethodToFloat, 1, "string", kValuesStringBit},
    {"slice", &stringMethodSlice, -2, "string number number", kValuesStringBit},
    {"find", &stringMethodFind, -2, "string string number", kValuesStringBit},
    {"tolower", &stringMethodToLower, 1, "string", kValuesStringBit},
    {"toupper", &stringMethodToUpper, 1, "string", kValuesStringBit},
    {"len", &tableMethodLen, 1, "table", kValuesTableBit},
    {"rawget", &tableMethodRawGet, 2, "table any", kValuesTableBit},
    {"rawset", &tableMethodRawSet, 3, "table any any", kValuesTableBit},
    {"rawdelete", &tableMethodRawDelete, 2, "table any", kValuesTableBit},
    {"rawin", &tableMethodRawIn, 2, "table any", kValuesTableBit},
    {"clear", &tableMethodClear, 1, "table", kValuesTableBit},
};

}  // namespace

DefaultMethodList defaultMethodsOfValues() {
    return {kValueMethods, sizeof kValueMethods / sizeof kValueMethods[0]};
}

}  // namespace sq
