// The height-field data object: loading and checks, grid parameters, addressing, the height under
// a point, and the kind-7 description's operations.
#include "gfx/collision/heightfield/height_field.h"

#include <cmath>
#include <cstring>
#include <new>

#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/shape/collision_vector.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace height_field_detail {

// The object is constructed over the first kHeadSize bytes of its block and the image starts right
// behind them. A member that pushed the class past that size would overlap the file header.
static_assert(sizeof(CCollisionHeightFieldData) <= CCollisionHeightFieldData::kHeadSize);
// Keeps the image on the same 16-byte alignment as the block.
static_assert(CCollisionHeightFieldData::kHeadSize % 16 == 0);

// The float with bits 0x33800001: one unit in the last place above 2^-24.
constexpr float kQuantumScale = 5.960465e-8f;
// Byte positions in the file header: two 16-bit cell counts at 16 and 18, then three floats that
// end exactly at byte 32, where the samples begin.
constexpr std::size_t kCellsXAt = 16;
constexpr std::size_t kCellsZAt = 18;
constexpr std::size_t kCellSizeAt = 20;
constexpr std::size_t kMinHeightAt = 24;
constexpr std::size_t kMaxHeightAt = 28;
// Stream reads take 32-bit counts; a large body is read in pieces.
constexpr std::uint64_t kReadPiece = std::uint64_t{1} << 30;

