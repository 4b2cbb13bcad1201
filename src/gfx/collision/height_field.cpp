#include "gfx/collision/height_field.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace mgfx {

CCollisionHeightFieldData* CCollisionHeightFieldData::create(std::uint32_t columns, std::uint32_t rows, float cellSize,
                                   float originX, float originZ) {
    CCollisionHeightFieldData* field = new (std::nothrow) CCollisionHeightFieldData();
    if (field == nullptr) return nullptr;
    field->m_columns = std::max<std::uint32_t>(columns, 2);
    field->m_rows = std::max<std::uint32_t>(rows, 2);
    field->m_cellSize = cellSize > 0.0f ? cellSize : 1.0f;
    field->m_originX = originX;
    field->m_originZ = originZ;
    try {
        field->m_heights.assign(std::size_t{field->m_columns} * field->m_rows, 0.0f);
    } catch (const std::bad_alloc&) {
        delete field;
        return nullptr;
    }
    field->addRef();
    return field;
}

float CCollisionHeightFieldData::sample(std::uint32_t column, std::uint32_t row) const {
    if (column >= m_columns || row >= m_rows) return 0.0f;
    return m_heights[std::size_t{row} * m_columns + column];
}

void CCollisionHeightFieldData::setSample(std::uint32_t column, std::uint32_t row, float height) {
    if (column >= m_columns || row >= m_rows) return;
    m_heights[std::size_t{row} * m_columns + column] = height;
}

void CCollisionHeightFieldData::onFinalRelease() { delete this; }

namespace {

// Grid coordinate of a world coordinate, clamped to [0, count - 1]; NaN gives 0.
float heightFieldGridCoordinate(float world, float origin, float cell, std::uint32_t count) {
    const float g = (world - origin) / cell;
    if (!(g > 0.0f)) return 0.0f;
    const float last = static_cast<float>(count - 1);
    return g < last ? g : last;
}

}  // namespace

float heightFieldHeightAt(const CCollisionHeightFieldData* field, float x, float z) {
    if (field == nullptr) return 0.0f;
    const float gx = heightFieldGridCoordinate(x, field->originX(), field->cellSize(),
                                               field->columns());
    const float gz = heightFieldGridCoordinate(z, field->originZ(), field->cellSize(),
                                               field->rows());
    const std::uint32_t c0 = std::min(static_cast<std::uint32_t>(gx), field->columns() - 2);
    const std::uint32_t r0 = std::min(static_cast<std::uint32_t>(gz), field->rows() - 2);
    const float fx = gx - static_cast<float>(c0);
    const float fz = gz - static_cast<float>(r0);
    const float h00 = field->sample(c0, r0);
    const float h10 = field->sample(c0 + 1, r0);
    const float h01 = field->sample(c0, r0 + 1);
    const float h11 = field->sample(c0 + 1, r0 + 1);
    const float near = h00 + (h10 - h00) * fx;
    const float far = h01 + (h11 - h01) * fx;
    return near + (far - near) * fz;
}

}  // namespace mgfx
