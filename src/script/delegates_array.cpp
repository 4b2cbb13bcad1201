// Default-delegate methods of arrays: size, growth and removal at either end or by index, resizing,
// sorting (by the ordering operators or a compare function), reversing and slicing.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "api.h"
#include "array.h"
#include "default_delegates.h"
#include "exec_meta.h"
#include "native.h"
#include "ops.h"
#include "value.h"
#include "vm.h"

namespace sq {

namespace {

// A number argument as an index (floats truncate).
std::int64_t arrayIndexArg(const Value& v) { return numberAsInteger(v); }

bool arrayFail(VM& vm, const char* message) {
    raiseError(vm, message);
    return false;
}

ValueVector& arrayValues(const Value* args) { return args[0].as<Array>()->values(); }

bool arrayLen(VM&, const Value* args, int, Value& result) {
    result = Value::integer(static_cast<std::int32_t>(arrayValues(args).size()));
    return true;
}

bool arrayAppend(VM& vm, const Value* args, int, Value& result) {
    const Value v = args[1];
    if (!arrayValues(args).push(v)) return arrayFail(vm, "out of memory");
    result.setNull();
    return true;
}

bool arrayExtend(VM& vm, const Value* args, int, Value& result) {
    ValueVector& to = arrayValues(args);
    const ValueVector& from = args[1].as<Array>()->values();
    const std::size_t n = from.size();
    // Room first: with a.extend(a) the elements read stay where they are.
    if (!to.reserve(to.size() + n)) return arrayFail(vm, "out of memory");
    for (std::size_t i = 0; i < n; ++i) {
        const Value v = from[i];
        to.push(v);
    }
    result.setNull();
    return true;
}

bool arrayPop(VM& vm, const Value* args, int, Value& result) {
    ValueVector& values = arrayValues(args);
    if (values.empty()) return arrayFail(vm, "empty array");
    result = values[values.size() - 1];
    values.pop();
    return true;
}

bool arrayTop(VM& vm, const Value* args, int, Value& result) {
    const ValueVector& values = arrayValues(args);
    if (values.empty()) return arrayFail(vm, "top() on a empty array");
    result = values[values.size() - 1];
    return true;
}

bool arrayInsert(VM& vm, const Value* args, int, Value& result) {
    ValueVector& values = arrayValues(args);
    const std::int64_t at = arrayIndexArg(args[1]);
    if (at < 0 || at > static_cast<std::int64_t>(values.size()))
        return arrayFail(vm, "index out of range");
    const Value v = args[2];
    if (!values.push(Value())) return arrayFail(vm, "out of memory");
    for (std::size_t i = values.size() - 1; i > static_cast<std::size_t>(at); --i)
        values[i] = std::move(values[i - 1]);
    values[static_cast<std::size_t>(at)] = v;
    result.setNull();
    return true;
}

bool arrayRemove(VM& vm, const Value* args, int, Value& result) {
    ValueVector& values = arrayValues(args);
    const std::int64_t at = arrayIndexArg(args[1]);
    if (at < 0 || at >= static_cast<std::int64_t>(values.size()))
        return arrayFail(vm, "idx out of range");
    Value removed = std::move(values[static_cast<std::size_t>(at)]);
    for (std::size_t i = static_cast<std::size_t>(at) + 1; i < values.size(); ++i)
        values[i - 1] = std::move(values[i]);
    values.pop();
    result = std::move(removed);
    return true;
}

bool arrayResize(VM& vm, const Value* args, int count, Value& result) {
    const std::int64_t size = arrayIndexArg(args[1]);
    if (size < 0) return arrayFail(vm, "negative size");
    const Value fill = count >= 3 ? args[2] : Value();
    if (!arrayValues(args).resize(static_cast<std::size_t>(size), fill))
        return arrayFail(vm, "out of memory");
    result.setNull();
    return true;
}

bool arrayReverse(VM&, const Value* args, int, Value& result) {
    ValueVector& values = arrayValues(args);
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n / 2; ++i) std::swap(values[i], values[n - 1 - i]);
    result.setNull();
    return true;
}

bool arrayClear(VM&, const Value* args, int, Value& result) {
    arrayValues(args).clear();
    result.setNull();
    return true;
}

bool arraySlice(VM& vm, const Value* args, int count, Value& result) {
    const Value self = args[0];
    const ValueVector& values = self.as<Array>()->values();
    const std::int64_t length = static_cast<std::int64_t>(values.size());
    std::int64_t start = arrayIndexArg(args[1]);
    std::int64_t end = count >= 3 ? arrayIndexArg(args[2]) : length;
    if (start < 0) start += length;
    if (end < 0) end += length;
    if (end < start) return arrayFail(vm, "wrong indexes");
    if (start < 0 || end > length) return arrayFail(vm, "slice out of range");
    Array* out = Array::create(vm, static_cast<std::size_t>(end - start));
    if (out == nullptr) return arrayFail(vm, "out of memory");
    Value made(out);
    for (std::int64_t i = start; i < end; ++i)
        out->values()[static_cast<std::size_t>(i - start)] = values[static_cast<std::size_t>(i)];
    result = std::move(made);
    return true;
}

// ---- sort -------------------------------------------------------------------------------------

// What orders the elements: the ordering operators, or a compare function.
struct ArraySortOrder {
    VM& vm;
    Value compareFunction;  // null: the operators
};

// Whether a sorts before b; false with the error raised when the comparison fails.
bool arraySortLess(ArraySortOrder& order, const Value& a, const Value& b, bool& less) {
    VM& vm = order.vm;
    if (order.compareFunction.isNull()) {
        if (a.is(Type::Table) || a.is(Type::Instance) || a.is(Type::UserData)) {
            const MetaResult r = metaCompare(vm, CompareOp::Lt, a, b, less);
            if (r == MetaResult::Error) return false;
            if (r == MetaResult::Done) return true;
        }
        OpError err;
        if (!compare(CompareOp::Lt, a, b, less, err)) return arrayFail(vm, err.text);
        return true;
    }
    // The call may move the stack and change the array: a and b are the copy's own values.
    const Value pair[2] = {a, b};
    const Value root(vm.rootTable());
    Value answer;
    if (!call(vm, order.compareFunction, root, pair, 2, &answer)) return false;
    if (answer.is(Type::Integer)) {
        less = answer.asInteger() < 0;
    } else if (answer.is(Type::Float)) {
        // Truncated toward zero, of which only the sign counts: below zero means at most -1.
        // So a float outside the integer range keeps its sign, and NaN compares equal.
        less = answer.asFloat() <= -1.0f;
    } else {
        return arrayFail(vm, "numeric value expected as return value of the compare function");
    }
    return true;
}

// Heap sort: its indices depend only on the length, so an inconsistent order still ends and
// stays in range.
bool arraySiftDown(ArraySortOrder& order, ValueVector& v, std::size_t root, std::size_t end) {
    for (;;) {
        std::size_t child = 2 * root + 1;
        if (child >= end) return true;
        bool less = false;
        if (child + 1 < end) {
            if (!arraySortLess(order, v[child], v[child + 1], less)) return false;
            if (less) ++child;
        }
        if (!arraySortLess(order, v[root], v[child], less)) return false;
        if (!less) return true;
        std::swap(v[root], v[child]);
        root = child;
    }
}

bool arrayHeapSort(ArraySortOrder& order, ValueVector& v) {
    const std::size_t n = v.size();
    if (n < 2) return true;
    for (std::size_t i = n / 2; i-- > 0;) {
        if (!arraySiftDown(order, v, i, n)) return false;
    }
    for (std::size_t end = n - 1; end > 0; --end) {
        std::swap(v[0], v[end]);
        if (!arraySiftDown(order, v, 0, end)) return false;
    }
    return true;
}

bool arraySort(VM& vm, const Value* args, int count, Value& result) {
    const Value self = args[0];
    ArraySortOrder order{vm, count >= 2 ? args[1] : Value()};
    // Sort a copy and put it in place at the end: the compare function may change the array,
    // and a failed sort leaves it as it was.
    ValueVector& values = self.as<Array>()->values();
    ValueVector sorted(vm.memory());
    if (!sorted.reserve(values.size())) return arrayFail(vm, "out of memory");
    for (std::size_t i = 0; i < values.size(); ++i) sorted.push(values[i]);
    if (!arrayHeapSort(order, sorted)) return false;
    self.as<Array>()->values().swap(sorted);
    result.setNull();
    return true;
}

constexpr std::uint32_t kArrayBit = delegateTypeBit(Type::Array);

constexpr DefaultMethod kArrayMethods[] = {
    {"len", &arrayLen, 1, "array", kArrayBit},
    {"append", &arrayAppend, 2, "array any", kArrayBit},
    {"push", &arrayAppend, 2, "array any", kArrayBit},
    {"extend", &arrayExtend, 2, "array array", kArrayBit},
    {"pop", &arrayPop, 1, "array", kArrayBit},
    {"top", &arrayTop, 1, "array", kArrayBit},
    {"insert", &arrayInsert, 3, "array number any", kArrayBit},
    {"remove", &arrayRemove, 2, "array number", kArrayBit},
    {"resize", &arrayResize, -2, "array number any", kArrayBit},
    {"sort", &arraySort, -1, "array function", kArrayBit},
    {"reverse", &arrayReverse, 1, "array", kArrayBit},
    {"slice", &arraySlice, -2, "array number number", kArrayBit},
    {"clear", &arrayClear, 1, "array", kArrayBit},
};

}  // namespace

DefaultMethodList defaultMethodsOfArrays() {
    return {kArrayMethods, sizeof kArrayMethods / sizeof kArrayMethods[0]};
}

}  // namespace sq
