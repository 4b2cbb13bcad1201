// Reference counting, surfaces, textures, buffers and declarations of the Direct3D 9 stand-in.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/pixels.h"

namespace d3d9 {

namespace {
// Implements reference-counted Direct3D resources whose pixels and bytes live in ordinary memory,
// while an optional back end may hold its own copy of them. Textures build and own their surfaces,
// and those surfaces pass reference counting on to the texture, so both live and die together.
// Surfaces put off whole-surface clears and back end fetches until the bytes are needed; readBytes
// and settle are the two ways to bring the bytes up to date. Locks check their arguments, then ask
// the device's script whether to fail, and only then hand out a pointer. Surfaces and buffers draw
// their change numbers from one shared counter.
std::atomic<unsigned> nextId{1};
std::atomic<std::size_t> liveObjects{0};

// Returns the length of the full mip chain when the caller asks for 0 levels or for more than
// exist. The largest side decides: 256 x 64 halves 256 eight times, so the full chain has 9
// levels.
UINT levelCount(UINT levels, UINT width, UINT height, UINT depth) {
    UINT full = 1;
    UINT size = std::max({width, height, depth});
    while (size > 1) {
        size >>= 1;
        ++full;
    }
    return (levels == 0 || levels > full) ? full : levels;
}

// A side halves with each level, rounding down, but stays at least 1: an 8 x 2 texture has levels
// 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
UINT levelSize(UINT size, UINT level) { return std::max(1u, size >> level); }

// Render targets and depth buffers are refused in whatever pool they are; the default pool needs
// dynamic usage as well.
bool lockableTexture(D3DPOOL pool, DWORD usage) {
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return false;
    return pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC) != 0;
}
}  // namespace

// The bytes start as zeros. A size of 0 still allocates one byte, so a null pointer from calloc
// can only mean that memory ran out.
ResourceBytes::ResourceBytes(std::size_t size)
    : data_(static_cast<std::uint8_t*>(std::calloc(size != 0 ? size : 1, 1))), size_(size) {
    if (data_ == nullptr) throw std::bad_alloc();
}

