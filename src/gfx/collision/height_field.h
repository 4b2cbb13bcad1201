// A terrain height field: a grid of heights over the x-z plane, columns along x and rows along
// z, sample (c, r) at (originX + c * cellSize, originZ + r * cellSize). Reference counted; the
// terrain holds one and the collision space builds its height-field proxy over it.
#pragma once

#include <cstdint>
#include <vector>

#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionHeightFieldData : public CResource {
public:
    // A flat grid of columns x rows samples (each at least 2, else 2), all at height 0; one
    // reference; the C runtime's memory (the caller's delete in onFinalRelease).
    static CCollisionHeightFieldData* create(std::uint32_t columns, std::uint32_t rows, float cellSize,
                                float originX, float originZ);

    std::uint32_t columns() const { return m_columns; }
    std::uint32_t rows() const { return m_rows; }
    float cellSize() const { return m_cellSize; }
    float originX() const { return m_originX; }
    float originZ() const { return m_originZ; }
    float sample(std::uint32_t column, std::uint32_t row) const;
    void setSample(std::uint32_t column, std::uint32_t row, float height);

    void onFinalRelease() override;

private:
    CCollisionHeightFieldData() = default;
    std::uint32_t m_columns = 2;
    std::uint32_t m_rows = 2;
    float m_cellSize = 1.0f;
    float m_originX = 0.0f;
    float m_originZ = 0.0f;
    std::vector<float> m_heights;
};

// The height at world (x, z), interpolated between the four samples around it; points outside
// the grid take the nearest edge. 0 for a null field; a NaN coordinate gives the first sample.
float heightFieldHeightAt(const CCollisionHeightFieldData* field, float x, float z);

}  // namespace mgfx
