// Our stand-in for the Direct3D 9 device interface and the D3DX helpers the graphics library calls.
//
// Contract, in brief:
// - Objects are reference counted (AddRef/Release answer the new count); an object is freed when
//   its count reaches zero. Surfaces of a texture share the texture's count. Bindings made on the
//   device (textures, targets, streams, shaders, declarations) hold a reference until replaced,
//   until Reset, or until the device goes.
// - Every resource lives in system memory with its real size. Pitch: row bytes rounded up to
//   4 bytes; block-compressed formats use rows of 4x4 blocks (8 or 16 bytes each). Textures
//   made while Script::pitchPadding is set add that many bytes to every row pitch (and volume
//   slice pitch); the padded bytes are part of the level. Lock gives those bytes. Render targets
//   made non-lockable, depth surfaces and default-pool textures without D3DUSAGE_DYNAMIC refuse
//   LockRect, as the real interface does.
// - Clear fills the bound targets (within the viewport, and the scissor rectangle when the scissor
//   test is on) and the depth surface with real values. A clear of a whole unlocked surface is
//   kept on the surface and written only when its bytes are next read or partly written (lock,
//   copy, a partial clear, test access): every reader sees the bytes an immediate fill gives;
//   StretchRect copies with point sampling between surfaces of one format; GetRenderTargetData
//   copies a single-sampled target into a system-memory surface of the same size and format.
// - Present with presentation interval D3DPRESENT_INTERVAL_ONE returns at the display's next
//   1/60 s vertical retrace of the real clock, as a display would (waitForVerticalRetrace); the
//   other intervals, and every interval under any other clock (manual, stepped, a test's),
//   return at once.
// - Draws rasterise when Script::rasterize is on (raster.h, programs.h). Every state change,
// binding, draw, scene and present call is appended
//   to the device's call log as text, e.g. "SetRenderState(7,1)" or "DrawPrimitive(4,0,2)";
//   objects appear as "#n" (their creation number) or "null". The log is off unless a test turns
//   it on (setCallLogDefault, or enableCallLog on one device); when on it keeps the last N lines.
// - Objects, resource bytes, the log and every container kept here live in C-runtime memory
//   (platform/crt/crt_alloc.h), never in the program's heaps behind global new. A resource the C
//   runtime cannot hold answers E_OUTOFMEMORY.
// - Tests script the factory and its devices through Script: failures of the next calls of a
//   kind, the caps and the adapter answers; and a device loss (TestCooperativeLevel answers
//   D3DERR_DEVICELOST a given number of times, then D3DERR_DEVICENOTRESET until a Reset works).
//   Reset fails while a default-pool resource or a reference to a back buffer is still held
//   (an extended device keeps its default-pool resources and has no such rule).
// - Shader code is a code blob of our own (stated in d3dx9.h), taken with its size in bytes;
//   nothing past that size is read. Each device keeps register files per shader kind (1024
//   float4, 32 int4, 32 bool) that the constant setters write and tests read.
// - liveObjectCount() answers how many stand-in objects are alive (a leak check for tests).
// Threads: a device made with D3DCREATE_MULTITHREADED runs every call on itself and on the
//   objects it made under one recursive lock of its own (a device made without it is used by one
//   thread at a time), while reference counts, the factory and Script are safe from any thread.
// Include this header only; d3d9_resources.h, d3d9_device.h and d3dx9.h are its parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/crt/crt_alloc.h"

namespace d3d9 {

using HRESULT = std::int32_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using ULONG = unsigned long;
using BOOL = int;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using FLOAT = float;
using HWND = void*;
using HMONITOR = void*;
using D3DCOLOR = std::uint32_t;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr UINT D3D_SDK_VERSION = 32;

struct RECT {
    std::int32_t left, top, right, bottom;
};

enum D3DFORMAT : std::uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_G16R16 = 34,
    D3DFMT_A16B16G16R16 = 36,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24FS8 = 83,
    D3DFMT_D16 = 80,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
    D3DFMT_DXT1 = 0x31545844,
    D3DFMT_DXT3 = 0x33545844,
    D3DFMT_DXT5 = 0x35545844,
};

