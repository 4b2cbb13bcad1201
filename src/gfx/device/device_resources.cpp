// The wrapper classes of the device's Direct3D objects, their release through the device and
// the vertex-declaration cache.
#include "gfx/device/device_resources.h"

#include <cstring>
#include <new>

#include "gfx/device/device_detail.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {

using detail::k2DVertexBytes;
using detail::releaseD3D;

namespace {

// Lock flags by mode (0 read, 1, 2) for unlisted and listed textures.
constexpr d3d9::DWORD kTextureLockFlags[2][3] = {
    {d3d9::D3DLOCK_READONLY, 0, 0},
    {d3d9::D3DLOCK_READONLY, d3d9::D3DLOCK_NOOVERWRITE, 0},
};
// Modes at or above this are refused before kTextureLockFlags is indexed, so it has to equal the
// length of the table's rows.
constexpr std::uint32_t kLockModes = 3;

// Removes item from a singly linked list threaded through m_next.
template <class T, class Head>
void unlinkFrom(Head*& head, T* item) {
    // link points at the pointer that leads to the current node, first the head and then each
    // m_next, so taking out the first item needs no special case. With A, B, C and item B, link
    // ends on A's m_next, which receives C. An item that is not in the list leaves the list
    // unchanged. No lock is taken here; the release functions below call it with the device lock
    // held.
    for (Head** link = &head; *link; link = &(*link)->m_next) {
        if (*link == item) {
            *link = item->m_next;
            item->m_next = nullptr;
            return;
        }
    }
}

}  // namespace

// ---- Surfaces ---------------------------------------------------------------------------------

