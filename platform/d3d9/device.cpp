// The device of the Direct3D 9 stand-in: lifetime, loss and reset, scenes, states and bindings,
// draw checks.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/snapshots.h"

namespace d3d9 {

namespace {
// Answers the calls of a Direct3D 9 device: it checks arguments, keeps states and object
// references for later draws, and can be scripted to fail or lose the device. A typical call
// constructs a DeviceCallGuard on the shared state, logs itself and then checks its arguments, so
// many refused calls still appear in the log. Reset drops the bindings before it replaces the back
// buffers, and success restores the default states. Draws need an open scene and go on to
// drawCall, while Present needs the scene closed.
std::atomic<std::size_t> g_callLogDefault{0};

constexpr D3DMATRIX kDeviceIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The slot of a kept transform; -1 for the others.
int deviceTransformSlot(D3DTRANSFORMSTATETYPE state) {
    // These numbers index transforms_. SetTransform accepts the other states without keeping them,
    // whereas GetTransform refuses them.
    switch (state) {
        case D3DTS_WORLD:
            return 0;
        case D3DTS_VIEW:
            return 1;
        case D3DTS_PROJECTION:
            return 2;
        default:
            return -1;
    }
}
}  // namespace

// Sets up the shared state but no surfaces or default states. createBackBuffers does that, and it
// must succeed before the device is of use, since it reports failure by an HRESULT that a
// constructor cannot return.
IDirect3DDevice9::IDirect3DDevice9(IDirect3D9* owner, std::shared_ptr<Script> script, UINT adapter,
                                   DWORD behaviorFlags, bool ex)
    : owner_(owner),
      state_(platform::makeCrtShared<DeviceState>()),
      adapter_(adapter),
      behaviorFlags_(behaviorFlags),
      ex_(ex),
      frames_(platform::makeCrtShared<FrameKeeper>(snapshotPolicy())) {
    // The device keeps its owner alive; the matching Release is the last step of the destructor.
    owner_->AddRef();
    state_->script = std::move(script);
    // Read once, so a later change of the default leaves this device's log alone.
    state_->logLines = g_callLogDefault.load();
    state_->multithreaded = (behaviorFlags & D3DCREATE_MULTITHREADED) != 0;
    state_->backend = drawBackend();
}

// The guard is a local and ends before the members are destroyed, so the state it refers to
// outlives it. resetBindings constructs a second guard inside this one, so guards must be able to
// nest on one thread.
IDirect3DDevice9::~IDirect3DDevice9() {
    DeviceCallGuard guard(*state_);
    frames_->finish();
    resetBindings();
    // Back buffer 0 can have two references from the device, one in this list and one as render
    // target 0. resetBindings gave up the second; this gives up the first.
    for (IDirect3DSurface9* s : backBuffers_) s->Release();
    if (autoDepth_) autoDepth_->Release();
    owner_->Release();
}

HRESULT IDirect3DDevice9::QueryInterface(IID iid, void** object) {
    DeviceCallGuard guard(*state_);
    if (!object) return D3DERR_INVALIDCALL;
    *object = nullptr;
    // The extended interface is granted only to a device made as one; others get E_NOINTERFACE and
    // a null output.
    if (iid == IID::Unknown || iid == IID::Device9 || (iid == IID::Device9Ex && ex_)) {
        *object = this;
        AddRef();
        return D3D_OK;
    }
    return E_NOINTERFACE;
}

// Affects devices constructed afterwards; enableCallLog changes an existing one.
void setCallLogDefault(std::size_t lines) { g_callLogDefault.store(lines); }
std::size_t callLogDefault() { return g_callLogDefault.load(); }

// Callers test this before they build object names, so a device without a log skips that string
// work. log checks the limit again for itself.
bool IDirect3DDevice9::logging() const { return state_->logLines != 0; }

// Takes no guard of its own, so the caller must already hold one. Text past 511 characters is cut
// off by the buffer.
void IDirect3DDevice9::log(const char* format, ...) {
    if (state_->logLines == 0) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A line the C runtime cannot hold is dropped; the call itself goes on.
    try {
        // Dropping the oldest line first keeps the log within its limit. The limit is at least 1
        // here, so a full log is not empty and pop_front has a line to remove.
        if (state_->log.size() >= state_->logLines) state_->log.pop_front();
        state_->log.emplace_back(text);
    } catch (const std::bad_alloc&) {
    }
}

// Zero turns logging off and empties the log; a smaller limit drops the oldest lines at once.
void IDirect3DDevice9::enableCallLog(std::size_t lines) {
    DeviceCallGuard guard(*state_);
    state_->logLines = lines;
    while (state_->log.size() > lines) state_->log.pop_front();
}

// Hands out copies made under the guard, so the result stays valid while the device goes on
// logging.
std::vector<std::string> IDirect3DDevice9::callLog() const {
    DeviceCallGuard guard(*state_);
    std::vector<std::string> lines;
    lines.reserve(state_->log.size());
    for (const platform::CrtString& line : state_->log)
        lines.emplace_back(line.data(), line.size());
    return lines;
}

void IDirect3DDevice9::clearCallLog() {
    DeviceCallGuard guard(*state_);
    state_->log.clear();
}

Script& IDirect3DDevice9::script() { return *state_->script; }

// lostAnswers is how many times TestCooperativeLevel still says "lost". With 2 it answers
// D3DERR_DEVICELOST twice and then D3DERR_DEVICENOTRESET until a reset succeeds.
void IDirect3DDevice9::scriptLoss(unsigned lostAnswers) {
    DeviceCallGuard guard(*state_);
    state_->lost = true;
    state_->lostAnswers = lostAnswers;
}

// Lets go of the bound objects but leaves states, shader constants and stream offsets and strides
// as they are. The back buffers and the automatic depth surface survive, as backBuffers_ and
// autoDepth_ hold references of their own.
void IDirect3DDevice9::resetBindings() {
    DeviceCallGuard guard(*state_);
    for (auto& t : targets_) rebind(t, static_cast<IDirect3DSurface9*>(nullptr));
    rebind(depth_, static_cast<IDirect3DSurface9*>(nullptr));
    for (auto& t : textures_) rebind(t, static_cast<IDirect3DBaseTexture9*>(nullptr));
    for (auto& s : streams_) rebind(s, static_cast<IDirect3DVertexBuffer9*>(nullptr));
    rebind(indices_, static_cast<IDirect3DIndexBuffer9*>(nullptr));
    rebind(declaration_, static_cast<IDirect3DVertexDeclaration9*>(nullptr));
    rebind(vertexShader_, static_cast<IDirect3DVertexShader9*>(nullptr));
    rebind(pixelShader_, static_cast<IDirect3DPixelShader9*>(nullptr));
}

// Reads params_, so the caller must have stored the new parameters first.
void IDirect3DDevice9::resetStates() {
    raster::defaultRenderStates(renderStates_);
    // Set after the general defaults because it depends on whether this device has an automatic
    // depth surface.
    renderStates_[D3DRS_ZENABLE] = params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;

    // The starting values come from a default-constructed raster::Sampler, so the device and the
    // rasterizer share one set of defaults.
    const raster::Sampler sampler;
    for (DWORD(&s)[kSamplerStates] : samplerStates_) {
        // Clearing first gives 0 to the entries that have no default listed below.
        for (DWORD& v : s) v = 0;
        s[D3DSAMP_ADDRESSU] = sampler.addressU;
        s[D3DSAMP_ADDRESSV] = sampler.addressV;
        s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DSAMP_BORDERCOLOR] = sampler.border;
        s[D3DSAMP_MAGFILTER] = sampler.magFilter;
        s[D3DSAMP_MINFILTER] = sampler.minFilter;
        s[D3DSAMP_MIPFILTER] = sampler.mipFilter;
        s[D3DSAMP_MAXMIPLEVEL] = sampler.maxMipLevel;
        s[D3DSAMP_SRGBTEXTURE] = sampler.srgb;
    }
    const raster::Stage stage;
    for (UINT i = 0; i < kTextureStages; ++i) {
        DWORD* s = stageStates_[i];
        for (UINT t = 0; t < kStageStates; ++t) s[t] = 0;
        // Only stage 0 starts with working operations; the later ones are disabled until the
        // program sets them up.
        s[D3DTSS_COLOROP] = i == 0 ? stage.colorOp : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = stage.colorArg1;
        s[D3DTSS_COLORARG2] = stage.colorArg2;
        s[D3DTSS_ALPHAOP] = i == 0 ? stage.alphaOp : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = stage.alphaArg1;
        s[D3DTSS_ALPHAARG2] = stage.alphaArg2;
        // Each stage starts with the texture coordinate set of its own number, so stage 3 uses set
        // 3.
        s[D3DTSS_TEXCOORDINDEX] = i;
        s[D3DTSS_COLORARG0] = stage.colorArg0;
        s[D3DTSS_ALPHAARG0] = stage.alphaArg0;
    }
    // A frequency of 1 is plain, non-instanced reading of the stream.
    for (UINT& f : streamFreqs_) f = 1;
    for (D3DMATRIX& m : transforms_) m = kDeviceIdentity;
}