// Puts the bytes together lowest first, so the address needs no alignment and the host's byte
// order does not matter. The bytes 5F 4D 48 5A give 0x5A484D5F, the file tag.
std::uint32_t word(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t half(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// Copying the bytes avoids reading a float through a pointer to memory that holds bytes.
float headerFloat(const std::uint8_t* header, std::size_t at) {
    float value = 0.0f;
    std::memcpy(&value, header + at, sizeof value);
    return value;
}

// May still give null when there is no graphics system, so callers test the result before using
// it.
IMemoryAllocator* defaultAllocator(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX9System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

// The sum is formed in 64 bits and compared with SIZE_MAX, because where size_t has 32 bits an
// image just under 2^32 bytes plus the head would wrap to a tiny allocation.
void* allocateBlock(IMemoryAllocator* allocator, std::uint64_t imageSize) {
    const std::uint64_t total = CCollisionHeightFieldData::kHeadSize + imageSize;
    if (total > SIZE_MAX) return nullptr;
    const S_ALLOCATION_INFO info{CCollisionHeightFieldData::kAllocationTag, 0};
    return allocator->allocateAligned(static_cast<std::size_t>(total), 16, &info);
}

// The image size a valid header names (its size field).
std::uint64_t headerImageSize(const std::uint8_t* header) {
    // Computed from the cell counts, not read from byte 12. The two are known to agree only after
    // isValidImage has passed.
    return CCollisionHeightFieldData::imageSize(half(header + kCellsXAt), half(header + kCellsZAt));
}

}  // namespace height_field_detail

namespace hfd = height_field_detail;

std::uint64_t CCollisionHeightFieldData::imageSize(std::uint16_t cellsX, std::uint16_t cellsZ) {
    // Samples outnumber cells by one each way: 2 x 2 cells give 3 * 3 * 4 + 32 = 68 bytes.
    // Widening before the addition keeps 65535 cells each way from wrapping.
    return (std::uint64_t{cellsX} + 1) * (std::uint64_t{cellsZ} + 1) * 4 + kFileHeaderSize;
}

// The caller must supply kFileHeaderSize readable bytes; the length of what follows is not checked
// here.
bool CCollisionHeightFieldData::isValidImage(const void* header) {
    if (header == nullptr) return false;
    const auto* h = static_cast<const std::uint8_t*>(header);
    // Without cells every cell address divides by zero or clamps below the grid; a cell size
    // or height limit that is not a finite number makes every height meaningless.
    const float cell = hfd::headerFloat(h, hfd::kCellSizeAt);
    // The 32-bit size field is compared with the 64-bit grid size, so a grid whose image needs
    // 2^32 bytes or more can never pass. Later 32-bit sample indices rely on this.
    return hfd::word(h) == kFileTag && hfd::word(h + 4) == kFileVersion &&
           std::uint64_t{hfd::word(h + 12)} == hfd::headerImageSize(h) &&
           hfd::half(h + hfd::kCellsXAt) > 0 && hfd::half(h + hfd::kCellsZAt) > 0 &&
           std::isfinite(cell) && cell > 0.0f &&
           std::isfinite(hfd::headerFloat(h, hfd::kMinHeightAt)) &&
           std::isfinite(hfd::headerFloat(h, hfd::kMaxHeightAt));
}

CCollisionHeightFieldData* CCollisionHeightFieldData::load(IInputStream* stream,
                                                           IMemoryAllocator* allocator) {
    allocator = hfd::defaultAllocator(allocator);
    if (stream == nullptr || allocator == nullptr) return nullptr;
    std::uint8_t header[kFileHeaderSize];
    // The header goes to the stack first, so a short or bad header is refused without an
    // allocation.
    if (stream->read(header, 0, kFileHeaderSize) != kFileHeaderSize) return nullptr;
    if (!isValidImage(header)) return nullptr;
    const std::uint64_t size = hfd::headerImageSize(header);
    void* block = hfd::allocateBlock(allocator, size);
    if (block == nullptr) return nullptr;
    std::uint8_t* image = static_cast<std::uint8_t*>(block) + kHeadSize;
    // The stream has already moved past these 32 bytes, so they are copied from the stack and
    // reading goes on with the samples behind them.
    std::memcpy(image, header, kFileHeaderSize);
    std::uint64_t done = kFileHeaderSize;
    while (done < size) {
        // A piece of at most 2^30 bytes always fits the 32-bit count that read takes, so the cast
        // below loses nothing.
        const std::uint64_t want = size - done < hfd::kReadPiece ? size - done : hfd::kReadPiece;
        const std::uint32_t got = stream->read(image + done, 0, static_cast<std::uint32_t>(want));
        done += got;
        // A short read ends the loop with done below size, which the check after it turns into a
        // failure.
        if (got != want) break;
    }
    if (done != size) {
        // No object has been constructed yet, so the raw block is freed directly instead of being
        // released.
        allocator->free(block);
        return nullptr;
    }
    // The header in the block is the copy that passed isValidImage above, so the second check
    // inside initialize does not fail and strand the block.
    return initialize(block, allocator);
}

CCollisionHeightFieldData* CCollisionHeightFieldData::createFromImage(const void* image,
                                                                      std::size_t bytes,
                                                                      IMemoryAllocator* allocator) {
    allocator = hfd::defaultAllocator(allocator);
    // The byte count is tested before isValidImage, which would otherwise read past a buffer
    // shorter than a header.
    if (allocator == nullptr || image == nullptr || bytes < kFileHeaderSize) return nullptr;
    if (!isValidImage(image)) return nullptr;
    const std::uint64_t size = hfd::headerImageSize(static_cast<const std::uint8_t*>(image));
    // The buffer may be longer than the image but not shorter. For 2 x 2 cells, 67 bytes are
    // refused, while of 100 bytes the first 68 are copied and the rest ignored.
    if (size > bytes) return nullptr;
    void* block = hfd::allocateBlock(allocator, size);
    if (block == nullptr) return nullptr;
    std::memcpy(static_cast<std::uint8_t*>(block) + kHeadSize, image,
                static_cast<std::size_t>(size));
    return initialize(block, allocator);
}

CCollisionHeightFieldData* CCollisionHeightFieldData::initialize(void* block,
                                                                 IMemoryAllocator* allocator) {
    if (block == nullptr) return nullptr;
    // Checked before anything is constructed, so on failure the block is unchanged and still
    // belongs to the caller.
    if (!isValidImage(static_cast<const std::uint8_t*>(block) + kHeadSize)) return nullptr;
    // Construction writes only inside the head, so the image already lying behind it survives.
    auto* data = new (block) CCollisionHeightFieldData();
    // Reads the cell counts and limits through the object's own address, so it has to follow the
    // construction.
    data->updateDerived();
    data->addRef();
    data->m_offsetZ = 0.0f;
    data->m_offsetY = 0.0f;
    data->m_offsetX = 0.0f;
    data->m_allocator = allocator;
    return data;
}

void CCollisionHeightFieldData::onFinalRelease() {
    // Taken out before the destructor runs, because the member may not be read afterwards. The
    // object sits at the start of its block, so its address is the one to free. With a null
    // allocator the memory is left to whoever supplied the block.
    IMemoryAllocator* allocator = m_allocator;
    this->~CCollisionHeightFieldData();
    if (allocator != nullptr) allocator->free(this);
}

const std::uint8_t* CCollisionHeightFieldData::image() const {
    // The image is found from the object's own address, so the object works only inside its block
    // and must not be copied elsewhere.
    return reinterpret_cast<const std::uint8_t*>(this) + kHeadSize;
}

float CCollisionHeightFieldData::headerFloat(std::size_t at) const {
    return hfd::headerFloat(image(), at);
}

// Changes the image in place. Range, scale, width and depth are cached in the head, so a caller
// must run updateDerived after its last write.
void CCollisionHeightFieldData::setHeaderFloat(std::size_t at, float value) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(this) + kHeadSize + at, &value, sizeof value);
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
    // The scale is slightly more than range / 2^24 so that the top quantum reaches the maximum.
    // With range 8, 16777215 times this scale rounds to exactly 8, where plain 2^-24 would stop
    // one float step below.
    m_heightScale = m_heightRange * hfd::kQuantumScale;
    m_width = static_cast<float>(cellsX()) * cellSize();
    m_depth = static_cast<float>(cellsZ()) * cellSize();
}