// Bits per pixel of a format (4 for DXT1, 8 for DXT3/5); 0 for an unknown format.
UINT formatBits(D3DFORMAT format);
bool isBlockCompressed(D3DFORMAT format);
bool isDepthFormat(D3DFORMAT format);

enum D3DPOOL : std::uint32_t {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};
enum D3DMULTISAMPLE_TYPE : std::uint32_t {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_4_SAMPLES = 4,
};
enum D3DDEVTYPE : std::uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };
enum D3DRESOURCETYPE : std::uint32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};
enum D3DSWAPEFFECT : std::uint32_t {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};
enum D3DBACKBUFFER_TYPE : std::uint32_t { D3DBACKBUFFER_TYPE_MONO = 0 };
enum D3DTEXTUREFILTERTYPE : std::uint32_t {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
};
enum D3DCUBEMAP_FACES : std::uint32_t {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X,
    D3DCUBEMAP_FACE_POSITIVE_Y,
    D3DCUBEMAP_FACE_NEGATIVE_Y,
    D3DCUBEMAP_FACE_POSITIVE_Z,
    D3DCUBEMAP_FACE_NEGATIVE_Z,
};
enum D3DPRIMITIVETYPE : std::uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
// Render, sampler, texture-stage and transform kinds are passed through as numbers; the few
// the library names are given here.
using D3DRENDERSTATETYPE = std::uint32_t;
using D3DSAMPLERSTATETYPE = std::uint32_t;
using D3DTEXTURESTAGESTATETYPE = std::uint32_t;
using D3DTRANSFORMSTATETYPE = std::uint32_t;
constexpr D3DRENDERSTATETYPE D3DRS_ZENABLE = 7;
constexpr D3DRENDERSTATETYPE D3DRS_FILLMODE = 8;
constexpr D3DRENDERSTATETYPE D3DRS_SHADEMODE = 9;
constexpr D3DRENDERSTATETYPE D3DRS_ZWRITEENABLE = 14;
constexpr D3DRENDERSTATETYPE D3DRS_ALPHATESTENABLE = 15;
constexpr D3DRENDERSTATETYPE D3DRS_LASTPIXEL = 16;
constexpr D3DRENDERSTATETYPE D3DRS_SRCBLEND = 19;
constexpr D3DRENDERSTATETYPE D3DRS_DESTBLEND = 20;
constexpr D3DRENDERSTATETYPE D3DRS_CULLMODE = 22;
constexpr D3DRENDERSTATETYPE D3DRS_ZFUNC = 23;
constexpr D3DRENDERSTATETYPE D3DRS_ALPHAREF = 24;
constexpr D3DRENDERSTATETYPE D3DRS_ALPHAFUNC = 25;
constexpr D3DRENDERSTATETYPE D3DRS_ALPHABLENDENABLE = 27;
constexpr D3DRENDERSTATETYPE D3DRS_FOGENABLE = 28;
constexpr D3DRENDERSTATETYPE D3DRS_FOGCOLOR = 34;
constexpr D3DRENDERSTATETYPE D3DRS_FOGTABLEMODE = 35;
constexpr D3DRENDERSTATETYPE D3DRS_FOGSTART = 36;  // floats, passed as their bits
constexpr D3DRENDERSTATETYPE D3DRS_FOGEND = 37;
constexpr D3DRENDERSTATETYPE D3DRS_FOGDENSITY = 38;
constexpr D3DRENDERSTATETYPE D3DRS_STENCILENABLE = 52;
constexpr D3DRENDERSTATETYPE D3DRS_STENCILFAIL = 53;
constexpr D3DRENDERSTATETYPE D3DRS_STENCILZFAIL = 54;
constexpr D3DRENDERSTATETYPE D3DRS_STENCILPASS = 55;
constexpr D3DRENDERSTATETYPE D3DRS_STENCILFUNC = 56;
constexpr D3DRENDERSTATETYPE D3DRS_STENCILREF = 57;
constexpr D3DRENDERSTATETYPE D3DRS_STENCILMASK = 58;
constexpr D3DRENDERSTATETYPE D3DRS_STENCILWRITEMASK = 59;
constexpr D3DRENDERSTATETYPE D3DRS_TEXTUREFACTOR = 60;
constexpr D3DRENDERSTATETYPE D3DRS_CLIPPING = 136;
constexpr D3DRENDERSTATETYPE D3DRS_LIGHTING = 137;
constexpr D3DRENDERSTATETYPE D3DRS_COLORVERTEX = 141;
constexpr D3DRENDERSTATETYPE D3DRS_VERTEXBLEND = 151;
constexpr D3DRENDERSTATETYPE D3DRS_CLIPPLANEENABLE = 152;
constexpr D3DRENDERSTATETYPE D3DRS_POINTSIZE = 154;
constexpr D3DRENDERSTATETYPE D3DRS_POINTSPRITEENABLE = 156;
constexpr D3DRENDERSTATETYPE D3DRS_MULTISAMPLEANTIALIAS = 161;
constexpr D3DRENDERSTATETYPE D3DRS_COLORWRITEENABLE = 168;
constexpr D3DRENDERSTATETYPE D3DRS_BLENDOP = 171;
constexpr D3DRENDERSTATETYPE D3DRS_SCISSORTESTENABLE = 174;
constexpr D3DRENDERSTATETYPE D3DRS_SLOPESCALEDEPTHBIAS = 175;
constexpr D3DRENDERSTATETYPE D3DRS_COLORWRITEENABLE1 = 190;
constexpr D3DRENDERSTATETYPE D3DRS_COLORWRITEENABLE2 = 191;
constexpr D3DRENDERSTATETYPE D3DRS_COLORWRITEENABLE3 = 192;
constexpr D3DRENDERSTATETYPE D3DRS_SRGBWRITEENABLE = 194;
constexpr D3DRENDERSTATETYPE D3DRS_DEPTHBIAS = 195;
constexpr D3DRENDERSTATETYPE D3DRS_SEPARATEALPHABLENDENABLE = 206;
constexpr D3DRENDERSTATETYPE D3DRS_SRCBLENDALPHA = 207;
constexpr D3DRENDERSTATETYPE D3DRS_DESTBLENDALPHA = 208;
constexpr D3DRENDERSTATETYPE D3DRS_BLENDOPALPHA = 209;
constexpr UINT D3DRS_COUNT = 256;

