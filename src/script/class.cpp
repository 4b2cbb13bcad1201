// Classes and instances: member storage, inheritance by copy, instance fields.
#include "class.h"

#include <cstring>
#include <new>
#include <utility>

#include "string_table.h"
#include "vm.h"

namespace sq {

namespace {

bool classIsConstructorKey(const Value& key) {
    if (!key.is(Type::String)) return false;
    const String* s = key.as<String>();
    return s->length() == 11 && std::memcmp(s->bytes(), "constructor", 11) == 0;
}

void classVisitValue(const Value& v, ReferenceVisitor visit, void* user) {
    if (v.isReference()) visit(v.asObject(), user);
}

}  // namespace

Class::Class(VM& vm)
    : Object(vm, Type::Class, true),
      m_values(vm.memory()),
      m_memberAttributes(vm.memory()),
      m_kinds(vm.memory()) {}

Value Class::create(VM& vm, Class* base) {
    void* block = vm.memory().allocate(sizeof(Class));
    if (block == nullptr) return Value();
    auto* cls = new (block) Class(vm);
    Value held(cls);
    cls->m_names = Value(Table::create(vm, base != nullptr ? base->memberCount() : 0));
    if (cls->m_names.isNull()) return Value();
    if (base != nullptr) {
        const std::size_t n = base->memberCount();
        if (!cls->m_values.reserve(n) || !cls->m_memberAttributes.reserve(n) ||
            !cls->m_kinds.reserve(n))
            return Value();
        Table* names = cls->m_names.as<Table>();
        const Table* baseNames = base->m_names.as<Table>();
        Value key;
        Value index;
        for (std::int32_t pos = baseNames->next(0, key, index); pos >= 0;
             pos = baseNames->next(pos, key, index)) {
            if (!names->newSlot(key, index)) return Value();
        }
        // Room is reserved: these pushes do not fail.
        for (std::size_t i = 0; i < n; ++i) {
            cls->m_values.push(base->m_values[i]);
            cls->m_memberAttributes.push(base->m_memberAttributes[i]);
            cls->m_kinds.push(base->m_kinds[i]);
        }
        cls->m_constructor = base->m_constructor;
        cls->m_constructionError = base->m_constructionError;
        cls->m_instanceHook = base->m_instanceHook;
        cls->m_base = Value(base);
    }
    return held;
}

void Class::destroy() { destroyFixedObject(this, memory()); }

std::int64_t Class::find(const Value& key) const {
    if (key.isNull() || m_names.isNull()) return -1;
    const Value* index = m_names.as<Table>()->find(key);
    if (index == nullptr || !index->is(Type::Integer)) return -1;
    const auto i = static_cast<std::size_t>(index->asInteger());
    return i < m_values.size() ? static_cast<std::int64_t>(i) : -1;
}

void Class::setValue(std::size_t index, const Value& v) {
    m_values[index] = v;
    if (m_kinds[index] != MemberKind::Static)
        m_kinds[index] = v.is(Type::Closure) || v.is(Type::NativeClosure) ? MemberKind::Method
                                                                          : MemberKind::Field;
    if (classIsConstructorKey(memberName(index))) m_constructor = v;
}

bool Class::setMember(const Value& key, const Value& value, bool isStatic,
                      const Value& attributes) {
    const MemberKind kind = isStatic ? MemberKind::Static
                            : value.is(Type::Closure) || value.is(Type::NativeClosure)
                                ? MemberKind::Method
                                : MemberKind::Field;
    const std::int64_t found = find(key);
    if (found >= 0) {
        const auto i = static_cast<std::size_t>(found);
        m_values[i] = value;
        m_memberAttributes[i] = attributes;
        m_kinds[i] = kind;
    } else {
        if (m_names.isNull()) return false;
        const std::size_t n = m_values.size();
        if (!m_values.reserve(n + 1) || !m_memberAttributes.reserve(n + 1) ||
            !m_kinds.reserve(n + 1))
            return false;
        if (!m_names.as<Table>()->newSlot(key, Value::integer(static_cast<std::int32_t>(n))))
            return false;
        m_values.push(value);
        m_memberAttributes.push(attributes);
        m_kinds.push(kind);
    }
    if (classIsConstructorKey(key)) m_constructor = value;
    return true;
}

Value Class::memberName(std::size_t index) const {
    if (m_names.isNull()) return Value();
    const Table* names = m_names.as<Table>();
    Value key;
    Value at;
    for (std::int32_t pos = names->next(0, key, at); pos >= 0; pos = names->next(pos, key, at)) {
        if (at.is(Type::Integer) && static_cast<std::size_t>(at.asInteger()) == index) return key;
    }
    return Value();
}

std::int32_t Class::nextMember(std::int32_t position, Value& name, Value& value) const {
    if (m_names.isNull()) return -1;
    Value index;
    const std::int32_t next = m_names.as<Table>()->next(position, name, index);
    if (next < 0 || !index.is(Type::Integer)) return -1;
    const auto i = static_cast<std::size_t>(index.asInteger());
    if (i >= m_values.size()) return -1;
    value = m_values[i];
    return next;
}

bool Class::hasTypeTag(TypeTag tag) const {
    if (tag == 0) return false;
    std::size_t steps = vm().collectableCount() + 1;
    for (const Class* k = this; k != nullptr && steps > 0; k = k->base(), --steps) {
        if (k->m_typeTag == tag) return true;
    }
    return false;
}

bool Class::derivesFrom(const Class* c) const {
    // Bases are fixed at creation, so the chain cannot loop; the count bounds it anyway.
    std::size_t steps = vm().collectableCount() + 1;
    for (const Class* k = this; k != nullptr && steps > 0; k = k->base(), --steps) {
        if (k == c) return true;
    }
    return false;
}

void Class::clearReferences() {
    m_base.setNull();
    m_names.setNull();
    m_values.release();
    m_memberAttributes.release();
    m_kinds.release();
    m_constructor.setNull();
    m_attributes.setNull();
}

void Class::visitReferences(ReferenceVisitor visit, void* user) const {
    classVisitValue(m_base, visit, user);
    classVisitValue(m_names, visit, user);
    for (std::size_t i = 0; i < m_values.size(); ++i) classVisitValue(m_values[i], visit, user);
    for (std::size_t i = 0; i < m_memberAttributes.size(); ++i)
        classVisitValue(m_memberAttributes[i], visit, user);
    classVisitValue(m_constructor, visit, user);
    classVisitValue(m_attributes, visit, user);
}

Instance::Instance(VM& vm) : Object(vm, Type::Instance, true), m_values(vm.memory()) {}

Value Instance::create(VM& vm, Class* cls) {
    void* block = vm.memory().allocate(sizeof(Instance));
    if (block == nullptr) return Value();
    auto* inst = new (block) Instance(vm);
    Value held(inst);
    const std::size_t n = cls->memberCount();
    if (!inst->m_values.resize(n)) return Value();
    for (std::size_t i = 0; i < n; ++i) {
        if (cls->kind(i) == MemberKind::Field) inst->m_values[i] = cls->value(i);
    }
    inst->m_class = Value(cls);
    inst->m_hostHook = cls->instanceReleaseHook();
    cls->lock();
    return held;
}

void Instance::destroy() {
    void* pointer = m_hostPointer;
    const HostReleaseHook hook = m_hostHook;
    m_hostPointer = nullptr;
    m_hostHook = nullptr;
    if (hook != nullptr && pointer != nullptr) hook(pointer, m_hostSize);
    destroyFixedObject(this, memory());
}

void Instance::clearReferences() {
    m_class.setNull();
    m_values.release();
}

void Instance::visitReferences(ReferenceVisitor visit, void* user) const {
    classVisitValue(m_class, visit, user);
    for (std::size_t i = 0; i < m_values.size(); ++i) classVisitValue(m_values[i], visit, user);
}

bool classMemberGet(const Value& obj, const Value& key, Value& out) {
    if (obj.is(Type::Class)) {
        const Class* cls = obj.as<Class>();
        const std::int64_t i = cls->find(key);
        if (i < 0) return false;
        out = cls->value(static_cast<std::size_t>(i));
        return true;
    }
    if (obj.is(Type::Instance)) {
        const Instance* inst = obj.as<Instance>();
        const Class* cls = inst->cls();
        if (cls == nullptr) return false;
        const std::int64_t found = cls->find(key);
        if (found < 0) return false;
        const auto i = static_cast<std::size_t>(found);
        if (cls->kind(i) == MemberKind::Field && i < inst->values().size())
            out = inst->values()[i];
        else
            out = cls->value(i);
        return true;
    }
    return false;
}

}  // namespace sq
