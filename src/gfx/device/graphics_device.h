// The one Direct3D 9 device of the graphics library: creation and reset, frames, state and
// binding caches, render-target stack, immediate 2D batch and resource factories.
//
// A process-wide singleton reached through CDX9GraphicsDevice::instance (and
// vantor::getGraphicsDevice); counted under the graphics system lock. Drawing and state changes
// take no lock: callers serialise them (the game thread, or the now-loading thread while the
// game thread is paused). Resource lists and the declaration cache change under the device
// lock, so factories may run on the loading thread. Every state setter compares with its cached
// copy, and draws the pending immediate batch before a real change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/device/device_resources.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class IMemoryAllocator;
class CSoundDevice;
class IInputStream;
class IOutputStream;
class CDX9CriticalSection;
class CHeadUpDisplay;
class CDebugTextPrinter;
class CDX9GraphicsDevice;

// {left, top, right, bottom}, as Direct3D takes rectangles.
struct S_DX9_GD_BOUNDS {
    std::int32_t left, top, right, bottom;
};

struct S_DX9_GD_PRESENT_REGION {
    const S_DX9_GD_BOUNDS* sourceRect;
    const S_DX9_GD_BOUNDS* destRect;
    void* overrideWindow;
};

// Told before (onLost) and after a successful (onReset) device reset.
class IDX9DeviceLostResolver {
public:
    virtual ~IDX9DeviceLostResolver() = default;
    virtual void onLost(CDX9GraphicsDevice* device) = 0;
    virtual void onReset(CDX9GraphicsDevice* device) = 0;
};

// The presentation fields the framework keeps and copies over before each creation attempt.
struct S_DX9_GD_PRESENT_BLOCK {
    std::uint32_t refreshRate = 0;  // full-screen only
    void* deviceWindow = nullptr;
    std::int32_t windowed = 1;
    std::int32_t swapEffect = 1;  // 1 discard, 3 copy (one back buffer)
    std::int32_t quadCount = 256;
    IDX9DeviceLostResolver* lostResolver = nullptr;
    std::uint32_t presentFlags = 0;
};

struct S_DX9_GD_CREATE_PARAM {
    std::int32_t adapter = 0;  // -1: the last adapter
    void* focusWindow = nullptr;
    std::int32_t deviceType = 1;
    std::uint32_t behaviorFlags = 0x40;    // 0x80 (mixed) enables software processing switching
    d3d9::IDirect3D9* direct3D = nullptr;  // the factory to use, or null
    CDX9GraphicsDevice* existingDevice = nullptr;
    std::uint32_t flags = 0;  // bit 0: recreate through the hooks after a reset
    S_DX9_GD_PRESENT_BLOCK present;
    S_DX9_GD_PRESENT_REGION region{nullptr, nullptr, nullptr};
};

struct S_DX9_GD_DISPLAY_SETTING {
    std::int32_t width = 640;
    std::int32_t height = 480;
    std::int32_t backBufferCount = 2;
    std::int32_t colorFormat = 0;
    std::int32_t depthFormat = 5;
    std::int32_t presentInterval = 1;
    std::int32_t modeWord = 9;
    std::int32_t multiSample = 0;
    std::int32_t depthWidth = 640;
    std::int32_t depthHeight = 480;
    std::int32_t reserved = 0;
    std::int32_t sRGB = 1;
};

// What a creation hook is asked for; begins with the Direct3D device.
struct S_DX9_GD_CREATE_ARGS {
    d3d9::IDirect3DDevice9* device;
    const CDX9GraphicsDevice* owner;
    std::uint32_t width;  // bytes for buffers, vertex count for 2D stream sets, edge for cubes
    std::uint32_t height;
    std::uint32_t depth;
    std::uint32_t levels;
    std::int32_t format;  // library format code (index format code for index buffers)
    std::int32_t multiSample;
    std::int32_t srgb;
    std::uint32_t usage;  // stream usage word, or 2D stream-set usage kind
    std::uint32_t value;  // the hook value of plain texture objects
};

// hook(out Direct3D object, request, user data) -> Direct3D result (0 success).
using CreateHook = std::int32_t (*)(void** out, const S_DX9_GD_CREATE_ARGS* args, void* user);

enum HookIndex : std::uint32_t {
    HOOK_VERTEX_BUFFER,
    HOOK_INDEX_BUFFER,
    HOOK_SURFACE,
    HOOK_TEXTURE,
    HOOK_CUBE_TEXTURE,
    HOOK_VOLUME_TEXTURE,
    HOOK_RENDER_TEXTURE,
    HOOK_2D_VERTEX_BUFFER,
    HOOK_RENDER_CUBE_TEXTURE,
    HOOK_COUNT
};

struct S_DX9_GD_HOOKS {
    CreateHook hook[HOOK_COUNT];
    void* user[HOOK_COUNT];
};
// The stock hooks of the plain path and of the extended path.
const S_DX9_GD_HOOKS& plainCreateHooks();
const S_DX9_GD_HOOKS& extendedCreateHooks();

