// The light-map parameter: the scalers the light-mapped shaders read, three groups of
// four-component vectors (group A: diffuse scalers 0..6, B: specular scalers 0..2, C: the shadow
// scaler).
//
// Reference counted under the graphics system lock; its memory comes from the device's
// allocator and goes back there at the final release. Vectors are written on the game thread.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;

class CLightMapParameter : public CSafeResource {
public:
    enum Group : std::uint32_t { GROUP_A = 0, GROUP_B = 1, GROUP_C = 2, GROUP_COUNT = 3 };

    // A table with count 1, every vector 0; null without a device or memory.
    static CLightMapParameter* create(CDX9GraphicsDevice* device);

    // false for an index out of range (nothing changes).
    bool setDiffuseScaler(std::uint32_t n, float x, float y, float z, float w) {
        return setVector(GROUP_A, n, x, y, z, w);
    }
    bool setSpecularScaler(std::uint32_t n, float x, float y, float z, float w) {
        return setVector(GROUP_B, n, x, y, z, w);
    }
    void setShadowScaler(float x, float y, float z, float w) { setVector(GROUP_C, 0, x, y, z, w); }

    // false for a group or index out of range (nothing changes).
    bool setVector(std::uint32_t group, std::uint32_t index, float x, float y, float z, float w);
    // The vector, or null out of range.
    const float* getVector(std::uint32_t group, std::uint32_t index) const;
    static std::uint32_t groupSize(std::uint32_t group);

    void onFinalRelease() override;

private:
    explicit CLightMapParameter(CDX9GraphicsDevice* device) : m_device(device) {}
    ~CLightMapParameter() override = default;
    float* slot(std::uint32_t group, std::uint32_t index);

    CDX9GraphicsDevice* m_device;
    float m_a[7][4] = {};
    float m_b[3][4] = {};
    float m_c[1][4] = {};
};

}  // namespace mgfx

namespace vantor {

// The current light-map parameter (no reference added), or null.
mgfx::CLightMapParameter* getShaderConstantTable();
// Takes a reference to the new table and drops the one held on the old.
void setShaderConstantTable(mgfx::CLightMapParameter* table);

}  // namespace vantor
