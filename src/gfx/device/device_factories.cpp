// The device's resource factories, creation hooks and format checks.
#include <cstring>
#include <new>

#include "gfx/device/device_detail.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {

using detail::k2DVertexBytes;
using detail::releaseD3D;

namespace {

// Creates the device's Direct3D resources and wraps them in objects allocated from the device.
// Buffer, surface and texture factories fill an argument block and go through callHook to a
// replaceable hook, whose result madeObject turns into an owned pointer or null. Shaders and
// texture contexts are made without hooks. A finished wrapper is returned with one reference for
// the caller, and if its Direct3D object cannot be made, everything built so far is freed and null
// is returned. Dynamic streams and stream sets, render textures and listed surfaces also join
// lists of the device, changed under its lock.
constexpr d3d9::DWORD kDynamicWriteOnly = d3d9::D3DUSAGE_DYNAMIC | d3d9::D3DUSAGE_WRITEONLY;
constexpr d3d9::DWORD kIndexUsage = 0x40;
constexpr std::uint32_t kMaxTextureSize = 0xFFFF;  // sizes are kept in 16 bits

// The object a creation call made, or null (releasing what a failing call still handed out).
template <class T>
T* madeObject(d3d9::HRESULT hr, void* out) {
    auto* object = static_cast<T*>(out);
    // A hook that reports success but leaves out null also ends up as null, so callers need to
    // test only the pointer.
    if (d3d9::SUCCEEDED(hr)) return object;
    if (object) object->Release();
    return nullptr;
}

template <class T>
T* newWrapper(CDX9GraphicsDevice* device, std::size_t bytes = sizeof(T)) {
    // A larger byte count leaves zeroed room behind the object for a trailing array. The memory
    // belongs to the device's allocator, so it must go back through freeWrapper and not delete.
    void* memory = device->allocateZeroed(bytes);
    return memory ? new (memory) T() : nullptr;
}

template <class T>
void freeWrapper(CDX9GraphicsDevice* device, T* wrapper) {
    // The destructor has to be called by hand because placement new built the object; it must run
    // before the memory is returned.
    wrapper->~T();
    device->deallocate(wrapper);
}

bool isDynamicUsage(std::uint32_t usage) {
    return (usage & STREAM_USAGE_KIND_MASK) == STREAM_USAGE_DYNAMIC;
}

// Levels of a full chain for the largest dimension; 0 or more than that gives the full chain.
std::uint32_t clampLevels(std::uint32_t levels, std::uint32_t largest) {
    // For 256 the loop halves eight times, so the full chain has 9 levels: a request for 4 stays
    // 4, while 0 or 12 becomes 9. A largest dimension of 0 or 1 gives one level.
    std::uint32_t full = 1;
    while (largest > 1) {
        largest >>= 1;
        ++full;
    }
    return levels == 0 || levels > full ? full : levels;
}

// Codes other than 1 and 2 map to the unknown format; createIndexStream refuses them before a hook
// can see them.
d3d9::D3DFORMAT indexFormatOf(std::int32_t code) {
    switch (code) {
        case 1:
            return d3d9::D3DFMT_INDEX16;
        case 2:
            return d3d9::D3DFMT_INDEX32;
        default:
            return d3d9::D3DFMT_UNKNOWN;
    }
}

d3d9::D3DFORMAT formatOf(std::int32_t code) {
    return static_cast<d3d9::D3DFORMAT>(d3dFormatOf(code));
}

d3d9::D3DMULTISAMPLE_TYPE multiSampleOf(std::int32_t code) {
    return static_cast<d3d9::D3DMULTISAMPLE_TYPE>(d3dMultiSampleOf(code));
}

// Whether Direct3D takes the format as a render target (or depth stencil) of the resource type.
// A failing display-mode query falls back to X8R8G8B8, and fails the check when asked to.
struct TargetQuery {
    // Borrowed for the length of the check: targetFormatAccepted neither adds nor releases a
    // reference, so whoever fills this in keeps that duty.
    d3d9::IDirect3D9* direct3D;
    d3d9::UINT adapter;
    d3d9::D3DDEVTYPE type;
    d3d9::BOOL windowed;
};

bool targetFormatAccepted(const TargetQuery& q, d3d9::D3DRESOURCETYPE resourceType,
                          std::int32_t format, std::int32_t multiSample, std::int32_t srgb,
                          bool modeFailureFails) {
    const d3d9::D3DFORMAT d3dFormat = formatOf(format);
    // Stops before any query when the format code has no Direct3D counterpart or there is no
    // Direct3D object to ask.
    if (d3dFormat == d3d9::D3DFMT_UNKNOWN || !q.direct3D) return false;
    // The sample type is tested for the format on its own; the later format check knows nothing of
    // multisampling, so both must pass.
    if (d3d9::FAILED(q.direct3D->CheckDeviceMultiSampleType(
            q.adapter, q.type, d3dFormat, q.windowed, multiSampleOf(multiSample), nullptr))) {
        return false;
    }
    d3d9::D3DDISPLAYMODE mode{};
    // CheckDeviceFormat judges a format against the adapter's display format, which is why the
    // current mode is needed here.
    if (d3d9::FAILED(q.direct3D->GetAdapterDisplayMode(q.adapter, &mode))) {
        if (modeFailureFails) return false;
        mode.Format = d3d9::D3DFMT_X8R8G8B8;
    }
    d3d9::DWORD usage =
        isDepthFormat(format) ? d3d9::D3DUSAGE_DEPTHSTENCIL : d3d9::D3DUSAGE_RENDERTARGET;
    // Only the value 1 asks for sRGB writes; other values are checked like 0.
    if (srgb == 1) usage |= d3d9::D3DUSAGE_QUERY_SRGBWRITE;
    return d3d9::SUCCEEDED(q.direct3D->CheckDeviceFormat(q.adapter, q.type, mode.Format, usage,
                                                         resourceType, d3dFormat));
}

// ---- Stock creation hooks ---------------------------------------------------------------------

std::int32_t createVertexBufferPlain(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    // Dynamic buffers go to the default pool because Direct3D 9 does not allow dynamic usage in
    // the managed pool. Other buffers are managed and have no usage flags unless software
    // processing is asked for.
    const bool dynamic = isDynamicUsage(a->usage);
    d3d9::DWORD usage = dynamic ? kDynamicWriteOnly : 0;
    if (a->usage & STREAM_USAGE_SOFTWARE) usage |= d3d9::D3DUSAGE_SOFTWAREPROCESSING;
    d3d9::IDirect3DVertexBuffer9* buffer = nullptr;
    // The upper 16 bits of the usage word are passed as the vertex format code (FVF), so
    // 0x01120000 gives 0x0112; the lower half holds the stream's own flags.
    const d3d9::HRESULT hr = a->device->CreateVertexBuffer(
        a->width, usage, a->usage >> 16, dynamic ? d3d9::D3DPOOL_DEFAULT : d3d9::D3DPOOL_MANAGED,
        &buffer, nullptr);
    *out = buffer;
    // The pointer is stored even when the call fails, and madeObject releases whatever a failing
    // call left there.
    return hr;
}

std::int32_t createVertexBufferExtended(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    // The kind bits of the usage word are ignored here: buffers on this path are dynamic and in
    // the default pool even when the stream was not requested as dynamic.
    d3d9::DWORD usage = kDynamicWriteOnly;
    if (a->usage & STREAM_USAGE_SOFTWARE) usage |= d3d9::D3DUSAGE_SOFTWAREPROCESSING;
    d3d9::IDirect3DVertexBuffer9* buffer = nullptr;
    const d3d9::HRESULT hr = a->device->CreateVertexBuffer(a->width, usage, a->usage >> 16,
                                                           d3d9::D3DPOOL_DEFAULT, &buffer, nullptr);
    *out = buffer;
    return hr;
}

std::int32_t createIndexBufferPlain(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    const bool dynamic = isDynamicUsage(a->usage);
    // The index bit is present for both kinds, so a buffer that is not dynamic still has a nonzero
    // usage, unlike a plain vertex buffer.
    d3d9::DWORD usage = dynamic ? kDynamicWriteOnly | kIndexUsage : kIndexUsage;
    if (a->usage & STREAM_USAGE_SOFTWARE) usage |= d3d9::D3DUSAGE_SOFTWAREPROCESSING;
    d3d9::IDirect3DIndexBuffer9* buffer = nullptr;
    // The format fixes the index width for the buffer's whole life; width is a size in bytes, not
    // a number of indices.
    const d3d9::HRESULT hr = a->device->CreateIndexBuffer(
        a->width, usage, indexFormatOf(a->format),
        dynamic ? d3d9::D3DPOOL_DEFAULT : d3d9::D3DPOOL_MANAGED, &buffer, nullptr);
    *out = buffer;
    return hr;
}

std::int32_t createIndexBufferExtended(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    // As for extended vertex buffers, the requested kind does not matter; only the software bit is
    // still taken from the usage word.
    d3d9::DWORD usage = kDynamicWriteOnly | kIndexUsage;
    if (a->usage & STREAM_USAGE_SOFTWARE) usage |= d3d9::D3DUSAGE_SOFTWAREPROCESSING;
    d3d9::IDirect3DIndexBuffer9* buffer = nullptr;
    const d3d9::HRESULT hr = a->device->CreateIndexBuffer(a->width, usage, indexFormatOf(a->format),
                                                          d3d9::D3DPOOL_DEFAULT, &buffer, nullptr);
    *out = buffer;
    return hr;
}

// Depth-class formats become depth-stencil surfaces, the others render targets; neither
// lockable nor discarded.
std::int32_t createSurfaceStock(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    d3d9::IDirect3DSurface9* surface = nullptr;
    const d3d9::D3DFORMAT format = formatOf(a->format);
    const d3d9::D3DMULTISAMPLE_TYPE ms = multiSampleOf(a->multiSample);
    // The first zero is the multisample quality in both calls. The second is the discard flag for
    // depth surfaces and the lockable flag for render targets.
    const d3d9::HRESULT hr = isDepthFormat(a->format)
                                 ? a->device->CreateDepthStencilSurface(a->width, a->height, format,
                                                                        ms, 0, 0, &surface, nullptr)
                                 : a->device->CreateRenderTarget(a->width, a->height, format, ms, 0,
                                                                 0, &surface, nullptr);
    *out = surface;
    return hr;
}

// Plain textures: usage 0 in the managed pool, or dynamic in the default pool (extended path).
template <bool Extended>
std::int32_t createTextureStock(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    // The extended variant needs the dynamic flag as well as the default pool, since a
    // default-pool texture cannot be locked without it.
    d3d9::IDirect3DTexture9* texture = nullptr;
    const d3d9::HRESULT hr = a->device->CreateTexture(
        a->width, a->height, a->levels, Extended ? d3d9::D3DUSAGE_DYNAMIC : 0, formatOf(a->format),
        Extended ? d3d9::D3DPOOL_DEFAULT : d3d9::D3DPOOL_MANAGED, &texture, nullptr);
    *out = texture;
    return hr;
}

template <bool Extended>
std::int32_t createCubeTextureStock(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    // Cube textures have one edge length, so only the width is read and the height is ignored.
    d3d9::IDirect3DCubeTexture9* texture = nullptr;
    const d3d9::HRESULT hr = a->device->CreateCubeTexture(
        a->width, a->levels, Extended ? d3d9::D3DUSAGE_DYNAMIC : 0, formatOf(a->format),
        Extended ? d3d9::D3DPOOL_DEFAULT : d3d9::D3DPOOL_MANAGED, &texture, nullptr);
    *out = texture;
    return hr;
}

template <bool Extended>
std::int32_t createVolumeTextureStock(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    // The one stock texture hook that reads the depth argument.
    d3d9::IDirect3DVolumeTexture9* texture = nullptr;
    const d3d9::HRESULT hr = a->device->CreateVolumeTexture(
        a->width, a->height, a->depth, a->levels, Extended ? d3d9::D3DUSAGE_DYNAMIC : 0,
        formatOf(a->format), Extended ? d3d9::D3DPOOL_DEFAULT : d3d9::D3DPOOL_MANAGED, &texture,
        nullptr);
    *out = texture;
    return hr;
}

// Render textures (both paths): the format must be accepted as a target first.
template <bool Cube>
std::int32_t createRenderTextureStock(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    const CDX9GraphicsDevice* owner = a->owner;
    // The adapter, device type and windowed flag come from the owner, so the check cannot be made
    // without one. callHook fills it in on each call.
    if (!owner) return -1;
    d3d9::IDirect3D9* direct3D = nullptr;
    // GetDirect3D adds a reference, which is dropped right after the check and before the result
    // is tested, so both outcomes give it back.
    if (d3d9::FAILED(a->device->GetDirect3D(&direct3D)) || !direct3D) return -1;
    const TargetQuery query{direct3D, owner->getAdapter(),
                            static_cast<d3d9::D3DDEVTYPE>(owner->getCreateParam().deviceType),
                            owner->getPresentBlock().windowed};
    // With the last argument false, a failing display-mode query falls back to X8R8G8B8 here,
    // while the device's public format checks treat it as a refusal.
    const bool accepted =
        targetFormatAccepted(query, Cube ? d3d9::D3DRTYPE_CUBETEXTURE : d3d9::D3DRTYPE_TEXTURE,
                             a->format, a->multiSample, a->srgb, false);
    direct3D->Release();
    // The out pointer is still the null that callHook stored, so the caller has nothing to
    // release.
    if (!accepted) return -1;
    // Sample type and sRGB took part in the check only; CreateTexture and CreateCubeTexture have
    // no parameter for them.
    const d3d9::DWORD usage =
        isDepthFormat(a->format) ? d3d9::D3DUSAGE_DEPTHSTENCIL : d3d9::D3DUSAGE_RENDERTARGET;
    d3d9::HRESULT hr;
    // Cube is a template argument, so each instance takes one branch, but both must compile; that
    // is why each has its own typed pointer.
    if (Cube) {
        d3d9::IDirect3DCubeTexture9* texture = nullptr;
        hr = a->device->CreateCubeTexture(a->width, a->levels, usage, formatOf(a->format),
                                          d3d9::D3DPOOL_DEFAULT, &texture, nullptr);
        *out = texture;
    } else {
        d3d9::IDirect3DTexture9* texture = nullptr;
        hr = a->device->CreateTexture(a->width, a->height, a->levels, usage, formatOf(a->format),
                                      d3d9::D3DPOOL_DEFAULT, &texture, nullptr);
        *out = texture;
    }
    return hr;
}

template <bool Extended>
std::int32_t create2DVertexBufferStock(void** out, const S_DX9_GD_CREATE_ARGS* a, void*) {
    // Usage here is the plain kind 0 or 1 and not a stream usage word, so isDynamicUsage is not
    // used.
    const bool dynamic = Extended || a->usage == 1;
    d3d9::IDirect3DVertexBuffer9* buffer = nullptr;
    // Width counts vertices in this hook: 100 vertices ask for 2800 bytes. create2DStreamSet
    // limits the count so that the product fits in 32 bits.
    const d3d9::HRESULT hr = a->device->CreateVertexBuffer(
        a->width * k2DVertexBytes, dynamic ? kDynamicWriteOnly : 0, 0,
        dynamic ? d3d9::D3DPOOL_DEFAULT : d3d9::D3DPOOL_MANAGED, &buffer, nullptr);
    *out = buffer;
    return hr;
}

// Entries are picked by HookIndex, so their order must follow that enum. The surface and both
// render-texture hooks are the same in the two tables, because those resources already live
// outside the managed pool.
const S_DX9_GD_HOOKS kPlainHooks{
    {createVertexBufferPlain, createIndexBufferPlain, createSurfaceStock, createTextureStock<false>,
     createCubeTextureStock<false>, createVolumeTextureStock<false>,
     createRenderTextureStock<false>, create2DVertexBufferStock<false>,
     createRenderTextureStock<true>},
    {}};
const S_DX9_GD_HOOKS kExtendedHooks{
    {createVertexBufferExtended, createIndexBufferExtended, createSurfaceStock,
     createTextureStock<true>, createCubeTextureStock<true>, createVolumeTextureStock<true>,
     createRenderTextureStock<false>, create2DVertexBufferStock<true>,
     createRenderTextureStock<true>},
    {}};

void storeHook(S_DX9_GD_HOOKS& hooks, HookIndex index, CreateHook hook, void* user) {
    // Null restores the stock hook from the plain table, not the extended one. The user pointer is
    // stored in either case, and the stock hooks ignore it.
    hooks.hook[index] = hook ? hook : kPlainHooks.hook[index];
    hooks.user[index] = user;
}

// Blend-matrix rules of stream usage words: refuses 1 or more than 4 matrices; sets the
// software bit when the hardware processes fewer.
bool adjustStreamUsage(std::uint32_t& usage, std::uint32_t hardwareLimit) {
    // Bits 8 to 15 hold the matrix count. Usage 0x0300 means three: with a hardware limit of 2 the
    // software bit is set, with a limit of 4 it is cleared, even if the caller had set it. A count
    // of 0 passes and also clears the bit.
    const std::uint32_t matrices = (usage >> 8) & 0xFF;
    if (matrices == 1 || matrices > 4) return false;
    usage = matrices > hardwareLimit ? usage | STREAM_USAGE_SOFTWARE
                                     : usage & ~std::uint32_t{STREAM_USAGE_SOFTWARE};
    return true;
}

// Copies size bytes into a new buffer; DISCARD for dynamic buffers.
template <class Buffer>
bool fillBuffer(Buffer* buffer, const void* data, std::uint32_t size, bool dynamic) {
    void* target = nullptr;
    // DISCARD is valid only for buffers created as dynamic, so other buffers are locked with no
    // flags.
    if (d3d9::FAILED(buffer->Lock(0, size, &target, dynamic ? d3d9::D3DLOCK_DISCARD : 0)) ||
        !target) {
        return false;
    }
    std::memcpy(target, data, size);
    buffer->Unlock();
    return true;
}

// The common end of the stream factories: the buffer the hook made, filled with the initial
// data; a dynamic stream is linked at the head of its list under the device lock. Null, with
// the wrapper freed, when the buffer cannot be had or filled.
template <class Buffer, class Stream>
Stream* completeStream(CDX9GraphicsDevice* device, Stream* stream, d3d9::HRESULT hr, void* out,
                       const void* data, std::uint32_t size, Stream*& listHead) {
    Buffer* buffer = madeObject<Buffer>(hr, out);
    // A failed fill releases and nulls the buffer, so the next test covers both a missing buffer
    // and an unfilled one. Null data skips the fill and leaves the contents undefined.
    if (buffer && data && !fillBuffer(buffer, data, size, stream->isDynamic())) releaseD3D(buffer);
    if (!buffer) {
        freeWrapper(device, stream);
        return nullptr;
    }
    // The wrapper takes over the reference that creation returned, so no further AddRef is made on
    // the buffer.
    stream->m_buffer = buffer;
    stream->addRef();
    // The list takes no reference of its own: the single addRef above belongs to the caller.
    if (stream->isDynamic()) {
        device->enterLock();
        // The head is read and replaced under one lock, otherwise two threads creating streams
        // could lose one of them from the list.
        stream->m_next = listHead;
        listHead = stream;
        device->leaveLock();
    }
    return stream;
}

}  // namespace