// The values are stored without the checks of isValidImage, so the caller must pass finite limits
// and a finite cell size above 0; cellAt and heightAt divide by the cell size.
void CCollisionHeightFieldData::setDimensions(float cellSize, float maxHeight, float minHeight) {
    setHeaderFloat(hfd::kCellSizeAt, cellSize);
    setHeaderFloat(hfd::kMaxHeightAt, maxHeight);
    setHeaderFloat(hfd::kMinHeightAt, minHeight);
    updateDerived();
}

void CCollisionHeightFieldData::scale(const Vector4& factor) {
    // One cell size serves both axes, so factor.x sets width and depth alike. The samples are not
    // touched: their quanta decode to scaled heights once updateDerived has renewed the range.
    setHeaderFloat(hfd::kCellSizeAt, cellSize() * factor.x);
    setHeaderFloat(hfd::kMaxHeightAt, maxHeight() * factor.y);
    setHeaderFloat(hfd::kMinHeightAt, minHeight() * factor.y);
    m_offsetX *= factor.x;
    m_offsetZ *= factor.z;
    updateDerived();
}

void CCollisionHeightFieldData::setOffset(float x, float y, float z) {
    m_offsetX = x;
    m_offsetY = y;
    m_offsetZ = z;
}

// The inverse of the addition in heightAt: with offsetX 10, grid x 0.5 is world x -9.5.
void CCollisionHeightFieldData::gridToWorld(Vector4& point) const {
    point.x -= m_offsetX;
    point.y -= m_offsetY;
    point.z -= m_offsetZ;
}

std::uint32_t CCollisionHeightFieldData::sample(std::uint32_t i, std::uint32_t j) const {
    // A row holds cellsX + 1 samples. With two columns of cells, sample (1, 2) has index 1 + 2 * 3
    // = 7 and lies at byte 32 + 28 = 60 of the image.
    const std::size_t index = std::size_t{i} + std::size_t{j} * (std::size_t{cellsX()} + 1);
    return hfd::word(image() + kFileHeaderSize + index * 4);
}

