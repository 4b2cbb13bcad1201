// The collision library's height field: a reference-counted data object over a regular grid of
// quantised height samples, read from an "_MHZ" file.
//
// The object is one block: its head (this class, kHeadSize bytes) and, behind it on a 16-byte
// boundary, the unchanged file image, read in place. Sample (i, j) sits at grid position
// (i * cellSize, height, j * cellSize); a world position becomes a grid position by adding the
// offsets (0 after loading). Each cell is cut into two triangles along the diagonal its lowest
// corner's flag names (any non-zero flag counts as 1). Every image is checked completely when the
// object is made (at least one cell each way, a finite positive cell size, finite height
// limits), so the addressing below trusts its coordinates. The last release runs the destructor
// and gives the block back to the allocator recorded in it.
// Queries may run on several threads at once; the setters and scale must not run beside them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class IInputStream;
class IMemoryAllocator;
struct SCollisionAABB;
struct SCollisionCapsule;
struct SCollisionTriangle;
struct SHeightFieldSurfaceInfo;

struct SHeightFieldCell {
    std::uint32_t column;
    std::uint32_t row;
};

// The four corners of a cell (world space, w 1) in the order (c, r), (c, r + 1), (c + 1, r + 1),
// (c + 1, r), and the plane of the triangle of one case (0-3) of that cell.
struct SHeightFieldCellPlane {
    Vector4 corners[4] = {};
    Vector4 plane{0, 0, 0, 0};
    std::uint32_t cellId = 0;
    std::uint32_t caseNumber = 0;
};

// Sample indices of one triangle, in its stored vertex order.
using HeightFieldTriangleIndices = std::array<std::uint32_t, 3>;

class CCollisionHeightFieldData : public CResource {
public:
    static constexpr std::size_t kHeadSize = 48;
    static constexpr std::size_t kFileHeaderSize = 32;
    static constexpr std::uint32_t kFileTag = 0x5A484D5Fu;      // "_MHZ"
    static constexpr std::uint32_t kFileVersion = 0x30303130u;  // "0100"
    static constexpr std::int32_t kAllocationTag = 28;

    // Reads a whole file; one reference, or null (nothing left allocated). A null allocator is
    // the graphics system's.
    static CCollisionHeightFieldData* load(IInputStream* stream, IMemoryAllocator* allocator);
    // The same from a file in memory of the given byte count, which must hold the size the header
    // names; the image is copied.
    static CCollisionHeightFieldData* createFromImage(const void* image, std::size_t bytes,
                                                      IMemoryAllocator* allocator);
    // The 32-byte header: tag, version, a size field equal to (cellsX + 1)(cellsZ + 1)4 + 32,
    // at least one cell each way, a finite cell size above 0 and finite height limits.
    static bool isValidImage(const void* header);
    // Turns a block that holds a valid file image kHeadSize bytes in into a live object (one
    // reference, offsets 0) that frees the block through allocator at its last release. Null,
    // the block untouched, when the image fails isValidImage.
    static CCollisionHeightFieldData* initialize(void* block, IMemoryAllocator* allocator);
    static std::size_t headSize() { return kHeadSize; }
    // The file size a header names for its grid, computed without wrap.
    static std::uint64_t imageSize(std::uint16_t cellsX, std::uint16_t cellsZ);

    // Each of these recomputes the height range and scale, width and depth afterwards.
    void updateDerived();
    // Stores the three values in the image header.
    void setDimensions(float cellSize, float maxHeight, float minHeight);
    // cellSize and offsetX by factor.x, both height limits by factor.y, offsetZ by factor.z;
    // offsetY stays.
    void scale(const Vector4& factor);

    void setOffset(float x, float y, float z);
    // Grid position to world position, in place (w untouched).
    void gridToWorld(Vector4& point) const;

    // Addressing: i, j sample coordinates, c, r cell coordinates; no bounds checks.
    std::uint32_t sample(std::uint32_t i, std::uint32_t j) const;
    std::uint8_t diagonalFlag(std::uint32_t i, std::uint32_t j) const;
    // Grid-space height of a sample.
    float sampleHeight(std::uint32_t i, std::uint32_t j) const;
    // (i * cellSize, sampleHeight, j * cellSize, 1), grid space.
    Vector4 sampleVertex(std::uint32_t i, std::uint32_t j) const;
    std::uint32_t sampleIndex(std::uint32_t i, std::uint32_t j) const;
    std::uint32_t cellId(std::uint32_t c, std::uint32_t r) const;
    SHeightFieldCell cellCoordinates(std::uint32_t id) const;
    // The cell under a grid position: a negative or not-a-number coordinate gives 0, the rest
    // floor(coordinate / cellSize) clamped to the last cell.
    SHeightFieldCell cellAt(float gridX, float gridZ) const;
    // Triangle 0 (first) or 1 of the cell: the case by the cell's flag.
    HeightFieldTriangleIndices triangleSampleIndices(std::uint32_t c, std::uint32_t r,
                                                     bool first) const;
    HeightFieldTriangleIndices case0SampleIndices(std::uint32_t c, std::uint32_t r) const;
    HeightFieldTriangleIndices case1SampleIndices(std::uint32_t c, std::uint32_t r) const;
    HeightFieldTriangleIndices case2SampleIndices(std::uint32_t c, std::uint32_t r) const;
    HeightFieldTriangleIndices case3SampleIndices(std::uint32_t c, std::uint32_t r) const;
    // Triangle 0 or 1 of the cell in grid space (vertices w 1), with its plane.
    void getCellTriangle(SCollisionTriangle& out, std::uint32_t c, std::uint32_t r,
                         bool first) const;
    // Triangles 0 and 1 into out[0] and out[1].
    void getCellTriangles(SCollisionTriangle* out, std::uint32_t c, std::uint32_t r) const;
    // Reads cellId and caseNumber (taken modulo 4), fills the corners and the plane.
    void cellTrianglePlane(SHeightFieldCellPlane& record) const;