const S_DX9_GD_HOOKS& plainCreateHooks() { return kPlainHooks; }
const S_DX9_GD_HOOKS& extendedCreateHooks() { return kExtendedHooks; }

std::int32_t CDX9GraphicsDevice::callHook(HookIndex index, void** out,
                                          S_DX9_GD_CREATE_ARGS args) const {
    *out = nullptr;
    // The arguments were passed by value, so filling in the device and owner leaves the caller's
    // block unchanged, and a caller cannot override either.
    args.device = m_device;
    args.owner = this;
    // A negative result counts as a failure to madeObject, so factories return null without a
    // Direct3D device instead of calling a hook.
    if (!m_device) return -1;
    return m_hooks.hook[index](out, &args, m_hooks.user[index]);
}

// Like the setters that follow, this affects later creations only. A hook must store an interface
// pointer of the expected kind whose reference the wrapper can take over, and return a negative
// value on failure.
void CDX9GraphicsDevice::setCreateVertexBufferHook(CreateHook hook, void* user) {
    storeHook(m_hooks, HOOK_VERTEX_BUFFER, hook, user);
}
void CDX9GraphicsDevice::setCreateIndexBufferHook(CreateHook hook, void* user) {
    storeHook(m_hooks, HOOK_INDEX_BUFFER, hook, user);
}
void CDX9GraphicsDevice::setCreateSurfaceHook(CreateHook hook, void* user) {
    storeHook(m_hooks, HOOK_SURFACE, hook, user);
}
void CDX9GraphicsDevice::setCreateTextureHook(CreateHook hook, void* user) {
    storeHook(m_hooks, HOOK_TEXTURE, hook, user);
}
void CDX9GraphicsDevice::setCreateCubeTextureHook(CreateHook hook, void* user) {
    storeHook(m_hooks, HOOK_CUBE_TEXTURE, hook, user);
}
void CDX9GraphicsDevice::setCreateVolumeTextureHook(CreateHook hook, void* user) {
    storeHook(m_hooks, HOOK_VOLUME_TEXTURE, hook, user);
}
void CDX9GraphicsDevice::setCreateRenderTextureHook(CreateHook hook, void* user) {
    storeHook(m_hooks, HOOK_RENDER_TEXTURE, hook, user);
}
void CDX9GraphicsDevice::setCreate2DVertexBufferHook(CreateHook hook, void* user) {
    storeHook(m_hooks, HOOK_2D_VERTEX_BUFFER, hook, user);
}
void CDX9GraphicsDevice::setCreateRenderCubeTextureHook(CreateHook hook, void* user) {
    storeHook(m_hooks, HOOK_RENDER_CUBE_TEXTURE, hook, user);
}