// The fixed part of a ".v9t" texture file header (versions before "0500" leave the last two
// words 0).
struct S_DX9_GD_TEXFILE_HEADER {
    std::uint32_t magic;    // "GT9V"
    std::uint32_t version;  // four digits, last digit first
    std::uint32_t unused;
    std::uint32_t headerSize;  // bytes before the offset table
    std::uint32_t count;       // textures
    std::uint32_t reserved;
    std::uint32_t extraSize;  // bytes of the tagged-record block
};

// readTextures flags: create the Direct3D textures; read the level data and the extra block.
enum : std::uint32_t { TEXFILE_CREATE = 1, TEXFILE_FILL = 2 };

// Lets the resource service build its texture kinds with the device singleton's loadTexture
// (and request blocks carry the device); call once the device exists.
void registerTextureLoader();

// The device with one more reference (the singleton when one exists), or null.
CDX9GraphicsDevice* createGraphicsDevice(const S_DX9_GD_CREATE_PARAM* param,
                                         IMemoryAllocator* allocator);

class CDX9GraphicsDevice : public CSafeResource {
public:
    // The singleton, or null. No reference is added.
    static CDX9GraphicsDevice* instance();

    // ---- Device, frames and reset -----------------------------------------------------------
    // Creates the Direct3D device (first call) or resets it, and rebuilds what depends on it.
    bool setupDevice(const S_DX9_GD_DISPLAY_SETTING& setting, bool full);
    bool beginScene(std::uint32_t clearFlags, std::uint32_t clearColor, float clearDepth,
                    std::uint32_t clearStencil);
    void endScene();
    // Presents (or, when lost, tries to reset); answers the elapsed timer ticks.
    std::int64_t present(const S_DX9_GD_PRESENT_REGION* region);
    // Runs the sound device's per-frame update with the mask (none when null; the frame passes
    // slot 0's device and mask 0), then presents with the default region.
    std::int64_t presentWithSound(CSoundDevice* sound, std::uint32_t mask);
    void onFinalRelease() override;  // destroyDevice

    void setHeadUpDisplay(CHeadUpDisplay* hud);
    void setSecondaryLostResolver(IDX9DeviceLostResolver* resolver) {
        m_secondaryResolver = resolver;
    }
    // With a printer, the end of every scene prints the banner (level > 0: and the frame
    // statistics) and draws the attached head-up display; null removes it. The printer stays
    // the caller's and must outlive its use here.
    void setDebugOverlay(CDebugTextPrinter* printer, std::uint32_t level);
    void setPresentBlock(const S_DX9_GD_PRESENT_BLOCK& block) { m_present = block; }

    d3d9::IDirect3DDevice9* getD3DDevice() const { return m_device; }
    // The shaders bound through the caches (null when none).
    CDX9HLVertexShader* getVertexShader() const { return m_vertexShader; }
    CDX9HLPixelShader* getPixelShader() const { return m_pixelShader; }
    const S_DX9_GD_DISPLAY_SETTING& getDisplaySetting() const { return m_display; }
    const S_DX9_GD_CREATE_PARAM& getCreateParam() const { return m_createParam; }
    const S_DX9_GD_PRESENT_BLOCK& getPresentBlock() const { return m_present; }
    IMemoryAllocator* getAllocator() const { return m_allocator; }
    std::uint32_t getDrawCount2D() const { return m_draw2D; }
    std::uint32_t getDrawCount3D() const { return m_draw3D; }
    std::uint32_t getLastDrawCount2D() const { return m_lastDraw2D; }
    std::uint32_t getLastDrawCount3D() const { return m_lastDraw3D; }
    std::int64_t getLastPresentTicks() const { return m_lastPresentTicks; }
    float getRefreshRate() const { return m_refreshRate; }
    bool isEx() const { return m_isEx != 0; }
    bool isLost() const { return m_lost != 0; }
    bool isInScene() const { return m_inScene != 0; }
    std::uint32_t getAdapter() const { return m_adapter; }
    std::uint32_t getSimultaneousTargets() const { return m_simultaneousTargets; }
    std::uint32_t getBlendMatrixLimit() const { return m_blendMatrixLimit; }
    std::uint32_t getQuadCount() const { return m_quadCount; }
    // The device lock, around resource-list and declaration-cache changes.
    void enterLock();
    void leaveLock();

    // ---- Cooperative level and back-buffer capture -------------------------------------------
    // What the cooperative-level test answers.
    enum CooperativeLevel : std::int32_t {
        LEVEL_OK,           // the device can draw
        LEVEL_LOST,         // lost, and not yet ready to be reset
        LEVEL_NOT_RESET,    // lost, and ready to be reset
        LEVEL_UNAVAILABLE,  // no Direct3D device, or another failure
    };
    CooperativeLevel testCooperativeLevel() const;
    // Copies back buffer 0 (the one this device presents from) into 'rgb' as rows of red,
    // green, blue bytes, bottom row first: width x height x 3 bytes of the back buffer. A
    // multisampled back buffer is resolved into a plain render target first. 32-bit back
    // buffers only; false when any Direct3D call fails (the buffer may then be partly written).
    bool captureBackBuffer(std::uint8_t* rgb);

