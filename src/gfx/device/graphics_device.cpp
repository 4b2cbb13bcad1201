// The device singleton: creation, setup and reset, scenes, present and destruction.
#include "gfx/device/graphics_device.h"

#include <new>

#include "gfx/device/device_detail.h"
#include "gfx/device/formats.h"
#include "gfx/device/head_up_display.h"
#include "platform/d3d9/d3d9.h"
#include "sound/mgfx/sound_device.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

using detail::releaseD3D;

namespace {

// Creates the single graphics device and takes it through setup, frames, loss and destruction.
// createGraphicsDevice makes only the wrapper and its Direct3D factory; setupDevice then creates
// the Direct3D device, or resets the one it has, after releasing what depends on it, and rebuilds
// the listed resources. A frame runs beginScene, endScene and present: endScene pops the targets
// that beginScene pushed, and present notices a lost device and runs setupDevice again with the
// stored settings. These steps share the resource lists, the render-target stack and the default
// target set.
CDX9GraphicsDevice* g_instance = nullptr;

constexpr S_ALLOCATION_INFO kDeviceAllocation{5, 0};
// Counted in pointer-sized words, not bytes: with 8-byte pointers the stack takes 2048 bytes.
constexpr std::uint32_t kTargetStackWords = 256;
// Both vertex layouts below are 28 bytes long, so this is room for 1024 vertices (28672 bytes).
// The index buffer beside it holds 1536 two-byte indices.
constexpr std::uint32_t kImmediateVertexBytes = 1024 * 28;
constexpr std::uint32_t kImmediateIndexBytes = 1536 * 2;
// Quads whose six 16-bit indices all fit (4i + 3 <= 65535).
constexpr std::int32_t kMaxQuads = 16384;

// Holds the graphics system lock for a scope (when a system exists).
class SystemLock {
public:
    // The pointer is taken once and kept, so the destructor unlocks the same system that was
    // locked here.
    SystemLock() : m_system(getSystem()) {
        if (m_system) m_system->lockSystem();
    }
    ~SystemLock() {
        if (m_system) m_system->unlockSystem();
    }
    // A copy would unlock a second time for a single lock.
    SystemLock(const SystemLock&) = delete;
    SystemLock& operator=(const SystemLock&) = delete;

private:
    CDX9System* m_system;
};

// The float after the position fills bytes 12 to 15, which puts colour at 16 and texture
// coordinates at 20 in both layouts. Changing a size here also changes the 28-byte stride that the
// buffer sizes count on.
const d3d9::D3DVERTEXELEMENT9 kUntransformedElements[] = {
    {0, 0, 2, 0, 0, 0},    // FLOAT3 POSITION
    {0, 12, 0, 0, 1, 0},   // FLOAT1 BLENDWEIGHT
    {0, 16, 4, 0, 10, 0},  // D3DCOLOR COLOR
    {0, 20, 1, 0, 5, 0},   // FLOAT2 TEXCOORD0
    d3d9::D3DDECL_END(),
};
const d3d9::D3DVERTEXELEMENT9 kTransformedElements[] = {
    {0, 0, 3, 0, 9, 0},    // FLOAT4 POSITIONT
    {0, 16, 4, 0, 10, 0},  // D3DCOLOR COLOR
    {0, 20, 1, 0, 5, 0},   // FLOAT2 TEXCOORD0
    d3d9::D3DDECL_END(),
};

}  // namespace

CDX9GraphicsDevice* CDX9GraphicsDevice::instance() { return g_instance; }

CDX9GraphicsDevice::CDX9GraphicsDevice() { forgetCachedStates(); }
CDX9GraphicsDevice::~CDX9GraphicsDevice() = default;

// Each successful path adds a reference, so each successful call needs its own release. A device
// given in param becomes the instance; failing that, a device that already exists is returned and
// the other arguments have no effect on it.
CDX9GraphicsDevice* createGraphicsDevice(const S_DX9_GD_CREATE_PARAM* param,
                                         IMemoryAllocator* allocator) {
    SystemLock lock;
    if (param && param->existingDevice) {
        g_instance = param->existingDevice;
        g_instance->addRef();
        return g_instance;
    }
    if (g_instance) {
        g_instance->addRef();
        return g_instance;
    }
    CDX9System* system = getSystem();
    // The caller's allocator wins and the system's is the fallback. Without param, without an
    // allocator or with one of zero capacity, the function returns null before anything is
    // allocated.
    if (!allocator && system) allocator = system->getAllocator();
    if (!param || !allocator || allocator->getCapacity() == 0) return nullptr;
    void* memory = allocator->allocate(sizeof(CDX9GraphicsDevice), &kDeviceAllocation);
    if (!memory) return nullptr;
    auto* device = new (memory) CDX9GraphicsDevice();
    device->m_allocator = allocator;
    device->m_createParam = *param;
    device->m_present = param->present;
    device->m_lock = system ? createCriticalSection(system) : nullptr;
    d3d9::IDirect3D9* direct3D = param->direct3D;
    // Either way m_direct3D ends up owning one reference: added to the caller's factory, or the
    // one that comes with a new factory. The release code can then treat both alike.
    if (direct3D) {
        direct3D->AddRef();
    } else {
        direct3D = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
    }
    device->m_direct3D = direct3D;
    if (direct3D) {
        void* ex = nullptr;
        if (d3d9::SUCCEEDED(direct3D->QueryInterface(d3d9::IID::Direct3D9Ex, &ex)) && ex) {
            // The device counts as extended only if the queried interface is the very same
            // pointer, because setupDevice later casts m_direct3D straight to the extended type.
            // The reference from the query is given back at once, as m_direct3D holds its own.
            device->m_isEx = ex == direct3D ? 1 : 0;
            static_cast<d3d9::IDirect3D9*>(ex)->Release();
        }
    }
    // The lock is made only when a system exists, so creation fails without one even if the caller
    // passed an allocator. The object was built by placement new, so its destructor is called by
    // hand before its memory is returned. g_instance has not been touched yet.
    if (!direct3D || !device->m_lock) {
        safeRelease(device->m_lock);
        releaseD3D(device->m_direct3D);
        device->~CDX9GraphicsDevice();
        allocator->free(memory);
        return nullptr;
    }
    device->addRef();
    // Keeps the system alive as long as the device; onFinalRelease gives this reference back as
    // its last step.
    if (system) system->addRef();
    device->m_hooks = device->m_isEx ? extendedCreateHooks() : plainCreateHooks();
    for (void*& user : device->m_hooks.user) user = nullptr;
    g_instance = device;
    return device;
}