// The source is left with a null pointer and size 0, so its destructor frees nothing and the bytes
// keep a single owner.
ResourceBytes::ResourceBytes(ResourceBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ResourceBytes& ResourceBytes::operator=(ResourceBytes&& other) noexcept {
    // Without this test a self-move would free the very bytes it is about to keep.
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ResourceBytes::~ResourceBytes() { std::free(data_); }

// Ids come from one counter for all objects, so unlike an address an id does not come back when an
// object is deleted.
IUnknown::IUnknown() : id_(nextId.fetch_add(1)) { liveObjects.fetch_add(1); }
IUnknown::~IUnknown() { liveObjects.fetch_sub(1); }

std::size_t liveObjectCount() { return liveObjects.load(); }

// Returns the count after the increment. Relaxed order is enough, because a caller adding a
// reference already holds one.
ULONG IUnknown::AddRef() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }

// The thread that drops the last reference sees every write made before the others let go.
ULONG IUnknown::Release() {
    // The new count is kept in a local because the object may be gone after the delete; nothing
    // below may touch a member.
    ULONG left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

IDirect3DResource9::IDirect3DResource9(std::shared_ptr<DeviceState> device, D3DPOOL pool,
                                       DWORD usage)
    : device_(std::move(device)), pool_(pool), usage_(usage) {}

// The guard lives only inside the body, so it is released before device_ is destroyed and may drop
// the last hold on the device state.
IDirect3DResource9::~IDirect3DResource9() {
    DeviceCallGuard guard(*device_);
    // Only a resource that markCounted added is taken off, so one deleted before it was counted
    // leaves the total right.
    if (counted_) --device_->defaultPoolResources;
}

// Adds a default pool resource to the device's total once; further calls and other pools change
// nothing. The destructor undoes it through counted_.
void IDirect3DResource9::markCounted() {
    DeviceCallGuard guard(*device_);
    if (!counted_ && pool_ == D3DPOOL_DEFAULT) {
        counted_ = true;
        ++device_->defaultPoolResources;
    }
}

// ---------------------------------------------------------------------------------------------

IDirect3DSurface9::IDirect3DSurface9(std::shared_ptr<DeviceState> device, UINT width, UINT height,
                                     D3DFORMAT format, D3DPOOL pool, DWORD usage,
                                     D3DMULTISAMPLE_TYPE ms, bool lockable, IUnknown* container,
                                     UINT pitchPadding)
    : IDirect3DResource9(std::move(device), pool, usage),
      width_(width),
      height_(height),
      format_(format),
      multiSample_(ms),
      lockable_(lockable),
      container_(container),
      pitch_(rowPitch(format, width) + pitchPadding),
      data_(static_cast<std::size_t>(pitch_) * rowCount(format, height)),
      generation_(nextSurfaceGeneration()) {}

// This body runs before data_ is freed, so the image passed to the back end still carries the
// address it may know the surface by.
IDirect3DSurface9::~IDirect3DSurface9() {
    // The back end may hold a copy, or a texture made from these bytes: their address may be
    // handed out again.
    if (device_->backend) device_->backend->drop(imageOfSurface(this));
}

// Numbers are handed out once across all surfaces and buffers, so an equal number means the same
// object in the same state of change. Relaxed order will do, since only uniqueness matters.
std::uint64_t nextSurfaceGeneration() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Describes the surface without copying it: bits points into the surface's own storage and lasts
// no longer than that. It does not apply pending clears or fetch newer pixels; bringBack relies on
// it, so calling readBytes here would recurse.
raster::Image imageOfSurface(IDirect3DSurface9* s) {
    raster::Image image;
    image.bits = s->data_.data();
    image.pitch = s->pitch();
    image.width = s->width();
    image.height = s->height();
    image.format = s->format();
    return image;
}

// Does nothing unless the back end's pixels are newer than data_. Pending clears stay pending.
void IDirect3DSurface9::bringBack() {
    if (!backendNewer_) return;
    backendNewer_ = false;
    if (device_->backend) device_->backend->fetch(imageOfSurface(this));
}

void IDirect3DSurface9::dropBackendCopy() {
    // Newer pixels must be fetched before the drop below, or they would be lost with the back
    // end's copy.
    bringBack();
    if (!backendHeld_) return;
    backendHeld_ = false;
    if (device_->backend) device_->backend->drop(imageOfSurface(this));
}

// Gives bytes that are up to date for reading. With no clear pending, the back end's copy and the
// generation both stay as they are, so a plain read does not make copies stale.
const std::uint8_t* IDirect3DSurface9::readBytes() {
    bringBack();
    // settle also drops the back end's copy and changes the generation, so it is called only when
    // a clear really has to be written.
    if (pendingFlags_ != 0) settle();
    return data_.data();
}

// A surface inside a texture has no count of its own in use: references to it keep the whole
// texture alive, and so its sibling levels too.
ULONG IDirect3DSurface9::AddRef() { return container_ ? container_->AddRef() : IUnknown::AddRef(); }

ULONG IDirect3DSurface9::Release() {
    // Releasing the last reference through a level deletes the container, and that deletes this
    // surface.
    return container_ ? container_->Release() : IUnknown::Release();
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) const {
    DeviceCallGuard guard(*device_);
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {format_, D3DRTYPE_SURFACE, usage_, pool_, multiSample_, 0, width_, height_};
    return D3D_OK;
}

HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    DeviceCallGuard guard(*device_);
    // Recorded before any check, so the flags of a refused lock are kept too.
    lastLockFlags_ = flags;
    if (!locked || !lockable_ || locked_) return D3DERR_INVALIDCALL;
    std::size_t offset = 0;
    if (rect) {
        // The signed tests come first, so the casts below never see a negative number. Empty and
        // inverted rectangles are refused.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
            rect->top >= rect->bottom || static_cast<UINT>(rect->right) > width_ ||
            static_cast<UINT>(rect->bottom) > height_)
            return D3DERR_INVALIDCALL;
        auto left = static_cast<UINT>(rect->left);
        auto top = static_cast<UINT>(rect->top);
        if (isBlockCompressed(format_)) {
            // Blocks cover 4 x 4 pixels, so a lock can only start on a block corner.
            if (left % 4 || top % 4) return D3DERR_INVALIDCALL;
            // Rows here are rows of blocks. For DXT1 with left 8, top 4 and a pitch of 64, the
            // offset is 1 * 64 + 2 * 8 = 80.
            offset = static_cast<std::size_t>(top / 4) * pitch_ +
                     (left / 4) * (format_ == D3DFMT_DXT1 ? 8u : 16u);
        } else {
            // With 32 bits per pixel, left 3, top 2 and a pitch of 64, the offset is 128 + 12 =
            // 140.
            offset = static_cast<std::size_t>(top) * pitch_ + left * formatBits(format_) / 8;
        }
    }
    // Asked after the arguments have passed and before any state changes, so a failure from the
    // script leaves the surface unlocked and its clears pending.
    if (HRESULT hr = device_->script->take(Op::Lock); FAILED(hr)) return hr;
    // A read-only lock can keep the back end's copy. Any other lock may write through the pointer,
    // so settle drops that copy and gives the surface a new generation beforehand.
    if (flags & D3DLOCK_READONLY)
        readBytes();
    else
        settle();
    locked->Pitch = static_cast<std::int32_t>(pitch_);
    locked->pBits = data_.data() + offset;
    locked_ = true;
    return D3D_OK;
}