    // ---- Render-state and binding caches ----------------------------------------------------
    void setCullMode(std::uint32_t value);
    void setFillMode(std::uint32_t value);
    void setShadeMode(std::uint32_t value);
    void setZWriteEnable(bool enable);
    void setAlphaTestEnable(bool enable);
    void setAlphaTest(std::uint32_t comparison, std::uint32_t reference);
    // Comparison-table index of the depth test.
    void setDepthFunc(std::uint32_t comparison);
    void setStencilEnable(bool enable);
    void setStencilFunc(std::uint32_t comparison, std::uint32_t reference, std::uint32_t readMask);
    void setStencilOps(std::uint32_t fail, std::uint32_t depthFail, std::uint32_t pass);
    void setStencilWriteMask(std::uint32_t mask);
    void setColorWriteEnable(std::uint32_t target, bool color, bool alpha);
    void setScissorTestEnable(bool enable);
    // Writes the kept slope-scale and constant depth bias while on, zeros while off.
    void setDepthBiasEnable(bool enable);
    void setDepthBiasMode(std::uint32_t mode) { setDepthBiasEnable(mode != 0); }
    // Keeps both values; the render states are written only while depth bias is on.
    void setDepthBias(float slopeScale, float bias);
    void setClipPlaneMask(std::uint32_t word);
    void setBlendMode(std::uint32_t word);
    void setNoSrgbSampling(bool on) { m_noSrgbSampling = on ? 1 : 0; }

    std::int32_t setVertexShader(CDX9HLVertexShader* shader);
    std::int32_t setPixelShader(CDX9HLPixelShader* shader);
    void setIndexStream(CDX9IndexStream* stream);
    void setVertexDeclaration(CDX9VertexDeclaration* declaration);
    void setVertexStream(std::uint32_t slot, CDX9VertexStream* stream, std::uint32_t stride,
                         std::uint32_t offset);
    void setTextureStage(std::uint32_t stage, const S_DX9_GD_TEXTURE* record);
    // The record last bound on a stage through setTextureStage (null: none, or past the stages).
    const S_DX9_GD_TEXTURE* getCachedTextureStage(std::uint32_t stage) const {
        return stage < sizeof(m_stages) / sizeof(m_stages[0]) ? m_stages[stage].record : nullptr;
    }
    void updateSoftwareProcessing();
    // Outside a scene: drops every binding; false inside a scene.
    bool unbindAll();
    // Forgets the cached index stream and stream 0 (buffer, stride, offset, its software
    // bit) without a Direct3D call, releasing the cache's references; the next set of either
    // is sent again. A scene's drawing ends with it.
    void dropIndexAndStream0Bindings();
    // The framework's defaults after a successful creation.
    void applyDefaultStates();

    // The clip-plane word as the Direct3D CLIPPLANEENABLE mask.
    static std::uint32_t encodeClipPlanes(std::uint32_t word);

    // ---- Fixed-function states of the effect shaders ----------------------------------------
    // Render states the device keeps no setter of (lighting, texture factor, fog), and texture
    // stage states: each is sent only when it differs from what the cache knows. The device's
    // own raw sets (2D mode) make the cache forget what they changed; so does a reset.
    void setRenderStateCached(std::uint32_t state, std::uint32_t value);
    // The cached value, or kUnknownState while the cache does not know it.
    std::uint32_t getCachedRenderState(std::uint32_t state) const;
    void setTextureStageStateCached(std::uint32_t stage, std::uint32_t type, std::uint32_t value);
    std::uint32_t getCachedTextureStageState(std::uint32_t stage, std::uint32_t type) const;
    void forgetCachedStates();
    void forgetRenderState(std::uint32_t state);
    void forgetTextureStageState(std::uint32_t stage, std::uint32_t type);
    // World (256), view (2) or projection (3); 16 floats, row-major.
    void setTransform(std::uint32_t kind, const float* matrix);
    // The stream's frequency word (1, or 0x40000000 / 0x80000000 with a count); sent only when
    // it changes.
    void setStreamSourceFreq(std::uint32_t stream, std::uint32_t value);
    std::uint32_t getCachedStreamSourceFreq(std::uint32_t stream) const {
        return stream < 16 ? m_streamFreq[stream] : 1u;
    }
    // False once every pushed target set has been popped (nothing to draw into).
    bool hasRenderTargets() const { return m_currentTargets != nullptr; }
    // The current target set's viewport {x, y, width, height}, or null.
    const S_DX9_GD_RECT* getViewportRect() const;
    static constexpr std::uint32_t kUnknownState = 0xFFFFFFFFu;
    static constexpr std::uint32_t kCachedRenderStates = 256;
    static constexpr std::uint32_t kCachedStages = 8;
    static constexpr std::uint32_t kCachedStageTypes = 33;