constexpr D3DSAMPLERSTATETYPE D3DSAMP_ADDRESSU = 1;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_ADDRESSV = 2;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_ADDRESSW = 3;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_BORDERCOLOR = 4;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MAGFILTER = 5;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MINFILTER = 6;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MIPFILTER = 7;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MIPMAPLODBIAS = 8;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MAXMIPLEVEL = 9;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_MAXANISOTROPY = 10;
constexpr D3DSAMPLERSTATETYPE D3DSAMP_SRGBTEXTURE = 11;

constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLOROP = 1;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLORARG1 = 2;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLORARG2 = 3;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAOP = 4;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAARG1 = 5;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAARG2 = 6;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_TEXCOORDINDEX = 11;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_COLORARG0 = 26;
constexpr D3DTEXTURESTAGESTATETYPE D3DTSS_ALPHAARG0 = 27;
constexpr DWORD D3DTOP_DISABLE = 1;
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;
constexpr DWORD D3DTOP_MODULATE2X = 5;
constexpr DWORD D3DTOP_MODULATE4X = 6;
constexpr DWORD D3DTOP_ADD = 7;
constexpr DWORD D3DTOP_ADDSIGNED = 8;
constexpr DWORD D3DTOP_SUBTRACT = 10;
constexpr DWORD D3DTOP_BLENDDIFFUSEALPHA = 12;
constexpr DWORD D3DTOP_BLENDTEXTUREALPHA = 13;
constexpr DWORD D3DTOP_LERP = 26;
// D3DRS_FOGTABLEMODE values.
constexpr DWORD D3DFOG_NONE = 0;
constexpr DWORD D3DFOG_EXP = 1;
constexpr DWORD D3DFOG_EXP2 = 2;
constexpr DWORD D3DFOG_LINEAR = 3;
// Texture-stage arguments, optionally or'ed with a modifier.
constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;
constexpr DWORD D3DTA_TFACTOR = 3;
constexpr DWORD D3DTA_SPECULAR = 4;
constexpr DWORD D3DTA_SELECTMASK = 0x0F;
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

