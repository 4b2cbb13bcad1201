// The height-field data object: loading, addressing and the height under a point.
#include "gfx/collision/height_field.h"

#include <cmath>
#include <cstring>
#include <new>

#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace height_field_detail {

// The image begins kHeadSize bytes after the object's address, so a class larger than that would
// overlap the file header.
static_assert(sizeof(CCollisionHeightFieldData) <= CCollisionHeightFieldData::kHeadSize);
// Together with the 16-byte alignment of the block, this puts the image on a 16-byte boundary as
// well.
static_assert(CCollisionHeightFieldData::kHeadSize % 16 == 0);

// The float with bits 0x33800001: one unit in the last place above 2^-24.
constexpr float kQuantumScale = 5.960465e-8f;
// Byte offsets into the file header: two 16-bit cell counts, then three floats that end at byte
// 32, where the samples begin.
constexpr std::size_t kCellsXAt = 16;
constexpr std::size_t kCellsZAt = 18;
constexpr std::size_t kCellSizeAt = 20;
constexpr std::size_t kMinHeightAt = 24;
constexpr std::size_t kMaxHeightAt = 28;
// Stream reads take 32-bit counts; a large body is read in pieces.
constexpr std::uint64_t kReadPiece = std::uint64_t{1} << 30;

// Puts the bytes together lowest first, so neither the alignment of the address nor the byte order
// of the host matters. The bytes 5F 4D 48 5A give 0x5A484D5F, the file tag.
std::uint32_t word(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t half(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// The result can still be null when there is no graphics system, so callers must check it.
IMemoryAllocator* defaultAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX9System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

void* allocateBlock(IMemoryAllocator* allocator, std::uint64_t imageSize) {
    const std::uint64_t total = CCollisionHeightFieldData::kHeadSize + imageSize;
    // The sum is kept in 64 bits and tested before it is narrowed, which matters where size_t has
    // 32 bits.
    if (total > SIZE_MAX) return nullptr;
    const S_ALLOCATION_INFO info{CCollisionHeightFieldData::kAllocationTag, 0};
    return allocator->allocateAligned(static_cast<std::size_t>(total), 16, &info);
}

// The image size a valid header names (its size field).
std::uint64_t headerImageSize(const std::uint8_t* header) {
    return CCollisionHeightFieldData::imageSize(half(header + kCellsXAt), half(header + kCellsZAt));
}

}  // namespace height_field_detail

namespace hfd = height_field_detail;

std::uint64_t CCollisionHeightFieldData::imageSize(std::uint16_t cellsX, std::uint16_t cellsZ) {
    // Each count is widened before the 1 is added, since a grid has one more sample than cells per
    // axis. 2 by 3 cells give 3 * 4 * 4 + 32 = 80 bytes; 65535 by 65535 would wrap in 32 bits.
    return (std::uint64_t{cellsX} + 1) * (std::uint64_t{cellsZ} + 1) * 4 + kFileHeaderSize;
}

bool CCollisionHeightFieldData::isValidImage(const void* header) {
    if (header == nullptr) return false;
    const auto* h = static_cast<const std::uint8_t*>(header);
    // Compared in 64 bits, so a grid whose image is too big for the 32-bit size field cannot match
    // and is refused.
    return hfd::word(h) == kFileTag && hfd::word(h + 4) == kFileVersion &&
           std::uint64_t{hfd::word(h + 12)} == hfd::headerImageSize(h);
}

CCollisionHeightFieldData* CCollisionHeightFieldData::load(IInputStream* stream,
                                                           IMemoryAllocator* allocator) {
    allocator = hfd::defaultAllocator(allocator);
    if (stream == nullptr || allocator == nullptr) return nullptr;
    std::uint8_t header[kFileHeaderSize];
    // The header is read onto the stack first, so a bad tag, version or size is turned away before
    // anything is allocated.
    if (stream->read(header, 0, kFileHeaderSize) != kFileHeaderSize) return nullptr;
    if (!isValidImage(header)) return nullptr;
    const std::uint64_t size = hfd::headerImageSize(header);
    void* block = hfd::allocateBlock(allocator, size);
    if (block == nullptr) return nullptr;
    std::uint8_t* image = static_cast<std::uint8_t*>(block) + kHeadSize;
    // The stream has already moved past the header, so it is copied in from the stack and reading
    // goes on at byte 32.
    std::memcpy(image, header, kFileHeaderSize);
    std::uint64_t done = kFileHeaderSize;
    while (done < size) {
        const std::uint64_t want = size - done < hfd::kReadPiece ? size - done : hfd::kReadPiece;
        const std::uint32_t got = stream->read(image + done, 0, static_cast<std::uint32_t>(want));
        done += got;
        // A short read ends the loop and leaves done below size, which the check below turns into
        // a freed block and null.
        if (got != want) break;
    }
    if (done != size) {
        allocator->free(block);
        return nullptr;
    }
    return initialize(block, allocator);
}

// The memory at image must hold as many bytes as its header names, since that many are copied.
CCollisionHeightFieldData* CCollisionHeightFieldData::createFromImage(const void* image,
                                                                      IMemoryAllocator* allocator) {
    allocator = hfd::defaultAllocator(allocator);
    if (allocator == nullptr || !isValidImage(image)) return nullptr;
    const std::uint64_t size = hfd::headerImageSize(static_cast<const std::uint8_t*>(image));
    void* block = hfd::allocateBlock(allocator, size);
    if (block == nullptr) return nullptr;
    std::memcpy(static_cast<std::uint8_t*>(block) + kHeadSize, image,
                static_cast<std::size_t>(size));
    return initialize(block, allocator);
}

CCollisionHeightFieldData* CCollisionHeightFieldData::initialize(void* block,
                                                                 IMemoryAllocator* allocator) {
    if (block == nullptr) return nullptr;
    // Builds the object in the first bytes of the block and leaves the image behind it as it is.
    // The derived values can then be read from that image, which is found from the object's own
    // address.
    auto* data = new (block) CCollisionHeightFieldData();
    data->updateDerived();
    data->addRef();
    data->m_offsetZ = 0.0f;
    data->m_offsetY = 0.0f;
    data->m_offsetX = 0.0f;
    data->m_allocator = allocator;
    return data;
}

void CCollisionHeightFieldData::onFinalRelease() {
    // Fetched before the destructor runs, because the member must not be read afterwards. The
    // object was built in place, so it is destroyed by an explicit call and its address is the
    // block to free. With a null allocator the memory is left alone.
    IMemoryAllocator* allocator = m_allocator;
    this->~CCollisionHeightFieldData();
    if (allocator != nullptr) allocator->free(this);
}

const std::uint8_t* CCollisionHeightFieldData::image() const {
    return reinterpret_cast<const std::uint8_t*>(this) + kHeadSize;
}

float CCollisionHeightFieldData::headerFloat(std::size_t at) const {
    float value = 0.0f;
    std::memcpy(&value, image() + at, sizeof value);
    return value;
}

std::uint16_t CCollisionHeightFieldData::cellsX() const {
    return hfd::half(image() + hfd::kCellsXAt);
}
std::uint16_t CCollisionHeightFieldData::cellsZ() const {
    return hfd::half(image() + hfd::kCellsZAt);
}
float CCollisionHeightFieldData::cellSize() const { return headerFloat(hfd::kCellSizeAt); }
float CCollisionHeightFieldData::minHeight() const { return headerFloat(hfd::kMinHeightAt); }
float CCollisionHeightFieldData::maxHeight() const { return headerFloat(hfd::kMaxHeightAt); }

void CCollisionHeightFieldData::updateDerived() {
    m_heightRange = maxHeight() - minHeight();
    // Must be set before sampleHeight is used. A raw height has 24 bits, so the scale maps it onto
    // the range: with heights from 0 to 10, raw 0x800000 gives about 5.
    m_heightScale = m_heightRange * hfd::kQuantumScale;
    m_width = static_cast<float>(cellsX()) * cellSize();
    m_depth = static_cast<float>(cellsZ()) * cellSize();
}

void CCollisionHeightFieldData::setOffset(float x, float y, float z) {
    m_offsetX = x;
    m_offsetY = y;
    m_offsetZ = z;
}

std::uint32_t CCollisionHeightFieldData::sample(std::uint32_t i, std::uint32_t j) const {
    // Samples lie row by row, with cellsX + 1 in a row. With 4 cells across, sample (2, 3) has
    // index 2 + 3 * 5 = 17 and starts at byte 32 + 68 = 100 of the image.
    const std::size_t index = std::size_t{i} + std::size_t{j} * (std::size_t{cellsX()} + 1);
    return hfd::word(image() + kFileHeaderSize + index * 4);
}

std::uint8_t CCollisionHeightFieldData::diagonalFlag(std::uint32_t i, std::uint32_t j) const {
    return static_cast<std::uint8_t>(sample(i, j) & 0xFFu);
}

float CCollisionHeightFieldData::sampleHeight(std::uint32_t i, std::uint32_t j) const {
    // The low byte is the diagonal flag; the upper 24 bits are the height.
    return static_cast<float>(sample(i, j) >> 8) * m_heightScale + minHeight();
}

SHeightFieldCell CCollisionHeightFieldData::cellAt(float gridX, float gridZ) const {
    const float size = cellSize();
    const auto along = [size](float grid, std::uint16_t cells) -> std::uint32_t {
        const std::uint32_t last = cells > 0 ? cells - 1u : 0u;
        // Written as a negated comparison so that a NaN position also lands in cell 0.
        if (!(grid >= 0.0f)) return 0;
        const float f = std::floor(grid / size);
        if (!(f > 0.0f)) return 0;  // also a quotient that is not a number
        // Clamped before the conversion, so the cast gets a value that fits. With size 2 and 3
        // cells, position 7.5 gives floor(3.75) = 3 and is held at cell 2.
        if (f >= static_cast<float>(last)) return last;
        return static_cast<std::uint32_t>(f);
    };
    return SHeightFieldCell{along(gridX, cellsX()), along(gridZ, cellsZ())};
}

float CCollisionHeightFieldData::heightAt(float worldX, float worldZ) const {
    if (cellsX() == 0 || cellsZ() == 0) return minHeight();
    const float gx = worldX + m_offsetX;
    const float gz = worldZ + m_offsetZ;
    const SHeightFieldCell cell = cellAt(gx, gz);
    const std::uint32_t c = cell.column;
    const std::uint32_t r = cell.row;
    const float size = cellSize();
    float fx = static_cast<float>(std::fmod(static_cast<double>(gx), static_cast<double>(size)));
    float fz = static_cast<float>(std::fmod(static_cast<double>(gz), static_cast<double>(size)));
    // On the far border the remainder is 0 although the point is at the end of the last cell. With
    // size 2 and 3 cells, 6 falls in cell 2, which starts at 4, so fx becomes 2. At 4 the cell
    // starts at the point itself and fx stays 0.
    if (fx == 0.0f && static_cast<float>(c) * size < gx) fx = size;
    if (fz == 0.0f && static_cast<float>(r) * size < gz) fz = size;
    const float inverse = 1.0f / size;
    // Flag 0 cuts the cell from corner (1, 0) to corner (0, 1). The height starts at the corner
    // off the diagonal and adds the slope along both sides: with size 2, fx = 0.5 and fz = 1, it
    // is y00 plus half the step to (0, 1) and a quarter of the step to (1, 0).
    if (diagonalFlag(c, r) == 0) {
        if (fx + fz < size) {
            const float y00 = sampleHeight(c, r);
            return y00 + fz * inverse * (sampleHeight(c, r + 1) - y00) +
                   fx * inverse * (sampleHeight(c + 1, r) - y00);
        }
        // In the other triangle the distances are measured back from corner (1, 1). On the
        // diagonal both formulas agree, so the tie can go either way.
        const float u = size - fx;
        const float w = size - fz;
        const float y11 = sampleHeight(c + 1, r + 1);
        return y11 + w * inverse * (sampleHeight(c + 1, r) - y11) +
               u * inverse * (sampleHeight(c, r + 1) - y11);
    }
    // Any other flag cuts from (0, 0) to (1, 1). Here the triangle around corner (0, 1) is used,
    // below it the one around (1, 0).
    if (fz >= fx) {
        const float w = size - fz;
        const float y01 = sampleHeight(c, r + 1);
        return y01 + fx * inverse * (sampleHeight(c + 1, r + 1) - y01) +
               w * inverse * (sampleHeight(c, r) - y01);
    }
    const float u = size - fx;
    const float y10 = sampleHeight(c + 1, r);
    return y10 + u * inverse * (sampleHeight(c, r) - y10) +
           fz * inverse * (sampleHeight(c + 1, r + 1) - y10);
}

}  // namespace mgfx