    // ---- Render targets and drawing ----------------------------------------------------------
    bool pushRenderTargets(CDX9Surface* const* colors, CDX9Surface* depth, std::uint32_t count,
                           bool reset, std::uint32_t clearFlags, std::uint32_t clearColor,
                           float clearDepth, std::uint32_t clearStencil);
    bool pushColorTarget(CDX9Surface* const* colors, std::uint32_t count, bool reset,
                         std::uint32_t clearFlags, std::uint32_t clearColor);
    bool pushDepthTarget(CDX9Surface* depth, bool reset, std::uint32_t clearFlags, float clearDepth,
                         std::uint32_t clearStencil);
    void popRenderTargets();
    void clear(std::uint32_t flags, std::uint32_t color, float depth, std::uint32_t stencil);
    void applyRenderTargets();
    void applyViewport();
    // The current target set's viewport region {x, y, width, height}, sent with the next
    // application of the targets.
    void setViewportRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // The current target set's scissor rectangle, sent at once.
    void setScissorRect(std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom);
    std::int32_t stretchRect(std::uint32_t colorIndex, const S_DX9_GD_BOUNDS* sourceRect,
                             CDX9Surface* dest, const S_DX9_GD_BOUNDS* destRect);
    std::uint32_t readColorTarget(IOutputStream* stream, std::uint32_t colorIndex,
                                  std::uint32_t rowSize);
    static bool checkRenderTargetSet(CDX9Surface* const* colors, CDX9Surface* depth,
                                     std::uint32_t count);
    CDX9Surface* getColorTarget(std::uint32_t i) const;
    CDX9Surface* getBackBuffer(std::uint32_t i) const;
    CDX9Surface* getDefaultDepthSurface() const;

    std::int32_t drawPrimitive(std::uint32_t type, std::uint32_t startVertex,
                               std::uint32_t vertexCount);
    std::int32_t drawIndexedPrimitive(std::uint32_t type, std::uint32_t minIndex,
                                      std::uint32_t vertexCount, std::uint32_t startIndex,
                                      std::uint32_t indexCount);
    std::int32_t drawIndexedInstanced(std::uint32_t type, std::uint32_t instanceCount);
    // One range of the bound index stream: primitiveCount primitives of type 0..5 from
    // startIndex, indices relative to baseVertex. instanceCount > 0 draws that many instances
    // (as drawIndexedInstanced). 0 without a declaration, index stream or device, for another
    // type or no primitives.
    std::int32_t drawIndexedRange(std::uint32_t type, std::int32_t baseVertex,
                                  std::uint32_t minIndex, std::uint32_t startIndex,
                                  std::uint32_t primitiveCount, std::uint32_t instanceCount = 0);
    std::int32_t drawStreamSet(CDX92DStreamset* set, std::uint32_t startVertex,
                               std::uint32_t vertexCount);

    bool begin2D();
    void end2D();
    // Colours are words whose bytes in memory are red, green, blue, alpha. Quad corners run
    // top-left, top-right, bottom-left, bottom-right; rectangles are {left, top, right, bottom}.
    bool addLine(float x0, float y0, float x1, float y1, std::uint32_t color, float z);
    bool addLine(float x0, float y0, float x1, float y1, std::uint32_t color0, std::uint32_t color1,
                 float z);
    bool addTriangle(const float positions[6], const float uvs[6], const std::uint32_t colors[3],
                     float z);
    bool addTriangle(const float positions[6], const float uvs[6], std::uint32_t color, float z);
    bool addQuad(const float positions[8], const float uvs[8], const std::uint32_t colors[4],
                 float z);
    bool addQuad(const float positions[8], const float uvs[8], std::uint32_t color, float z);
    bool addQuadRect(const float rect[4], const float uvRect[4], const std::uint32_t colors[4],
                     float z);
    bool addQuadRect(const float rect[4], const float uvRect[4], std::uint32_t color, float z);
    // addQuad with the colour given as ARGB (alpha in the top byte): one filled quad, corners
    // left-top, right-top, left-bottom, right-bottom, shifted by half a pixel.
    bool drawQuad2D(const float positions[8], const float uvs[8], std::uint32_t argb, float z);
    void flushPrimitives();
    void setImmediatePixelMode(std::uint32_t mode, CDX9HLPixelShader* shader);
    void setImmediateVertexShader(CDX9HLVertexShader* shader);