void CDX9GraphicsDevice::enterLock() {
    if (m_lock) m_lock->enter();
}
void CDX9GraphicsDevice::leaveLock() {
    if (m_lock) m_lock->leave();
}

void* CDX9GraphicsDevice::allocate(std::size_t size) {
    return m_allocator->allocate(size, &kDeviceAllocation);
}
void* CDX9GraphicsDevice::allocateZeroed(std::size_t size) {
    return m_allocator->allocateZeroed(size, &kDeviceAllocation);
}
void CDX9GraphicsDevice::deallocate(void* p) {
    // Null is accepted because releaseDeviceObjects also runs before the first setup, when no
    // target stack has been allocated.
    if (p) m_allocator->free(p);
}

void CDX9GraphicsDevice::setHeadUpDisplay(CHeadUpDisplay* hud) {
    // The new reference is taken before the old one is dropped. Setting the display that is
    // already set then moves its count from 1 to 2 and back to 1, instead of to 0, which would
    // destroy it.
    if (hud) hud->addRef();
    CHeadUpDisplay* old = m_hud;
    m_hud = hud;
    if (old) old->release();
}

// ---- Setup and reset ------------------------------------------------------------------------

void CDX9GraphicsDevice::releaseDeviceObjects(bool full) {
    // The partial form keeps the stream and shader bindings, the default target set and the quad
    // index buffer, and present uses it to recover a lost device. What follows this block is
    // released in both forms.
    if (full) {
        safeRelease(m_indexStream);
        for (std::uint32_t slot = 0; slot < 16; ++slot) {
            safeRelease(m_streams[slot]);
            m_streamStrides[slot] = 0;
            m_streamOffsets[slot] = 0;
        }
        m_softwareStreamMask = 0;
        if (m_declaration) {
            CDX9VertexDeclaration* declaration = m_declaration;
            // The member is cleared first, so the device no longer points at the declaration while
            // its release runs.
            m_declaration = nullptr;
            declaration->release();
        }
        safeRelease(m_vertexShader);
        safeRelease(m_immVertexShader);
        safeRelease(m_pixelShader);
        safeRelease(m_immPixelShader);
        // Only the pointer is dropped; no reference is given back through it.
        m_batchPixelShader = nullptr;
        if (m_defaultTargets) {
            // The array holds the references to its surfaces, so they are released through it
            // before its memory is freed.
            TargetSet set{m_defaultTargets};
            if (CDX9Surface* depth = set.depth()) depth->release();
            for (std::uint32_t i = 0; i < set.colorCount(); ++i) {
                if (CDX9Surface* color = set.color(i)) color->release();
            }
            deallocate(m_defaultTargets);
            m_defaultTargets = nullptr;
            m_backBufferCount = 0;
        }
        releaseD3D(m_quadIndexBuffer);
        m_quadCount = 0;
    }
    releaseD3D(m_immDeclUntransformed);
    releaseD3D(m_immDeclTransformed);
    releaseD3D(m_immVertexBuffer);
    releaseD3D(m_immIndexBuffer);
    m_immVertexWrite = nullptr;
    m_immIndexWrite = nullptr;
    // Sets still pushed give back their surfaces' references.
    while (m_rtStack && m_rtStackUsed > 1) {
        // A used count of 1 is just the base word that setupDevice writes, so popping stops there.
        // The comparison ends the loop if a pop leaves the count as it was, which would otherwise
        // repeat forever.
        const std::uint32_t before = m_rtStackUsed;
        popRenderTargets();
        if (m_rtStackUsed == before) break;
    }
    deallocate(m_rtStack);
    m_rtStack = nullptr;
    m_rtStackUsed = 0;
    m_rtStackCapacity = 0;
    m_currentTargets = nullptr;
    m_mainSurface = nullptr;
    m_rtPushCount = 0;
}

void CDX9GraphicsDevice::queryDeviceCaps() {
    std::uint32_t adapter = m_adapter;
    if (!m_device) {
        // Before the Direct3D device exists the adapter comes from the creation parameters, where
        // -1 picks the last one: with two adapters, index 1. setupDevice repeats this choice when
        // it creates the device, and the two must agree or the capabilities would describe another
        // adapter.
        adapter = m_createParam.adapter == -1 ? m_direct3D->GetAdapterCount() - 1
                                              : static_cast<std::uint32_t>(m_createParam.adapter);
    }
    d3d9::D3DCAPS9 caps{};
    m_direct3D->GetDeviceCaps(adapter, static_cast<d3d9::D3DDEVTYPE>(m_createParam.deviceType),
                              &caps);
    // The count is held within 1..4: a report of 8 becomes 4 and a report of 0 becomes 1.
    m_simultaneousTargets = caps.NumSimultaneousRTs > 4 ? 4 : caps.NumSimultaneousRTs;
    if (m_simultaneousTargets == 0) m_simultaneousTargets = 1;
    m_independentWriteMasks =
        (caps.PrimitiveMiscCaps & d3d9::D3DPMISCCAPS_INDEPENDENTWRITEMASKS) ? 1 : 0;
    m_separateAlphaBlend = (caps.PrimitiveMiscCaps & d3d9::D3DPMISCCAPS_SEPARATEALPHABLEND) ? 1 : 0;
    // With hardware vertex processing the limit is 4 whatever the capabilities report.
    m_blendMatrixLimit = (m_createParam.behaviorFlags & d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING)
                             ? 4
                             : caps.MaxVertexBlendMatrices;
}

