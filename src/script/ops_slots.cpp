// Slots by type with delegation, membership, cloning, delegates and foreach stepping.
#include <cstddef>
#include <cstdint>

#include "array.h"
#include "class.h"
#include "ops.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "weakref.h"

namespace sq {

namespace {

// An index from a number key (floats truncated); false for other keys.
bool opsSlotsIndex(const Value& key, std::int64_t& index) {
    if (key.is(Type::Integer)) {
        index = key.asInteger();
        return true;
    }
    if (key.is(Type::Float)) {
        index = floatToInteger(key.asFloat());
        return true;
    }
    // index is left unset here, so callers read it only after a true result.
    return false;
}

// The byte of a string at index as a signed integer; -len < index < 0 counts from the end.
bool opsSlotsStringByte(const String* s, std::int64_t index, Value& out) {
    // The length is made signed because an unsigned comparison would turn a negative index into a
    // huge one.
    const auto length = static_cast<std::int64_t>(s->length());
    // With length 2, index -1 becomes 1, but -2 is not greater than -2, stays negative and fails
    // the next check. An empty string has no valid index at all.
    if (index < 0 && index > -length) index += length;
    if (index < 0 || index >= length) return false;
    // The cast through signed char makes byte 0x80 read as -128 and 0xFF as -1 whatever the
    // signedness of plain char.
    out = Value::integer(static_cast<std::int32_t>(
        static_cast<signed char>(s->bytes()[static_cast<std::size_t>(index)])));
    return true;
}

// The table and its delegates, nearest first. The delegate operations refuse cycles; the walk
// still stops after as many steps as there are collectable objects, whatever the host did.
template <class F>
bool opsSlotsWalkChain(Table* table, F&& visit) {
    // A chain without a cycle cannot hold more tables than there are collectable objects, so this
    // limit cuts off nothing but a loop.
    std::size_t steps = table->vm().collectableCount() + 1;
    for (Table* t = table; t != nullptr && steps > 0; t = t->delegate(), --steps) {
        // A visitor ends the walk by returning true, and that becomes the result; false means the
        // end of the chain was reached.
        if (visit(t)) return true;
    }
    return false;
}

// The nearest table holding the key wins: with a=1 in the table and a=9 in its delegate, out gets
// 1. A null key is simply not found here; callers that treat it as an error test for it
// beforehand.
bool opsSlotsChainGet(Table* table, const Value& key, Value& out) {
    if (key.isNull()) return false;
    return opsSlotsWalkChain(table, [&](Table* t) { return t->get(key, out); });
}

}  // namespace

// Membership uses the lookups that reading uses, and drops the value found. It has no error path:
// an unsuitable key or a type without slots is just false.
bool contains(const Value& obj, const Value& key) {
    Value ignored;
    std::int64_t index = 0;
    switch (obj.type()) {
        case Type::Table:
            return opsSlotsChainGet(obj.as<Table>(), key, ignored);
        case Type::Array:
            return opsSlotsIndex(key, index) && obj.as<Array>()->get(index, ignored);
        case Type::String:
            return opsSlotsIndex(key, index) &&
                   opsSlotsStringByte(obj.as<String>(), index, ignored);
        case Type::Class:
        case Type::Instance:
            return classMemberGet(obj, key, ignored);
        default:
            return false;
    }
}

// Makes a shallow copy: elements that are tables or arrays are shared with the source. The copy is
// built in a local and moved to out as the last step, so a failure halfway leaves out unchanged.
bool cloneValue(VM& vm, const Value& v, Value& out, OpError& err) {
    if (v.is(Type::Table)) {
        const Table* source = v.as<Table>();
        Value copy(Table::create(vm, source->size()));
        // A null value here means that create could not allocate.
        if (copy.isNull()) return opOutOfMemory(err);
        Table* target = copy.as<Table>();
        Value key;
        Value value;
        // next returns the position to resume from, or a negative number at the end. New slots go
        // into the target, so the source is not changed while it is being stepped.
        for (std::int32_t pos = source->next(0, key, value); pos >= 0;
             pos = source->next(pos, key, value)) {
            if (!target->newSlot(key, value)) return opOutOfMemory(err);
        }
        // The delegate is shared, not cloned, so later changes to it show through both tables.
        target->setDelegate(source->delegate());
        out = std::move(copy);
        return true;
    }
    if (v.is(Type::Array)) {
        const Array* source = v.as<Array>();
        Value copy(Array::create(vm, source->size()));
        if (copy.isNull()) return opOutOfMemory(err);
        Array* target = copy.as<Array>();
        for (std::size_t i = 0; i < source->size(); ++i) target->values()[i] = source->values()[i];
        out = std::move(copy);
        return true;
    }
    if (v.is(Type::Instance)) {
        const Instance* source = v.as<Instance>();
        Class* cls = source->cls();
        // An instance that no longer has a class cannot be rebuilt and gets the same error as a
        // type that cannot be cloned.
        if (cls == nullptr) return opFail(err, "cloning a %s", typeName(v.type()));
        Value copy = Instance::create(vm, cls);
        if (copy.isNull()) return opOutOfMemory(err);
        Instance* target = copy.as<Instance>();
        // Both counts bound the loop, so neither field array is overrun should they differ.
        for (std::size_t i = 0; i < target->fieldCount() && i < source->fieldCount(); ++i)
            target->fields()[i] = source->fields()[i];
        out = std::move(copy);
        return true;
    }
    return opFail(err, "cloning a %s", typeName(v.type()));
}

namespace {

// Looks a key up by type with three outcomes. Done means out is filled, Failed means err already
// holds the message, and Missing leaves err untouched so that the caller decides whether absence
// is an error.
Access opsSlotsGet(const Value& obj, const Value& key, Value& out, OpError& err) {
    std::int64_t index = 0;
    switch (obj.type()) {
        case Type::Table:
            // A null key is refused for tables, reading as writing.
            if (key.isNull()) {
                opFail(err, "null cannot be used as index");
                return Access::Failed;
            }
            if (opsSlotsChainGet(obj.as<Table>(), key, out)) return Access::Done;
            break;
        case Type::Array:
            if (opsSlotsIndex(key, index)) {
                if (obj.as<Array>()->get(index, out)) return Access::Done;
                // A number outside the range ends as Missing, just like a key that is no index at
                // all.
                return Access::Missing;
            }
            break;
        case Type::String:
            if (opsSlotsIndex(key, index)) {
                if (opsSlotsStringByte(obj.as<String>(), index, out)) return Access::Done;
                return Access::Missing;
            }
            break;
        case Type::Instance:
            if (instanceMemberGet(*obj.as<Instance>(), key, out)) return Access::Done;
            break;
        case Type::Class:
            if (classMemberGet(obj, key, out)) return Access::Done;
            break;
        default:
            break;
    }
    return Access::Missing;
}

}  // namespace

// Reads a slot without writing an error when it is absent; getSlot adds that message.
Access findSlot(const Value& obj, const Value& key, Value& out, OpError& err) {
    const Access a = opsSlotsGet(obj, key, out, err);
    // A weakref stored in a slot reads as its object.
    if (a == Access::Done) resolveWeakRef(out);
    return a;
}

// For arrays and strings a number key is reported as the index that was tried, so 2.7 on a
// two-element array is reported as 2. Other keys are reported as given.
void slotReadError(const Value& obj, const Value& key, OpError& err) {
    std::int64_t index = 0;
    if ((obj.is(Type::Array) || obj.is(Type::String)) && opsSlotsIndex(key, index))
        opIndexError(Value::integer(static_cast<std::int32_t>(index)), err);
    else
        opIndexError(key, err);
}

Access getSlot(const Value& obj, const Value& key, Value& out, OpError& err) {
    const Access a = findSlot(obj, key, out, err);
    // Failed is left alone because its own message is already in err and would be overwritten.
    if (a == Access::Missing) slotReadError(obj, key, err);
    return a;
}

// Looks in the table itself and ignores delegates; a null key or a non-table gives false with no
// message.
bool getOwnSlot(const Value& table, const Value& key, Value& out) {
    return table.is(Type::Table) && !key.isNull() && table.as<Table>()->get(key, out);
}

// Changes existing slots and does not create one. Missing carries no message; setSlot adds it
// through slotWriteError.
Access storeSlot(const Value& obj, const Value& key, const Value& value, OpError& err) {
    std::int64_t index = 0;
    switch (obj.type()) {
        case Type::Table:
            if (key.isNull()) {
                opFail(err, "null cannot be used as index");
                return Access::Failed;
            }
            // The first table of the chain that has the slot takes the value.
            if (opsSlotsWalkChain(obj.as<Table>(), [&](Table* t) { return t->set(key, value); }))
                return Access::Done;
            return Access::Missing;
        case Type::Array:
            if (opsSlotsIndex(key, index) && obj.as<Array>()->set(index, value))
                return Access::Done;
            return Access::Missing;
        case Type::Class: {
            // An existing member's value may change, also after the first instance.
            Class* cls = obj.as<Class>();
            // find gives a negative number for an unknown name, so the sign must be tested before
            // the cast to size_t.
            const std::int64_t i = cls->find(key);
            if (i >= 0) {
                cls->setValue(static_cast<std::size_t>(i), value);
                return Access::Done;
            }
            return Access::Missing;
        }
        case Type::Instance:
            // Only fields take a value; methods and statics belong to the class.
            return instanceFieldSet(*obj.as<Instance>(), key, value) ? Access::Done
                                                                     : Access::Missing;
        default:
            return Access::Missing;
    }
}

// Picks the text by container type: a bad key for tables, classes, instances and number-indexed
// arrays, the key's type for other array keys, and the object's own type where slots cannot be
// written.
void slotWriteError(const Value& obj, const Value& key, OpError& err) {
    std::int64_t index = 0;
    switch (obj.type()) {
        case Type::Table:
        case Type::Class:
        case Type::Instance:
            opIndexError(key, err);
            return;
        case Type::Array:
            if (!opsSlotsIndex(key, index))
                opFail(err, "indexing array with %s", typeName(key.type()));
            else
                opIndexError(Value::integer(static_cast<std::int32_t>(index)), err);
            return;
        default:
            opFail(err, "trying to set '%s'", typeName(obj.type()));
            return;
    }
}

Access setSlot(const Value& obj, const Value& key, const Value& value, OpError& err) {
    const Access a = storeSlot(obj, key, value, err);
    if (a == Access::Missing) slotWriteError(obj, key, err);
    return a;
}

// Creates the slot or overwrites it, in the object itself; delegates are not consulted, so a new
// slot can hide one further down the chain.
bool newSlot(const Value& obj, const Value& key, const Value& value, OpError& err) {
    if (obj.is(Type::Class)) {
        if (key.isNull()) return opFail(err, "null cannot be used as index");
        Class* cls = obj.as<Class>();
        // The existing member is looked for before the lock is tested. A locked class therefore
        // still accepts new values for known members and refuses only new names.
        const std::int64_t i = cls->find(key);
        if (i >= 0) {
            cls->setValue(static_cast<std::size_t>(i), value);
            return true;
        }
        if (cls->locked())
            return opFail(err, "trying to modify a class that has already been instantiated");
        if (!cls->setMember(key, value, false, Value())) return opOutOfMemory(err);
        return true;
    }
    if (obj.is(Type::Instance))
        return opFail(err, "class instances do not support the new slot operator");
    if (!obj.is(Type::Table)) return opFail(err, "trying to set '%s'", typeName(obj.type()));
    if (key.isNull()) return opFail(err, "null cannot be used as index");
    if (!obj.as<Table>()->newSlot(key, value)) return opOutOfMemory(err);
    return true;
}

// Removes from the table itself, so a slot that lives in a delegate counts as absent and stays
// there.
bool deleteSlot(const Value& obj, const Value& key, Value& out, OpError& err) {
    if (!obj.is(Type::Table))
        return opFail(err, "cannot delete a slot from %s", typeName(obj.type()));
    if (key.isNull()) return opFail(err, "null cannot be used as index");
    Value removed;
    if (!obj.as<Table>()->remove(key, &removed)) return opIndexError(key, err);
    // The weakref is resolved before out is written, so callers receive the object as they would
    // from findSlot.
    resolveWeakRef(removed);
    out = std::move(removed);
    return true;
}

// d becomes the delegate of t, or null clears it. On success out is t itself, and on an error t
// keeps the delegate it had.
bool setDelegate(const Value& d, const Value& t, Value& out, OpError& err) {
    if (!t.is(Type::Table)) return opFail(err, "delegating a '%s'", typeName(t.type()));
    if (!d.is(Type::Table) && !d.isNull())
        return opFail(err, "using '%s' as delegate", typeName(d.type()));
    Table* table = t.as<Table>();
    if (d.is(Type::Table)) {
        // The walk starts at d itself, which also catches a table delegating to itself. With a ->
        // b -> c, making a the delegate of c meets c on the third step and is refused.
        const bool loops = opsSlotsWalkChain(d.as<Table>(), [&](Table* x) { return x == table; });
        if (loops) return opFail(err, "delegate cycle detected");
    }
    table->setDelegate(d.is(Type::Table) ? d.as<Table>() : nullptr);
    out = t;
    return true;
}

// A class gives its base and a table its delegate. Having neither is a success with a null result;
// other types are an error.
bool getParent(const Value& v, Value& out, OpError& err) {
    if (v.is(Type::Class)) {
        Class* base = v.as<Class>()->base();
        out = base != nullptr ? Value(base) : Value();
        return true;
    }
    if (!v.is(Type::Table))
        return opFail(err, "the %s type doesn't have a parent slot", typeName(v.type()));
    Table* parent = v.as<Table>()->delegate();
    out = parent != nullptr ? Value(parent) : Value();
    return true;
}

// Iteration state is one integer held by the caller, starting at 0. Instances are not among the
// types accepted.
bool foreachInit(const Value& container, Value& iterator, OpError& err) {
    switch (container.type()) {
        case Type::Table:
        case Type::Array:
        case Type::String:
        case Type::Class:
            iterator = Value::integer(0);
            return true;
        default:
            return opFail(err, "cannot iterate %s", typeName(container.type()));
    }
}

bool foreachNext(VM& /*vm*/, const Value& container, Value& iterator, Value& key, Value& value,
                 bool& done, OpError& err) {
    // An iterator that is not an integer becomes -1, which the array and string cases below treat
    // as finished.
    const std::int32_t position = iterator.is(Type::Integer) ? iterator.asInteger() : -1;
    done = false;
    switch (container.type()) {
        case Type::Table: {
            Value k;
            Value v;
            // The position from next goes into the iterator for the following call. key, value and
            // iterator are written only when a slot was found, so they keep their contents at the
            // end of the loop.
            const std::int32_t next = container.as<Table>()->next(position, k, v);
            if (next < 0) {
                done = true;
                return true;
            }
            resolveWeakRef(v);
            key = std::move(k);
            value = std::move(v);
            iterator = Value::integer(next);
            return true;
        }
        case Type::Class: {
            // The members (name, value) in the order they were first added.
            Value k;
            Value v;
            const std::int32_t next = container.as<Class>()->nextMember(position, k, v);
            if (next < 0) {
                done = true;
                return true;
            }
            resolveWeakRef(v);
            key = std::move(k);
            value = std::move(v);
            iterator = Value::integer(next);
            return true;
        }
        case Type::Array: {
            Value v;
            // The bounds are tested anew on each call, so elements appended during the loop are
            // visited and a shrunken array ends it early.
            if (position < 0 || !container.as<Array>()->get(position, v)) {
                done = true;
                return true;
            }
            resolveWeakRef(v);
            key = Value::integer(position);
            value = std::move(v);
            iterator = Value::integer(position + 1);
            return true;
        }
        case Type::String: {
            Value v;
            // The negative test is needed because opsSlotsStringByte counts such an index from the
            // end: -1 would yield the last byte instead of finishing.
            if (position < 0 || !opsSlotsStringByte(container.as<String>(), position, v)) {
                done = true;
                return true;
            }
            key = Value::integer(position);
            value = std::move(v);
            iterator = Value::integer(position + 1);
            return true;
        }
        default:
            return opFail(err, "cannot iterate %s", typeName(container.type()));
    }
}

}  // namespace sq