// Fills in defaults, checks the result, builds the surfaces in locals and then commits them. The
// caller must have emptied backBuffers_, targets_[0] and autoDepth_ beforehand, because the commit
// overwrites them without releasing what they held.
HRESULT IDirect3DDevice9::createBackBuffers(const D3DPRESENT_PARAMETERS& in) {
    DeviceCallGuard guard(*state_);
    D3DPRESENT_PARAMETERS p = in;
    // Each zero is filled in on its own: with a 1024x768 display mode, a request of 0x600 becomes
    // 1024x600.
    if (p.BackBufferWidth == 0) p.BackBufferWidth = state_->script->displayMode.Width;
    if (p.BackBufferHeight == 0) p.BackBufferHeight = state_->script->displayMode.Height;
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    // The checks see the filled-in values, so a copy swap effect with a count of 0 passes as a
    // count of 1.
    if (p.BackBufferCount > 3 || formatBits(p.BackBufferFormat) == 0 ||
        isDepthFormat(p.BackBufferFormat) || isBlockCompressed(p.BackBufferFormat) ||
        (p.SwapEffect == D3DSWAPEFFECT_COPY && p.BackBufferCount != 1) ||
        (p.MultiSampleType != D3DMULTISAMPLE_NONE && p.SwapEffect != D3DSWAPEFFECT_DISCARD) ||
        (p.EnableAutoDepthStencil && !isDepthFormat(p.AutoDepthStencilFormat)))
        return D3DERR_INVALIDCALL;
    platform::CrtVector<IDirect3DSurface9*> made;
    IDirect3DSurface9* depth = nullptr;
    HRESULT hr = created([&] {
        // Reserving first means push_back needs no allocation, which could otherwise fail and lose
        // the surface just made.
        made.reserve(p.BackBufferCount);
        for (UINT i = 0; i < p.BackBufferCount; ++i)
            made.push_back(new IDirect3DSurface9(
                state_, p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat, D3DPOOL_DEFAULT,
                D3DUSAGE_RENDERTARGET, p.MultiSampleType,
                (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0, nullptr));
        // Made last, so if its construction throws, depth is still null and only the colour
        // surfaces need releasing.
        if (p.EnableAutoDepthStencil)
            depth = new IDirect3DSurface9(state_, p.BackBufferWidth, p.BackBufferHeight,
                                          p.AutoDepthStencilFormat, D3DPOOL_DEFAULT,
                                          D3DUSAGE_DEPTHSTENCIL, p.MultiSampleType, false, nullptr);
    });
    if (FAILED(hr)) {
        for (IDirect3DSurface9* s : made) s->Release();
        return hr;
    }
    // Members change from here on; a refusal above leaves the device as it was.
    backBuffers_.swap(made);
    targets_[0] = backBuffers_[0];
    // A second reference for the binding, beside the one in backBuffers_, so that unbinding the
    // target does not destroy the surface.
    targets_[0]->AddRef();
    if (depth) {
        autoDepth_ = depth;
        rebind(depth_, autoDepth_);
    }
    viewport_ = {0, 0, p.BackBufferWidth, p.BackBufferHeight, 0.0f, 1.0f};
    scissor_ = {0, 0, static_cast<std::int32_t>(p.BackBufferWidth),
                static_cast<std::int32_t>(p.BackBufferHeight)};
    // Must come before resetStates, which takes the depth test default from it.
    params_ = p;
    resetStates();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::TestCooperativeLevel() {
    DeviceCallGuard guard(*state_);
    if (!state_->lost) return D3D_OK;
    if (state_->lostAnswers > 0) {
        // The countdown moves here and not in Reset, so a program that retries Reset without
        // polling this call stays lost.
        --state_->lostAnswers;
        return D3DERR_DEVICELOST;
    }
    return D3DERR_DEVICENOTRESET;
}

// Ends the scene and drops the bindings before the outcome is known, so a reset that fails past
// the first two checks leaves nothing bound.
HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* params) {
    DeviceCallGuard guard(*state_);
    log("Reset");
    if (!params) return D3DERR_INVALIDCALL;
    // Both early returns come before any change, so an open scene and the bindings survive them.
    if (state_->lost && state_->lostAnswers > 0) return D3DERR_DEVICELOST;
    inScene_ = false;
    resetBindings();
    // Counted after the bindings are gone, so what remains is held by the program. A live
    // default-pool resource refuses the reset unless the device is an extended one.
    bool held = !ex_ && state_->defaultPoolResources != 0;
    // One reference is the device's own. A surface from GetBackBuffer that was not released makes
    // it 2 and blocks the reset.
    for (IDirect3DSurface9* s : backBuffers_) held = held || (!ex_ && s->count_.load() != 1);
    held = held || (!ex_ && autoDepth_ && autoDepth_->count_.load() != 1);
    // The scripted result is taken only when nothing is held, so a reset refused for that reason
    // does not use it up.
    HRESULT hr = held ? D3DERR_INVALIDCALL : state_->script->take(Op::Reset);
    if (SUCCEEDED(hr)) {
        platform::CrtVector<IDirect3DSurface9*> old;
        // Sets the old surfaces aside, which gives createBackBuffers the empty list it needs and
        // keeps them at hand in case it fails.
        old.swap(backBuffers_);
        IDirect3DSurface9* oldDepth = autoDepth_;
        autoDepth_ = nullptr;
        hr = createBackBuffers(*params);
        if (SUCCEEDED(hr)) {
            // The old surfaces go once the new ones exist. The caller's parameters are then
            // overwritten with the filled-in ones, so a width of 0 comes back as the real width.
            for (IDirect3DSurface9* s : old) s->Release();
            if (oldDepth) oldDepth->Release();
            *params = params_;
        } else {
            // Puts the surfaces back in the device's care but does not bind them again; target 0
            // and the depth binding stay empty until a later reset succeeds.
            backBuffers_.swap(old);
            autoDepth_ = oldDepth;
        }
    }
    if (FAILED(hr)) {
        // A failed reset leaves the device waiting for another.
        state_->lost = true;
        // With no "lost" answers left, TestCooperativeLevel asks for a reset at once and the next
        // Reset gets past its early check.
        state_->lostAnswers = 0;
        return hr;
    }
    state_->lost = false;
    return D3D_OK;
}

// The display mode argument is ignored; the extended device resets like a plain one.
HRESULT IDirect3DDevice9Ex::ResetEx(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODE*) {
    return Reset(params);
}

// The source and target rectangles, the window and the dirty region are ignored. The inner block
// exists to end the guard before the wait.
HRESULT IDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const void*) {
    HRESULT hr;
    UINT interval;
    {
        DeviceCallGuard guard(*state_);
        log("Present");
        // This check and the next come before the script is asked, so a refused present does not
        // use up a scripted result.
        if (inScene_) return D3DERR_INVALIDCALL;
        if (state_->lost) return D3DERR_DEVICELOST;
        hr = state_->script->take(Op::Present);
        if (SUCCEEDED(hr)) keepPresentedFrame();
        if (SUCCEEDED(hr) && state_->backend) state_->backend->presented();
        // Copied under the guard, because a Reset on another thread could change params_ once it
        // ends.
        interval = params_.PresentationInterval;
    }
    // The device's other users go on while this caller waits for the display (a real one when
    // a present hook says it paces this thread).
    if (SUCCEEDED(hr) && interval == D3DPRESENT_INTERVAL_ONE) {
        // Only a successful present with D3DPRESENT_INTERVAL_ONE waits. The hook is asked first so
        // that a thread it already paces does not wait twice.
        PresentHook* hook = presentHook();
        if (hook == nullptr || !hook->pacesPresents()) waitForVerticalRetrace();
    }
    return hr;
}