void CDX9Surface::onFinalRelease() {
    // Without a device singleton nothing happens here: the Direct3D object is not released and the
    // wrapper's memory is not given back. The other wrappers follow the same pattern, each
    // reaching its own releaseResource overload by the static type of this.
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

// m_surface has to be set before this call, because the size is read from it. listHead is passed
// by value and only becomes this surface's successor; the list's head itself is not changed here.
void CDX9Surface::initialise(std::int32_t format, std::int32_t multiSample, std::uint8_t srgb,
                             CDX9Surface* listHead, bool listed) {
    m_format = format;
    m_multiSample = multiSample;
    m_srgb = srgb;
    m_next = listHead;
    m_listed = listed ? 1 : 0;
    // The size stays 0 by 0 when there is no Direct3D surface or GetDesc fails, so the rectangles
    // set at the end are then empty rather than left over from an earlier surface.
    m_width = 0;
    m_height = 0;
    d3d9::D3DSURFACE_DESC desc{};
    if (m_surface && d3d9::SUCCEEDED(m_surface->GetDesc(&desc))) {
        m_width = static_cast<std::int32_t>(desc.Width);
        m_height = static_cast<std::int32_t>(desc.Height);
    }
    // This has to come after the size is stored, as resetRect builds both rectangles from m_width
    // and m_height.
    resetRect();
}

void CDX9Surface::setRect(const std::int32_t rect[4]) {
    // The argument starts with the size while S_DX9_GD_RECT starts with the position, hence the
    // reordering: {640, 480, 10, 20} becomes x 10, y 20, width 640, height 480. The values are not
    // clamped to the surface.
    m_viewport = {rect[2], rect[3], rect[0], rect[1]};
    m_scissor = m_viewport;
    m_dirty = 1;
}

void CDX9Surface::resetRect() {
    m_viewport = {0, 0, m_width, m_height};
    m_scissor = m_viewport;
    m_dirty = 1;
}

void CDX9Surface::setScissor(const S_DX9_GD_RECT& rect) {
    // The viewport is left alone, so the two rectangles may differ until the next setRect or
    // resetRect, which overwrite both.
    m_scissor = rect;
    m_dirty = 1;
}

// ---- Textures ---------------------------------------------------------------------------------

void CDX9Texture::onFinalRelease() {
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

// Only the fields assigned below change; taggedRecords and the sampler's droppedLevels and spare
// keep what they held. The texture pointer is stored without an AddRef, and releaseResource later
// releases it, so the wrapper takes over the caller's reference.
void CDX9Texture::construct(d3d9::IDirect3DBaseTexture9* texture, std::uint32_t kind,
                            std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                            std::int32_t format, std::uint32_t levels) {
    S_DX9_GD_TEXTURE& r = m_record;
    r.texture = texture;
    S_DX9_GD_SAMPLER& s = r.sampler;
    // Address code 1 goes into one nibble per coordinate: three for a volume, two otherwise. The
    // nibbles above them are preserved, so for a 2D or cube texture the W nibble keeps its old
    // value.
    if (kind == TEXTURE_KIND_VOLUME) {
        s.addressing = static_cast<std::uint16_t>((s.addressing & 0xF000) | 0x111);
    } else {
        s.addressing = static_cast<std::uint16_t>((s.addressing & 0xFF00) | 0x11);
    }
    // Magnification and minification get code 1, and the mip nibble gets 2 only when there is more
    // than one level. From a zeroed record, one level gives 0x011 and four levels give 0x211.
    s.filter = static_cast<std::uint16_t>((s.filter & 0xF000) | 0x011 | (levels > 1 ? 0x200 : 0));
    s.anisotropy = 0;
    s.maxMipLevel = 0;
    s.srgb = 0;
    s.mipBias = 0.0f;
    // The sizes are stored in 16 bits, so a value above 65535 would lose its upper bits.
    r.width = static_cast<std::uint16_t>(width);
    r.height = static_cast<std::uint16_t>(height);
    r.depth = static_cast<std::uint16_t>(depth);
    // Packs format, kind and level count so that formatCode, kind and levelCount can read them
    // back. Format 6, a cube and 3 levels give 0x06 | 0x100 | 0x1800 = 0x1906. The level count has
    // five bits, so 31 is the largest that survives.
    r.descriptor = static_cast<std::uint16_t>((static_cast<std::uint32_t>(format) & 0xFF) |
                                              ((kind & 7) << 8) | ((levels & 31) << 11));
}

CDX9Surface* CDX9Texture::surface(std::uint32_t i) const {
    // The returned pointer refers into the texture's own array and no reference is added, so it is
    // valid only while the texture lives.
    return m_surfaces && i < surfaceCount() ? &m_surfaces[i] : nullptr;
}

std::uint32_t CDX9Texture::surfaceCount() const {
    if (!m_surfaces) return 0;
    const std::uint32_t levels = m_record.levelCount();
    // A cube with 4 levels has 24 wrappers; level 2, face 3 is at index 2 * 6 + 3 = 15. The count
    // comes from the record's descriptor, so it does not depend on the Direct3D texture being
    // present.
    return m_record.kind() == TEXTURE_KIND_CUBE ? levels * 6 : levels;
}

// out is cleared before the remaining checks, so after a failure the caller finds pitch 0 and a
// null pointer. A missing Direct3D texture counts as success, so callers have to test the data
// pointer and not just the result.
std::int32_t CDX9Texture::lockLevel(std::uint32_t level, std::uint32_t mode, S_DX9_GD_LOCKED* out) {
    if (!out) return d3d9::D3DERR_INVALIDCALL;
    *out = {0, nullptr};
    if (!m_record.texture) return d3d9::D3D_OK;
    // The kind has to be checked before the cast below, since the record holds only a base-class
    // pointer. The mode check keeps the table index in range.
    if (m_record.kind() != TEXTURE_KIND_2D || mode >= kLockModes) return d3d9::D3DERR_INVALIDCALL;
    auto* texture = static_cast<d3d9::IDirect3DTexture9*>(m_record.texture);
    d3d9::D3DLOCKED_RECT locked{};
    const d3d9::HRESULT hr =
        texture->LockRect(level, &locked, nullptr, kTextureLockFlags[m_listed ? 1 : 0][mode]);
    if (d3d9::SUCCEEDED(hr)) *out = {locked.Pitch, locked.pBits};
    return hr;
}

std::int32_t CDX9Texture::unlockLevel(std::uint32_t level) {
    // Mirrors lockLevel: a lock that succeeded without a Direct3D texture can be paired with an
    // unlock that succeeds as well.
    if (!m_record.texture) return d3d9::D3D_OK;
    if (m_record.kind() != TEXTURE_KIND_2D) return d3d9::D3DERR_INVALIDCALL;
    return static_cast<d3d9::IDirect3DTexture9*>(m_record.texture)->UnlockRect(level);
}

std::int32_t CDX9CubeTexture::lockFace(std::uint32_t level, std::uint32_t face, std::uint32_t mode,
                                       S_DX9_GD_LOCKED* out) {
    if (!out) return d3d9::D3DERR_INVALIDCALL;
    *out = {0, nullptr};
    if (!m_record.texture) return d3d9::D3D_OK;
    // Faces 0 to 5 are the six values of D3DCUBEMAP_FACES, so the check makes the cast below
    // valid.
    if (m_record.kind() != TEXTURE_KIND_CUBE || mode >= kLockModes || face > 5) {
        return d3d9::D3DERR_INVALIDCALL;
    }
    auto* texture = static_cast<d3d9::IDirect3DCubeTexture9*>(m_record.texture);
    d3d9::D3DLOCKED_RECT locked{};
    // Row 0 of the flag table is used whatever m_listed says, unlike lockLevel; modes 1 and 2
    // therefore both lock with no flags.
    const d3d9::HRESULT hr = texture->LockRect(static_cast<d3d9::D3DCUBEMAP_FACES>(face), level,
                                               &locked, nullptr, kTextureLockFlags[0][mode]);
    if (d3d9::SUCCEEDED(hr)) *out = {locked.Pitch, locked.pBits};
    return hr;
}

std::int32_t CDX9CubeTexture::unlockFace(std::uint32_t level, std::uint32_t face) {
    if (!m_record.texture) return d3d9::D3D_OK;
    if (m_record.kind() != TEXTURE_KIND_CUBE || face > 5) return d3d9::D3DERR_INVALIDCALL;
    return static_cast<d3d9::IDirect3DCubeTexture9*>(m_record.texture)
        ->UnlockRect(static_cast<d3d9::D3DCUBEMAP_FACES>(face), level);
}

std::int32_t CDX9VolumeTexture::lockBox(std::uint32_t level, const S_DX9_GD_BOX* box,
                                        std::uint32_t mode, S_DX9_GD_LOCKED_BOX* out) {
    if (!out) return d3d9::D3DERR_INVALIDCALL;
    *out = {0, 0, nullptr};
    if (!m_record.texture) return d3d9::D3D_OK;
    if (m_record.kind() != TEXTURE_KIND_VOLUME || mode >= kLockModes) {
        return d3d9::D3DERR_INVALIDCALL;
    }
    auto* texture = static_cast<d3d9::IDirect3DVolumeTexture9*>(m_record.texture);
    d3d9::D3DBOX d3dBox{};
    // The members are passed one by one because the orders differ: S_DX9_GD_BOX has front before
    // right, while D3DBOX has front and back last. Copying the bytes would swap coordinates.
    if (box) d3dBox = {box->left, box->top, box->right, box->bottom, box->front, box->back};
    d3d9::D3DLOCKED_BOX locked{};
    // A null box is handed on as null, which locks the whole level; the zeroed d3dBox is not used
    // in that case.
    const d3d9::HRESULT hr =
        texture->LockBox(level, &locked, box ? &d3dBox : nullptr, kTextureLockFlags[0][mode]);
    if (d3d9::SUCCEEDED(hr)) *out = {locked.RowPitch, locked.SlicePitch, locked.pBits};
    return hr;
}

std::int32_t CDX9VolumeTexture::unlockBox(std::uint32_t level) {
    if (!m_record.texture) return d3d9::D3D_OK;
    if (m_record.kind() != TEXTURE_KIND_VOLUME) return d3d9::D3DERR_INVALIDCALL;
    return static_cast<d3d9::IDirect3DVolumeTexture9*>(m_record.texture)->UnlockBox(level);
}

// ---- Streams ----------------------------------------------------------------------------------

void CDX9VertexStream::onFinalRelease() {
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

void* CDX9VertexStream::lock(std::uint32_t mode) {
    if (!m_buffer) return nullptr;
    void* data = nullptr;
    // Only mode 0 is told apart; every other value locks without flags, and no mode is refused
    // here.
    const d3d9::DWORD flags = mode == 0 ? d3d9::D3DLOCK_READONLY : 0;
    if (d3d9::FAILED(m_buffer->Lock(0, m_size, &data, flags))) return nullptr;
    return data;
}

void CDX9VertexStream::unlock() {
    if (m_buffer) m_buffer->Unlock();
}

void CDX9IndexStream::onFinalRelease() {
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

// Reads the whole index buffer and stores the lowest index and the width of the span. Indices 4,
// 7, 5 give m_minIndex 4 and m_range 4. On a false result the three stored fields keep their
// earlier values.
bool CDX9IndexStream::scanRange(std::uint8_t flag) {
    if (!m_buffer || (m_indexSize != 2 && m_indexSize != 4)) return false;
    void* data = nullptr;
    if (d3d9::FAILED(m_buffer->Lock(0, 0, &data, d3d9::D3DLOCK_READONLY)) || !data) return false;
    // Starting from the opposite extremes lets the first index replace both. With no indices they
    // would stay there, which is why a count of 0 is handled separately below.
    std::uint32_t lowest = 0xFFFFFFFFu;
    std::uint32_t highest = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::uint32_t i = 0; i < m_count; ++i) {
        std::uint32_t index;
        if (m_indexSize == 2) {
            std::uint16_t v;
            // memcpy reads the index without assuming alignment or breaking the aliasing rules.
            std::memcpy(&v, bytes + i * 2u, 2);
            index = v;
        } else {
            std::memcpy(&index, bytes + i * 4u, 4);
        }
        if (index < lowest) lowest = index;
        if (index > highest) highest = index;
    }
    if (m_count == 0) {
        m_minIndex = 0;
        m_range = 0;
    } else {
        m_minIndex = lowest;
        // The span includes both ends, so a single index gives 1. For 32-bit indices that cover
        // both 0 and 0xFFFFFFFF the sum wraps to 0.
        m_range = highest - lowest + 1;
    }
    // The caller's flag is stored as it is, so passing 0 records the range as not known even
    // though both values were just computed.
    m_rangeKnown = flag;
    m_buffer->Unlock();
    return true;
}

std::uint32_t CDX9IndexStream::replicationLimit() const {
    // The result never exceeds 65535, because 524280 is 8 * 65535: counts up to 8 take the fixed
    // maximum, 9 gives 58253, 36 gives 14563 and 65535 gives 8. The small-count branch also keeps
    // a count of 0 away from the division.
    if (m_count > 65535) return 0;
    if (m_count < 9) return 65535;
    return 524280u / m_count;
}

// ---- Vertex declarations ----------------------------------------------------------------------

namespace {

// Library element type code -> D3DDECLTYPE; kNoType where unsupported.
constexpr std::uint8_t kNoType = 0xFF;
// The table is read both ways: getVertexDeclaration indexes it by library code and getElements
// searches it for the Direct3D type. No Direct3D type occurs twice, so the search has one answer;
// a new entry has to keep that true.
constexpr std::uint8_t kDeclTypes[31] = {
    0,       1,       2,       3,       kNoType, 5,       6,       7,
    kNoType, kNoType, 15,      16,      kNoType, 8,       4,       kNoType,
    kNoType, kNoType, kNoType, kNoType, kNoType, kNoType, kNoType, kNoType,
    kNoType, kNoType, kNoType, kNoType, kNoType, kNoType, kNoType,
};
// Library usage code -> D3DDECLUSAGE.
constexpr std::uint8_t kDeclUsages[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// Direct3D 9 allows 64 elements in a declaration; the extra place is for the end marker, which
// GetDeclaration counts too.
constexpr std::uint32_t kMaxD3DElements = 65;

}  // namespace

void CDX9VertexDeclaration::onFinalRelease() {
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

// The count and the cache change together under the device lock, so a lookup never hands out a
// declaration that is being destroyed.
std::int32_t CDX9VertexDeclaration::addRef() {
    CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance();
    if (device) device->enterLock();
    const std::int32_t count = CResource::addRef();
    if (device) device->leaveLock();
    return count;
}

std::int32_t CDX9VertexDeclaration::release() {
    CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance();
    if (device) device->enterLock();
    // When the count reaches 0 the object is destroyed inside this call, so afterwards only the
    // locals device and count may be used. releaseResource enters the device lock again on the
    // way, so the lock has to allow nested entry by one thread.
    const std::int32_t count = CResource::release();
    if (device) device->leaveLock();
    return count;
}

std::int32_t CDX9VertexDeclaration::getElements(S_DX9_GD_VERTEX_ELEMENT* out) const {
    if (!m_declaration || !out) return 0;
    d3d9::UINT total = 0;
    // The first call, without an array, only asks for the number of elements. It is checked
    // against the local array's size before the second call fills that array.
    if (d3d9::FAILED(m_declaration->GetDeclaration(nullptr, &total)) || total == 0 ||
        total > kMaxD3DElements) {
        return 0;
    }
    d3d9::D3DVERTEXELEMENT9 elements[kMaxD3DElements];
    if (d3d9::FAILED(m_declaration->GetDeclaration(elements, &total))) return 0;
    std::int32_t count = 0;
    // The end marker has stream 0xFF and is not written out, so out needs room for at most 64
    // elements. There is no size parameter; the caller has to provide the room.
    for (d3d9::UINT i = 0; i < total && elements[i].Stream != 0xFF; ++i) {
        const d3d9::D3DVERTEXELEMENT9& e = elements[i];
        // A Direct3D type without a library code is reported as 0xFF. getVertexDeclaration refuses
        // that value, so such an element cannot be passed back to make a new declaration.
        std::uint8_t type = kNoType;
        for (std::uint8_t code = 0; code < 31; ++code) {
            if (kDeclTypes[code] == e.Type) {
                type = code;
                break;
            }
        }
        std::uint8_t usage = kNoType;
        for (std::uint8_t code = 0; code < 14; ++code) {
            if (kDeclUsages[code] == e.Usage) {
                usage = code;
                break;
            }
        }
        out[count++] = {e.Stream, e.Offset, type, 0, usage, e.UsageIndex};
    }
    return count;
}

bool CDX9VertexDeclaration::madeFrom(const S_DX9_GD_VERTEX_ELEMENT* elements,
                                     std::uint32_t count) const {
    // The limit of 16 is the size of m_elements and keeps the comparison inside it.
    if (count != m_elementCount || count > 16) return false;
    // The comparison is bytewise and in order: the same elements in another order, or with a
    // different unused byte, count as another declaration. An empty list matches without touching
    // elements, which may then be null.
    return count == 0 || std::memcmp(elements, m_elements, count * sizeof *elements) == 0;
}

// Byte i is weighted with 31 to the power i + 1, and byte 0 is added once more at the end. A
// single element whose first two bytes are 1 and 2 and whose others are 0 gives 31 + 1922 + 1 =
// 1954. Bytes are taken as signed, and unsigned arithmetic makes the wrap-around well defined. No
// data or a count of 0 gives 0.
std::int32_t CDX9VertexDeclaration::hashElements(const void* data, std::uint32_t count) {
    const auto* bytes = static_cast<const std::int8_t*>(data);
    const std::uint32_t n = count * 8u;
    if (!bytes || n == 0) return 0;
    std::uint32_t hash = 0;
    std::uint32_t multiplier = 1;
    std::uint32_t i = 0;
    for (; i + 1 < n; i += 2) {
        hash += multiplier * static_cast<std::uint32_t>(bytes[i]) * 31u;
        hash += multiplier * static_cast<std::uint32_t>(bytes[i + 1]) * 961u;
        multiplier *= 961u;
    }
    if (i < n) hash += multiplier * static_cast<std::uint32_t>(bytes[i]) * 31u;
    hash += static_cast<std::uint32_t>(bytes[0]);
    return static_cast<std::int32_t>(hash);
}

// ---- Shaders ----------------------------------------------------------------------------------

void CDX9HLVertexShader::onFinalRelease() {
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

void CDX9HLPixelShader::onFinalRelease() {
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

// ---- 2D stream sets ---------------------------------------------------------------------------

void CDX92DStreamset::onFinalRelease() {
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

bool CDX92DStreamset::lock(std::uint32_t firstVertex) {
    // A non-null cursor means the set is already locked, so a second lock fails instead of losing
    // the first one's position.
    if (!m_buffer || m_cursor || firstVertex >= m_capacity) return false;
    void* data = nullptr;
    if (d3d9::FAILED(m_buffer->Lock(firstVertex * k2DVertexBytes, 0, &data, 0)) || !data) {
        return false;
    }
    m_cursor = static_cast<std::uint8_t*>(data);
    // With capacity 100 and firstVertex 96, four vertices or 112 bytes remain. addVertex measures
    // its room against this end.
    m_cursorEnd = m_cursor + static_cast<std::size_t>(m_capacity - firstVertex) * k2DVertexBytes;
    return true;
}

void CDX92DStreamset::unlock() {
    if (!m_cursor) return;
    if (m_buffer) m_buffer->Unlock();
    // Clearing the cursor marks the set as unlocked: addVertex then does nothing and lock is
    // allowed again.
    m_cursor = nullptr;
    m_cursorEnd = nullptr;
}

void CDX92DStreamset::addVertex(float x, float y, float u, float v, std::uint32_t color, float z) {
    // Nothing past the locked range is written.
    if (!m_cursor || m_cursorEnd - m_cursor < static_cast<std::ptrdiff_t>(k2DVertexBytes)) return;
    // The offsets are subtracted from x and y only, and the fourth component is fixed at 1.
    const float position[4] = {x - m_offsetX, y - m_offsetY, z, 1.0f};
    // Swaps the lowest and third bytes and keeps the other two: 0x80112233 becomes 0x80332211.
    const std::uint32_t d3dColor =
        (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
    const float uv[2] = {u, v};
    // The vertex is position at 0, colour at 16 and texture coordinates at 20, 28 bytes in all.
    // This has to agree with k2DVertexBytes, by which the cursor advances.
    std::memcpy(m_cursor, position, 16);
    std::memcpy(m_cursor + 16, &d3dColor, 4);
    std::memcpy(m_cursor + 20, uv, 8);
    m_cursor += k2DVertexBytes;
}

// ---- Texture contexts -------------------------------------------------------------------------

void S_DX9_GD_TEX_CTX_LIST::onFinalRelease() {
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

void CDX9TexContext::onFinalRelease() {
    if (CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance()) device->releaseResource(this);
}

CDX9TexContext* CDX9TexContext::clone() const {
    CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance();
    if (!device) return nullptr;
    CDX9TexContext* copy = device->createTexContext(m_count, m_list);
    if (!copy) return nullptr;
    // Copies the pointers as they stand now, so a slot that was pointed at another record stays
    // that way in the copy. The records themselves are shared, and no reference is added for them
    // here.
    for (std::uint32_t i = 0; i < m_count; ++i) copy->m_textures[i] = m_textures[i];
    return copy;
}

// Unlike clone, ignores the source's current pointers and points each slot at the list's own
// record again.
CDX9TexContext* CDX9TexContext::cloneFromList() const {
    CDX9GraphicsDevice* device = CDX9GraphicsDevice::instance();
    if (!device) return nullptr;
    CDX9TexContext* copy = device->createTexContext(m_count, m_list);
    if (!copy) return nullptr;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        // Slots beyond the list's records, or all slots when there is no list, become null.
        const bool inList = m_list && m_list->m_records && i < m_list->m_count;
        copy->m_textures[i] = inList ? &m_list->m_records[i] : nullptr;
    }
    return copy;
}

// On false, data and size are left untouched. On success data points into the chain itself, so it
// is valid only as long as the chain's memory.
bool findTaggedRecord(const S_DX9_GD_TEXTURE* owner, std::uint16_t key, const void** data,
                      std::uint32_t* size) {
    if (!owner || !owner->taggedRecords) return false;
    const auto* record = static_cast<const std::uint8_t*>(owner->taggedRecords);
    // The walk ends only at a match or at a record whose last byte is not zero, so every chain has
    // to carry that mark on its final record. The key is tested first, so the final record can
    // match too.
    for (;;) {
        std::uint16_t recordKey;
        std::memcpy(&recordKey, record, 2);
        const std::uint8_t words = record[2];
        const std::uint8_t last = record[3];
        if (recordKey == key) {
            if (data) *data = record + 4;
            if (size) *size = words * 4u;
            return true;
        }
        if (last) return false;
        // Steps over the four header bytes and the payload: a record with 2 words is 12 bytes
        // long, one with 0 words is 4.
        record += 4 + words * 4u;
    }
}

const void* getTextureUserData(const S_DX9_GD_TEXTURE* texture, CDX9GraphicsDevice* /*device*/,
                               std::uint32_t kind, std::uint32_t* size) {
    const void* data = nullptr;
    std::uint32_t bytes = 0;
    // Keys have 16 bits. Without the range check the cast would turn kind 0x10003 into key 3 and
    // return the wrong record.
    if (kind > 0xFFFF ||
        !findTaggedRecord(texture, static_cast<std::uint16_t>(kind), &data, &bytes))
        return nullptr;
    if (size) *size = bytes;
    return data;
}

float getTextureUserFloat(const S_DX9_GD_TEXTURE* texture, CDX9GraphicsDevice* device,
                          std::uint32_t kind, float fallback) {
    std::uint32_t bytes = 0;
    const void* data = getTextureUserData(texture, device, kind, &bytes);
    // A record with a word count of 0 is found but has no payload to read, so it also yields the
    // fallback.
    if (!data || bytes < 4) return fallback;
    float value;
    std::memcpy(&value, data, 4);
    return value;
}

std::int32_t getTextureUserInt(const S_DX9_GD_TEXTURE* texture, CDX9GraphicsDevice* device,
                               std::uint32_t kind, std::int32_t fallback) {
    std::uint32_t bytes = 0;
    const void* data = getTextureUserData(texture, device, kind, &bytes);
    if (!data || bytes < 4) return fallback;
    std::int32_t value;
    std::memcpy(&value, data, 4);
    return value;
}

// ---- Vertex-declaration cache ------------------------------------------------------------------

namespace {
constexpr std::uint32_t kMaxElements = 16;
// Blend matrices needed by blend indices of the float types FLOAT1..FLOAT4.
constexpr std::uint32_t kBlendMatricesByType[4] = {2, 3, 4, 4};
constexpr std::uint8_t kBlendIndicesUsage = 2;
}  // namespace

// Answers a declaration with one reference added for the caller, either from the cache or newly
// made. The device lock is held from the search to the insertion, so two threads asking for the
// same elements cannot both create one. Null means bad arguments, an unsupported element, or a
// failed allocation or creation.
CDX9VertexDeclaration* CDX9GraphicsDevice::getVertexDeclaration(
    const S_DX9_GD_VERTEX_ELEMENT* elements, std::uint32_t count) {
    if (count > kMaxElements || (!elements && count > 0)) return nullptr;
    const std::int32_t hash = CDX9VertexDeclaration::hashElements(elements, count);
    enterLock();
    for (CDX9VertexDeclaration* cached = m_declarations; cached; cached = cached->m_next) {
        if (cached->m_hash == hash && cached->madeFrom(elements, count)) {
            // addRef takes the device lock a second time on this thread. Counting before leaving
            // the lock keeps another thread's release from destroying the entry in between.
            cached->addRef();
            leaveLock();
            return cached;
        }
    }
    d3d9::D3DVERTEXELEMENT9 list[kMaxElements + 1];
    std::uint32_t streamsUsed = 0;
    std::uint32_t blendMatrices = 0;
    // Cached declarations are still handed out without a Direct3D device; only making a new one
    // needs it.
    bool ok = m_device != nullptr;
    for (std::uint32_t i = 0; ok && i < count; ++i) {
        const S_DX9_GD_VERTEX_ELEMENT& e = elements[i];
        const std::uint8_t type = e.type < 31 ? kDeclTypes[e.type] : kNoType;
        const std::uint8_t usage = e.usage < 14 ? kDeclUsages[e.usage] : kNoType;
        // The first unsupported element ends the loop. Its entry is still written to list, but ok
        // is then false and nothing is created from it.
        ok = type != kNoType && usage != kNoType && e.stream < 16;
        list[i] = {e.stream, e.offset, type, 0, usage, e.usageIndex};
        // Masking the stream keeps the shift in range even for an element that was just refused.
        streamsUsed |= 1u << (e.stream & 15);
        if (e.usage == kBlendIndicesUsage && e.type < 4) {
            // Codes 0 to 3 index the table, so code 1 needs 3 matrices. If several elements have
            // this usage, the last one with such a type decides.
            blendMatrices = kBlendMatricesByType[e.type];
        }
    }
    CDX9VertexDeclaration* declaration = nullptr;
    void* memory = ok ? allocateZeroed(sizeof(CDX9VertexDeclaration)) : nullptr;
    if (memory) {
        list[count] = d3d9::D3DDECL_END();
        declaration = new (memory) CDX9VertexDeclaration();
        if (d3d9::FAILED(m_device->CreateVertexDeclaration(list, &declaration->m_declaration)) ||
            !declaration->m_declaration) {
            // The wrapper was never put in the cache or given out, so it is destroyed and freed
            // directly instead of through release.
            declaration->m_declaration = nullptr;
            declaration->~CDX9VertexDeclaration();
            deallocate(memory);
            declaration = nullptr;
        }
    }
    if (declaration) {
        // Turns the bit mask into an ascending list: streams 0 and 2 give mask 5 and the list 0,
        // 2, 255 and so on. With all 16 streams in use there is no 255, so a reader also has to
        // stop at 16.
        std::uint32_t n = 0;
        for (std::uint8_t stream = 0; stream < 16; ++stream) {
            if (streamsUsed & (1u << stream)) declaration->m_streams[n++] = stream;
        }
        for (; n < 16; ++n) declaration->m_streams[n] = 255;
        // When the elements need more blend matrices than the device's limit, every stream used is
        // marked; otherwise the mask stays 0.
        if (blendMatrices > m_blendMatrixLimit) declaration->m_softwareMask = streamsUsed;
        declaration->m_hash = hash;
        declaration->m_elementCount = count;
        // The caller's own elements are kept, not the translated list, because madeFrom compares
        // against them on later lookups.
        if (count > 0) std::memcpy(declaration->m_elements, elements, count * sizeof *elements);
        // This is the caller's reference. The cache holds none of its own, so the entry leaves the
        // list when the last user releases it.
        declaration->addRef();
        declaration->m_next = m_declarations;
        m_declarations = declaration;
    }
    leaveLock();
    return declaration;
}

// The given declaration is only read and keeps its references. The joined elements go through the
// cache, so the result may be an existing declaration and has to be released by the caller.
CDX9VertexDeclaration* CDX9GraphicsDevice::extendVertexDeclaration(
    CDX9VertexDeclaration* declaration, const S_DX9_GD_VERTEX_ELEMENT* extra, std::uint32_t count) {
    S_DX9_GD_VERTEX_ELEMENT all[kMaxD3DElements];
    const std::uint32_t existing =
        declaration ? static_cast<std::uint32_t>(declaration->getElements(all)) : 0;
    // Testing count alone first keeps the sum from wrapping for a huge count. With 5 existing
    // elements, 11 more are accepted and 12 are refused.
    if (count > kMaxElements || existing + count > kMaxElements || (!extra && count > 0)) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i) all[existing + i] = extra[i];
    return getVertexDeclaration(all, existing + count);
}

// ---- Release through the device ---------------------------------------------------------------

void CDX9GraphicsDevice::unlinkSurface(CDX9Surface* surface) { unlinkFrom(m_surfaces, surface); }

void CDX9GraphicsDevice::releaseResource(CDX9Surface* surface) {
    // This test has to come first: an owned surface is part of its texture's array, so it must be
    // neither unlinked nor freed on its own.
    if (surface->m_owned) {
        surface->addRef();  // lives as long as its texture
        return;
    }
    enterLock();
    if (surface->m_listed) unlinkSurface(surface);
    leaveLock();
    releaseD3D(surface->m_surface);
    surface->~CDX9Surface();
    deallocate(surface);
}

void CDX9GraphicsDevice::releaseResource(CDX9Texture* texture) {
    if (texture->m_listed) {
        enterLock();
        // Listed cubes are kept in a list of their own, so the kind in the descriptor has to be
        // the one the texture was listed under.
        if (texture->m_record.kind() == TEXTURE_KIND_CUBE) {
            unlinkFrom(m_renderCubeTextures, texture);
        } else {
            unlinkFrom(m_renderTextures, texture);
        }
        leaveLock();
    }
    // The level surfaces hold references on the texture: they go first.
    const std::uint32_t surfaces = texture->surfaceCount();
    // The wrappers are torn down directly, since releasing an owned surface would only put its
    // count back to 1. The array is not given back separately.
    for (std::uint32_t i = 0; i < surfaces; ++i) {
        CDX9Surface& s = texture->m_surfaces[i];
        releaseD3D(s.m_surface);
        s.~CDX9Surface();
    }
    texture->m_surfaces = nullptr;
    releaseD3D(texture->m_record.texture);
    texture->~CDX9Texture();
    deallocate(texture);
}

void CDX9GraphicsDevice::releaseResource(CDX9VertexStream* stream) {
    // The usage word alone decides whether the stream is looked for in the list, so its kind bits
    // must not change while the stream lives. Other bits do not matter: 0x81 is still dynamic.
    if (stream->isDynamic()) {
        enterLock();
        unlinkFrom(m_vertexStreams, stream);
        leaveLock();
    }
    releaseD3D(stream->m_buffer);
    stream->~CDX9VertexStream();
    deallocate(stream);
}

void CDX9GraphicsDevice::releaseResource(CDX9IndexStream* stream) {
    if (stream->isDynamic()) {
        enterLock();
        unlinkFrom(m_indexStreams, stream);
        leaveLock();
    }
    releaseD3D(stream->m_buffer);
    stream->~CDX9IndexStream();
    deallocate(stream);
}

void CDX9GraphicsDevice::releaseResource(CDX92DStreamset* set) {
    if (set->m_usage == 1) {
        enterLock();
        unlinkFrom(m_streamSets, set);
        leaveLock();
    }
    // A set released while still locked has its buffer unlocked before the buffer is released.
    if (set->m_cursor && set->m_buffer) set->m_buffer->Unlock();
    set->m_cursor = nullptr;
    releaseD3D(set->m_buffer);
    set->~CDX92DStreamset();
    deallocate(set);
}

void CDX9GraphicsDevice::releaseResource(CDX9VertexDeclaration* declaration) {
    enterLock();
    // The entry has to leave the cache before its Direct3D object goes, or a later lookup could
    // find it. When reached from CDX9VertexDeclaration::release, the outer lock is held until the
    // destruction is finished.
    unlinkFrom(m_declarations, declaration);
    leaveLock();
    releaseD3D(declaration->m_declaration);
    declaration->~CDX9VertexDeclaration();
    deallocate(declaration);
}

void CDX9GraphicsDevice::releaseResource(CDX9ShaderConstTable* shader) {
    // The shared base has no shader pointer, so the casts find which of the two classes this is;
    // the other cast gives null.
    if (auto* vertex = dynamic_cast<CDX9HLVertexShader*>(shader)) releaseD3D(vertex->m_shader);
    if (auto* pixel = dynamic_cast<CDX9HLPixelShader*>(shader)) releaseD3D(pixel->m_shader);
    releaseD3D(shader->m_constants);
    releaseD3D(shader->m_device);
    shader->~CDX9ShaderConstTable();
    deallocate(shader);
}

void CDX9GraphicsDevice::releaseResource(CDX9TexContext* context) {
    if (context->m_list) {
        S_DX9_GD_TEX_CTX_LIST* list = context->m_list;
        context->m_list = nullptr;
        // If this was the last reference, the call runs on into releaseResource for the list,
        // which frees the records that the context's pointers refer to.
        list->release();
    }
    context->~CDX9TexContext();
    deallocate(context);
}

void CDX9GraphicsDevice::releaseResource(S_DX9_GD_TEX_CTX_LIST* list) {
    for (std::uint32_t i = 0; list->m_records && i < list->m_count; ++i) {
        releaseD3D(list->m_records[i].texture);
    }
    enterLock();
    // A list without a predecessor is either the head, which then moves on, or not linked at all,
    // in which case the head must stay as it is.
    if (list->m_prev) {
        list->m_prev->m_next = list->m_next;
    } else if (m_texContextLists == list) {
        m_texContextLists = list->m_next;
    }
    if (list->m_next) list->m_next->m_prev = list->m_prev;
    list->m_prev = nullptr;
    list->m_next = nullptr;
    leaveLock();
    list->~S_DX9_GD_TEX_CTX_LIST();
    deallocate(list);
}

}  // namespace mgfx