// ---- Format checks ----------------------------------------------------------------------------

bool CDX9GraphicsDevice::checkRenderTextureFormat(std::uint32_t kind, std::int32_t format,
                                                  std::int32_t multiSample,
                                                  std::int32_t srgb) const {
    // Kind 0 asks about 2D textures and kind 1 about cube textures; anything else is refused.
    if (kind > 1) return false;
    const TargetQuery query{m_direct3D, m_adapter,
                            static_cast<d3d9::D3DDEVTYPE>(m_createParam.deviceType),
                            m_present.windowed};
    // The last argument makes a failing display-mode query a refusal, so a yes from this check
    // rests on the real display format.
    return targetFormatAccepted(query,
                                kind == 0 ? d3d9::D3DRTYPE_TEXTURE : d3d9::D3DRTYPE_CUBETEXTURE,
                                format, multiSample, srgb, true);
}

bool CDX9GraphicsDevice::checkSurfaceFormat(std::int32_t format, std::int32_t multiSample,
                                            std::int32_t srgb) const {
    const TargetQuery query{m_direct3D, m_adapter,
                            static_cast<d3d9::D3DDEVTYPE>(m_createParam.deviceType),
                            m_present.windowed};
    // Surfaces are checked as their own resource type, because a format may be usable as a surface
    // and not as a texture.
    return targetFormatAccepted(query, d3d9::D3DRTYPE_SURFACE, format, multiSample, srgb, true);
}