    // The surface height (grid space, offsetY not applied) under a world position. Any position
    // is accepted: outside the grid the border cell answers with the signed remainders of the
    // grid coordinates, which extends its triangle up to one cell before the grid.
    float heightAt(float worldX, float worldZ) const;

    // Queries of the surface around a world position (height_field_query.h), world space.
    void triangleAt(SCollisionTriangle& out, float worldX, float worldZ) const;
    float triangleAndHeightAt(SCollisionTriangle& out, float worldX, float worldZ) const;
    // Eighteen triangles: the two of each of the 3 x 3 cells around the position's cell.
    void trianglesAround(SCollisionTriangle* out, float worldX, float worldZ) const;
    void normalAt(Vector4& out, float worldX, float worldZ) const;
    float normalAndHeightAt(Vector4& out, float worldX, float worldZ) const;
    // Reads x and z of info, fills the rest.
    void surfaceInfoAt(SHeightFieldSurfaceInfo& info) const;
    // The capsule moved by displacement over the triangles around its centre
    // (height_field_sweep.h): true on a hit, with the earliest time (timeOfImpact is set to 1
    // first) and the contact normal.
    bool sweepCapsule(float& timeOfImpact, Vector4& normal, const SCollisionCapsule& capsule,
                      const Vector4& displacement) const;

    std::uint16_t cellsX() const;
    std::uint16_t cellsZ() const;
    float cellSize() const;
    float minHeight() const;
    float maxHeight() const;
    float heightRange() const { return m_heightRange; }
    float heightScale() const { return m_heightScale; }
    float width() const { return m_width; }
    float depth() const { return m_depth; }
    float offsetX() const { return m_offsetX; }
    float offsetY() const { return m_offsetY; }
    float offsetZ() const { return m_offsetZ; }
    IMemoryAllocator* allocator() const { return m_allocator; }
    // The file image behind the head.
    const std::uint8_t* image() const;

    void onFinalRelease() override;

private:
    CCollisionHeightFieldData() = default;
    ~CCollisionHeightFieldData() override = default;
    float headerFloat(std::size_t at) const;
    void setHeaderFloat(std::size_t at, float value);
    // Grid-space corner of a cell moved to world space, w 1.
    Vector4 worldCorner(std::uint32_t i, std::uint32_t j) const;

    float m_heightRange = 0.0f;
    float m_heightScale = 0.0f;
    float m_width = 0.0f;
    float m_depth = 0.0f;
    float m_offsetX = 0.0f;
    float m_offsetZ = 0.0f;
    float m_offsetY = 0.0f;
    IMemoryAllocator* m_allocator = nullptr;
};

// The kind-7 description: the data object (one reference, taken by the world) and copies of its
// offsets, extents and height limits, refreshed by refresh. Several descriptions may share one
// data object; the offsets live in the object.
struct SCollisionHeightField {
    CCollisionHeightFieldData* data = nullptr;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    float width = 0.0f;
    float depth = 0.0f;
    float maxHeight = 0.0f;
    float minHeight = 0.0f;

    // World space, from the copies: max (width, maxHeight, depth) and min (0, minHeight, 0),
    // each less the offsets.
    SCollisionAABB getBounds() const;
    Vector4 getCentre() const;
    // Moves the data object's offsets so that the centre is at point, then refresh.
    void setCentre(const Vector4& point);
    // Copies the offsets, extents and height limits from the data object.
    void refresh();
    // From the copies: (width / 2, (maxHeight - minHeight) / 2, depth / 2, 0).
    Vector4 halfSize() const;
    // The data object's scale, then refresh (every description of that data is scaled).
    void scaleBy(const Vector4& factor);
    // True when point lies on or under the surface (world space).
    bool isPointBelowSurface(const Vector4& point) const;
    // The data object's sweepCapsule; without a data object nothing is hit.
    bool sweepCapsule(float& timeOfImpact, Vector4& normal, const SCollisionCapsule& capsule,
                      const Vector4& displacement) const;
};

}  // namespace mgfx