    // ---- Cached states, as the caches hold them ------------------------------------------------
    std::uint8_t getCachedAlphaBlendEnable(std::uint32_t target) const {
        return target < 4 ? m_alphaBlendEnable[target] : 0;
    }
    std::uint32_t getCachedBlend() const { return m_blend; }
    std::uint32_t getCachedCullMode() const { return m_cullMode; }
    std::uint8_t getCachedAlphaTestEnable() const { return m_alphaTestEnable; }
    std::uint32_t getCachedAlphaFunc() const { return m_alphaFunc; }
    std::uint32_t getCachedAlphaRef() const { return m_alphaRef; }
    std::uint8_t getCachedZWriteEnable() const { return m_zWriteEnable; }
    std::uint8_t getCachedZEnable() const { return m_zEnable; }
    std::uint32_t getCachedDepthFunc() const { return m_depthFunc; }
    std::uint8_t getCachedScissorTestEnable() const { return m_scissorTestEnable; }
    std::uint8_t getCachedDepthBiasEnable() const { return m_depthBiasMode; }
    float getCachedSlopeScaleDepthBias() const;
    float getCachedDepthBias() const;
    // Colour and alpha write flags of colour target 0..3 (0 for others).
    std::uint8_t getCachedColorWriteRGB(std::uint32_t target) const {
        return target < 4 ? m_colorWriteRGB[target] : 0;
    }
    std::uint8_t getCachedColorWriteAlpha(std::uint32_t target) const {
        return target < 4 ? m_colorWriteAlpha[target] : 0;
    }
    CDX9IndexStream* getCachedIndexStream() const { return m_indexStream; }
    CDX9VertexDeclaration* getCachedVertexDeclaration() const { return m_declaration; }
    // Stream slots 0..15 (null and 0 for others).
    CDX9VertexStream* getCachedVertexStream(std::uint32_t slot) const {
        return slot < 16 ? m_streams[slot] : nullptr;
    }
    std::uint32_t getCachedStreamStride(std::uint32_t slot) const {
        return slot < 16 ? m_streamStrides[slot] : 0;
    }
    std::uint32_t getCachedStreamOffset(std::uint32_t slot) const {
        return slot < 16 ? m_streamOffsets[slot] : 0;
    }
    float getCachedViewportMinZ() const { return m_viewportMinZ; }
    float getCachedViewportMaxZ() const { return m_viewportMaxZ; }