// The order of the steps matters: Direct3D refuses a plain reset while default-pool resources are
// alive, and resources can be rebuilt only on the device that results. With full false the default
// target wrappers keep their recorded sizes, formats and count, which suits a retry with unchanged
// settings. On false the steps already done stay done; nothing is rolled back.
bool CDX9GraphicsDevice::setupDevice(const S_DX9_GD_DISPLAY_SETTING& setting, bool full) {
    // 1. Normalise.
    S_DX9_GD_DISPLAY_SETTING s = setting;
    if (s.colorFormat != FORMAT_A8R8G8B8 && s.colorFormat != FORMAT_X8R8G8B8) {
        s.colorFormat = FORMAT_A8R8G8B8;
    }
    s.depthFormat = FORMAT_D24S8;
    // The copy swap effect allows a single back buffer, so the requested count is overridden. For
    // other effects a count below 1 becomes 2.
    if (m_present.swapEffect == d3d9::D3DSWAPEFFECT_COPY) {
        s.backBufferCount = 1;
    } else if (s.backBufferCount < 1) {
        s.backBufferCount = 2;
    }
    // Direct3D wants a depth surface at least as large as the target it is used with. A 64 x 32
    // display with a depth size of 0 x 0 gets 64 x 32.
    if (s.depthWidth < s.width) s.depthWidth = s.width;
    if (s.depthHeight < s.height) s.depthHeight = s.height;

    // 2, 3. Let go of what depends on the Direct3D device.
    releaseDeviceObjects(full);
    enterLock();
    // Only the Direct3D objects go. The wrappers stay listed with their size and format, from
    // which recreateListedResources makes new objects, so pointers that other code holds to the
    // wrappers stay valid.
    for (CDX9Surface* surface = m_surfaces; surface; surface = surface->m_next) {
        releaseD3D(surface->m_surface);
    }
    for (CDX9Texture* texture = m_renderTextures; texture; texture = texture->m_next) {
        // Each surface taken from a texture holds a reference of its own. Releasing the texture
        // alone would leave it alive in Direct3D and block the reset.
        for (std::uint32_t i = 0; i < texture->surfaceCount(); ++i) {
            releaseD3D(texture->m_surfaces[i].m_surface);
        }
        releaseD3D(texture->m_record.texture);
    }
    for (CDX9Texture* cube = m_renderCubeTextures; cube; cube = cube->m_next) {
        for (std::uint32_t i = 0; i < cube->surfaceCount(); ++i) {
            releaseD3D(cube->m_surfaces[i].m_surface);
        }
        releaseD3D(cube->m_record.texture);
    }
    for (CDX9VertexStream* stream = m_vertexStreams; stream; stream = stream->m_next) {
        releaseD3D(stream->m_buffer);
    }
    for (CDX9IndexStream* stream = m_indexStreams; stream; stream = stream->m_next) {
        releaseD3D(stream->m_buffer);
    }
    for (CDX92DStreamset* set = m_streamSets; set; set = set->m_next) {
        set->m_cursor = nullptr;
        releaseD3D(set->m_buffer);
    }
    leaveLock();
    if (!full && m_defaultTargets) {
        // The kept set gives up its Direct3D surfaces too, since references to back buffers also
        // block a reset. recreateListedResources fills these wrappers again.
        TargetSet set{m_defaultTargets};
        if (set.depth()) releaseD3D(set.depth()->m_surface);
        for (std::uint32_t i = 0; i < set.colorCount(); ++i) releaseD3D(set.color(i)->m_surface);
    }

    // 4. Capabilities.
    queryDeviceCaps();

    // 5, 6. A new render-target stack; nothing applied.
    m_rtStack = static_cast<std::uintptr_t*>(allocate(kTargetStackWords * sizeof(std::uintptr_t)));
    if (!m_rtStack) return false;
    m_rtStack[0] = 0;
    m_rtStackUsed = 1;
    m_rtStackCapacity = kTargetStackWords;
    m_applied = AppliedTargets{};

    // 7. Presentation parameters.
    d3d9::D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = static_cast<d3d9::UINT>(s.width);
    pp.BackBufferHeight = static_cast<d3d9::UINT>(s.height);
    pp.BackBufferFormat = static_cast<d3d9::D3DFORMAT>(d3dFormatOf(s.colorFormat));
    pp.BackBufferCount = static_cast<d3d9::UINT>(s.backBufferCount);
    pp.MultiSampleType = static_cast<d3d9::D3DMULTISAMPLE_TYPE>(d3dMultiSampleOf(s.multiSample));
    pp.MultiSampleQuality = 0;
    pp.SwapEffect = static_cast<d3d9::D3DSWAPEFFECT>(m_present.swapEffect);
    pp.hDeviceWindow = m_present.deviceWindow;
    pp.Windowed = m_present.windowed;
    // Direct3D is not asked for a depth surface, because step 11 creates one and puts it in the
    // default target set.
    pp.EnableAutoDepthStencil = 0;
    pp.AutoDepthStencilFormat = d3d9::D3DFMT_UNKNOWN;
    pp.Flags = m_present.presentFlags;
    // Direct3D requires a refresh rate of 0 for a windowed device.
    pp.FullScreen_RefreshRateInHz = m_present.windowed ? 0 : m_present.refreshRate;
    // Settings 1, 2, 3 and 4 give 1, 2, 4 and 8, Direct3D's intervals of one to four refreshes.
    // Setting 0 wraps to a shift of 31 and gives 0x80000000, the immediate interval. The
    // subtraction is unsigned so that this wrap is well defined.
    pp.PresentationInterval = 1u << ((static_cast<std::uint32_t>(s.presentInterval) - 1u) & 31u);

    // 8. Create or reset the Direct3D device.
    if (!m_device) {
        m_adapter = m_createParam.adapter == -1 ? m_direct3D->GetAdapterCount() - 1
                                                : static_cast<std::uint32_t>(m_createParam.adapter);
        auto type = static_cast<d3d9::D3DDEVTYPE>(m_createParam.deviceType);
        d3d9::HRESULT hr;
        if (m_isEx) {
            d3d9::IDirect3DDevice9Ex* ex = nullptr;
            hr = static_cast<d3d9::IDirect3D9Ex*>(m_direct3D)
                     ->CreateDeviceEx(m_adapter, type, m_createParam.focusWindow,
                                      m_createParam.behaviorFlags, &pp, nullptr, &ex);
            m_device = ex;
        } else {
            hr = m_direct3D->CreateDevice(m_adapter, type, m_createParam.focusWindow,
                                          m_createParam.behaviorFlags, &pp, &m_device);
        }
        if (d3d9::FAILED(hr) || !m_device) {
            // With m_device null, the next setup tries to create a device again instead of
            // resetting one.
            m_device = nullptr;
            return false;
        }
        initStateCache();
    } else {
        d3d9::HRESULT hr =
            m_isEx ? static_cast<d3d9::IDirect3DDevice9Ex*>(m_device)->ResetEx(&pp, nullptr)
                   : m_device->Reset(&pp);
        // Unlike a failed creation, a failed reset keeps m_device, so a later setup resets it
        // again.
        if (d3d9::FAILED(hr)) return false;
    }
    // A new or plainly reset device has its states at Direct3D's defaults, so what was remembered
    // as sent no longer describes it. Step 14 sends the states once the resources exist.
    forgetCachedStates();

    // 9. Immediate-mode objects.
    m_device->SetRenderState(d3d9::D3DRS_SEPARATEALPHABLENDENABLE, m_separateAlphaBlend);
    // These four are made on each setup, because releaseDeviceObjects drops them in both forms.
    // The chain stops at the first failure; what was made by then stays in its member and goes
    // with the next releaseDeviceObjects.
    if (d3d9::FAILED(
            m_device->CreateVertexDeclaration(kUntransformedElements, &m_immDeclUntransformed)) ||
        d3d9::FAILED(
            m_device->CreateVertexDeclaration(kTransformedElements, &m_immDeclTransformed)) ||
        d3d9::FAILED(m_device->CreateVertexBuffer(
            kImmediateVertexBytes, 0x208, 0, d3d9::D3DPOOL_DEFAULT, &m_immVertexBuffer, nullptr)) ||
        d3d9::FAILED(m_device->CreateIndexBuffer(kImmediateIndexBytes, 0x208, d3d9::D3DFMT_INDEX16,
                                                 d3d9::D3DPOOL_DEFAULT, &m_immIndexBuffer,
                                                 nullptr))) {
        return false;
    }

    // 10. The shared quad index buffer.
    if (!m_quadIndexBuffer || m_quadCount != static_cast<std::uint32_t>(m_present.quadCount)) {
        releaseD3D(m_quadIndexBuffer);
        // Cleared before anything can fail, so the count never describes a buffer that is gone.
        m_quadCount = 0;
        std::int32_t quads = m_present.quadCount;
        if (quads < 1 || quads > kMaxQuads) return false;
        // Extended devices do not support the managed pool, so they take the default one. On a
        // plain device the managed buffer survives a reset, which is why a partial release can
        // leave it in place.
        d3d9::DWORD usage = m_isEx ? 0x208 : 0;
        d3d9::D3DPOOL pool = m_isEx ? d3d9::D3DPOOL_DEFAULT : d3d9::D3DPOOL_MANAGED;
        void* data = nullptr;
        // Six two-byte indices make 12 bytes a quad, so 256 quads take 3072 bytes.
        if (d3d9::FAILED(m_device->CreateIndexBuffer(static_cast<d3d9::UINT>(quads) * 12, usage,
                                                     d3d9::D3DFMT_INDEX16, pool, &m_quadIndexBuffer,
                                                     nullptr))) {
            m_quadIndexBuffer = nullptr;
            return false;
        }
        if (d3d9::FAILED(m_quadIndexBuffer->Lock(0, 0, &data, 0)) || !data) {
            // An unfilled buffer must not stay, or the next setup could take it for a finished
            // one.
            releaseD3D(m_quadIndexBuffer);
            return false;
        }
        auto* indices = static_cast<std::uint16_t*>(data);
        for (std::int32_t i = 0; i < quads; ++i) {
            // Each quad becomes two triangles that share a diagonal: quad 1 owns vertices 4 to 7
            // and gets 4, 5, 6 and 4, 6, 7.
            auto base = static_cast<std::uint16_t>(4 * i);
            std::uint16_t* q = indices + 6 * i;
            q[0] = base;
            q[1] = static_cast<std::uint16_t>(base + 1);
            q[2] = static_cast<std::uint16_t>(base + 2);
            q[3] = base;
            q[4] = static_cast<std::uint16_t>(base + 2);
            q[5] = static_cast<std::uint16_t>(base + 3);
        }
        m_quadIndexBuffer->Unlock();
        m_quadCount = static_cast<std::uint32_t>(quads);
    }

    // 11. The default render-target set: the back buffers and the depth surface.
    if (!m_defaultTargets) {
        auto count = static_cast<std::uint32_t>(s.backBufferCount);
        auto* words = static_cast<std::uintptr_t*>(
            allocateZeroed(TargetSet::wordsFor(count) * sizeof(std::uintptr_t)));
        if (!words) return false;
        // Stored while its words are still zero, so that after a failure below
        // releaseDeviceObjects can find and free what was made. For the same reason words[1] grows
        // with each finished wrapper instead of being set to the full count at the start.
        m_defaultTargets = words;
        CDX9Surface* depth = createSurface(static_cast<std::uint32_t>(s.depthWidth),
                                           static_cast<std::uint32_t>(s.depthHeight), s.depthFormat,
                                           s.multiSample, 0, false);
        if (!depth) return false;
        // Word 1 holds the colour count, word 2 the depth surface and the words from 3 on the
        // colours, so two back buffers sit in words 3 and 4.
        words[0] = 1;
        words[2] = reinterpret_cast<std::uintptr_t>(depth);
        for (std::uint32_t i = 0; i < count; ++i) {
            void* memory = allocateZeroed(sizeof(CDX9Surface));
            if (!memory) return false;
            auto* wrapper = new (memory) CDX9Surface();
            wrapper->addRef();
            if (d3d9::FAILED(m_device->GetBackBuffer(0, i, d3d9::D3DBACKBUFFER_TYPE_MONO,
                                                     &wrapper->m_surface))) {
                // A back buffer that cannot be fetched does not fail the setup. Its wrapper stays
                // in the set without a surface, and present asks for the buffer again after a
                // frame without loss.
                wrapper->m_surface = nullptr;
            }
            wrapper->initialise(s.colorFormat, s.multiSample, s.sRGB == 1 ? 1 : 0, nullptr, false);
            words[3 + i] = reinterpret_cast<std::uintptr_t>(wrapper);
            words[1] = i + 1;
        }
        m_backBufferCount = count;
    }

    // 12. Current settings, batch counters, refresh rate.
    m_display = s;
    m_display.modeWord = 9;
    resetImmediateBatch();
    d3d9::D3DDISPLAYMODE mode{};
    if (d3d9::SUCCEEDED(m_device->GetDisplayMode(0, &mode))) {
        m_refreshRate = static_cast<float>(mode.RefreshRate);
    }

    // 13. Rebuild the listed resources.
    if (!recreateListedResources(full)) return false;

    // 14. Send the cached states again.
    reapplyStates();
    return true;
}