HRESULT IDirect3DSurface9::UnlockRect() {
    DeviceCallGuard guard(*device_);
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

// Remembers a clear of the whole surface instead of writing it; settle fills the bytes later.
// Repeated clears thus cost one fill: two colour clears in a row leave only the second colour.
void IDirect3DSurface9::clearWhole(DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    const DWORD depthFlags = D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    // A colour and a depth clear write in their own order: never hold both kinds at once.
    if (((flags & D3DCLEAR_TARGET) && (pendingFlags_ & depthFlags)) ||
        ((flags & depthFlags) && (pendingFlags_ & D3DCLEAR_TARGET)))
        settle();
    // A later clear of a channel replaces an earlier one; the channels it leaves keep theirs.
    pendingFlags_ |= flags & (D3DCLEAR_TARGET | depthFlags);
    // Each value is stored only with its own flag, so a depth clear followed by a stencil clear
    // keeps the earlier depth.
    if (flags & D3DCLEAR_TARGET) pendingColor_ = color;
    if (flags & D3DCLEAR_ZBUFFER) pendingZ_ = z;
    if (flags & D3DCLEAR_STENCIL) pendingStencil_ = stencil;
}

// Prepares the bytes for being written: fetches newer pixels, drops the back end's copy, takes a
// new generation and writes any pending clear.
void IDirect3DSurface9::settle() {
    // Must come before the fills. Pixels fetched afterwards would overwrite the clear.
    dropBackendCopy();
    // Changes even when no clear is pending, because a caller that settles may go on to write.
    generation_ = nextSurfaceGeneration();
    if (pendingFlags_ == 0) return;
    const DWORD flags = pendingFlags_;
    pendingFlags_ = 0;
    const RECT whole{0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)};
    // clearWhole never leaves colour and depth flags pending together, so at most one of the two
    // fills runs.
    if (flags & D3DCLEAR_TARGET) fillColor(data_.data(), pitch_, format_, whole, pendingColor_);
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
        fillDepth(data_.data(), pitch_, format_, whole, flags, pendingZ_, pendingStencil_);
}

