// Classes and instances: member storage, inheritance by copy, instance fields.
#include "class.h"

#include <cstring>
#include <new>
#include <utility>

#include "exec.h"
#include "string_table.h"
#include "vm.h"

namespace sq {

namespace {

constexpr const char* kClassMetaNames[] = {
    "_get",  "_set",    "_newslot", "_delslot",  "_add",       "_sub",
    "_mul",  "_div",    "_modulo",  "_unm",      "_typeof",    "_cmp",
    "_call", "_cloned", "_nexti",   "_tostring", "_inherited", "_newmember"};
static_assert(sizeof kClassMetaNames / sizeof kClassMetaNames[0] ==
              static_cast<std::size_t>(MetaMethod::Count));

bool classKeyIs(const Value& key, const char* text, std::size_t length) {
    if (!key.is(Type::String)) return false;
    const String* s = key.as<String>();
    return s->length() == length && std::memcmp(s->bytes(), text, length) == 0;
}

bool classIsConstructorKey(const Value& key) { return classKeyIs(key, "constructor", 11); }

// The metamethod a member name stands for, or Count.
MetaMethod classMetaOf(const Value& key) {
    if (!key.is(Type::String) || key.as<String>()->length() < 2 ||
        key.as<String>()->bytes()[0] != '_')
        return MetaMethod::Count;
    for (std::size_t m = 0; m < static_cast<std::size_t>(MetaMethod::Count); ++m) {
        if (classKeyIs(key, kClassMetaNames[m], std::strlen(kClassMetaNames[m])))
            return static_cast<MetaMethod>(m);
    }
    return MetaMethod::Count;
}

void classVisitValue(const Value& v, ReferenceVisitor visit, void* user) {
    if (v.isReference()) visit(v.asObject(), user);
}

std::size_t instanceBlockSize(std::size_t fieldCount) {
    return sizeof(Instance) + fieldCount * sizeof(Value);
}

}  // namespace

static_assert(sizeof(Instance) % alignof(Value) == 0, "field values follow the instance");

const char* metaMethodName(MetaMethod m) {
    return m < MetaMethod::Count ? kClassMetaNames[static_cast<std::size_t>(m)] : "";
}

Class::Class(VM& vm)
    : Object(vm, Type::Class, true),
      m_keys(vm.memory()),
      m_values(vm.memory()),
      m_memberAttributes(vm.memory()),
      m_kinds(vm.memory()),
      m_shape(++vm.exec().classShapes) {
    for (std::int32_t& m : m_meta) m = -1;
}

Class::~Class() { releaseLookup(); }

Value Class::create(VM& vm, Class* base) {
    void* block = vm.memory().allocate(sizeof(Class));
    if (block == nullptr) return Value();
    auto* cls = new (block) Class(vm);
    Value held(cls);
    if (base != nullptr) {
        const std::size_t n = base->memberCount();
        if (!cls->m_keys.reserve(n) || !cls->m_values.reserve(n) ||
            !cls->m_memberAttributes.reserve(n) || !cls->m_kinds.reserve(n) ||
            !cls->reserveLookup(n))
            return Value();
        // Room is reserved: these pushes do not fail.
        for (std::size_t i = 0; i < n; ++i) {
            cls->m_keys.push(base->m_keys[i]);
            cls->m_values.push(base->m_values[i]);
            cls->m_memberAttributes.push(base->m_memberAttributes[i]);
            cls->m_kinds.push(base->m_kinds[i]);
            cls->insertLookup(base->m_keys[i], static_cast<std::int32_t>(i));
        }
        for (std::size_t m = 0; m < static_cast<std::size_t>(MetaMethod::Count); ++m)
            cls->m_meta[m] = base->m_meta[m];
        cls->m_constructor = base->m_constructor;
        cls->m_constructionError = base->m_constructionError;
        cls->m_instanceHook = base->m_instanceHook;
        cls->m_base = Value(base);
    }
    return held;
}

void Class::destroy() { destroyFixedObject(this, memory()); }

bool Class::reserveLookup(std::size_t count) {
    std::size_t capacity = m_lookup != nullptr ? m_lookupMask + 1 : 0;
    if (count * 2 <= capacity) return true;
    if (capacity == 0) capacity = 8;
    while (capacity < count * 2) capacity *= 2;
    auto* slots = static_cast<LookupSlot*>(memory().allocate(capacity * sizeof(LookupSlot)));
    if (slots == nullptr) return false;
    for (std::size_t i = 0; i < capacity; ++i)
        slots[i] = LookupSlot{0, -1, Type::Null, MemberKind::Field};
    releaseLookup();
    m_lookup = slots;
    m_lookupMask = capacity - 1;
    // Rehash every name (their indices are their positions).
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        insertLookup(m_keys[i], static_cast<std::int32_t>(i));
    return true;
}

void Class::insertLookup(const Value& key, std::int32_t index) {
    const std::uint64_t bits = keyCompareBits(key);
    std::size_t i = lookupHash(key.type(), bits) & m_lookupMask;
    while (m_lookup[i].type != Type::Null) i = (i + 1) & m_lookupMask;
    m_lookup[i] = LookupSlot{bits, index, key.type(), m_kinds[static_cast<std::size_t>(index)]};
}

void Class::releaseLookup() {
    if (m_lookup == nullptr) return;
    memory().free(m_lookup, (m_lookupMask + 1) * sizeof(LookupSlot));
    m_lookup = nullptr;
    m_lookupMask = 0;
}

void Class::setKind(std::size_t index, MemberKind kind) {
    if (m_kinds[index] != kind) m_shape = ++vm().exec().classShapes;
    m_kinds[index] = kind;
    const LookupSlot* slot = lookup(m_keys[index]);
    if (slot != nullptr) const_cast<LookupSlot*>(slot)->kind = kind;
}

void Class::setValue(std::size_t index, const Value& v) {
    m_values[index] = v;
    if (m_kinds[index] != MemberKind::Static)
        setKind(index, v.is(Type::Closure) || v.is(Type::NativeClosure) ? MemberKind::Method
                                                                        : MemberKind::Field);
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
        setKind(i, kind);
    } else {
        if (key.isNull()) return false;
        const std::size_t n = m_values.size();
        if (n >= 0x7FFFFFFF) return false;
        if (!m_keys.reserve(n + 1) || !m_values.reserve(n + 1) ||
            !m_memberAttributes.reserve(n + 1) || !m_kinds.reserve(n + 1) || !reserveLookup(n + 1))
            return false;
        m_keys.push(key);
        m_values.push(value);
        m_memberAttributes.push(attributes);
        m_kinds.push(kind);
        insertLookup(key, static_cast<std::int32_t>(n));
        const MetaMethod meta = classMetaOf(key);
        if (meta != MetaMethod::Count)
            m_meta[static_cast<std::size_t>(meta)] = static_cast<std::int32_t>(n);
    }
    if (classIsConstructorKey(key)) m_constructor = value;
    return true;
}

