// The device of the Direct3D 9 stand-in; included through d3d9.h, whose contract it follows.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

class FrameKeeper;
namespace raster {
struct DrawState;
struct DrawCall;
}  // namespace raster

class IDirect3DDevice9 : public IUnknown {
public:
    HRESULT QueryInterface(IID iid, void** object);
    HRESULT TestCooperativeLevel();
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT Present(const RECT* source, const RECT* dest, HWND overrideWindow, const void* dirty);
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface);
    HRESULT GetDeviceCaps(D3DCAPS9* caps) const;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) const;
    HRESULT GetDirect3D(IDirect3D9** direct3D);

    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil);

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    // Render states start at Direct3D's defaults (ZENABLE true when an automatic depth surface
    // was asked for), as do sampler states, texture-stage states and the world, view and
    // projection transforms (identity); Reset restores them all. Samplers 0..15 with states up
    // to 13, stages 0..7 with states up to 32, and those three transforms are kept; a setter
    // answers as before for the others and keeps nothing.
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
    HRESULT SetScissorRect(const RECT* rect);
    HRESULT SetClipPlane(DWORD index, const float* plane);
    HRESULT SetSoftwareVertexProcessing(BOOL software);

    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture);
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader);
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader);
    // Constant setters write the device's register file of their kind; a range that runs past
    // the file (1024 float4, 32 int4, 32 bool) or null data with a count is refused.
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT vector4fCount);
    HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT vector4iCount);
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT boolCount);
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT vector4fCount);
    HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT vector4iCount);
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT boolCount);
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    HRESULT SetStreamSourceFreq(UINT stream, UINT setting);
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices);
    // The bound objects gain a reference (null when none).
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride);
    HRESULT GetIndices(IDirect3DIndexBuffer9** indices);
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration);

    // A draw that passes its checks rasterises into the bound targets when Script::rasterize is
    // on (raster.h). Whether on or not, it logs after its own line "NoDraw(program 0x<first
    // program word, 0 when none> of #<shader>)" once per bound shader object whose program the
    // stand-in does not run (such a draw draws nothing), and "NoDraw(format <n>)" once per device
    // for each bound colour-target or depth format the rasteriser does not write. Without a pixel
    // shader, a texture-stage operation the stand-in does not run (programs.h) in the stages
    // before the first colour DISABLE logs "NoDraw(stage op <n>)" once per device and the draw
    // draws nothing. DrawIndexedPrimitive's minIndex and vertexCount are hints and are not used.
    // Instancing: with stream 0's frequency D3DSTREAMSOURCE_INDEXEDDATA | n (n >= 1) an indexed
    // draw draws its primitives n times; instance k reads each stream of frequency
    // D3DSTREAMSOURCE_INSTANCEDATA | d at element k / d (d 0 reads as 1) for all its vertices.
    // Every other setting draws once; Reset sets every frequency back to 1.
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::int32_t baseVertex, UINT minIndex,
                                 UINT vertexCount, UINT startIndex, UINT primitiveCount);

    // Setting target 0 also sets the viewport to the whole target. Target 0 cannot be null.
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface);
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface);
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface);
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface);
    // Point or linear filter is taken as point sampling. Both surfaces in the default pool,
    // of one format, neither locked; the destination a render target or an off-screen surface.
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter);
    HRESULT GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dest);

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture, void* shared);
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void* shared);
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                void* shared);
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void* shared);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void* shared);
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                               D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL lockable,
                               IDirect3DSurface9** surface, void* shared);
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, void* shared);
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* shared);
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration);
    // code is a code blob of codeBytes bytes of the matching kind (d3dx9.h).
    HRESULT CreateVertexShader(const DWORD* code, UINT codeBytes, IDirect3DVertexShader9** shader);
    HRESULT CreatePixelShader(const DWORD* code, UINT codeBytes, IDirect3DPixelShader9** shader);

    // Test access. The call log keeps the last 'lines' calls from now on (0 turns it off and
    // empties it); callLog answers a copy, oldest first.
    void enableCallLog(std::size_t lines = kCallLogLines);
    std::vector<std::string> callLog() const;
    void clearCallLog();
    Script& script();
    // TestCooperativeLevel answers D3DERR_DEVICELOST lostAnswers times, then
    // D3DERR_DEVICENOTRESET until Reset succeeds; Present answers D3DERR_DEVICELOST meanwhile.
    void scriptLoss(unsigned lostAnswers);
    bool inScene() const { return inScene_; }
    // The register files: float 1024 x 4, int 32 x 4, bool 32.
    static constexpr UINT kFloatRegisters = 1024;
    static constexpr UINT kIntRegisters = 32;
    static constexpr UINT kBoolRegisters = 32;
    const float* vertexConstantsF() const { return registers_[0].f; }
    const int* vertexConstantsI() const { return registers_[0].i; }
    const BOOL* vertexConstantsB() const { return registers_[0].b; }
    const float* pixelConstantsF() const { return registers_[1].f; }
    const int* pixelConstantsI() const { return registers_[1].i; }
    const BOOL* pixelConstantsB() const { return registers_[1].b; }
    const D3DPRESENT_PARAMETERS& presentParameters() const { return params_; }
    // The frames this device presented (snapshots.h): with Script::rasterize on, a successful
    // Present gives it back buffer 0. Made with the process's snapshot policy; finished when the
    // device goes.
    FrameKeeper& frames() { return *frames_; }

    // Internal: made by IDirect3D9::CreateDevice.
    IDirect3DDevice9(IDirect3D9* owner, std::shared_ptr<Script> script, UINT adapter,
                     DWORD behaviorFlags, bool ex);
    HRESULT createBackBuffers(const D3DPRESENT_PARAMETERS& params);