std::uint32_t CCollisionHeightFieldData::sampleIndex(std::uint32_t i, std::uint32_t j) const {
    // 32 bits suffice for coordinates inside the grid, since a valid image is smaller than 2^32
    // bytes and each sample takes four.
    return i + j * (std::uint32_t{cellsX()} + 1);
}

std::uint32_t CCollisionHeightFieldData::cellId(std::uint32_t c, std::uint32_t r) const {
    // Cells are numbered with cellsX per row, one fewer than samples, so the two numberings must
    // not be mixed: in a 2 x 2 grid cell (1, 1) is 3 but sample (1, 1) is 4.
    return c + r * std::uint32_t{cellsX()};
}

SHeightFieldCell CCollisionHeightFieldData::cellCoordinates(std::uint32_t id) const {
    const std::uint32_t cells = cellsX();
    // Undoes cellId: with two columns, id 3 gives column 1, row 1. The division depends on
    // isValidImage having refused grids with no cells.
    return SHeightFieldCell{id % cells, id / cells};
}

Vector4 CCollisionHeightFieldData::sampleVertex(std::uint32_t i, std::uint32_t j) const {
    const float size = cellSize();
    return Vector4{static_cast<float>(i) * size, sampleHeight(i, j), static_cast<float>(j) * size,
                   1.0f};
}

Vector4 CCollisionHeightFieldData::worldCorner(std::uint32_t i, std::uint32_t j) const {
    Vector4 corner = sampleVertex(i, j);
    gridToWorld(corner);
    return corner;
}

std::uint8_t CCollisionHeightFieldData::diagonalFlag(std::uint32_t i, std::uint32_t j) const {
    return static_cast<std::uint8_t>(sample(i, j) & 0xFFu);
}

float CCollisionHeightFieldData::sampleHeight(std::uint32_t i, std::uint32_t j) const {
    // The shift drops the flag byte, leaving a quantum from 0 to 16777215. Quantum 0 is exactly
    // the minimum height.
    return static_cast<float>(sample(i, j) >> 8) * m_heightScale + minHeight();
}

SHeightFieldCell CCollisionHeightFieldData::cellAt(float gridX, float gridZ) const {
    const float size = cellSize();
    const auto along = [size](float grid, std::uint16_t cells) -> std::uint32_t {
        const std::uint32_t last = cells > 0 ? cells - 1u : 0u;
        // Written as a negated comparison so that not-a-number, for which every comparison is
        // false, lands in cell 0 together with the negatives.
        if (!(grid >= 0.0f)) return 0;
        const float f = std::floor(grid / size);
        if (!(f > 0.0f)) return 0;  // also a quotient that is not a number
        // Clamps before the conversion, because converting a float too large for the integer type
        // is undefined. The far edge itself also ends up in the last cell.
        if (f >= static_cast<float>(last)) return last;
        return static_cast<std::uint32_t>(f);
    };
    return SHeightFieldCell{along(gridX, cellsX()), along(gridZ, cellsZ())};
}

HeightFieldTriangleIndices CCollisionHeightFieldData::case0SampleIndices(std::uint32_t c,
                                                                         std::uint32_t r) const {
    // In all four cases the first vertex is the right-angled corner, and the order makes (v1 - v0)
    // x (v2 - v0) point towards +y. Changing the order of two vertices would turn the normal over.
    return {sampleIndex(c, r), sampleIndex(c, r + 1), sampleIndex(c + 1, r)};
}

HeightFieldTriangleIndices CCollisionHeightFieldData::case1SampleIndices(std::uint32_t c,
                                                                         std::uint32_t r) const {
    return {sampleIndex(c + 1, r + 1), sampleIndex(c + 1, r), sampleIndex(c, r + 1)};
}

HeightFieldTriangleIndices CCollisionHeightFieldData::case2SampleIndices(std::uint32_t c,
                                                                         std::uint32_t r) const {
    return {sampleIndex(c, r + 1), sampleIndex(c + 1, r + 1), sampleIndex(c, r)};
}

