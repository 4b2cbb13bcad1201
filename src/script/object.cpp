// The object header's life: joining and leaving the VM's list, and the release path.
#include "object.h"

#include "vm.h"
#include "weakref.h"

namespace sq {

Object::Object(VM& vm, Type type, bool collectable)
    : m_vm(&vm), m_type(type), m_collectable(collectable) {
    if (collectable) vm.link(this);
}

Object::~Object() {
    detachWeakRef();
    if (m_linked) m_vm->unlink(this);
}

Memory& Object::memory() const { return m_vm->memory(); }

void Object::detachWeakRef() {
    if (m_weakRef != nullptr) {
        m_weakRef->m_target = nullptr;
        m_weakRef = nullptr;
    }
}

void Object::release() {
    // Weak references read null from the moment the count reaches zero, before the object waits
    // in the release queue; a weakref going leaves its object at once.
    detachWeakRef();
    if (m_type == Type::WeakRef) static_cast<WeakRef*>(this)->forgetTarget();
    m_vm->releaseObject(this);
}

}  // namespace sq
