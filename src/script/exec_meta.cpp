// Metamethod dispatch: lookup through delegates and classes, the call, the use of the result.
#include "exec_meta.h"

#include <cstddef>
#include <cstdint>

#include "api.h"
#include "class.h"
#include "exec.h"
#include "string_table.h"
#include "table.h"
#include "userdata.h"
#include "vm.h"

namespace sq {

namespace {

// Runs mm with obj as this and count arguments; Error with the error in flight on failure.
MetaResult metaInvoke(VM& vm, const Value& mm, const Value& obj, const Value* args, int count,
                      Value& out) {
    // The values may live on the value stack, which can move during the call.
    const Value function = mm;
    const Value self = obj;
    Value result;
    if (!call(vm, function, self, args, count, &result)) return MetaResult::Error;
    out = std::move(result);
    return MetaResult::Done;
}

// _get/_set: an error raised inside is dropped and the access goes on, unless it is fatal.
MetaResult metaSwallow(VM& vm, MetaResult r) {
    if (r != MetaResult::Error) return r;
    ExecState& ex = vm.exec();
    if (ex.fatal) return MetaResult::Error;
    ex.error.setNull();
    return MetaResult::None;
}

MetaResult metaFail(VM& vm, const OpError& err) {
    execSetError(vm, err.text);
    return MetaResult::Error;
}

bool metaHasMethods(const Value& v) {
    return v.is(Type::Table) || v.is(Type::Instance) || v.is(Type::UserData);
}

const char* metaArithName(ArithOp op) {
    switch (op) {
        case ArithOp::Add:
            return "_add";
        case ArithOp::Sub:
            return "_sub";
        case ArithOp::Mul:
            return "_mul";
        case ArithOp::Div:
            return "_div";
        case ArithOp::Mod:
            return "_modulo";
    }
    return "_add";
}

}  // namespace

bool metaFind(VM& vm, const Value& obj, const char* name, Value& out) {
    if (!metaHasMethods(obj)) return false;
    const Value key = vm.makeString(name);
    if (key.isNull()) return false;
    if (obj.is(Type::Table)) {
        std::size_t steps = vm.collectableCount() + 1;
        for (Table* d = obj.as<Table>()->delegate(); d != nullptr && steps > 0;
             d = d->delegate(), --steps) {
            const Value* v = d->find(key);
            if (v != nullptr) {
                out = *v;
                return true;
            }
        }
        return false;
    }
    if (obj.is(Type::UserData)) {
        std::size_t steps = vm.collectableCount() + 1;
        for (Table* d = obj.as<UserData>()->delegate(); d != nullptr && steps > 0;
             d = d->delegate(), --steps) {
            const Value* v = d->find(key);
            if (v != nullptr) {
                out = *v;
                return true;
            }
        }
        return false;
    }
    const Class* cls = obj.as<Instance>()->cls();
    if (cls == nullptr) return false;
    const std::int64_t index = cls->find(key);
    if (index < 0) return false;
    out = cls->value(static_cast<std::size_t>(index));
    return true;
}

MetaResult metaToString(VM& vm, const Value& a, Value& out) {
    Value mm;
    if (!metaFind(vm, a, "_tostring", mm)) return MetaResult::None;
    Value text;
    if (metaInvoke(vm, mm, a, nullptr, 0, text) == MetaResult::Error) return MetaResult::Error;
    if (!text.is(Type::String)) {
        execSetError(vm, "_tostring must return a string");
        return MetaResult::Error;
    }
    out = std::move(text);
    return MetaResult::Done;
}

MetaResult metaArith(VM& vm, ArithOp op, const Value& a, const Value& b, Value& out) {
    OpError err;
    if (op == ArithOp::Add && (a.is(Type::String) || b.is(Type::String))) {
        // Concatenation wins over _add; objects convert through _tostring.
        Value left = a;
        Value right = b;
        if (!metaHasMethods(left) && !metaHasMethods(right)) return MetaResult::None;
        Value text;
        MetaResult r = metaToString(vm, left, text);
        if (r == MetaResult::Error) return r;
        if (r == MetaResult::Done) left = std::move(text);
        r = metaToString(vm, right, text);
        if (r == MetaResult::Error) return r;
        if (r == MetaResult::Done) right = std::move(text);
        if (!concat(vm, left, right, out, err)) return metaFail(vm, err);
        return MetaResult::Done;
    }
    Value mm;
    if (!metaFind(vm, a, metaArithName(op), mm)) return MetaResult::None;
    const Value arg = b;
    return metaInvoke(vm, mm, a, &arg, 1, out);
}

MetaResult metaIncrement(VM& vm, const Value& a, int delta, Value& out) {
    Value mm;
    if (!metaFind(vm, a, delta > 0 ? "_add" : "_sub", mm)) return MetaResult::None;
    const Value one = Value::integer(1);
    return metaInvoke(vm, mm, a, &one, 1, out);
}

MetaResult metaNegate(VM& vm, const Value& a, Value& out) {
    Value mm;
    if (!metaFind(vm, a, "_unm", mm)) return MetaResult::None;
    return metaInvoke(vm, mm, a, nullptr, 0, out);
}

MetaResult metaCompare(VM& vm, CompareOp op, const Value& a, const Value& b, bool& out) {
    Value mm;
    if (!metaFind(vm, a, "_cmp", mm)) return MetaResult::None;
    const Value arg = b;
    Value result;
    if (metaInvoke(vm, mm, a, &arg, 1, result) == MetaResult::Error) return MetaResult::Error;
    if (!result.is(Type::Integer)) {
        execSetError(vm, "_cmp must return an integer");
        return MetaResult::Error;
    }
    const std::int32_t c = result.asInteger();
    switch (op) {
        case CompareOp::Lt:
            out = c < 0;
            break;
        case CompareOp::Le:
            out = c <= 0;
            break;
        case CompareOp::Gt:
            out = c > 0;
            break;
        case CompareOp::Ge:
            out = c >= 0;
            break;
    }
    return MetaResult::Done;
}

MetaResult metaTypeOf(VM& vm, const Value& a, Value& out) {
    Value mm;
    if (!metaFind(vm, a, "_typeof", mm)) return MetaResult::None;
    return metaInvoke(vm, mm, a, nullptr, 0, out);
}

MetaResult metaGet(VM& vm, const Value& obj, const Value& key, Value& out) {
    Value mm;
    if (!metaFind(vm, obj, "_get", mm)) return MetaResult::None;
    const Value arg = key;
    return metaSwallow(vm, metaInvoke(vm, mm, obj, &arg, 1, out));
}

MetaResult metaSet(VM& vm, const Value& obj, const Value& key, const Value& value) {
    Value mm;
    if (!metaFind(vm, obj, "_set", mm)) return MetaResult::None;
    const Value args[2] = {key, value};
    Value ignored;
    return metaSwallow(vm, metaInvoke(vm, mm, obj, args, 2, ignored));
}

MetaResult metaCall(VM& vm, const Value& obj, const Value* args, int count, Value& out) {
    Value mm;
    if (!metaFind(vm, obj, "_call", mm)) return MetaResult::None;
    return metaInvoke(vm, mm, obj, args, count, out);
}

// PLACEHOLDER bodies below, replaced by their owner this session.
MetaResult metaNewSlot(VM&, const Value&, const Value&, const Value&) { return MetaResult::None; }
MetaResult metaNewMember(VM&, const Value&, const Value&, const Value&, const Value&) {
    return MetaResult::None;
}
MetaResult metaDeleteSlot(VM&, const Value&, const Value&, Value&) { return MetaResult::None; }
MetaResult metaCloned(VM&, const Value&, const Value&) { return MetaResult::None; }
MetaResult metaInherited(VM&, const Value&, const Value&) { return MetaResult::None; }
MetaResult metaForeachNext(VM& vm, const Value& obj, const Value&, Value&, Value&, bool&) {
    OpError err;
    opFail(err, "cannot iterate %s", typeName(obj.type()));
    return metaFail(vm, err);
}

}  // namespace sq