HeightFieldTriangleIndices CCollisionHeightFieldData::case3SampleIndices(std::uint32_t c,
                                                                         std::uint32_t r) const {
    return {sampleIndex(c + 1, r), sampleIndex(c, r), sampleIndex(c + 1, r + 1)};
}

HeightFieldTriangleIndices CCollisionHeightFieldData::triangleSampleIndices(std::uint32_t c,
                                                                            std::uint32_t r,
                                                                            bool first) const {
    // Flag 0 cuts from (c + 1, r) to (c, r + 1), giving cases 0 and 1. Other flags cut from (c, r)
    // to (c + 1, r + 1), giving cases 2 and 3.
    if (diagonalFlag(c, r) == 0) return first ? case0SampleIndices(c, r) : case1SampleIndices(c, r);
    return first ? case2SampleIndices(c, r) : case3SampleIndices(c, r);
}

void CCollisionHeightFieldData::getCellTriangle(SCollisionTriangle& out, std::uint32_t c,
                                                std::uint32_t r, bool first) const {
    const std::uint32_t columns = std::uint32_t{cellsX()} + 1;
    const HeightFieldTriangleIndices indices = triangleSampleIndices(c, r, first);
    for (int k = 0; k < 3; ++k) {
        // Splits the flat index back into sample coordinates by the row length in samples: with
        // three columns, index 7 is (1, 2).
        out.vertices[k] = sampleVertex(indices[k] % columns, indices[k] / columns);
    }
    // The plane depends on the vertices, so it comes after all three are stored.
    out.computePlane();
}

void CCollisionHeightFieldData::getCellTriangles(SCollisionTriangle* out, std::uint32_t c,
                                                 std::uint32_t r) const {
    getCellTriangle(out[0], c, r, true);
    getCellTriangle(out[1], c, r, false);
}

void CCollisionHeightFieldData::cellTrianglePlane(SHeightFieldCellPlane& record) const {
    // Corner indices of each case's triangle, in the stored vertex order.
    static constexpr int kCaseCorners[4][3] = {{0, 1, 3}, {3, 1, 2}, {0, 1, 2}, {0, 2, 3}};
    const SHeightFieldCell cell = cellCoordinates(record.cellId);
    const std::uint32_t c = cell.column;
    const std::uint32_t r = cell.row;
    record.corners[0] = worldCorner(c, r);
    record.corners[1] = worldCorner(c, r + 1);
    record.corners[2] = worldCorner(c + 1, r + 1);
    record.corners[3] = worldCorner(c + 1, r);
    // The case comes from the record; the cell's own flag is not consulted. Each table row is a
    // rotation of the matching sample-index order, so the winding agrees even where the starting
    // vertex differs: case 1 is (3, 1, 2) here and (2, 3, 1) there.
    const int* corners = kCaseCorners[record.caseNumber % 4];
    record.plane = planeFromPoints(record.corners[corners[0]], record.corners[corners[1]],
                                   record.corners[corners[2]]);
}