// The caller owns the added reference and must release it before Reset on a device that is not
// extended. The buffer type is ignored.
HRESULT IDirect3DDevice9::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE,
                                        IDirect3DSurface9** surface) {
    DeviceCallGuard guard(*state_);
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (swapChain != 0 || index >= backBuffers_.size()) return D3DERR_INVALIDCALL;
    *surface = backBuffers_[index];
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDeviceCaps(D3DCAPS9* caps) const {
    DeviceCallGuard guard(*state_);
    return owner_->GetDeviceCaps(adapter_, D3DDEVTYPE_HAL, caps);
}

HRESULT IDirect3DDevice9::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) const {
    DeviceCallGuard guard(*state_);
    if (swapChain != 0) return D3DERR_INVALIDCALL;
    return owner_->GetAdapterDisplayMode(adapter_, mode);
}

HRESULT IDirect3DDevice9::GetDirect3D(IDirect3D9** direct3D) {
    DeviceCallGuard guard(*state_);
    if (!direct3D) return D3DERR_INVALIDCALL;
    *direct3D = owner_;
    // The caller gets a reference of its own to release.
    owner_->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene() {
    DeviceCallGuard guard(*state_);
    log("BeginScene");
    if (inScene_) return D3DERR_INVALIDCALL;
    // A scripted failure leaves the scene closed, so the call can simply be repeated.
    if (HRESULT hr = state_->script->take(Op::BeginScene); FAILED(hr)) return hr;
    inScene_ = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
    DeviceCallGuard guard(*state_);
    log("EndScene");
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    DeviceCallGuard guard(*state_);
    // Logged before the range check, so a refused state still shows in the log.
    log("SetRenderState(%u,%u)", state, value);
    if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    renderStates_[state] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
    DeviceCallGuard guard(*state_);
    if (state >= D3DRS_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    DeviceCallGuard guard(*state_);
    log("SetSamplerState(%u,%u,%u)", sampler, type, value);
    // A sampler or type out of range is dropped and the call still succeeds, while GetSamplerState
    // refuses the same pair.
    if (sampler < kSamplers && type < kSamplerStates) samplerStates_[sampler][type] = value;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type,
                                          DWORD* value) const {
    DeviceCallGuard guard(*state_);
    if (!value || sampler >= kSamplers || type >= kSamplerStates) return D3DERR_INVALIDCALL;
    *value = samplerStates_[sampler][type];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                               DWORD value) {
    DeviceCallGuard guard(*state_);
    log("SetTextureStageState(%u,%u,%u)", stage, type, value);
    if (stage < kTextureStages && type < kStageStates) stageStates_[stage][type] = value;
    // The answer depends on the stage alone and uses a different limit from the line above, so a
    // call can succeed without its value being kept.
    return stage < kMaxStages ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                               DWORD* value) const {
    DeviceCallGuard guard(*state_);
    if (!value || stage >= kTextureStages || type >= kStageStates) return D3DERR_INVALIDCALL;
    *value = stageStates_[stage][type];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    DeviceCallGuard guard(*state_);
    if (!matrix) {
        log("SetTransform(%u,null)", state);
        return D3DERR_INVALIDCALL;
    }
    const auto& m = matrix->m;
    log("SetTransform(%u,[%g %g %g %g|%g %g %g %g|%g %g %g %g|%g %g %g %g])", state,
        double(m[0][0]), double(m[0][1]), double(m[0][2]), double(m[0][3]), double(m[1][0]),
        double(m[1][1]), double(m[1][2]), double(m[1][3]), double(m[2][0]), double(m[2][1]),
        double(m[2][2]), double(m[2][3]), double(m[3][0]), double(m[3][1]), double(m[3][2]),
        double(m[3][3]));
    // The matrix is copied, so the caller may reuse its own at once.
    if (const int slot = deviceTransformSlot(state); slot >= 0) transforms_[slot] = *matrix;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const {
    DeviceCallGuard guard(*state_);
    const int slot = deviceTransformSlot(state);
    if (!matrix || slot < 0) return D3DERR_INVALIDCALL;
    *matrix = transforms_[slot];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* v) {
    DeviceCallGuard guard(*state_);
    // The null check comes before the log line here, as the line reads the fields.
    if (!v) return D3DERR_INVALIDCALL;
    log("SetViewport(%u,%u,%u,%u)", v->X, v->Y, v->Width, v->Height);
    viewport_ = *v;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) const {
    DeviceCallGuard guard(*state_);
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = viewport_;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetScissorRect(const RECT* r) {
    DeviceCallGuard guard(*state_);
    if (!r) return D3DERR_INVALIDCALL;
    log("SetScissorRect(%d,%d,%d,%d)", r->left, r->top, r->right, r->bottom);
    scissor_ = *r;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetClipPlane(DWORD index, const float* p) {
    DeviceCallGuard guard(*state_);
    if (!p) return D3DERR_INVALIDCALL;
    log("SetClipPlane(%u,%g,%g,%g,%g)", index, double(p[0]), double(p[1]), double(p[2]),
        double(p[3]));
    // The plane goes to the log and is not kept; indexes 0 to 5 are accepted.
    return index < 6 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DDevice9::SetSoftwareVertexProcessing(BOOL software) {
    DeviceCallGuard guard(*state_);
    log("SetSoftwareVertexProcessing(%d)", software);
    // Only a device made with mixed vertex processing can switch.
    if (!(behaviorFlags_ & D3DCREATE_MIXED_VERTEXPROCESSING)) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    DeviceCallGuard guard(*state_);
    if (logging()) log("SetTexture(%u,%s)", stage, objectName(texture).c_str());
    if (stage >= kMaxStages) return D3DERR_INVALIDCALL;
    // Passing null empties the slot.
    rebind(textures_[stage], texture);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9* shader) {
    DeviceCallGuard guard(*state_);
    if (logging()) log("SetVertexShader(%s)", objectName(shader).c_str());
    // The result is taken before binding, so a failure keeps the previous shader. Vertex and pixel
    // shaders draw on the same operation, and a scripted failure hits whichever is set first.
    if (HRESULT hr = state_->script->take(Op::SetShader); FAILED(hr)) return hr;
    // The binding has its own reference: after it, the caller's Release returns 1 and the shader
    // lives on.
    rebind(vertexShader_, shader);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetPixelShader(IDirect3DPixelShader9* shader) {
    DeviceCallGuard guard(*state_);
    if (logging()) log("SetPixelShader(%s)", objectName(shader).c_str());
    if (HRESULT hr = state_->script->take(Op::SetShader); FAILED(hr)) return hr;
    rebind(pixelShader_, shader);
    return D3D_OK;
}

namespace {
// Copies count registers of 'width' values each into a file of fileCount registers; a range
// past the file, or null data with a count, changes nothing.
template <class T>
HRESULT writeRegisters(T* file, UINT fileCount, UINT width, UINT start, const T* data, UINT count) {
    // Tested first, so an empty write succeeds even with null data or a start past the end.
    if (count == 0) return D3D_OK;
    // Added in 64 bits because a 32-bit sum can wrap: start 0xFFFFFFFF with count 2 would give 1
    // and pass as in range.
    if (!data || std::uint64_t{start} + count > fileCount) return D3DERR_INVALIDCALL;
    // Offsets count values, not registers: with a width of 4, register 2 begins at value 8.
    std::memcpy(file + std::size_t{start} * width, data, std::size_t{count} * width * sizeof(T));
    return D3D_OK;
}
}  // namespace

// Entry 0 of registers_ belongs to the vertex shader and entry 1 to the pixel shader. The count is
// in registers, so 2 reads eight floats.
HRESULT IDirect3DDevice9::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    DeviceCallGuard guard(*state_);
    log("SetVertexShaderConstantF(%u,%u)", start, count);
    return writeRegisters(registers_[0].f, kFloatRegisters, 4, start, data, count);
}

HRESULT IDirect3DDevice9::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
    DeviceCallGuard guard(*state_);
    log("SetVertexShaderConstantI(%u,%u)", start, count);
    return writeRegisters(registers_[0].i, kIntRegisters, 4, start, data, count);
}

// Boolean registers hold one value each, so a count of 5 reads five BOOLs, where the float and
// integer calls would read twenty values.
HRESULT IDirect3DDevice9::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
    DeviceCallGuard guard(*state_);
    log("SetVertexShaderConstantB(%u,%u)", start, count);
    return writeRegisters(registers_[0].b, kBoolRegisters, 1, start, data, count);
}

// Writes a separate set of registers, so the vertex shader's constant of the same number keeps its
// value.
HRESULT IDirect3DDevice9::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    DeviceCallGuard guard(*state_);
    log("SetPixelShaderConstantF(%u,%u)", start, count);
    return writeRegisters(registers_[1].f, kFloatRegisters, 4, start, data, count);
}

HRESULT IDirect3DDevice9::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
    DeviceCallGuard guard(*state_);
    log("SetPixelShaderConstantI(%u,%u)", start, count);
    return writeRegisters(registers_[1].i, kIntRegisters, 4, start, data, count);
}

HRESULT IDirect3DDevice9::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
    DeviceCallGuard guard(*state_);
    log("SetPixelShaderConstantB(%u,%u)", start, count);
    return writeRegisters(registers_[1].b, kBoolRegisters, 1, start, data, count);
}

HRESULT IDirect3DDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    DeviceCallGuard guard(*state_);
    if (logging()) log("SetVertexDeclaration(%s)", objectName(declaration).c_str());
    rebind(declaration_, declaration);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                          UINT stride) {
    DeviceCallGuard guard(*state_);
    if (logging())
        log("SetStreamSource(%u,%s,%u,%u)", stream, objectName(buffer).c_str(), offset, stride);
    if (stream >= kMaxStages) return D3DERR_INVALIDCALL;
    // Offset and stride are stored even when the buffer is null. A stream out of range changes
    // nothing.
    rebind(streams_[stream], buffer);
    streamOffsets_[stream] = offset;
    streamStrides_[stream] = stride;
    return D3D_OK;
}

