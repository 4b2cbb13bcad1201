// Userdata: a block of host memory made only by the host, with a type tag, an optional release
// hook run once when the block goes, and an optional delegate table that provides its
// metamethods. Collectable (the delegate may lead back to it).
#pragma once

#include <cstddef>

#include "object.h"
#include "table.h"
#include "value.h"

namespace sq {

class UserData final : public Object {
public:
    // A zeroed block of size bytes, aligned for any scalar, tagged tag. The null value when
    // memory fails.
    static Value create(VM& vm, std::size_t size, TypeTag tag);

    void* data() { return m_data; }
    const void* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    TypeTag typeTag() const { return m_tag; }

    Table* delegate() const { return m_delegate.isNull() ? nullptr : m_delegate.as<Table>(); }
    // A table or null (removes it).
    void setDelegate(Table* delegate);
    // Runs with (data, size) just before the block is returned; null removes it.
    void setHostReleaseHook(HostReleaseHook hook) { m_hook = hook; }

    void clearReferences() override;
    void visitReferences(ReferenceVisitor visit, void* user) const override;

private:
    UserData(VM& vm, std::size_t size, TypeTag tag);
    ~UserData() override = default;
    void destroy() override;

    Value m_delegate;
    void* m_data = nullptr;
    std::size_t m_size;
    TypeTag m_tag;
    HostReleaseHook m_hook = nullptr;
};

}  // namespace sq