// Gives the wrappers that setupDevice emptied new Direct3D objects, made from the values each
// wrapper recorded. Bit 0 of the creation flags sends textures, streams and the default depth
// surface through the hooks; listed surfaces take the hook in either case. A listed surface or
// texture that fails is left without its object and does not change the result, while a failed
// stream or default depth surface returns false.
bool CDX9GraphicsDevice::recreateListedResources(bool full) {
    const bool viaHooks = (m_createParam.flags & 1) != 0;
    bool ok = true;
    enterLock();
    for (CDX9Surface* surface = m_surfaces; surface; surface = surface->m_next) {
        S_DX9_GD_CREATE_ARGS args{};
        args.width = static_cast<std::uint32_t>(surface->m_width);
        args.height = static_cast<std::uint32_t>(surface->m_height);
        args.format = surface->m_format;
        args.multiSample = surface->m_multiSample;
        args.srgb = surface->m_srgb;
        void* out = nullptr;
        if (d3d9::FAILED(callHook(HOOK_SURFACE, &out, args))) out = nullptr;
        surface->m_surface = static_cast<d3d9::IDirect3DSurface9*>(out);
    }
    auto rebuildTexture = [&](CDX9Texture* texture, bool cube) {
        const S_DX9_GD_TEXTURE& r = texture->m_record;
        const std::uint32_t levels = r.levelCount();
        CDX9Surface* first = texture->surface(0);
        S_DX9_GD_CREATE_ARGS args{};
        args.width = r.width;
        args.height = r.height;
        args.levels = levels;
        args.format = r.formatCode();
        // Taken from the first surface, or 0 if there is none. Only the hook gets to see it, as
        // direct texture creation has no such argument.
        args.multiSample = first ? first->m_multiSample : 0;
        args.srgb = r.sampler.srgb;
        void* out = nullptr;
        d3d9::HRESULT hr;
        // Direct3D binds a texture as a depth buffer or as a colour target only if it was created
        // with the matching usage, so the format class decides.
        const d3d9::DWORD usage =
            isDepthFormat(args.format) ? d3d9::D3DUSAGE_DEPTHSTENCIL : d3d9::D3DUSAGE_RENDERTARGET;
        const auto format = static_cast<d3d9::D3DFORMAT>(d3dFormatOf(args.format));
        if (viaHooks) {
            hr = callHook(cube ? HOOK_RENDER_CUBE_TEXTURE : HOOK_RENDER_TEXTURE, &out, args);
        } else if (cube) {
            d3d9::IDirect3DCubeTexture9* t = nullptr;
            hr = m_device->CreateCubeTexture(r.width, levels, usage, format, d3d9::D3DPOOL_DEFAULT,
                                             &t, nullptr);
            out = t;
        } else {
            d3d9::IDirect3DTexture9* t = nullptr;
            hr = m_device->CreateTexture(r.width, r.height, levels, usage, format,
                                         d3d9::D3DPOOL_DEFAULT, &t, nullptr);
            out = t;
        }
        if (d3d9::FAILED(hr) || !out) return;
        if (cube) {
            auto* t = static_cast<d3d9::IDirect3DCubeTexture9*>(out);
            texture->m_record.texture = t;
            for (std::uint32_t level = 0; level < levels; ++level) {
                for (std::uint32_t face = 0; face < 6; ++face) {
                    // The surfaces lie level by level with six faces each, so level 1, face 2 is
                    // entry 8. The Direct3D call takes the face first and the level second.
                    CDX9Surface& s = texture->m_surfaces[level * 6 + face];
                    if (d3d9::FAILED(t->GetCubeMapSurface(static_cast<d3d9::D3DCUBEMAP_FACES>(face),
                                                          level, &s.m_surface))) {
                        s.m_surface = nullptr;
                    }
                }
            }
        } else {
            auto* t = static_cast<d3d9::IDirect3DTexture9*>(out);
            texture->m_record.texture = t;
            for (std::uint32_t level = 0; level < levels; ++level) {
                CDX9Surface& s = texture->m_surfaces[level];
                if (d3d9::FAILED(t->GetSurfaceLevel(level, &s.m_surface))) s.m_surface = nullptr;
            }
        }
    };
    for (CDX9Texture* texture = m_renderTextures; texture; texture = texture->m_next) {
        rebuildTexture(texture, false);
    }
    leaveLock();
    // In the full form setupDevice has just built this set. In the partial form only the wrappers
    // remain, and they need a new depth surface and the back buffers of the reset device.
    if (!full && m_defaultTargets) {
        TargetSet set{m_defaultTargets};
        if (CDX9Surface* depth = set.depth()) {
            void* out = nullptr;
            d3d9::HRESULT hr;
            if (viaHooks) {
                S_DX9_GD_CREATE_ARGS args{};
                args.width = static_cast<std::uint32_t>(depth->m_width);
                args.height = static_cast<std::uint32_t>(depth->m_height);
                args.format = depth->m_format;
                args.multiSample = depth->m_multiSample;
                args.srgb = depth->m_srgb;
                hr = callHook(HOOK_SURFACE, &out, args);
            } else {
                d3d9::IDirect3DSurface9* surface = nullptr;
                hr = m_device->CreateDepthStencilSurface(
                    static_cast<d3d9::UINT>(depth->m_width),
                    static_cast<d3d9::UINT>(depth->m_height),
                    static_cast<d3d9::D3DFORMAT>(d3dFormatOf(depth->m_format)),
                    static_cast<d3d9::D3DMULTISAMPLE_TYPE>(d3dMultiSampleOf(depth->m_multiSample)),
                    0, 0, &surface, nullptr);
                out = surface;
            }
            // The lock is not held at this point, so an early return leaves nothing to unlock. The
            // stream loops below run under the lock and stop through ok instead, so that leaveLock
            // is still reached.
            if (d3d9::FAILED(hr) || !out) return false;
            depth->m_surface = static_cast<d3d9::IDirect3DSurface9*>(out);
        }
        for (std::uint32_t i = 0; i < set.colorCount(); ++i) {
            CDX9Surface* color = set.color(i);
            if (d3d9::FAILED(m_device->GetBackBuffer(0, i, d3d9::D3DBACKBUFFER_TYPE_MONO,
                                                     &color->m_surface))) {
                color->m_surface = nullptr;
            }
        }
    }
    enterLock();
    for (CDX9Texture* cube = m_renderCubeTextures; cube; cube = cube->m_next) {
        rebuildTexture(cube, true);
    }
    for (CDX9VertexStream* stream = m_vertexStreams; ok && stream; stream = stream->m_next) {
        void* out = nullptr;
        d3d9::HRESULT hr;
        if (viaHooks) {
            S_DX9_GD_CREATE_ARGS args{};
            args.width = stream->m_size;
            args.usage = stream->m_usage;
            hr = callHook(HOOK_VERTEX_BUFFER, &out, args);
        } else {
            d3d9::IDirect3DVertexBuffer9* buffer = nullptr;
            d3d9::DWORD usage = 0x208 | ((stream->m_usage & STREAM_USAGE_SOFTWARE) ? 0x10 : 0);
            // The upper 16 bits of m_usage are the vertex format code, the third argument here:
            // 0x01420000 passes 0x0142.
            hr = m_device->CreateVertexBuffer(stream->m_size, usage, stream->m_usage >> 16,
                                              d3d9::D3DPOOL_DEFAULT, &buffer, nullptr);
            out = buffer;
        }
        ok = d3d9::SUCCEEDED(hr) && out;
        stream->m_buffer = ok ? static_cast<d3d9::IDirect3DVertexBuffer9*>(out) : nullptr;
    }
    for (CDX9IndexStream* stream = m_indexStreams; ok && stream; stream = stream->m_next) {
        void* out = nullptr;
        d3d9::HRESULT hr;
        const std::uint32_t bytes = stream->m_count * stream->m_indexSize;
        if (viaHooks) {
            S_DX9_GD_CREATE_ARGS args{};
            args.width = bytes;
            // The hook is told the index size as 2 for four-byte indices and 1 for others, while
            // the direct path passes the stream's own Direct3D format.
            args.format = stream->m_indexSize == 4 ? 2 : 1;
            args.usage = stream->m_usage;
            hr = callHook(HOOK_INDEX_BUFFER, &out, args);
        } else {
            d3d9::IDirect3DIndexBuffer9* buffer = nullptr;
            d3d9::DWORD usage = (stream->m_usage & STREAM_USAGE_SOFTWARE) ? 0x258 : 0x248;
            hr = m_device->CreateIndexBuffer(bytes, usage,
                                             static_cast<d3d9::D3DFORMAT>(stream->m_format),
                                             d3d9::D3DPOOL_DEFAULT, &buffer, nullptr);
            out = buffer;
        }
        ok = d3d9::SUCCEEDED(hr) && out;
        stream->m_buffer = ok ? static_cast<d3d9::IDirect3DIndexBuffer9*>(out) : nullptr;
    }
    for (CDX92DStreamset* set = m_streamSets; ok && set; set = set->m_next) {
        void* out = nullptr;
        d3d9::HRESULT hr;
        if (viaHooks) {
            S_DX9_GD_CREATE_ARGS args{};
            // Here the hook gets a number of vertices, whereas the direct path below asks for
            // bytes: a capacity of 100 means 2800. The hook for vertex streams is given m_size
            // unscaled, as its direct path is.
            args.width = set->m_capacity;
            args.usage = set->m_usage;
            hr = callHook(HOOK_2D_VERTEX_BUFFER, &out, args);
        } else {
            d3d9::IDirect3DVertexBuffer9* buffer = nullptr;
            hr = m_device->CreateVertexBuffer(set->m_capacity * 28, 0x208, 0, d3d9::D3DPOOL_DEFAULT,
                                              &buffer, nullptr);
            out = buffer;
        }
        ok = d3d9::SUCCEEDED(hr) && out;
        set->m_buffer = ok ? static_cast<d3d9::IDirect3DVertexBuffer9*>(out) : nullptr;
    }
    leaveLock();
    return ok;
}

