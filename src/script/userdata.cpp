// Userdata objects: the header and the host block in one allocation.
#include "userdata.h"

#include <cstring>
#include <new>

#include "vm.h"

namespace sq {

namespace {

// The host block starts after the header, aligned for any scalar.
constexpr std::size_t userDataHeaderSize() {
    constexpr std::size_t align = alignof(std::max_align_t);
    // Rounds the header up to a multiple of the alignment: with an alignment of 16, a header of 50
    // bytes would take (50 + 15) / 16 * 16 = 64.
    return (sizeof(UserData) + align - 1) / align * align;
}

}  // namespace

UserData::UserData(VM& vm, std::size_t size, TypeTag tag)
    : Object(vm, Type::UserData, true), m_size(size), m_tag(tag) {}

Value UserData::create(VM& vm, std::size_t size, TypeTag tag) {
    const std::size_t header = userDataHeaderSize();
    // Without this check header + size could wrap round to a small number, and the block would be
    // too short for the memset.
    if (size > static_cast<std::size_t>(-1) - header) return Value();
    void* block = vm.memory().allocate(header + size);
    if (block == nullptr) return Value();
    auto* data = new (block) UserData(vm, size, tag);
    data->m_data = static_cast<char*>(block) + header;
    if (size > 0) std::memset(data->m_data, 0, size);
    return Value(data);
}

void UserData::setDelegate(Table* delegate) {
    if (delegate == nullptr)
        m_delegate.setNull();
    else
        m_delegate = Value(delegate);
}

void UserData::clearReferences() { m_delegate.setNull(); }

void UserData::visitReferences(ReferenceVisitor visit, void* user) const {
    if (m_delegate.isReference()) visit(m_delegate.asObject(), user);
}

void UserData::destroy() {
    const HostReleaseHook hook = m_hook;
    // Cleared before the call, so the hook cannot run a second time through this object.
    m_hook = nullptr;
    if (hook != nullptr) hook(m_data, m_size);
    Memory& mem = memory();
    // Worked out before the destructor runs, because m_size and memory() belong to the object that
    // is about to end.
    const std::size_t total = userDataHeaderSize() + m_size;
    this->~UserData();
    mem.free(this, total);
}

}  // namespace sq
