// The collision library's height field: a reference-counted data object over a regular grid of
// quantised height samples, read from an "_MHZ" file.
//
// The object is one block: its head (this class, kHeadSize bytes) and, behind it on a 16-byte
// boundary, the unchanged file image, read in place. Sample (i, j) sits at grid position
// (i * cellSize, height, j * cellSize); a world position becomes a grid position by adding the
// offsets (0 after loading). Each cell is cut into two triangles along the diagonal its lowest
// corner's flag names. The last release runs the destructor and gives the block back to the
// allocator recorded in it. Not thread-safe; the owner's thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class IInputStream;
class IMemoryAllocator;

struct SHeightFieldCell {
    std::uint32_t column;
    std::uint32_t row;
};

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
    // The same from a whole file in memory; the image is copied.
    static CCollisionHeightFieldData* createFromImage(const void* image,
                                                      IMemoryAllocator* allocator);
    // The 32-byte header: tag, version and a size field equal to (cellsX + 1)(cellsZ + 1)4 + 32.
    static bool isValidImage(const void* header);
    // Turns a block that holds a file image kHeadSize bytes in into a live object (one
    // reference, offsets 0) that frees the block through allocator at its last release.
    static CCollisionHeightFieldData* initialize(void* block, IMemoryAllocator* allocator);
    static std::size_t headSize() { return kHeadSize; }
    // The file size a header names for its grid, computed without wrap.
    static std::uint64_t imageSize(std::uint16_t cellsX, std::uint16_t cellsZ);

    // Recomputes the height range and scale, width and depth from the image header.
    void updateDerived();
    void setOffset(float x, float y, float z);

    // The column and row of the cell under a grid position, clamped to the grid.
    SHeightFieldCell cellAt(float gridX, float gridZ) const;
    // Sample addressing: no bounds checks.
    std::uint32_t sample(std::uint32_t i, std::uint32_t j) const;
    std::uint8_t diagonalFlag(std::uint32_t i, std::uint32_t j) const;
    // Grid-space height of a sample.
    float sampleHeight(std::uint32_t i, std::uint32_t j) const;
    // The surface height (grid space, offsetY not applied) under a world position. A grid
    // without cells answers minHeight.
    float heightAt(float worldX, float worldZ) const;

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

    float m_heightRange = 0.0f;
    float m_heightScale = 0.0f;
    float m_width = 0.0f;
    float m_depth = 0.0f;
    float m_offsetX = 0.0f;
    float m_offsetZ = 0.0f;
    float m_offsetY = 0.0f;
    IMemoryAllocator* m_allocator = nullptr;
};

}  // namespace mgfx
