// Weak references: a weakref names an object without keeping it alive and reads null from the
// moment the object's count reaches zero (or the collector frees it). Each object has at most
// one weakref, made on first request and shared after, so two weakrefs to one object are the
// same value. A weakref holds no reference, so it is not collectable.
#pragma once

#include "object.h"
#include "value.h"

namespace sq {

class WeakRef final : public Object {
public:
    // The weakref to target (target must not be a weakref). The null value when memory fails.
    static Value of(VM& vm, Object* target);

    // The object, or null once it has gone.
    Object* target() const { return m_target; }
    Value get() const { return Value(m_target); }

private:
    friend class Memory;
    friend class Object;
    WeakRef(VM& vm, Object* target);
    ~WeakRef() override;
    // Unties the weakref from its object (its own count has reached zero, or it is destroyed),
    // so the object never hands out a weakref that is going.
    void forgetTarget();
    void destroy() override;

    Object* m_target;
};

// A value read out of a container slot: a weakref gives its object (null when dead), any other
// value stays as it is.
inline void resolveWeakRef(Value& v) {
    if (v.is(Type::WeakRef)) v = v.as<WeakRef>()->get();
}

}  // namespace sq