// All three outputs are required. An empty stream succeeds with a null buffer, so the caller must
// check before using or releasing it.
HRESULT IDirect3DDevice9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer,
                                          UINT* offset, UINT* stride) {
    DeviceCallGuard guard(*state_);
    if (stream >= kMaxStages || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
    *buffer = streams_[stream];
    if (*buffer) (*buffer)->AddRef();
    *offset = streamOffsets_[stream];
    *stride = streamStrides_[stream];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetStreamSourceFreq(UINT stream, UINT setting) {
    DeviceCallGuard guard(*state_);
    // Logged in hex because Direct3D 9 combines flag bits at the top of the setting with a count
    // below them.
    log("SetStreamSourceFreq(%u,0x%x)", stream, setting);
    if (stream >= kMaxStages) return D3DERR_INVALIDCALL;
    streamFreqs_[stream] = setting;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* indices) {
    DeviceCallGuard guard(*state_);
    if (logging()) log("SetIndices(%s)", objectName(indices).c_str());
    rebind(indices_, indices);
    return D3D_OK;
}

// Success with a null output means that no declaration is bound; otherwise the caller must release
// the reference added here.
HRESULT IDirect3DDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
    DeviceCallGuard guard(*state_);
    if (!declaration) return D3DERR_INVALIDCALL;
    *declaration = declaration_;
    if (declaration_) declaration_->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetIndices(IDirect3DIndexBuffer9** indices) {
    DeviceCallGuard guard(*state_);
    if (!indices) return D3DERR_INVALIDCALL;
    *indices = indices_;
    // As with the declaration, an empty binding succeeds with null and adds no reference.
    if (indices_) indices_->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
    DeviceCallGuard guard(*state_);
    log("DrawPrimitive(%u,%u,%u)", type, startVertex, count);
    if (!inScene_) return D3DERR_INVALIDCALL;
    // The call reports success whatever drawCall makes of the draw; only the scene check above can
    // refuse it. The two zeros fill the base vertex and start index, which a draw without indices
    // lacks.
    drawCall(type, count, false, startVertex, 0, 0);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::int32_t baseVertex,
                                               UINT minIndex, UINT vertexCount, UINT startIndex,
                                               UINT count) {
    DeviceCallGuard guard(*state_);
    log("DrawIndexedPrimitive(%u,%d,%u,%u,%u,%u)", type, baseVertex, minIndex, vertexCount,
        startIndex, count);
    // The index buffer is checked here, since drawing with indices has no meaning without one.
    if (!inScene_ || !indices_) return D3DERR_INVALIDCALL;
    // minIndex and vertexCount appear in the log but are not passed on, so the draw does not
    // depend on the range the caller states.
    drawCall(type, count, true, 0, baseVertex, startIndex);
    return D3D_OK;
}

}  // namespace d3d9