// ---- Streams ----------------------------------------------------------------------------------

CDX9VertexStream* CDX9GraphicsDevice::createVertexStream(const void* data, std::uint32_t size,
                                                         std::uint32_t usage) {
    // Done first because it rewrites the usage word: the wrapper and the hook must both see the
    // corrected software bit.
    if (!adjustStreamUsage(usage, m_blendMatrixLimit)) return nullptr;
    auto* stream = newWrapper<CDX9VertexStream>(this);
    if (!stream) return nullptr;
    stream->m_size = size;
    // The usage must be in the wrapper before completeStream runs, which asks the stream whether
    // it is dynamic to choose the lock flag and the list.
    stream->m_usage = usage;
    S_DX9_GD_CREATE_ARGS args{};
    args.width = size;
    args.usage = usage;
    void* out = nullptr;
    const d3d9::HRESULT hr = callHook(HOOK_VERTEX_BUFFER, &out, args);
    return completeStream<d3d9::IDirect3DVertexBuffer9>(this, stream, hr, out, data, size,
                                                        m_vertexStreams);
}

CDX9IndexStream* CDX9GraphicsDevice::createIndexStream(const void* data, std::uint32_t size,
                                                       std::uint32_t formatCode,
                                                       std::uint32_t usage) {
    // Looked up by format code: 1 gives 2 bytes, 2 gives 4. Entry 0 is not reached, because code 0
    // is refused below.
    constexpr std::uint8_t kIndexSizes[3] = {1, 2, 4};
    if (formatCode == 0 || formatCode > 2) return nullptr;
    if (!adjustStreamUsage(usage, m_blendMatrixLimit)) return nullptr;
    auto* stream = newWrapper<CDX9IndexStream>(this);
    if (!stream) return nullptr;
    stream->m_format = indexFormatOf(static_cast<std::int32_t>(formatCode));
    stream->m_indexSize = kIndexSizes[formatCode];
    stream->m_rangeKnown = 1;
    // The size is in bytes and a partial index at the end is not counted: 7 bytes of 16-bit
    // indices give 3.
    stream->m_count = size / stream->m_indexSize;
    stream->m_usage = usage;
    S_DX9_GD_CREATE_ARGS args{};
    args.width = size;
    args.format = static_cast<std::int32_t>(formatCode);
    args.usage = usage;
    void* out = nullptr;
    const d3d9::HRESULT hr = callHook(HOOK_INDEX_BUFFER, &out, args);
    return completeStream<d3d9::IDirect3DIndexBuffer9>(this, stream, hr, out, data, size,
                                                       m_indexStreams);
}