// ---------------------------------------------------------------------------------------------

IDirect3DBaseTexture9::IDirect3DBaseTexture9(std::shared_ptr<DeviceState> device, UINT levels,
                                             D3DPOOL pool, DWORD usage)
    : IDirect3DResource9(std::move(device), pool, usage), levels_(levels) {}

IDirect3DTexture9::IDirect3DTexture9(std::shared_ptr<DeviceState> device, UINT width, UINT height,
                                     UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : IDirect3DBaseTexture9(device, levelCount(levels, width, height, 1), pool, usage) {
    // The base class got a copy of device rather than a moved one, because each surface below
    // needs it too.
    const UINT padding = device_->script->pitchPadding;
    try {
        // With the room reserved, push_back cannot fail after new has succeeded, so no surface can
        // be lost between the two.
        surfaces_.reserve(levels_);
        for (UINT i = 0; i < levels_; ++i)
            surfaces_.push_back(new IDirect3DSurface9(
                device, levelSize(width, i), levelSize(height, i), format, pool, usage,
                D3DMULTISAMPLE_NONE, lockableTexture(pool, usage), this, padding));
    } catch (const std::bad_alloc&) {
        // The destructor does not run for an object whose constructor throws, so the surfaces made
        // so far are deleted here.
        for (IDirect3DSurface9* s : surfaces_) delete s;
        throw;
    }
}

IDirect3DTexture9::~IDirect3DTexture9() {
    DeviceCallGuard guard(*device_);
    // Deleted directly: Release on a level would go to this texture's own count instead.
    for (IDirect3DSurface9* s : surfaces_) delete s;
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
    DeviceCallGuard guard(*device_);
    return level < levels_ ? surfaces_[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    DeviceCallGuard guard(*device_);
    if (!surface || level >= levels_) return D3DERR_INVALIDCALL;
    *surface = surfaces_[level];
    // The reference is taken on the texture, and the caller gives it back by releasing the
    // surface, which forwards to the same count.
    AddRef();
    return D3D_OK;
}

HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                    DWORD flags) {
    DeviceCallGuard guard(*device_);
    return level < levels_ ? surfaces_[level]->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DTexture9::UnlockRect(UINT level) {
    DeviceCallGuard guard(*device_);
    return level < levels_ ? surfaces_[level]->UnlockRect() : D3DERR_INVALIDCALL;
}

IDirect3DCubeTexture9::IDirect3DCubeTexture9(std::shared_ptr<DeviceState> device, UINT edge,
                                             UINT levels, DWORD usage, D3DFORMAT format,
                                             D3DPOOL pool)
    : IDirect3DBaseTexture9(device, levelCount(levels, edge, edge, 1), pool, usage) {
    const UINT padding = device_->script->pitchPadding;
    try {
        // Six faces per level, stored level by level; face() depends on this order.
        surfaces_.reserve(static_cast<std::size_t>(levels_) * 6);
        for (UINT i = 0; i < levels_; ++i)
            for (int f = 0; f < 6; ++f)
                surfaces_.push_back(new IDirect3DSurface9(
                    device, levelSize(edge, i), levelSize(edge, i), format, pool, usage,
                    D3DMULTISAMPLE_NONE, lockableTexture(pool, usage), this, padding));
    } catch (const std::bad_alloc&) {
        // As in the 2D texture, a constructor that throws has to delete its own surfaces.
        for (IDirect3DSurface9* s : surfaces_) delete s;
        throw;
    }
}

IDirect3DCubeTexture9::~IDirect3DCubeTexture9() {
    DeviceCallGuard guard(*device_);
    for (IDirect3DSurface9* s : surfaces_) delete s;
}

// Returns null for a level or face out of range, which the callers turn into an error. Level 2,
// face value 3 is surface 2 * 6 + 3 = 15.
IDirect3DSurface9* IDirect3DCubeTexture9::face(D3DCUBEMAP_FACES face, UINT level) const {
    if (level >= levels_ || face > D3DCUBEMAP_FACE_NEGATIVE_Z) return nullptr;
    return surfaces_[level * 6 + face];
}

HRESULT IDirect3DCubeTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
    DeviceCallGuard guard(*device_);
    // The six faces of a level are created alike, so one can describe them all.
    IDirect3DSurface9* s = face(D3DCUBEMAP_FACE_POSITIVE_X, level);
    return s ? s->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DCubeTexture9::GetCubeMapSurface(D3DCUBEMAP_FACES f, UINT level,
                                                 IDirect3DSurface9** surface) {
    DeviceCallGuard guard(*device_);
    IDirect3DSurface9* s = face(f, level);
    if (!s || !surface) return D3DERR_INVALIDCALL;
    *surface = s;
    // As with GetSurfaceLevel, the caller's reference is held on the texture.
    AddRef();
    return D3D_OK;
}

HRESULT IDirect3DCubeTexture9::LockRect(D3DCUBEMAP_FACES f, UINT level, D3DLOCKED_RECT* locked,
                                        const RECT* rect, DWORD flags) {
    DeviceCallGuard guard(*device_);
    IDirect3DSurface9* s = face(f, level);
    return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DCubeTexture9::UnlockRect(D3DCUBEMAP_FACES f, UINT level) {
    DeviceCallGuard guard(*device_);
    IDirect3DSurface9* s = face(f, level);
    return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

IDirect3DVolumeTexture9::IDirect3DVolumeTexture9(std::shared_ptr<DeviceState> device, UINT width,
                                                 UINT height, UINT depth, UINT levels, DWORD usage,
                                                 D3DFORMAT format, D3DPOOL pool)
    : IDirect3DBaseTexture9(std::move(device), levelCount(levels, width, height, depth), pool,
                            usage),
      format_(format) {
    // Unlike the other textures, levels here own their bytes by value, so a failed allocation
    // cleans up after itself without a catch.
    const UINT padding = device_->script->pitchPadding;
    volumeLevels_.reserve(levels_);
    for (UINT i = 0; i < levels_; ++i) {
        // Depth halves along with width and height, so deeper levels also have fewer slices.
        const UINT w = levelSize(width, i), h = levelSize(height, i), d = levelSize(depth, i);
        // Padding is added to each row and once more to each slice. With 64-byte rows, 8 rows and
        // a padding of 16, the row pitch is 80 and the slice pitch 80 * 8 + 16 = 656.
        const UINT row = rowPitch(format, w) + padding;
        const UINT slice = row * rowCount(format, h) + padding;
        volumeLevels_.push_back(
            Level{w, h, d, row, slice, false, ResourceBytes(std::size_t{slice} * d)});
    }
}

// Locks one level, or a box inside it. The flags are only recorded, and each level has its own
// lock state, so different levels may be locked at once.
HRESULT IDirect3DVolumeTexture9::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box,
                                         DWORD flags) {
    DeviceCallGuard guard(*device_);
    lastLockFlags_ = flags;
    if (level >= levels_ || !locked || !lockableTexture(pool_, usage_)) return D3DERR_INVALIDCALL;
    Level& l = volumeLevels_[level];
    if (l.locked || isBlockCompressed(format_)) return D3DERR_INVALIDCALL;
    std::size_t offset = 0;
    if (box) {
        // The box's fields are unsigned, so ordering and upper limits are enough. Right, Bottom
        // and Back are exclusive and may equal the level's size.
        if (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back ||
            box->Right > l.width || box->Bottom > l.height || box->Back > l.depth)
            return D3DERR_INVALIDCALL;
        // With a slice pitch of 512, a row pitch of 64 and 32-bit pixels, Front 1, Top 2, Left 3
        // gives 512 + 128 + 12 = 652.
        offset = static_cast<std::size_t>(box->Front) * l.slicePitch +
                 static_cast<std::size_t>(box->Top) * l.rowPitch +
                 box->Left * formatBits(format_) / 8;
    }
    if (HRESULT hr = device_->script->take(Op::Lock); FAILED(hr)) return hr;
    locked->RowPitch = static_cast<std::int32_t>(l.rowPitch);
    locked->SlicePitch = static_cast<std::int32_t>(l.slicePitch);
    locked->pBits = l.data.data() + offset;
    l.locked = true;
    return D3D_OK;
}

HRESULT IDirect3DVolumeTexture9::UnlockBox(UINT level) {
    DeviceCallGuard guard(*device_);
    if (level >= levels_ || !volumeLevels_[level].locked) return D3DERR_INVALIDCALL;
    volumeLevels_[level].locked = false;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------

IDirect3DBuffer9::IDirect3DBuffer9(std::shared_ptr<DeviceState> device, UINT length, DWORD usage,
                                   D3DPOOL pool)
    : IDirect3DResource9(std::move(device), pool, usage),
      data_(length),
      version_(nextSurfaceGeneration()) {}

IDirect3DBuffer9::~IDirect3DBuffer9() {
    // Buffers are known to the back end by id rather than by address.
    if (device_->backend) device_->backend->dropBuffer(id());
}

// Hands out a pointer to part of the buffer; one lock at a time. A size of 0 means everything from
// offset to the end.
HRESULT IDirect3DBuffer9::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    DeviceCallGuard guard(*device_);
    if (!data || locked_ || offset > data_.size()) return D3DERR_INVALIDCALL;
    if (size == 0) size = static_cast<UINT>(data_.size()) - offset;
    // Subtracting is sound because offset was checked first, while offset + size could wrap. In a
    // 100-byte buffer, offset 60 with size 50 fails because 50 > 40.
    if (size > data_.size() - offset) return D3DERR_INVALIDCALL;
    if (HRESULT hr = device_->script->take(Op::Lock); FAILED(hr)) {
        *data = nullptr;
        return hr;
    }
    *data = data_.data() + offset;
    locked_ = true;
    // Recorded only for a lock that succeeds, unlike in the surfaces.
    lastLockFlags_ = flags;
    writing_ = (flags & D3DLOCK_READONLY) == 0;
    // A writing lock changes the version here and again in Unlock, so a copy taken while the
    // buffer was locked does not pass for the finished contents. Read-only locks leave it alone.
    if (writing_) version_ = nextSurfaceGeneration();
    return D3D_OK;
}

HRESULT IDirect3DBuffer9::Unlock() {
    DeviceCallGuard guard(*device_);
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (writing_) version_ = nextSurfaceGeneration();
    writing_ = false;
    return D3D_OK;
}

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(std::shared_ptr<DeviceState> device, UINT length,
                                               DWORD usage, DWORD fvf, D3DPOOL pool)
    : IDirect3DBuffer9(std::move(device), length, usage, pool), fvf_(fvf) {}

IDirect3DIndexBuffer9::IDirect3DIndexBuffer9(std::shared_ptr<DeviceState> device, UINT length,
                                             DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : IDirect3DBuffer9(std::move(device), length, usage, pool), format_(format) {}

IDirect3DVertexDeclaration9::IDirect3DVertexDeclaration9(
    platform::CrtVector<D3DVERTEXELEMENT9> elements)
    : elements_(std::move(elements)) {}

// With a null array only the count is reported. The count includes the end marker that
// CreateVertexDeclaration stores, and the array must have room for that many, since *count is not
// read as a capacity.
HRESULT IDirect3DVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* elements,
                                                    UINT* count) const {
    if (!count) return D3DERR_INVALIDCALL;
    if (elements) std::copy(elements_.begin(), elements_.end(), elements);
    *count = static_cast<UINT>(elements_.size());
    return D3D_OK;
}

}  // namespace d3d9
