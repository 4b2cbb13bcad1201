// The global shader-constant register table: three groups of four-component vectors that the
// shaders read (group A 7 entries, B 3, C 1).
//
// Reference counted under the graphics system lock; its memory comes from the device's
// allocator and goes back there at the final release. Vectors are written on the game thread.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;

class CShaderRegisterTable : public CSafeResource {
public:
    enum Group : std::uint32_t { GROUP_A = 0, GROUP_B = 1, GROUP_C = 2, GROUP_COUNT = 3 };

    // A table with count 1, every vector 0; null without a device or memory.
    static CShaderRegisterTable* create(CDX9GraphicsDevice* device);

    // false for a group or index out of range (nothing changes).
    bool setVector(std::uint32_t group, std::uint32_t index, float x, float y, float z, float w);
    // The vector, or null out of range.
    const float* getVector(std::uint32_t group, std::uint32_t index) const;
    static std::uint32_t groupSize(std::uint32_t group);

    void onFinalRelease() override;

private:
    explicit CShaderRegisterTable(CDX9GraphicsDevice* device) : m_device(device) {}
    ~CShaderRegisterTable() override = default;
    float* slot(std::uint32_t group, std::uint32_t index);

    CDX9GraphicsDevice* m_device;
    float m_a[7][4] = {};
    float m_b[3][4] = {};
    float m_c[1][4] = {};
};

}  // namespace mgfx

namespace vantor {

// The global shader-constant register table (no reference added), or null.
mgfx::CShaderRegisterTable* getShaderConstantTable();
// Takes a reference to the new table and drops the one held on the old.
void setShaderConstantTable(mgfx::CShaderRegisterTable* table);

}  // namespace vantor