float CCollisionHeightFieldData::heightAt(float worldX, float worldZ) const {
    const float gx = worldX + m_offsetX;
    const float gz = worldZ + m_offsetZ;
    const SHeightFieldCell cell = cellAt(gx, gz);
    const std::uint32_t c = cell.column;
    const std::uint32_t r = cell.row;
    const float size = cellSize();
    // The remainder keeps the sign of the coordinate, so a position before the grid gives a
    // negative fraction and the border triangle is extended outwards.
    float fx = static_cast<float>(std::fmod(static_cast<double>(gx), static_cast<double>(size)));
    float fz = static_cast<float>(std::fmod(static_cast<double>(gz), static_cast<double>(size)));
    // On the far edge the remainder is 0 although the point lies at the end of the clamped cell.
    // With size 2 and x 4, column 1 starts at 2, below 4, so fx becomes 2. On an inner edge x 2
    // already belongs to column 1, which starts there, and fx stays 0.
    if (fx == 0.0f && static_cast<float>(c) * size < gx) fx = size;
    if (fz == 0.0f && static_cast<float>(r) * size < gz) fz = size;
    const float inverse = 1.0f / size;
    if (diagonalFlag(c, r) == 0) {
        // Near the lowest corner, case 0: its height plus the slopes along x and z. A point
        // exactly on the diagonal goes to case 1, which gives the same height because both
        // triangles share that edge.
        if (fx + fz < size) {
            const float y00 = sampleHeight(c, r);
            return y00 + fz * inverse * (sampleHeight(c, r + 1) - y00) +
                   fx * inverse * (sampleHeight(c + 1, r) - y00);
        }
        // Case 1 measures back from the opposite corner, so u and w are the distances to the far x
        // and far z sides.
        const float u = size - fx;
        const float w = size - fz;
        const float y11 = sampleHeight(c + 1, r + 1);
        return y11 + w * inverse * (sampleHeight(c + 1, r) - y11) +
               u * inverse * (sampleHeight(c, r + 1) - y11);
    }
    // With the other diagonal the cell divides where fz equals fx. Case 2 starts from corner (c, r
    // + 1), so x runs forwards and z backwards.
    if (fz >= fx) {
        const float w = size - fz;
        const float y01 = sampleHeight(c, r + 1);
        return y01 + fx * inverse * (sampleHeight(c + 1, r + 1) - y01) +
               w * inverse * (sampleHeight(c, r) - y01);
    }
    // Case 3 starts from corner (c + 1, r), with x running backwards and z forwards.
    const float u = size - fx;
    const float y10 = sampleHeight(c + 1, r);
    return y10 + u * inverse * (sampleHeight(c, r) - y10) +
           fz * inverse * (sampleHeight(c + 1, r + 1) - y10);
}

SCollisionAABB SCollisionHeightField::getBounds() const {
    SCollisionAABB box;
    // Grid to world subtracts the offsets, so width 4 with offsetX 10 spans -10 to -6. These are
    // the copied values and stay old until refresh runs.
    box.max = Vector4{width - offsetX, maxHeight - offsetY, depth - offsetZ, 0.0f};
    box.min = Vector4{-offsetX, minHeight - offsetY, -offsetZ, 0.0f};
    return box;
}

Vector4 SCollisionHeightField::getCentre() const {
    return Vector4{width / 2 - offsetX, (maxHeight + minHeight) / 2 - offsetY, depth / 2 - offsetZ,
                   0.0f};
}

void SCollisionHeightField::setCentre(const Vector4& point) {
    if (data == nullptr) return;
    // Solves getCentre for the offset: width 4 and a wanted x of 7 give 2 - 7 = -5, and 2 - (-5)
    // is 7 again. The extents come from the data object, so outdated copies do no harm.
    data->setOffset(data->width() / 2 - point.x,
                    (data->maxHeight() + data->minHeight()) / 2 - point.y,
                    data->depth() / 2 - point.z);
    refresh();
}

// Updates this description only. Others that share the data object keep their old copies until
// they are refreshed themselves. Without a data object the copies stay as they are.
void SCollisionHeightField::refresh() {
    if (data == nullptr) return;
    offsetX = data->offsetX();
    offsetY = data->offsetY();
    offsetZ = data->offsetZ();
    width = data->width();
    depth = data->depth();
    maxHeight = data->maxHeight();
    minHeight = data->minHeight();
}

Vector4 SCollisionHeightField::halfSize() const {
    return Vector4{width / 2, (maxHeight - minHeight) / 2, depth / 2, 0.0f};
}

void SCollisionHeightField::scaleBy(const Vector4& factor) {
    if (data == nullptr) return;
    data->scale(factor);
    refresh();
}

// A point exactly on the surface counts as below it. Without a data object, or when the height is
// not a number, the answer is false. Height and offset are read from the data object, so the
// result does not depend on a refresh.
bool SCollisionHeightField::isPointBelowSurface(const Vector4& point) const {
    // heightAt answers in grid space: the surface in world space lies offsetY lower.
    return data != nullptr && point.y <= data->heightAt(point.x, point.z) - data->offsetY();
}

}  // namespace mgfx