CDX92DStreamset* CDX9GraphicsDevice::create2DStreamSet(std::uint32_t primitive,
                                                       std::uint32_t capacity,
                                                       std::uint32_t usageKind) {
    // The last test keeps capacity times 28 within 32 bits; the largest accepted capacity is
    // 153391689, which gives 4294967292 bytes.
    if (usageKind > 1 || capacity == 0 || capacity > 0xFFFFFFFFu / k2DVertexBytes) return nullptr;
    auto* set = newWrapper<CDX92DStreamset>(this);
    if (!set) return nullptr;
    // The filled types, triangles and quads (3 to 7), get an offset of 0.5. Points, lines and type
    // numbers beyond 7 get none.
    const float offset = primitive >= 3 && primitive <= 7 ? 0.5f : 0.0f;
    set->m_offsetX = offset;
    set->m_offsetY = offset;
    set->m_capacity = capacity;
    set->m_primitive = primitive;
    set->m_usage = usageKind;
    S_DX9_GD_CREATE_ARGS args{};
    // Passed as a vertex count; the hook multiplies it by the vertex size.
    args.width = capacity;
    args.usage = usageKind;
    void* out = nullptr;
    const d3d9::HRESULT hr = callHook(HOOK_2D_VERTEX_BUFFER, &out, args);
    set->m_buffer = madeObject<d3d9::IDirect3DVertexBuffer9>(hr, out);
    if (!set->m_buffer) {
        freeWrapper(this, set);
        return nullptr;
    }
    set->addRef();
    // Kind 1 is the dynamic one, and only such sets are linked, matching the rule for streams.
    if (usageKind == 1) {
        enterLock();
        set->m_next = m_streamSets;
        m_streamSets = set;
        leaveLock();
    }
    return set;
}

// ---- Render-target textures -------------------------------------------------------------------

