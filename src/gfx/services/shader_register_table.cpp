// The global shader-constant register table.
#include "gfx/services/shader_register_table.h"

#include <new>

#include "gfx/device/graphics_device.h"

namespace mgfx {

// Keeps three fixed groups of four-float vectors in one reference-counted object and publishes the
// current one through a global slot. Creation takes raw memory from the device and constructs in
// place, which is why the final release runs the destructor itself. All vector access passes
// through one range check.
CShaderRegisterTable* CShaderRegisterTable::create(CDX9GraphicsDevice* device) {
    if (!device) return nullptr;
    void* memory = device->allocate(sizeof(CShaderRegisterTable));
    if (!memory) return nullptr;
    auto* table = new (memory) CShaderRegisterTable(device);
    table->addRef();
    return table;
}

std::uint32_t CShaderRegisterTable::groupSize(std::uint32_t group) {
    static constexpr std::uint32_t kSizes[GROUP_COUNT] = {7, 3, 1};
    return group < GROUP_COUNT ? kSizes[group] : 0;
}

float* CShaderRegisterTable::slot(std::uint32_t group, std::uint32_t index) {
    // This single test covers both arguments: group 7 has size 0, so even index 0 fails, while
    // group 0 accepts 0 to 6.
    if (index >= groupSize(group)) return nullptr;
    switch (group) {
        case GROUP_A:
            return m_a[index];
        case GROUP_B:
            return m_b[index];
        default:
            return m_c[index];
    }
}

bool CShaderRegisterTable::setVector(std::uint32_t group, std::uint32_t index, float x, float y,
                                     float z, float w) {
    float* v = slot(group, index);
    if (!v) return false;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
    return true;
}

const float* CShaderRegisterTable::getVector(std::uint32_t group, std::uint32_t index) const {
    // The cast only lets the const reader share the lookup; slot writes nothing, and the result
    // becomes const again.
    return const_cast<CShaderRegisterTable*>(this)->slot(group, index);
}

void CShaderRegisterTable::onFinalRelease() {
    // The pointer is needed after the destructor call, when members can no longer be read.
    CDX9GraphicsDevice* device = m_device;
    this->~CShaderRegisterTable();
    device->deallocate(this);
}

}  // namespace mgfx

namespace vantor {
namespace {
mgfx::CShaderRegisterTable* g_shaderConstantTable = nullptr;  // the global slot's reference
}  // namespace

mgfx::CShaderRegisterTable* getShaderConstantTable() { return g_shaderConstantTable; }

void setShaderConstantTable(mgfx::CShaderRegisterTable* table) {
    if (table) table->addRef();
    mgfx::CShaderRegisterTable* old = g_shaderConstantTable;
    // The slot already names the new table when the old one is released, so a final release never
    // leaves it pointing at freed memory.
    g_shaderConstantTable = table;
    if (old) old->release();
}

}  // namespace vantor