constexpr D3DTRANSFORMSTATETYPE D3DTS_VIEW = 2;
constexpr D3DTRANSFORMSTATETYPE D3DTS_PROJECTION = 3;
constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLD = 256;

// Values of the comparison, stencil-operation, blend, blend-operation, address and filter
// states.
enum : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS,
    D3DCMP_EQUAL,
    D3DCMP_LESSEQUAL,
    D3DCMP_GREATER,
    D3DCMP_NOTEQUAL,
    D3DCMP_GREATEREQUAL,
    D3DCMP_ALWAYS,
};
enum : DWORD {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO,
    D3DSTENCILOP_REPLACE,
    D3DSTENCILOP_INCRSAT,
    D3DSTENCILOP_DECRSAT,
    D3DSTENCILOP_INVERT,
    D3DSTENCILOP_INCR,
    D3DSTENCILOP_DECR,
};
enum : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE,
    D3DBLEND_SRCCOLOR,
    D3DBLEND_INVSRCCOLOR,
    D3DBLEND_SRCALPHA,
    D3DBLEND_INVSRCALPHA,
    D3DBLEND_DESTALPHA,
    D3DBLEND_INVDESTALPHA,
    D3DBLEND_DESTCOLOR,
    D3DBLEND_INVDESTCOLOR,
    D3DBLEND_SRCALPHASAT,
};
enum : DWORD {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT,
    D3DBLENDOP_REVSUBTRACT,
    D3DBLENDOP_MIN,
    D3DBLENDOP_MAX,
};
enum : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR,
    D3DTADDRESS_CLAMP,
    D3DTADDRESS_BORDER,
};
// Filters: D3DTEXF_NONE 0, POINT 1, LINEAR 2 (above), ANISOTROPIC 3.
constexpr DWORD D3DTEXF_ANISOTROPIC = 3;
constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DCULL_CW = 2;
constexpr DWORD D3DCULL_CCW = 3;
constexpr DWORD D3DFILL_SOLID = 3;
constexpr DWORD D3DZB_FALSE = 0;
constexpr DWORD D3DZB_TRUE = 1;

constexpr DWORD D3DCLEAR_TARGET = 1;
constexpr DWORD D3DCLEAR_ZBUFFER = 2;
constexpr DWORD D3DCLEAR_STENCIL = 4;

constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;

constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;
constexpr DWORD D3DUSAGE_QUERY_SRGBWRITE = 0x40000;

constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

constexpr DWORD D3DPMISCCAPS_INDEPENDENTWRITEMASKS = 0x4000;
constexpr DWORD D3DPMISCCAPS_SEPARATEALPHABLEND = 0x20000;

constexpr UINT D3DSTREAMSOURCE_INDEXEDDATA = 1u << 30;
constexpr UINT D3DSTREAMSOURCE_INSTANCEDATA = 2u << 30;

struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