namespace {

// A render-target texture and its level (or face) surface wrappers in one block. construct
// fills the new wrapper's record from the Direct3D texture and the level count.
template <class Texture, class Construct>
Texture* makeRenderTexture(CDX9GraphicsDevice* device, HookIndex hook, std::uint32_t kind,
                           std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                           std::int32_t format, std::int32_t multiSample, std::int32_t srgb,
                           Construct construct) {
    // Zero edges are refused, and so are edges above 65535, because the texture record keeps them
    // in 16 bits.
    if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) {
        return nullptr;
    }
    // The clamped count replaces the request from here on, as it also sizes the surface array and
    // must match the levels Direct3D creates.
    levels = clampLevels(levels, width > height ? width : height);
    const std::uint32_t faces = kind == TEXTURE_KIND_CUBE ? 6 : 1;
    const std::uint32_t surfaces = levels * faces;
    // One block holds the texture and its surfaces, so they are freed together. A 256 pixel cube
    // with a full chain needs 9 * 6 = 54 surface wrappers, a 2D texture of that size 9.
    void* memory = device->allocateZeroed(sizeof(Texture) + surfaces * sizeof(CDX9Surface));
    if (!memory) return nullptr;
    S_DX9_GD_CREATE_ARGS args{};
    args.width = width;
    args.height = height;
    args.levels = levels;
    args.format = format;
    args.multiSample = multiSample;
    args.srgb = srgb;
    void* out = nullptr;
    const d3d9::HRESULT hr = device->callHook(hook, &out, args);
    // The hook stored a 2D or cube texture pointer; reading it as the base interface relies on
    // both having the same address, as they do with single inheritance.
    auto* d3dTexture = madeObject<d3d9::IDirect3DBaseTexture9>(hr, out);
    if (!d3dTexture) {
        // Nothing has been constructed in the block yet, so it is returned as raw memory without a
        // destructor call.
        device->deallocate(memory);
        return nullptr;
    }
    auto* texture = new (memory) Texture();
    // The callback fills the record, so it must run before the sRGB flag is written into that
    // record below.
    construct(texture, d3dTexture, levels);
    texture->m_listed = 1;
    if (srgb == 1) texture->m_record.sampler.srgb = 1;
    // The array starts directly after the texture object, so the size of Texture must be a
    // multiple of the alignment that CDX9Surface needs.
    texture->m_surfaces =
        reinterpret_cast<CDX9Surface*>(static_cast<std::uint8_t*>(memory) + sizeof(Texture));
    for (std::uint32_t level = 0; level < levels; ++level) {
        for (std::uint32_t face = 0; face < faces; ++face) {
            // Faces of one level lie together: level 2, face 3 of a cube is element 15.
            auto* surface = new (&texture->m_surfaces[level * faces + face]) CDX9Surface();
            surface->addRef();
            d3d9::HRESULT got;
            if (kind == TEXTURE_KIND_CUBE) {
                // Both getters add a reference to the surface they return, and the wrapper holds
                // it.
                got = static_cast<d3d9::IDirect3DCubeTexture9*>(d3dTexture)
                          ->GetCubeMapSurface(static_cast<d3d9::D3DCUBEMAP_FACES>(face), level,
                                              &surface->m_surface);
            } else {
                got = static_cast<d3d9::IDirect3DTexture9*>(d3dTexture)
                          ->GetSurfaceLevel(level, &surface->m_surface);
            }
            // A surface that cannot be fetched does not fail the texture; its wrapper stays in
            // place with a null surface, so users of m_surfaces must allow for that.
            if (d3d9::FAILED(got)) surface->m_surface = nullptr;
            // Called after m_surface is set, in the same order as createSurface. The null and
            // false keep these surfaces out of the device's surface list.
            surface->initialise(format, multiSample, srgb == 1 ? 1 : 0, nullptr, false);
            // Marks the wrapper as part of its texture's block, in contrast to surfaces from
            // createSurface, which have memory of their own.
            surface->m_owned = 1;
        }
    }
    texture->addRef();
    return texture;
}

}  // namespace

CDX9Texture* CDX9GraphicsDevice::createTexture(std::uint32_t width, std::uint32_t height,
                                               std::uint32_t levels, std::int32_t format,
                                               std::int32_t multiSample, std::int32_t srgb) {
    // The lambda captures by reference, which is sound because makeRenderTexture calls it before
    // returning. It gets the clamped level count as n, not the requested one.
    auto* texture = makeRenderTexture<CDX9Texture>(
        this, HOOK_RENDER_TEXTURE, TEXTURE_KIND_2D, width, height, levels, format, multiSample,
        srgb, [&](CDX9Texture* t, d3d9::IDirect3DBaseTexture9* d3dTexture, std::uint32_t n) {
            t->construct(d3dTexture, TEXTURE_KIND_2D, width, height, 1, format, n);
        });
    // makeRenderTexture has already marked the texture as listed, so it must be linked whenever it
    // is not null.
    if (texture) {
        enterLock();
        texture->m_next = m_renderTextures;
        m_renderTextures = texture;
        leaveLock();
    }
    return texture;
}

CDX9CubeTexture* CDX9GraphicsDevice::createRenderCubeTexture(std::uint32_t edge,
                                                             std::uint32_t levels,
                                                             std::int32_t format,
                                                             std::int32_t multiSample,
                                                             std::int32_t srgb) {
    // The edge serves as both width and height, and the lambda records 6, the number of faces, in
    // the depth place.
    auto* texture = makeRenderTexture<CDX9CubeTexture>(
        this, HOOK_RENDER_CUBE_TEXTURE, TEXTURE_KIND_CUBE, edge, edge, levels, format, multiSample,
        srgb, [&](CDX9CubeTexture* t, d3d9::IDirect3DBaseTexture9* d3dTexture, std::uint32_t n) {
            t->construct(d3dTexture, TEXTURE_KIND_CUBE, edge, edge, 6, format, n);
        });
    if (texture) {
        enterLock();
        // Cube targets have a list of their own, separate from the 2D render textures.
        texture->m_next = m_renderCubeTextures;
        m_renderCubeTextures = texture;
        leaveLock();
    }
    return texture;
}