// ---- Frames -----------------------------------------------------------------------------------

bool CDX9GraphicsDevice::beginScene(std::uint32_t clearFlags, std::uint32_t clearColor,
                                    float clearDepth, std::uint32_t clearStencil) {
    // A scene is refused without a device, while one is already open, or after a failed recovery.
    // Nothing has changed by then, and endScene does nothing if called anyway.
    if (m_lost || m_inScene || !m_device) return false;
    if (d3d9::FAILED(m_device->BeginScene())) return false;
    m_draw2D = 0;
    m_draw3D = 0;
    m_2DMode = 0;
    m_inScene = 1;
    CDX9Surface* colors[1] = {getBackBuffer(0)};
    // Pushes the default targets together with the clear values; the pop in endScene is the
    // counterpart. Without a first back buffer the list is null and the count 0, leaving just the
    // depth surface.
    pushRenderTargets(colors[0] ? colors : nullptr, getDefaultDepthSurface(), colors[0] ? 1 : 0,
                      true, clearFlags, clearColor, clearDepth, clearStencil);
    return true;
}

void CDX9GraphicsDevice::endScene() {
    if (!m_inScene) return;
    // Direct3D takes draw calls only inside a scene, so an open 2D section is closed, and the
    // callback gets its turn, before EndScene.
    if (m_2DMode) end2D();
    if (m_endSceneCallback && m_endSceneEnable) m_endSceneCallback(this);
    m_device->EndScene();
    // Copied after end2D and the callback, so draws they count are included. beginScene zeroes the
    // running counts.
    m_lastDraw2D = m_draw2D;
    m_lastDraw3D = m_draw3D;
    popRenderTargets();
    m_inScene = 0;
    m_lastPresentTicks = 0;
    for (std::uint32_t stage = 0; stage < 16; ++stage) {
        // No stage keeps its texture into the next scene, where that texture may itself be a
        // render target.
        if (m_stages[stage].texture) setTextureStage(stage, nullptr);
    }
}