// The capabilities the library reads.
struct D3DVSHADERCAPS2_0 {
    DWORD Caps;
};
struct D3DPSHADERCAPS2_0 {
    DWORD Caps;
};
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD PrimitiveMiscCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVertexBlendMatrices;
    DWORD MaxStreams;
    DWORD NumSimultaneousRTs;
    DWORD VertexShaderVersion;
    DWORD PixelShaderVersion;
    D3DVSHADERCAPS2_0 VS20Caps;  // 0: no 2.0 extensions
    D3DPSHADERCAPS2_0 PS20Caps;
};

struct D3DVIEWPORT9 {
    DWORD X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

struct D3DLOCKED_RECT {
    std::int32_t Pitch;
    void* pBits;
};
struct D3DBOX {
    UINT Left, Top, Right, Bottom, Front, Back;
};
struct D3DLOCKED_BOX {
    std::int32_t RowPitch;
    std::int32_t SlicePitch;
    void* pBits;
};

struct D3DVERTEXELEMENT9 {
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};
// Element types and usages of a vertex declaration.
enum : BYTE {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2,
    D3DDECLTYPE_FLOAT3,
    D3DDECLTYPE_FLOAT4,
    D3DDECLTYPE_D3DCOLOR,
    D3DDECLTYPE_UBYTE4,
    D3DDECLTYPE_SHORT2,
    D3DDECLTYPE_SHORT4,
    D3DDECLTYPE_UBYTE4N,
    D3DDECLTYPE_SHORT2N,
    D3DDECLTYPE_SHORT4N,
    D3DDECLTYPE_USHORT2N,
    D3DDECLTYPE_USHORT4N,
    D3DDECLTYPE_UDEC3,
    D3DDECLTYPE_DEC3N,
    D3DDECLTYPE_FLOAT16_2,
    D3DDECLTYPE_FLOAT16_4,
    D3DDECLTYPE_UNUSED,
};
enum : BYTE {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT,
    D3DDECLUSAGE_BLENDINDICES,
    D3DDECLUSAGE_NORMAL,
    D3DDECLUSAGE_PSIZE,
    D3DDECLUSAGE_TEXCOORD,
    D3DDECLUSAGE_TANGENT,
    D3DDECLUSAGE_BINORMAL,
    D3DDECLUSAGE_TESSFACTOR,
    D3DDECLUSAGE_POSITIONT,
    D3DDECLUSAGE_COLOR,
    D3DDECLUSAGE_FOG,
    D3DDECLUSAGE_DEPTH,
    D3DDECLUSAGE_SAMPLE,
};
// The end marker of an element list.
constexpr D3DVERTEXELEMENT9 D3DDECL_END() { return {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}; }

struct D3DMATRIX {
    float m[4][4];
};

// Interface identifiers for QueryInterface.
enum class IID { Unknown, Direct3D9, Direct3D9Ex, Device9, Device9Ex };

// ---------------------------------------------------------------------------------------------
// Scripting for tests

// The kinds of call whose next results a test can script.
enum class Op {
    CreateDevice,
    Reset,
    CreateTexture,  // 2D, cube and volume textures
    CreateSurface,  // render targets, depth surfaces, off-screen surfaces
    CreateBuffer,   // vertex and index buffers
    CreateDeclaration,
    CreateShader,
    Lock,  // LockRect, LockBox and buffer Lock
    BeginScene,
    Present,
    SetShader,  // SetVertexShader and SetPixelShader (the binding is left unchanged)
    Count
};

// Shared by a factory and every device and resource made from it. failNext and take may be
// called from any thread; the answers below are set by a test before the calls they script.
class Script {
public:
    Script();
    // The next 'times' calls of this kind answer hr and create or lock nothing.
    void failNext(Op op, HRESULT hr = D3DERR_INVALIDCALL, unsigned times = 1);
    // Consumes one scripted failure; D3D_OK when none is pending.
    HRESULT take(Op op);