CDX9Surface* CDX9GraphicsDevice::createSurface(std::uint32_t width, std::uint32_t height,
                                               std::int32_t format, std::int32_t multiSample,
                                               std::int32_t srgb, bool listed) {
    S_DX9_GD_CREATE_ARGS args{};
    args.width = width;
    args.height = height;
    args.format = format;
    args.multiSample = multiSample;
    args.srgb = srgb;
    void* out = nullptr;
    const d3d9::HRESULT hr = callHook(HOOK_SURFACE, &out, args);
    d3d9::IDirect3DSurface9* d3dSurface = madeObject<d3d9::IDirect3DSurface9>(hr, out);
    if (!d3dSurface) return nullptr;
    // The stock surface hook does not test the format itself, so the check here covers stock and
    // custom hooks alike. A refused format releases the new surface.
    if (!checkSurfaceFormat(format, multiSample, srgb)) {
        d3dSurface->Release();
        return nullptr;
    }
    auto* surface = newWrapper<CDX9Surface>(this);
    if (!surface) {
        // No wrapper exists to own the Direct3D surface at this point, so its reference is dropped
        // directly.
        d3dSurface->Release();
        return nullptr;
    }
    surface->addRef();
    surface->m_surface = d3dSurface;
    // The lock spans initialise as well, since the list head passed to it must still be the head
    // when the new surface replaces it.
    enterLock();
    surface->initialise(format, multiSample, srgb == 1 ? 1 : 0, m_surfaces, listed);
    if (listed) m_surfaces = surface;
    leaveLock();
    return surface;
}

// ---- Plain textures ---------------------------------------------------------------------------

namespace {

// An unlisted texture without surface wrappers; construct as for render textures.
template <class Texture, class Construct>
Texture* makePlainTexture(CDX9GraphicsDevice* device, HookIndex hook, std::uint32_t kind,
                          std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                          std::uint32_t levels, std::int32_t format, std::uint32_t value,
                          Construct construct) {
    // The depth test applies to every kind; 2D textures pass 1 and cubes pass 6, so it can only
    // reject volumes.
    if (width == 0 || height == 0 || depth == 0 || width > kMaxTextureSize ||
        height > kMaxTextureSize || depth > kMaxTextureSize) {
        return nullptr;
    }
    std::uint32_t largest = width > height ? width : height;
    // Only volumes let the depth count. A cube of edge 2 passes depth 6, which would otherwise
    // allow 3 levels where its faces have 2.
    if (kind == TEXTURE_KIND_VOLUME && depth > largest) largest = depth;
    levels = clampLevels(levels, largest);
    auto* texture = newWrapper<Texture>(device);
    if (!texture) return nullptr;
    S_DX9_GD_CREATE_ARGS args{};
    args.width = width;
    args.height = height;
    // Hooks see a depth of 1 for 2D and cube textures, whatever the factory passed in.
    args.depth = kind == TEXTURE_KIND_VOLUME ? depth : 1;
    args.levels = levels;
    args.format = format;
    // Handed through for custom hooks; the stock hooks do not read it.
    args.value = value;
    void* out = nullptr;
    const d3d9::HRESULT hr = device->callHook(hook, &out, args);
    auto* d3dTexture = madeObject<d3d9::IDirect3DBaseTexture9>(hr, out);
    if (!d3dTexture) {
        // Unlike in makeRenderTexture the wrapper is already constructed here, so it needs its
        // destructor before the memory goes back.
        freeWrapper(device, texture);
        return nullptr;
    }
    construct(texture, d3dTexture, levels);
    texture->addRef();
    return texture;
}

}  // namespace

CDX9Texture* CDX9GraphicsDevice::createTextureObject(std::uint32_t width, std::uint32_t height,
                                                     std::uint32_t levels, std::int32_t format,
                                                     std::uint32_t value) {
    // The result is on none of the device's lists, so the caller's reference is the only record of
    // it here.
    return makePlainTexture<CDX9Texture>(
        this, HOOK_TEXTURE, TEXTURE_KIND_2D, width, height, 1, levels, format, value,
        [&](CDX9Texture* t, d3d9::IDirect3DBaseTexture9* d3dTexture, std::uint32_t n) {
            t->construct(d3dTexture, TEXTURE_KIND_2D, width, height, 1, format, n);
        });
}

CDX9CubeTexture* CDX9GraphicsDevice::createCubeTextureObject(std::uint32_t edge,
                                                             std::uint32_t levels,
                                                             std::int32_t format,
                                                             std::uint32_t value) {
    return makePlainTexture<CDX9CubeTexture>(
        this, HOOK_CUBE_TEXTURE, TEXTURE_KIND_CUBE, edge, edge, 6, levels, format, value,
        [&](CDX9CubeTexture* t, d3d9::IDirect3DBaseTexture9* d3dTexture, std::uint32_t n) {
            t->construct(d3dTexture, TEXTURE_KIND_CUBE, edge, edge, 6, format, n);
        });
}

CDX9VolumeTexture* CDX9GraphicsDevice::createVolumeTextureObject(
    std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t levels,
    std::int32_t format, std::uint32_t value) {
    return makePlainTexture<CDX9VolumeTexture>(
        this, HOOK_VOLUME_TEXTURE, TEXTURE_KIND_VOLUME, width, height, depth, levels, format, value,
        [&](CDX9VolumeTexture* t, d3d9::IDirect3DBaseTexture9* d3dTexture, std::uint32_t n) {
            // A volume records its real depth, where 2D textures record 1 and cubes 6.
            t->construct(d3dTexture, TEXTURE_KIND_VOLUME, width, height, depth, format, n);
        });
}

