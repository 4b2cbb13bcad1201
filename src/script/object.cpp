// The object header's life: joining and leaving the VM's list, and the release path.
#include "object.h"

#include "vm.h"

namespace sq {

Object::Object(VM& vm, Type type, bool collectable)
    : m_vm(&vm), m_type(type), m_collectable(collectable) {
    if (collectable) vm.link(this);
}

Object::~Object() {
    if (m_linked) m_vm->unlink(this);
}

Memory& Object::memory() const { return m_vm->memory(); }

void Object::release() { m_vm->releaseObject(this); }

}  // namespace sq