protected:
    ~IDirect3DDevice9() override;

private:
    friend class ID3DXConstantTable;
    // Appends one line to the call log when it is on; callers whose arguments cost something
    // to make (object names) ask logging() first.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool logging() const;
    void resetBindings();
    // Every kept state back to its default (after creation and after a Reset).
    void resetStates();
    // The notes and the rasterising of a draw that passed its checks (device_draw.cpp).
    void drawCall(D3DPRIMITIVETYPE type, UINT primitiveCount, bool indexed, UINT startVertex,
                  std::int32_t baseVertex, UINT startIndex);
    bool noteDrawProblems();
    void noteFormat(D3DFORMAT format);
    void keepPresentedFrame();
    HRESULT checkedSurfaceCreate(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                 DWORD usage, D3DMULTISAMPLE_TYPE ms, bool lockable,
                                 IDirect3DSurface9** surface);

    IDirect3D9* owner_;
    std::shared_ptr<DeviceState> state_;
    UINT adapter_;
    DWORD behaviorFlags_;
    bool ex_;
    bool inScene_ = false;
    D3DPRESENT_PARAMETERS params_{};
    platform::CrtVector<IDirect3DSurface9*> backBuffers_;
    IDirect3DSurface9* autoDepth_ = nullptr;  // the automatic depth surface, when asked for
    static constexpr UINT kMaxTargets = 4;
    static constexpr UINT kMaxStages = 16;
    IDirect3DSurface9* targets_[kMaxTargets] = {};
    IDirect3DSurface9* depth_ = nullptr;
    IDirect3DBaseTexture9* textures_[kMaxStages] = {};
    IDirect3DVertexBuffer9* streams_[kMaxStages] = {};
    UINT streamOffsets_[kMaxStages] = {};
    UINT streamStrides_[kMaxStages] = {};
    UINT streamFreqs_[kMaxStages] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    bool unknownStageOpNoted_ = false;  // a NoDraw(stage op) note was written
    IDirect3DIndexBuffer9* indices_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    IDirect3DVertexShader9* vertexShader_ = nullptr;
    IDirect3DPixelShader9* pixelShader_ = nullptr;
    DWORD renderStates_[D3DRS_COUNT] = {};
    static constexpr UINT kSamplers = 16;
    static constexpr UINT kSamplerStates = 14;
    static constexpr UINT kTextureStages = 8;
    static constexpr UINT kStageStates = 33;
    DWORD samplerStates_[kSamplers][kSamplerStates] = {};
    DWORD stageStates_[kTextureStages][kStageStates] = {};
    D3DMATRIX transforms_[3] = {};  // world, view, projection
    D3DVIEWPORT9 viewport_{};
    RECT scissor_{};
    struct RegisterFile {
        float f[kFloatRegisters * 4];
        int i[kIntRegisters * 4];
        BOOL b[kBoolRegisters];
    };
    RegisterFile registers_[2] = {};               // vertex, pixel
    platform::CrtVector<D3DFORMAT> notedFormats_;  // formats already named by a NoDraw note
    bool noteStageProblems();
    void drawOnce(const raster::DrawState& ds, const raster::DrawCall& call);
    // The draw back end's side of a target: true when there is a back end, which then holds the
    // surface's pending whole clear (or the bytes have it). backendWrote: the back end's copy is
    // now the newer.
    bool backendTarget(IDirect3DSurface9* surface);
    void backendWrote(IDirect3DSurface9* surface);
    std::shared_ptr<FrameKeeper> frames_;
};

class IDirect3DDevice9Ex : public IDirect3DDevice9 {
public:
    using IDirect3DDevice9::IDirect3DDevice9;
    HRESULT ResetEx(D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODE* fullscreenMode);
};

}  // namespace d3d9