    // ---- Resource factories ------------------------------------------------------------------
    CDX9VertexStream* createVertexStream(const void* data, std::uint32_t size, std::uint32_t usage);
    CDX9IndexStream* createIndexStream(const void* data, std::uint32_t size,
                                       std::uint32_t formatCode, std::uint32_t usage);
    CDX92DStreamset* create2DStreamSet(std::uint32_t primitive, std::uint32_t capacity,
                                       std::uint32_t usageKind);
    CDX9Texture* createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                               std::int32_t format, std::int32_t multiSample, std::int32_t srgb);
    CDX9CubeTexture* createRenderCubeTexture(std::uint32_t edge, std::uint32_t levels,
                                             std::int32_t format, std::int32_t multiSample,
                                             std::int32_t srgb);
    CDX9Surface* createSurface(std::uint32_t width, std::uint32_t height, std::int32_t format,
                               std::int32_t multiSample, std::int32_t srgb, bool listed);
    CDX9Texture* createTextureObject(std::uint32_t width, std::uint32_t height,
                                     std::uint32_t levels, std::int32_t format,
                                     std::uint32_t value);
    CDX9CubeTexture* createCubeTextureObject(std::uint32_t edge, std::uint32_t levels,
                                             std::int32_t format, std::uint32_t value);
    CDX9VolumeTexture* createVolumeTextureObject(std::uint32_t width, std::uint32_t height,
                                                 std::uint32_t depth, std::uint32_t levels,
                                                 std::int32_t format, std::uint32_t value);
    // code: codeBytes bytes of compiled shader code; nothing past them is read.
    CDX9HLVertexShader* createVertexShader(const std::uint32_t* code, std::uint32_t codeBytes);
    CDX9HLPixelShader* createPixelShader(const std::uint32_t* code, std::uint32_t codeBytes);
    static void makeTextureRecord(S_DX9_GD_TEXTURE* record, d3d9::IDirect3DBaseTexture9* texture,
                                  std::uint32_t width, std::uint32_t height, std::int32_t format,
                                  std::uint32_t levels);
    CDX9VertexDeclaration* getVertexDeclaration(const S_DX9_GD_VERTEX_ELEMENT* elements,
                                                std::uint32_t count);
    CDX9VertexDeclaration* extendVertexDeclaration(CDX9VertexDeclaration* declaration,
                                                   const S_DX9_GD_VERTEX_ELEMENT* extra,
                                                   std::uint32_t count);
    bool checkRenderTextureFormat(std::uint32_t kind, std::int32_t format, std::int32_t multiSample,
                                  std::int32_t srgb) const;
    bool checkSurfaceFormat(std::int32_t format, std::int32_t multiSample, std::int32_t srgb) const;
    // A texture context of count pointers on a texture-file list (one reference taken on it).
    CDX9TexContext* createTexContext(std::uint32_t count, S_DX9_GD_TEX_CTX_LIST* list);
    // Links a texture-file list at the head of the device's list (under the device lock).
    void linkTexContextList(S_DX9_GD_TEX_CTX_LIST* list);

    // ---- Texture files (".v9t") ---------------------------------------------------------------
    // Textures are reduced by dropping top levels: first dropCount levels (one level always
    // stays), then as many as the larger of log2 width and height exceeds maxLog2.
    // A new context (count 1) of every texture of the file at the stream's position, or null.
    CDX9TexContext* loadTexture(IInputStream* stream, std::uint32_t dropCount,
                                std::uint32_t maxLog2);
    // Reads the same file again into the context's textures (level data and extra block); on
    // failure the context loses one reference and null is answered.
    CDX9TexContext* reloadTexture(CDX9TexContext* context, IInputStream* stream);
    // Creates every texture from its head and skips the level data and the extra block.
    CDX9TexContext* loadTextureHeads(IInputStream* stream, std::uint32_t dropCount,
                                     std::uint32_t maxLog2);
    // False on a short read, a wrong magic, an unknown version or a header size below the
    // version's minimum; skips the bytes of a larger header.
    bool readTextureHeader(IInputStream* stream, S_DX9_GD_TEXFILE_HEADER* header);
    // Reads the extra block and the textures into the context with the flags TEXFILE_*; the
    // offset table (count words, or null) bounds each texture's level data. The context, or
    // null when anything fails (the context is left to the caller).
    CDX9TexContext* readTextures(const std::uint32_t* offsets, IInputStream* stream,
                                 std::uint32_t dropCount, std::uint32_t maxLog2,
                                 const S_DX9_GD_TEXFILE_HEADER& header, std::uint32_t flags,
                                 CDX9TexContext* context);
    // A texture-file list of recordCount records and extraBytes of kept extra block in one
    // allocation, linked into the device's list, and a context of textureCount pointers at its
    // records; null when memory runs out.
    CDX9TexContext* createTextureContext(std::uint32_t recordCount, std::uint32_t textureCount,
                                         std::uint32_t extraBytes);

    // null restores the stock function of the plain path.
    void setCreateVertexBufferHook(CreateHook hook, void* user);
    void setCreateIndexBufferHook(CreateHook hook, void* user);
    void setCreateSurfaceHook(CreateHook hook, void* user);
    void setCreateTextureHook(CreateHook hook, void* user);
    void setCreateCubeTextureHook(CreateHook hook, void* user);
    void setCreateVolumeTextureHook(CreateHook hook, void* user);
    void setCreateRenderTextureHook(CreateHook hook, void* user);
    void setCreate2DVertexBufferHook(CreateHook hook, void* user);
    void setCreateRenderCubeTextureHook(CreateHook hook, void* user);
    std::int32_t callHook(HookIndex index, void** out, S_DX9_GD_CREATE_ARGS args) const;

    // Release-on-zero of the wrappers: unlink, release the Direct3D objects, free.
    void releaseResource(CDX9Texture* texture);
    void releaseResource(CDX9Surface* surface);
    void releaseResource(CDX9VertexStream* stream);
    void releaseResource(CDX9IndexStream* stream);
    void releaseResource(CDX9VertexDeclaration* declaration);
    void releaseResource(CDX9ShaderConstTable* shader);
    void releaseResource(CDX92DStreamset* set);
    void releaseResource(CDX9TexContext* context);
    void releaseResource(S_DX9_GD_TEX_CTX_LIST* list);

    // Memory of the device's allocator with request {5, 0}.
    void* allocate(std::size_t size);
    void* allocateZeroed(std::size_t size);
    void deallocate(void* p);

