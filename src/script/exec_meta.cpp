// Metamethod dispatch: lookup through delegates and classes, the call, the use of the result.
#include "exec_meta.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "api.h"
#include "class.h"
#include "default_delegates.h"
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
    // The arguments are read through the pointer as given, so apart from metaCall, which forwards
    // its caller's pointer, the functions here point it at a local copy.
    if (!call(vm, function, self, args, count, &result)) return MetaResult::Error;
    // Written only after a successful call: a metamethod that fails leaves the caller's value as
    // it was.
    out = std::move(result);
    return MetaResult::Done;
}

// Recognises the error by its text, since the value in flight is an ordinary string. An error
// value of another type cannot match.
bool metaIsOutOfMemory(const Value& error) {
    static constexpr char kText[] = "out of memory";
    if (!error.is(Type::String)) return false;
    const String* text = error.as<String>();
    // sizeof counts the terminator (14), so the length to match is 13. The lengths are compared
    // first, which keeps memcmp within the string's bytes.
    return text->length() == sizeof kText - 1 &&
           std::memcmp(text->bytes(), kText, sizeof kText - 1) == 0;
}

// _get/_set: an error raised inside is dropped and the access goes on, unless it is fatal or
// the VM ran out of memory (which would otherwise surface as a missing index).
MetaResult metaSwallow(VM& vm, MetaResult r) {
    if (r != MetaResult::Error) return r;
    ExecState& ex = vm.exec();
    // A fatal error must end the script, and an error whose number was recorded in
    // keptMetaErrorSeq is still the current one; both go on to the caller.
    if (ex.fatal || ex.keptMetaErrorSeq == ex.errorSeq) return MetaResult::Error;
    if (metaIsOutOfMemory(ex.error)) return MetaResult::Error;
    // The dropped error is cleared before None is returned, so the caller's plain operation
    // reports its own: a _set that throws "no" ends as "trying to set 'userdata'".
    ex.error.setNull();
    return MetaResult::None;
}

MetaResult metaFail(VM& vm, const OpError& err) {
    execSetError(vm, err.text);
    return MetaResult::Error;
}

// The types for which metaFind can find something. Anything else, including a class value, has no
// metamethods by that route.
bool metaHasMethods(const Value& v) {
    return v.is(Type::Table) || v.is(Type::Instance) || v.is(Type::UserData);
}

MetaMethod metaArithName(ArithOp op) {
    switch (op) {
        case ArithOp::Add:
            return MetaMethod::Add;
        case ArithOp::Sub:
            return MetaMethod::Sub;
        case ArithOp::Mul:
            return MetaMethod::Mul;
        case ArithOp::Div:
            return MetaMethod::Div;
        case ArithOp::Mod:
            return MetaMethod::Modulo;
    }
    return MetaMethod::Add;
}

// A raw read of key through first and its delegate chain (bounded: chains are acyclic).
bool metaFindInChain(VM& vm, const Table* first, const Value& key, Value& out) {
    // The bound ends the walk even if the links were to loop: with 5 collectable objects at most 6
    // tables are visited, then the key counts as not found.
    std::size_t steps = vm.collectableCount() + 1;
    for (const Table* d = first; d != nullptr && steps > 0; d = d->delegate(), --steps) {
        // The first table that holds the key wins, so a delegate's slot hides one of the same name
        // further along. On a miss out is not written.
        const Value* v = d->find(key);
        if (v != nullptr) {
            out = *v;
            return true;
        }
    }
    return false;
}

}  // namespace

bool metaFind(VM& vm, const Value& obj, MetaMethod m, Value& out) {
    if (obj.is(Type::Instance)) {
        const Class* cls = obj.as<Instance>()->cls();
        if (cls == nullptr) return false;
        const std::int64_t index = cls->metaIndex(m);
        // A negative index means the class has no such metamethod; it has to be ruled out before
        // the cast to an unsigned index.
        if (index < 0) return false;
        out = cls->value(static_cast<std::size_t>(index));
        return true;
    }
    // The search starts at the delegate, not at the object: a table with _add among its own slots
    // does not get its + overloaded by it.
    const Table* first = nullptr;
    if (obj.is(Type::Table))
        first = obj.as<Table>()->delegate();
    else if (obj.is(Type::UserData))
        first = obj.as<UserData>()->delegate();
    // Leaves before the name string is made, so an object without a delegate costs no string
    // lookup or allocation.
    if (first == nullptr) return false;
    const Value key = vm.makeString(metaMethodName(m));
    if (key.isNull()) return false;
    return metaFindInChain(vm, first, key, out);
}

MetaResult metaToString(VM& vm, const Value& a, Value& out) {
    Value mm;
    if (!metaFind(vm, a, MetaMethod::ToString, mm)) return MetaResult::None;
    Value text;
    if (metaInvoke(vm, mm, a, nullptr, 0, text) == MetaResult::Error) return MetaResult::Error;
    // The result is checked before it reaches out, so callers can rely on a string there after
    // Done. A _tostring that returns 5 raises this error instead.
    if (!text.is(Type::String)) {
        execSetError(vm, "_tostring must return a string");
        return MetaResult::Error;
    }
    out = std::move(text);
    return MetaResult::Done;
}