// Returns the ticks spent, including any recovery, or 0 without a device. A null region stands for
// the one given at creation.
std::int64_t CDX9GraphicsDevice::present(const S_DX9_GD_PRESENT_REGION* region) {
    const std::int64_t start = getTimerTicks();
    if (!m_device) return 0;
    if (!region) region = &m_createParam.region;
    bool lostNow;
    // A source rectangle of zero width, such as left 0 and right 0, shows nothing and only asks
    // for the device's state.
    if (region->sourceRect && region->sourceRect->left == region->sourceRect->right) {
        lostNow = m_device->TestCooperativeLevel() == d3d9::D3DERR_DEVICENOTRESET;
    } else {
        lostNow = m_device->Present(reinterpret_cast<const d3d9::RECT*>(region->sourceRect),
                                    reinterpret_cast<const d3d9::RECT*>(region->destRect),
                                    region->overrideWindow, nullptr) == d3d9::D3DERR_DEVICELOST;
    }
    if (lostNow || m_lost) {
        // A setup that failed after Direct3D's own reset worked is retried as well, or the
        // device would stay lost with Direct3D answering OK.
        const d3d9::HRESULT level = m_device->TestCooperativeLevel();
        // While Direct3D still answers that the device is lost, a reset cannot work, so nothing is
        // tried and a later present asks again.
        if (level == d3d9::D3DERR_DEVICENOTRESET || (m_lost && level == d3d9::D3D_OK)) {
            // A device whose earlier reset failed was already reported lost.
            const bool tell = lostNow && !m_lost;
            IDX9DeviceLostResolver* primary = m_present.lostResolver;
            if (tell) {
                if (primary) primary->onLost(this);
                if (m_secondaryResolver) m_secondaryResolver->onLost(this);
            }
            // The resolvers hear of the loss before this call, while the device has yet to be
            // reset, so they can drop their own resources. If setup fails, m_lost stays 1:
            // beginScene refuses to start, the next present tries again, and onReset waits until a
            // setup succeeds.
            const bool ok = setupDevice(m_display, false);
            m_lost = ok ? 0 : 1;
            if (ok) {
                if (primary) primary->onReset(this);
                if (m_secondaryResolver) m_secondaryResolver->onReset(this);
            }
        }
    } else if (m_defaultTargets) {
        TargetSet set{m_defaultTargets};
        // Each wrapper is pointed at the surface Direct3D now reports for its index, so holders of
        // a wrapper need not change anything between frames. The old reference goes only after the
        // new one was asked for, and a failed request leaves the wrapper empty.
        for (std::uint32_t i = 0; i < set.colorCount(); ++i) {
            CDX9Surface* wrapper = set.color(i);
            d3d9::IDirect3DSurface9* fresh = nullptr;
            if (d3d9::FAILED(
                    m_device->GetBackBuffer(0, i, d3d9::D3DBACKBUFFER_TYPE_MONO, &fresh))) {
                fresh = nullptr;
            }
            releaseD3D(wrapper->m_surface);
            wrapper->m_surface = fresh;
        }
    }
    m_lastPresentTicks = getTimerTicks() - start;
    return m_lastPresentTicks;
}