private:
    friend CDX9GraphicsDevice* createGraphicsDevice(const S_DX9_GD_CREATE_PARAM*,
                                                    IMemoryAllocator*);
    friend void setZEnableCached(CDX9GraphicsDevice* device, bool enable);
    friend void setAlphaBlendEnableCached(CDX9GraphicsDevice* device, std::uint32_t index,
                                          bool enable);
    friend struct DebugOverlayAccess;  // the overlay saves and restores cached states
    using EndSceneCallback = void (*)(CDX9GraphicsDevice* device);

    CDX9GraphicsDevice();
    ~CDX9GraphicsDevice() override;

    // A render-target set laid out in words: {depth count, colour count, depth, colours...}.
    struct TargetSet {
        std::uintptr_t* words;
        std::uint32_t depthCount() const { return static_cast<std::uint32_t>(words[0]); }
        std::uint32_t colorCount() const { return static_cast<std::uint32_t>(words[1]); }
        CDX9Surface* depth() const { return reinterpret_cast<CDX9Surface*>(words[2]); }
        CDX9Surface* color(std::uint32_t i) const {
            return reinterpret_cast<CDX9Surface*>(words[3 + i]);
        }
        // The first colour surface, or the depth surface when there is none.
        CDX9Surface* mainSurface() const { return colorCount() > 0 ? color(0) : depth(); }
        static constexpr std::uint32_t wordsFor(std::uint32_t colors) { return 3 + colors; }
    };
    // What Direct3D holds.
    struct AppliedTargets {
        CDX9Surface* depth;
        std::uint32_t colorCount;
        CDX9Surface* colors[4];
    };

    // Device set-up and reset
    void releaseDeviceObjects(bool full);
    void queryDeviceCaps();
    bool recreateListedResources(bool full);
    // State cache
    void initStateCache();
    void reapplyStates();
    void applyDepthAndColorWrite();  // for a newly applied target set
    void flushIfPending();
    // Stream frequencies of the bound declaration's streams for instanceCount instances
    // (geometry indexed, instance data once each); 0 resets them to 1.
    void setInstanceFrequencies(std::uint32_t instanceCount);
    void sendColorWrite(std::uint32_t target);
    // Render targets and immediate drawing
    bool pushSet(CDX9Surface* const* colors, std::uint32_t colorCount, CDX9Surface* depth,
                 bool reset);
    bool reserveImmediate();
    void applyImmediatePixelMode(std::uint32_t batchType);
    void applyImmediateTransform();
    bool writeQuad(const float positions[8], const float uvs[8], const std::uint32_t colors[4],
                   float z);
    void resetImmediateBatch();
    // Resources
    void unlinkSurface(CDX9Surface* surface);

    // Ownership and shared objects
    IMemoryAllocator* m_allocator = nullptr;
    d3d9::IDirect3DIndexBuffer9* m_quadIndexBuffer = nullptr;
    d3d9::IDirect3DIndexBuffer9* m_immIndexBuffer = nullptr;
    d3d9::IDirect3DVertexBuffer9* m_immVertexBuffer = nullptr;
    d3d9::IDirect3DVertexDeclaration9* m_immDeclUntransformed = nullptr;
    d3d9::IDirect3DVertexDeclaration9* m_immDeclTransformed = nullptr;
    d3d9::IDirect3D9* m_direct3D = nullptr;  // an IDirect3D9Ex on the extended path

    // Resource lists
    S_DX9_GD_TEX_CTX_LIST* m_texContextLists = nullptr;
    CDX9VertexStream* m_vertexStreams = nullptr;
    CDX9IndexStream* m_indexStreams = nullptr;
    CDX9Texture* m_renderTextures = nullptr;
    CDX9Texture* m_renderCubeTextures = nullptr;
    CDX9Surface* m_surfaces = nullptr;
    CDX92DStreamset* m_streamSets = nullptr;
    CDX9VertexDeclaration* m_declarations = nullptr;  // the declaration cache, newest first

    // The device lock
    CDX9CriticalSection* m_lock = nullptr;

    // Render-target state
    std::uintptr_t* m_defaultTargets = nullptr;  // a TargetSet of the back buffers
    std::uint32_t m_backBufferCount = 0;
    std::uintptr_t* m_currentTargets = nullptr;  // top of the stack, or null
    AppliedTargets m_applied{};
    std::uintptr_t* m_rtStack = nullptr;
    std::uint32_t m_rtStackUsed = 0;  // words in use
    std::uint32_t m_rtStackCapacity = 0;
    std::uint32_t m_rtPushCount = 0;
    CDX9Surface* m_mainSurface = nullptr;

    // Frame flags
    std::uint8_t m_targetsDirty = 0;
    std::uint8_t m_viewportDirty = 0;
    std::uint8_t m_inScene = 0;
    std::uint8_t m_lost = 0;

    // Display refresh
    float m_refreshRate = 0.0f;

    // Immediate mode
    std::uint8_t m_2DMode = 0;
    std::uint8_t m_immRebind = 1;      // immediate buffers must be re-bound
    std::uint8_t m_immDeclResend = 1;  // immediate declaration must be re-sent
    std::uint32_t m_quadCount = 0;     // quads in the quad index buffer
    std::uint8_t* m_immVertexWrite = nullptr;
    std::uint16_t* m_immIndexWrite = nullptr;
    std::uint32_t m_immVertexBase = 0;
    std::uint32_t m_immBatchVertices = 0;
    std::uint32_t m_immIndexStart = 0;
    std::uint32_t m_immBatchIndices = 0;
    std::uint32_t m_immPrimitives = 0;
    std::uint32_t m_immBatchType = 4;
    std::uint32_t m_immPixelMode = 0;
    CDX9HLPixelShader* m_immPixelShader = nullptr;
    CDX9HLVertexShader* m_immVertexShader = nullptr;
    CDX9HLPixelShader* m_batchPixelShader = nullptr;  // applied for the batch; not counted

    // Display settings
    S_DX9_GD_DISPLAY_SETTING m_display{};

    // The Direct3D device
    d3d9::IDirect3DDevice9* m_device = nullptr;

    // Per-frame counters
    std::uint32_t m_draw2D = 0;
    std::uint32_t m_draw3D = 0;
    std::uint32_t m_lastDraw2D = 0;
    std::uint32_t m_lastDraw3D = 0;
    std::int64_t m_lastPresentTicks = 0;

    // Creation and presentation parameters
    S_DX9_GD_CREATE_PARAM m_createParam{};
    S_DX9_GD_PRESENT_BLOCK m_present{};

    // Caches
    CDX9IndexStream* m_indexStream = nullptr;
    CDX9VertexDeclaration* m_declaration = nullptr;
    CDX9HLVertexShader* m_vertexShader = nullptr;
    CDX9HLPixelShader* m_pixelShader = nullptr;
    std::uint32_t m_cullMode = 1;
    std::uint32_t m_fillMode = 3;
    std::uint32_t m_shadeMode = 2;
    std::uint32_t m_blend = 0x554400;
    std::uint32_t m_stencilFunc = 7;
    std::uint32_t m_stencilRef = 0;
    std::uint32_t m_stencilReadMask = 0xFFFFFFFFu;
    std::uint32_t m_stencilFail = 0;
    std::uint32_t m_stencilDepthFail = 0;
    std::uint32_t m_stencilPass = 0;
    std::uint32_t m_stencilWriteMask = 0xFFFFFFFFu;
    std::uint32_t m_alphaFunc = 7;
    std::uint32_t m_alphaRef = 0;
    std::uint32_t m_depthFunc = 7;
    float m_viewportMinZ = 0.0f;
    float m_viewportMaxZ = 1.0f;
    std::uint8_t m_multiSampleAntialias = 1;
    std::uint8_t m_stencilEnable = 0;
    std::uint8_t m_alphaTestEnable = 0;
    std::uint8_t m_zEnable = 0;  // 19 while 2D mode holds it off
    std::uint8_t m_alphaBlendEnable[4] = {};
    std::uint8_t m_colorWriteRGB[4] = {1, 0, 0, 0};
    std::uint8_t m_colorWriteAlpha[4] = {1, 0, 0, 0};
    std::uint8_t m_zWriteEnable = 1;  // 19 while 2D mode holds it off
    std::uint8_t m_scissorTestEnable = 0;
    std::uint8_t m_overlayFlag = 0;
    std::uint8_t m_depthBiasMode = 0;
    std::uint32_t m_unusedWord = 0xFFFF;
    std::uint32_t m_slopeScaleDepthBias = 0;  // float bit patterns
    std::uint32_t m_depthBias = 0;
    std::uint32_t m_clipPlaneWord = 0;
    float m_clipPlanes[6][4] = {};
    std::uint32_t m_pointSpriteEnable = 0;
    float m_pointSize = 1.0f;
    std::uint32_t m_renderStates[kCachedRenderStates];
    std::uint64_t m_renderStateKnown[kCachedRenderStates / 64] = {};
    std::uint32_t m_stageStates[kCachedStages][kCachedStageTypes];
    std::uint64_t m_stageStateKnown[kCachedStages] = {};  // bit per type
    std::uint32_t m_streamFreq[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    CDX9VertexStream* m_streams[16] = {};
    std::uint32_t m_streamStrides[16] = {};
    std::uint32_t m_streamOffsets[16] = {};
    struct Stage {
        d3d9::IDirect3DBaseTexture9* texture;
        S_DX9_GD_SAMPLER sampler;
        const S_DX9_GD_TEXTURE* record;
    };
    Stage m_stages[16] = {};
    std::uint8_t m_appliedZEnable = 0;
    std::uint8_t m_appliedZWrite = 0;
    std::uint8_t m_appliedColorRGB[4] = {};
    std::uint8_t m_appliedColorAlpha[4] = {};

    // Capabilities
    std::uint32_t m_simultaneousTargets = 1;
    std::uint32_t m_independentWriteMasks = 0;
    std::uint8_t m_separateAlphaBlend = 0;
    std::uint32_t m_adapter = 0;
    std::uint32_t m_blendMatrixLimit = 4;

    // Extended device
    std::uint8_t m_isEx = 0;

    // Creation hooks
    S_DX9_GD_HOOKS m_hooks{};

    // Callbacks, overlay and last-sent flags
    std::uint8_t m_srgbWrite = 0;  // as last sent
    IDX9DeviceLostResolver* m_secondaryResolver = nullptr;
    EndSceneCallback m_endSceneCallback = nullptr;
    std::uint32_t m_endSceneEnable = 0;
    CDebugTextPrinter* m_overlayPrinter = nullptr;
    std::uint32_t m_overlayLevel = 0;
    std::int64_t m_overlayLastTicks = 0;  // timer at the overlay's previous run
    CHeadUpDisplay* m_hud = nullptr;
    std::uint8_t m_noSrgbSampling = 0;
    std::uint8_t m_softwareProcessing = 0;  // as last sent
    std::uint16_t m_softwareStreamMask = 0;
};

// Depth enable through the cache (the depth rule); ZENABLE is sent as 0 or 1.
void setZEnableCached(CDX9GraphicsDevice* device, bool enable);
// Alpha-blend enable through the byte at index 0..3; every index sends the one state.
void setAlphaBlendEnableCached(CDX9GraphicsDevice* device, std::uint32_t index, bool enable);

}  // namespace mgfx