// Apart from concatenation only the left operand is asked: with a table t whose delegate has _add,
// t + 1 calls it, while 1 + t gives None.
MetaResult metaArith(VM& vm, ArithOp op, const Value& a, const Value& b, Value& out) {
    OpError err;
    if (op == ArithOp::Add && (a.is(Type::String) || b.is(Type::String))) {
        // Concatenation wins over _add; objects convert through _tostring.
        Value left = a;
        // Both operands are copied before any conversion: the left one's _tostring runs script
        // code that can move the stack b refers to.
        Value right = b;
        // Two plain values, as in "s" + 1, need no conversion and are left to the caller's own
        // concatenation.
        if (!metaHasMethods(left) && !metaHasMethods(right)) return MetaResult::None;
        Value text;
        // The left operand is converted before the right, and script code can observe that order.
        // None leaves an operand as it is, for concat to turn into text.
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

// Only the sign of delta counts: the metamethod receives 1 in both directions, so v-- calls
// _sub(1) and not _add(-1).
MetaResult metaIncrement(VM& vm, const Value& a, int delta, Value& out) {
    Value mm;
    if (!metaFind(vm, a, delta > 0 ? MetaMethod::Add : MetaMethod::Sub, mm))
        return MetaResult::None;
    const Value one = Value::integer(1);
    return metaInvoke(vm, mm, a, &one, 1, out);
}

MetaResult metaNegate(VM& vm, const Value& a, Value& out) {
    Value mm;
    if (!metaFind(vm, a, MetaMethod::Unm, mm)) return MetaResult::None;
    return metaInvoke(vm, mm, a, nullptr, 0, out);
}

MetaResult metaCompare(VM& vm, CompareOp op, const Value& a, const Value& b, bool& out) {
    Value mm;
    if (!metaFind(vm, a, MetaMethod::Cmp, mm)) return MetaResult::None;
    const Value arg = b;
    Value result;
    if (metaInvoke(vm, mm, a, &arg, 1, result) == MetaResult::Error) return MetaResult::Error;
    // A float or a bool is refused rather than converted, and out stays unwritten on this path.
    if (!result.is(Type::Integer)) {
        execSetError(vm, "_cmp must return an integer");
        return MetaResult::Error;
    }
    const std::int32_t c = result.asInteger();
    // The sign of c stands for a relative to b. If _cmp returns 300 - o, then v < 301 gives c = -1
    // and is true, while v >= 301 is false.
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

// The result is passed on whatever its type, unlike that of _tostring, which is checked.
MetaResult metaTypeOf(VM& vm, const Value& a, Value& out) {
    Value mm;
    if (!metaFind(vm, a, MetaMethod::TypeOf, mm)) return MetaResult::None;
    return metaInvoke(vm, mm, a, nullptr, 0, out);
}

MetaResult metaGet(VM& vm, const Value& obj, const Value& key, Value& out) {
    // The plain read of a userdata is its delegate chain (raw reads), before _get.
    if (obj.is(Type::UserData) && !key.isNull() &&
        metaFindInChain(vm, obj.as<UserData>()->delegate(), key, out))
        return MetaResult::Done;
    // Reached for userdata only after the raw read missed, so a slot present in the delegate chain
    // is returned without running _get.
    Value mm;
    if (!metaFind(vm, obj, MetaMethod::Get, mm)) return MetaResult::None;
    const Value arg = key;
    // A _get that returns null still counts as Done with a null value. Only a dropped error or the
    // lack of a _get lets the caller go on to its missing-index handling.
    return metaSwallow(vm, metaInvoke(vm, mm, obj, &arg, 1, out));
}

MetaResult metaSet(VM& vm, const Value& obj, const Value& key, const Value& value) {
    Value mm;
    if (!metaFind(vm, obj, MetaMethod::Set, mm)) return MetaResult::None;
    const Value args[2] = {key, value};
    Value ignored;
    // What _set returns is discarded; a call that succeeds counts as the write having been done,
    // whether or not anything was stored.
    return metaSwallow(vm, metaInvoke(vm, mm, obj, args, 2, ignored));
}

MetaResult metaCall(VM& vm, const Value& obj, const Value* args, int count, Value& out) {
    Value mm;
    if (!metaFind(vm, obj, MetaMethod::Call, mm)) return MetaResult::None;
    // Errors from _call reach the caller unchanged; only _get and _set go through metaSwallow.
    return metaInvoke(vm, mm, obj, args, count, out);
}

namespace {

// The metamethod of a class (inherited members are copies, so they are found).
bool metaFindInClass(const Class* cls, MetaMethod m, Value& out) {
    // metaInherited passes a class's base here, which is null for a class that extends nothing.
    if (cls == nullptr) return false;
    const std::int64_t index = cls->metaIndex(m);
    if (index < 0) return false;
    out = cls->value(static_cast<std::size_t>(index));
    return true;
}

}  // namespace

MetaResult metaNewSlot(VM& vm, const Value& obj, const Value& key, const Value& value) {
    // A null key, or a member added to a locked class, keeps the plain operation's error.
    if (key.isNull()) return MetaResult::None;
    Value mm;
    const Value self = obj;
    // The third entry is the null attributes argument of _newmember. The table path passes a count
    // of 2, so _newslot does not see it.
    const Value args[3] = {key, value, Value()};
    if (self.is(Type::Class)) {
        const Class* cls = self.as<Class>();
        // Only a new key is turned away on a locked class; assigning to a member that already
        // exists still goes to _newmember.
        if (cls->locked() && cls->find(args[0]) < 0) return MetaResult::None;
        if (!metaFindInClass(cls, MetaMethod::NewMember, mm)) return MetaResult::None;
        Value ignored;
        return metaInvoke(vm, mm, self, args, 3, ignored);
    }
    // A key the table already owns is written plainly. When _newslot does not store the key itself
    // it stays absent, so the next <- on it calls _newslot again.
    if (!self.is(Type::Table) || self.as<Table>()->delegate() == nullptr ||
        self.as<Table>()->contains(args[0]))
        return MetaResult::None;
    if (!metaFind(vm, self, MetaMethod::NewSlot, mm)) return MetaResult::None;
    Value ignored;
    return metaInvoke(vm, mm, self, args, 2, ignored);
}

MetaResult metaNewMember(VM& vm, const Value& cls, const Value& key, const Value& value,
                         const Value& attributes) {
    if (!cls.is(Type::Class)) return MetaResult::None;
    Value mm;
    if (!metaFindInClass(cls.as<Class>(), MetaMethod::NewMember, mm)) return MetaResult::None;
    const Value self = cls;
    const Value args[3] = {key, value, attributes};
    Value ignored;
    return metaInvoke(vm, mm, self, args, 3, ignored);
}

MetaResult metaDeleteSlot(VM& vm, const Value& obj, const Value& key, Value& out) {
    // Unlike the new-slot case, the key need not be looked up in the table: delete t.b calls
    // _delslot even when t has no b.
    if (!obj.is(Type::Table) || obj.as<Table>()->delegate() == nullptr || key.isNull())
        return MetaResult::None;
    Value mm;
    if (!metaFind(vm, obj, MetaMethod::DelSlot, mm)) return MetaResult::None;
    const Value arg = key;
    Value ignored;
    if (metaInvoke(vm, mm, obj, &arg, 1, ignored) == MetaResult::Error) return MetaResult::Error;
    // Nothing was removed by the VM: the delete expression yields null.
    out.setNull();
    return MetaResult::Done;
}

MetaResult metaCloned(VM& vm, const Value& copy, const Value& original) {
    Value mm;
    // The lookup is made on the copy, so its class or delegate must already be in place when this
    // is called.
    if (!metaFind(vm, copy, MetaMethod::Cloned, mm)) return MetaResult::None;
    const Value arg = original;
    Value ignored;
    return metaInvoke(vm, mm, copy, &arg, 1, ignored);
}

MetaResult metaInherited(VM& vm, const Value& derived, const Value& attributes) {
    if (!derived.is(Type::Class)) return MetaResult::None;
    Value mm;
    // The search starts at the base, so an _inherited declared in the new class itself does not
    // run for that class, only for classes derived from it.
    if (!metaFindInClass(derived.as<Class>()->base(), MetaMethod::Inherited, mm))
        return MetaResult::None;
    const Value arg = attributes;
    Value ignored;
    return metaInvoke(vm, mm, derived, &arg, 1, ignored);
}

// With a _nexti that gives "kind" for null, 3 for "kind" and null for 3, three calls produce two
// pairs and then set done. Each key returned has to be passed back as previous.
MetaResult metaForeachNext(VM& vm, const Value& obj, const Value& previous, Value& key,
                           Value& value, bool& done) {
    OpError err;
    Value mm;
    if (!metaFind(vm, obj, MetaMethod::NextI, mm)) {
        opFail(err, "cannot iterate %s", typeName(obj.type()));
        return metaFail(vm, err);
    }
    const Value self = obj;
    const Value arg = previous;
    Value next;
    if (metaInvoke(vm, mm, self, &arg, 1, next) == MetaResult::Error) return MetaResult::Error;
    // The end of the iteration leaves key and value as they were after the last step.
    if (next.isNull()) {
        done = true;
        return MetaResult::Done;
    }
    // The value is a get of the key: members or the delegate chain, _get, the default delegate.
    Value v;
    if (getSlot(self, next, v, err) != Access::Done) {
        // The text getSlot put in err is dropped here, because a miss only means that the next
        // source is tried.
        const MetaResult r = metaGet(vm, self, next, v);
        if (r == MetaResult::Error) return r;
        // None also covers a _get that threw, so such a key ends as an invalid idx unless the
        // default delegate knows it.
        if (r == MetaResult::None && !findDefaultMethod(vm, self, next, v)) {
            execSetError(vm, "_nexti returned an invalid idx");
            return MetaResult::Error;
        }
    }
    // The outputs are written together once the value is known; an error at an earlier step
    // changes none of them.
    done = false;
    key = std::move(next);
    value = std::move(v);
    return MetaResult::Done;
}

}  // namespace sq