std::int64_t CDX9GraphicsDevice::presentWithSound(CSoundDevice* sound, std::uint32_t mask) {
    // Sound is updated first, so its time is not part of the returned ticks and a waiting present
    // does not hold it up.
    if (sound != nullptr) sound->update(mask);
    return present(nullptr);
}

void CDX9GraphicsDevice::onFinalRelease() {
    CDX9System* system = getSystem();
    {
        // This scope ends before the system is released below, so the unlock happens while the
        // device's reference still keeps the system alive.
        SystemLock lock;
        // The display goes first, while the device and its objects are still whole, and the member
        // is cleared before the release.
        if (m_hud) {
            CHeadUpDisplay* hud = m_hud;
            m_hud = nullptr;
            hud->release();
        }
        // Resources are let go before the Direct3D device, and that device before the factory that
        // made it.
        releaseDeviceObjects(true);
        safeRelease(m_lock);
        releaseD3D(m_device);
        releaseD3D(m_direct3D);
        // Copied out because the member cannot be read once the destructor has run, and the memory
        // is freed after that.
        IMemoryAllocator* allocator = m_allocator;
        // createGraphicsDevice can put another device in this place, and that one must stay
        // registered.
        if (g_instance == this) g_instance = nullptr;
        this->~CDX9GraphicsDevice();
        allocator->free(this);
    }
    if (system) system->release();
}