std::int32_t Class::nextMember(std::int32_t position, Value& name, Value& value) const {
    if (position < 0 || static_cast<std::size_t>(position) >= m_keys.size()) return -1;
    const auto i = static_cast<std::size_t>(position);
    name = m_keys[i];
    value = m_values[i];
    return position + 1;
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
    m_keys.release();
    releaseLookup();
    for (std::int32_t& m : m_meta) m = -1;
    m_values.release();
    m_memberAttributes.release();
    m_kinds.release();
    m_constructor.setNull();
    m_attributes.setNull();
    // Emptied: no cache entry may match it any more (the counter never reaches this number).
    m_shape = ~std::uint64_t{0};
}

void Class::visitReferences(ReferenceVisitor visit, void* user) const {
    classVisitValue(m_base, visit, user);
    for (std::size_t i = 0; i < m_keys.size(); ++i) classVisitValue(m_keys[i], visit, user);
    for (std::size_t i = 0; i < m_values.size(); ++i) classVisitValue(m_values[i], visit, user);
    for (std::size_t i = 0; i < m_memberAttributes.size(); ++i)
        classVisitValue(m_memberAttributes[i], visit, user);
    classVisitValue(m_constructor, visit, user);
    classVisitValue(m_attributes, visit, user);
}

Instance::Instance(VM& vm, Class* cls)
    : Object(vm, Type::Instance, true),
      m_class(cls),
      m_fieldCount(cls->memberCount()),
      m_hostHook(cls->instanceReleaseHook()) {
    // Fields start at the class's defaults (the same objects), other members null.
    Value* v = fields();
    for (std::size_t i = 0; i < m_fieldCount; ++i) {
        if (cls->kind(i) == MemberKind::Field)
            new (v + i) Value(cls->value(i));
        else
            new (v + i) Value();
    }
}

Instance::~Instance() {
    Value* v = fields();
    for (std::size_t i = 0; i < m_fieldCount; ++i) v[i].~Value();
}

Value Instance::create(VM& vm, Class* cls) {
    void* block = vm.memory().allocate(instanceBlockSize(cls->memberCount()));
    if (block == nullptr) return Value();
    Value held(new (block) Instance(vm, cls));
    cls->lock();
    return held;
}

void Instance::destroy() {
    void* pointer = m_hostPointer;
    const HostReleaseHook hook = m_hostHook;
    m_hostPointer = nullptr;
    m_hostHook = nullptr;
    if (hook != nullptr && pointer != nullptr) hook(pointer, m_hostSize);
    Memory& mem = memory();
    const std::size_t size = instanceBlockSize(m_fieldCount);
    this->~Instance();
    mem.free(this, size);
}

void Instance::clearReferences() {
    m_class.setNull();
    Value* v = fields();
    for (std::size_t i = 0; i < m_fieldCount; ++i) v[i].setNull();
}

void Instance::visitReferences(ReferenceVisitor visit, void* user) const {
    classVisitValue(m_class, visit, user);
    const Value* v = fields();
    for (std::size_t i = 0; i < m_fieldCount; ++i) classVisitValue(v[i], visit, user);
}

bool classMemberGet(const Value& obj, const Value& key, Value& out) {
    if (obj.is(Type::Class)) {
        const Class* cls = obj.as<Class>();
        const std::int64_t i = cls->find(key);
        if (i < 0) return false;
        out = cls->value(static_cast<std::size_t>(i));
        return true;
    }
    if (obj.is(Type::Instance)) return instanceMemberGet(*obj.as<Instance>(), key, out);
    return false;
}

}  // namespace sq