    UINT adapterCount = 1;
    D3DCAPS9 caps;
    D3DDISPLAYMODE displayMode{1280, 720, 60, D3DFMT_X8R8G8B8};
    bool displayModeFails = false;
    // CheckDeviceFormat refuses these formats (any usage) and sRGB writes when asked to.
    platform::CrtVector<D3DFORMAT> unsupportedFormats;
    bool srgbWriteSupported = true;
    // CheckDeviceMultiSampleType accepts types up to this one.
    D3DMULTISAMPLE_TYPE maxMultiSample = D3DMULTISAMPLE_4_SAMPLES;
    // Bytes added to the row and slice pitches of textures made from now on.
    UINT pitchPadding = 0;
    // Draw calls rasterise into their targets (raster.h), and Present keeps the presented frame.
    // Off, draws only check their arguments. Either way the call log is the same.
    bool rasterize;

private:
    struct Pending {
        HRESULT hr = D3D_OK;
        unsigned times = 0;
    };
    std::mutex mutex_;  // guards pending_
    Pending pending_[static_cast<int>(Op::Count)];
};

// Stand-in objects (factories, devices, resources, declarations, shaders) alive in the process
// right now; a counter in C-runtime memory, safe from any thread. Tests compare it before and
// after a step to find leaked objects.
std::size_t liveObjectCount();

// Lines of call log a device keeps when a test turns the log on without a size.
constexpr std::size_t kCallLogLines = 4096;
// Devices made from now on keep a call log of their last 'lines' calls; 0 (the initial
// setting) keeps none.
void setCallLogDefault(std::size_t lines);
std::size_t callLogDefault();

// Factories made from now on start with Script::rasterize set to this (initially false; the
// program turns it on).
void setRasterizeDefault(bool on);
bool rasterizeDefault();

// The display's vertical retrace comes every 1/60 s of the high-resolution counter (ticks at
// 'frequency', retraces at the multiples of frequency / 60). Milliseconds from 'ticks' to the
// first retrace after it, rounded up (so that a retrace has passed when they are slept); 0 for
// a counter without a frequency.
DWORD millisecondsToNextRetrace(std::int64_t ticks, std::int64_t frequency);
// What a present with interval D3DPRESENT_INTERVAL_ONE does after its frame is shown: one Sleep
// until the next retrace of the counter. Only on the real clock (win32::isDefaultClockOn): the
// manual clock, the stepped clock and a test's clock move only when told, and a present must
// not wait for them.
void waitForVerticalRetrace();

// Direct3DCreate9 answers null for the next 'times' calls.
void failNextDirect3DCreate(unsigned times = 1);
// D3DXGetShaderConstantTable fails for the next 'times' calls.
void failNextConstantTable(unsigned times = 1);

}  // namespace d3d9

#include "platform/d3d9/d3d9_resources.h"

namespace d3d9 {

class IDirect3DDevice9;
class IDirect3DDevice9Ex;

class IDirect3D9 : public IUnknown {
public:
    HRESULT QueryInterface(IID iid, void** object);
    UINT GetAdapterCount() const;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) const;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) const;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                       BOOL windowed, D3DMULTISAMPLE_TYPE multiSample,
                                       DWORD* qualityLevels) const;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);
    // A distinct non-null monitor for each adapter; null for an adapter out of range.
    HMONITOR GetAdapterMonitor(UINT adapter) const;

    Script& script() { return *script_; }

    IDirect3D9(bool ex);

protected:
    ~IDirect3D9() override;
    HRESULT createDevice(UINT adapter, D3DDEVTYPE type, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, bool ex, IDirect3DDevice9** device);
    std::shared_ptr<Script> script_;
    bool ex_;
};

class IDirect3D9Ex : public IDirect3D9 {
public:
    IDirect3D9Ex() : IDirect3D9(true) {}
    HRESULT CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                           D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODE* fullscreenMode,
                           IDirect3DDevice9Ex** device);
};

IDirect3D9* Direct3DCreate9(UINT sdkVersion);
HRESULT Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** object);

}  // namespace d3d9

#include "platform/d3d9/d3d9_device.h"
#include "platform/d3d9/d3dx9.h"
