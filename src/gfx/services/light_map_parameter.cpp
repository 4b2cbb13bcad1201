// The light-map parameter and the current one.
#include "gfx/services/light_map_parameter.h"

#include <new>

#include "gfx/device/graphics_device.h"

namespace mgfx {

// Holds eleven four-float vectors in three fixed groups, plus a global slot for the current table.
// The object is built in device memory, so its final release has to destroy it and hand the block
// back by hand. Reads and writes both go through one bounds-checked lookup.
CLightMapParameter* CLightMapParameter::create(CDX9GraphicsDevice* device) {
    if (!device) return nullptr;
    void* memory = device->allocate(sizeof(CLightMapParameter));
    if (!memory) return nullptr;
    auto* table = new (memory) CLightMapParameter(device);
    table->addRef();
    return table;
}

std::uint32_t CLightMapParameter::groupSize(std::uint32_t group) {
    static constexpr std::uint32_t kSizes[GROUP_COUNT] = {7, 3, 1};
    return group < GROUP_COUNT ? kSizes[group] : 0;
}

// An unknown group has size 0, so the first test rejects it at any index and the default case is
// reached for GROUP_C alone. Group 1 with index 3 gives null, as 3 >= 3.
float* CLightMapParameter::slot(std::uint32_t group, std::uint32_t index) {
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

bool CLightMapParameter::setVector(std::uint32_t group, std::uint32_t index, float x, float y,
                                   float z, float w) {
    float* v = slot(group, index);
    if (!v) return false;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
    return true;
}

const float* CLightMapParameter::getVector(std::uint32_t group, std::uint32_t index) const {
    return const_cast<CLightMapParameter*>(this)->slot(group, index);
}

void CLightMapParameter::onFinalRelease() {
    // The device is copied out first because m_device may not be read once the destructor has run.
    CDX9GraphicsDevice* device = m_device;
    this->~CLightMapParameter();
    device->deallocate(this);
}

}  // namespace mgfx

namespace vantor {
namespace {
mgfx::CLightMapParameter* g_shaderConstantTable = nullptr;  // the global slot's reference
}  // namespace

mgfx::CLightMapParameter* getShaderConstantTable() { return g_shaderConstantTable; }

void setShaderConstantTable(mgfx::CLightMapParameter* table) {
    // Adding before releasing keeps a table alive when it is set again: a count of 1 goes to 2 and
    // back to 1, not to 0.
    if (table) table->addRef();
    mgfx::CLightMapParameter* old = g_shaderConstantTable;
    g_shaderConstantTable = table;
    if (old) old->release();
}

}  // namespace vantor