void CDX9GraphicsDevice::makeTextureRecord(S_DX9_GD_TEXTURE* record,
                                           d3d9::IDirect3DBaseTexture9* texture,
                                           std::uint32_t width, std::uint32_t height,
                                           std::int32_t format, std::uint32_t levels) {
    if (!record) return;
    *record = S_DX9_GD_TEXTURE{};
    // Stored without AddRef, so the record does not keep the texture alive; its user must.
    record->texture = texture;
    record->sampler.addressing = 0x11;
    // The extra bit is set only for textures with more than one level: the filter is 0x211 then
    // and 0x011 otherwise.
    record->sampler.filter = static_cast<std::uint16_t>(0x011 | (levels > 1 ? 0x200 : 0));
    // Edges are cut to 16 bits without a check here, so 65536 would be stored as 0; callers have
    // to keep within 65535.
    record->width = static_cast<std::uint16_t>(width);
    record->height = static_cast<std::uint16_t>(height);
    record->depth = 1;
    // The low byte is the format code and bits 11 to 15 are the level count: format 5 with 9
    // levels gives 0x4805. Five bits are enough, since a 65535 pixel edge has 16 levels.
    record->descriptor = static_cast<std::uint16_t>((static_cast<std::uint32_t>(format) & 0xFF) |
                                                    ((levels & 31) << 11));
}

// ---- Shaders ----------------------------------------------------------------------------------

namespace {

// A shader wrapper holding the shader, its constant table and a device reference; null unless
// both the shader and the table could be made from the code (codeBytes bytes, never read past).
template <class Shader, class D3DShader, class Create>
Shader* makeShader(CDX9GraphicsDevice* device, const std::uint32_t* code, std::uint32_t codeBytes,
                   Create create) {
    d3d9::IDirect3DDevice9* d3d = device->getD3DDevice();
    if (!d3d || !code) return nullptr;
    auto* shader = newWrapper<Shader>(device);
    if (!shader) return nullptr;
    D3DShader* d3dShader = nullptr;
    d3d9::ID3DXConstantTable* constants = nullptr;
    // After a failure the pointer is forced to null, so the tests below need not rely on what the
    // call left in it.
    if (d3d9::FAILED(create(d3d, code, codeBytes, &d3dShader))) d3dShader = nullptr;
    // The table is read from the same code and only once the shader exists, so a rejected shader
    // leaves just the wrapper to free.
    if (d3dShader && d3d9::FAILED(d3d9::D3DXGetShaderConstantTable(code, codeBytes, &constants))) {
        constants = nullptr;
    }
    // Half a result is not usable: a shader without its constant table is released too.
    if (!d3dShader || !constants) {
        releaseD3D(d3dShader);
        releaseD3D(constants);
        freeWrapper(device, shader);
        return nullptr;
    }
    shader->m_shader = d3dShader;
    shader->m_constants = constants;
    // The wrapper counts its own reference on the Direct3D device, which therefore cannot go away
    // before the shader does.
    d3d->AddRef();
    shader->m_device = d3d;
    shader->addRef();
    return shader;
}

}  // namespace

CDX9HLVertexShader* CDX9GraphicsDevice::createVertexShader(const std::uint32_t* code,
                                                           std::uint32_t codeBytes) {
    // The lambda only picks the creation call for the shader type; checks, clean-up and ownership
    // are shared with pixel shaders in makeShader.
    return makeShader<CDX9HLVertexShader, d3d9::IDirect3DVertexShader9>(
        this, code, codeBytes,
        [](d3d9::IDirect3DDevice9* d3d, const std::uint32_t* c, std::uint32_t bytes,
           d3d9::IDirect3DVertexShader9** out) { return d3d->CreateVertexShader(c, bytes, out); });
}

CDX9HLPixelShader* CDX9GraphicsDevice::createPixelShader(const std::uint32_t* code,
                                                         std::uint32_t codeBytes) {
    return makeShader<CDX9HLPixelShader, d3d9::IDirect3DPixelShader9>(
        this, code, codeBytes,
        [](d3d9::IDirect3DDevice9* d3d, const std::uint32_t* c, std::uint32_t bytes,
           d3d9::IDirect3DPixelShader9** out) { return d3d->CreatePixelShader(c, bytes, out); });
}

// ---- Texture contexts -------------------------------------------------------------------------

CDX9TexContext* CDX9GraphicsDevice::createTexContext(std::uint32_t count,
                                                     S_DX9_GD_TEX_CTX_LIST* list) {
    // The texture pointers sit in the same block behind the context: a count of 4 adds four
    // pointers. The memory is zeroed, so the entries start as null, and a count of 0 is allowed.
    auto* context = newWrapper<CDX9TexContext>(
        this, sizeof(CDX9TexContext) + std::size_t{count} * sizeof(S_DX9_GD_TEXTURE*));
    if (!context) return nullptr;
    context->m_count = count;
    context->m_textures = reinterpret_cast<S_DX9_GD_TEXTURE**>(
        reinterpret_cast<std::uint8_t*>(context) + sizeof(CDX9TexContext));
    if (list) {
        // The context holds a reference on its list for as long as it refers to it. The list
        // itself is not linked into the device here; linkTexContextList does that.
        list->addRef();
        context->m_list = list;
    }
    context->addRef();
    return context;
}

void CDX9GraphicsDevice::linkTexContextList(S_DX9_GD_TEX_CTX_LIST* list) {
    if (!list) return;
    enterLock();
    list->m_prev = nullptr;
    list->m_next = m_texContextLists;
    // The old head must learn its new predecessor before the head pointer moves on; an empty list
    // has no old head to update. Linking a list that is already the head would make it point to
    // itself, so each may be linked only once.
    if (m_texContextLists) m_texContextLists->m_prev = list;
    m_texContextLists = list;
    leaveLock();
}

}  // namespace mgfx