// ---- Cooperative level and back-buffer capture ------------------------------------------------

CDX9GraphicsDevice::CooperativeLevel CDX9GraphicsDevice::testCooperativeLevel() const {
    if (!m_device) return LEVEL_UNAVAILABLE;
    switch (m_device->TestCooperativeLevel()) {
        case d3d9::D3D_OK:
            return LEVEL_OK;
        case d3d9::D3DERR_DEVICELOST:
            return LEVEL_LOST;
        case d3d9::D3DERR_DEVICENOTRESET:
            return LEVEL_NOT_RESET;
        default:
            // Results other than the three above read the same as having no Direct3D device at
            // all.
            return LEVEL_UNAVAILABLE;
    }
}

// Writes back buffer 0 as packed three-byte pixels, so rgb needs width x height x 3 bytes: 6144
// for 64 x 32. The caller must provide that much, as no size is passed in. On false nothing has
// been written to rgb.
bool CDX9GraphicsDevice::captureBackBuffer(std::uint8_t* rgb) {
    if (!rgb || !m_device) return false;
    d3d9::IDirect3DSurface9* back = nullptr;
    if (d3d9::FAILED(m_device->GetBackBuffer(0, 0, d3d9::D3DBACKBUFFER_TYPE_MONO, &back))) {
        return false;
    }
    d3d9::D3DSURFACE_DESC desc{};
    d3d9::IDirect3DSurface9* plain = nullptr;
    d3d9::IDirect3DSurface9* memory = nullptr;
    d3d9::IDirect3DSurface9* source = back;
    // The copy loop reads four bytes a pixel in a fixed order, so other formats are turned away.
    bool ok = d3d9::SUCCEEDED(back->GetDesc(&desc)) &&
              (desc.Format == d3d9::D3DFMT_A8R8G8B8 || desc.Format == d3d9::D3DFMT_X8R8G8B8);
    // GetRenderTargetData does not accept a multisampled source, so the image is first resolved
    // into a plain target of the same size and format.
    if (ok && desc.MultiSampleType != d3d9::D3DMULTISAMPLE_NONE) {
        ok = d3d9::SUCCEEDED(m_device->CreateRenderTarget(desc.Width, desc.Height, desc.Format,
                                                          d3d9::D3DMULTISAMPLE_NONE, 0, 0, &plain,
                                                          nullptr)) &&
             d3d9::SUCCEEDED(
                 m_device->StretchRect(back, nullptr, plain, nullptr, d3d9::D3DTEXF_NONE));
        source = plain;
    }
    // The read-back needs a system-memory surface that matches the source in size and format. From
    // here on each step runs only if the ones before it worked, so a null surface is never used.
    ok =
        ok && d3d9::SUCCEEDED(m_device->CreateOffscreenPlainSurface(
                  desc.Width, desc.Height, desc.Format, d3d9::D3DPOOL_SYSTEMMEM, &memory, nullptr));
    ok = ok && d3d9::SUCCEEDED(m_device->GetRenderTargetData(source, memory));
    d3d9::D3DLOCKED_RECT locked{};
    ok = ok && d3d9::SUCCEEDED(memory->LockRect(&locked, nullptr, d3d9::D3DLOCK_READONLY));
    if (ok) {
        // Rows bottom first, each pixel as red, green, blue (the words are 0xAARRGGBB).
        const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
        std::uint8_t* out = rgb;
        // Testing before the decrement lets an unsigned y run from 31 down to 0 for a height of 32
        // and stop there.
        for (std::uint32_t y = desc.Height; y-- > 0;) {
            // Rows are found through the pitch, which may be larger than width x 4 because of
            // padding.
            const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
            for (std::uint32_t x = 0; x < desc.Width; ++x) {
                // In memory a 0xAARRGGBB word lies as blue, green, red, alpha, so red is byte 2.
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
                out += 3;
            }
        }
        memory->UnlockRect();
    }
    // Success and failure both end here, so the temporary surfaces and the back buffer reference
    // are given back either way. A back buffer reference left over would block the next reset.
    releaseD3D(memory);
    releaseD3D(plain);
    releaseD3D(back);
    return ok;
}

}  // namespace mgfx
