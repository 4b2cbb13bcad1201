// The reference rasteriser of the Direct3D 9 stand-in: draws one draw call's primitives into the
// bound colour targets and depth-stencil surface from a snapshot of the device's state.
//
// Pipeline and rules (the same input gives the same bytes on every machine):
// - Vertices: the declaration's elements are read from their streams (vertex i of a stream at
//   offset + i * stride) and converted to floats: FLOAT1..4 as given (missing components
//   (0, 0, 0, 1)), D3DCOLOR (bytes B, G, R, A) and UBYTE4N (bytes R, G, B, A) as byte / 255,
//   SHORT2N/4N as value / 32767 clamped to -1, USHORT2N/4N as value / 65535, UBYTE4 and
//   SHORT2/4 as integers, FLOAT16_2/4 as half floats; other types read as absent. Usages read:
//   POSITION 0 or POSITIONT 0, COLOR 0 and 1, TEXCOORD 0 and 1, and only for the programs that
//   take them (VertexInput): the instanced mesh program's instance inputs, and NORMAL 0,
//   BLENDINDICES 0 and BLENDWEIGHT 0 of the skinned and lit programs. A primitive with a vertex
//   whose element would lie outside its stream's bytes, or on an unbound stream, or an index
//   outside the index buffer, is not drawn; nothing is read outside a buffer.
// - A declaration with POSITIONT skips the vertex stage: x, y are screen pixels, z the depth and
//   w the reciprocal of the clip w (rhw); colours and texture coordinates pass on unchanged.
//   Otherwise shadeVertex (below) gives the clip-space position, which is clipped to
//   0 <= z <= w (near and far planes) and to a guard band, divided by w and mapped by the
//   viewport: sx = X + (1 + x / w) * Width / 2, sy = Y + (1 - y / w) * Height / 2,
//   depth = MinZ + (z / w) * (MaxZ - MinZ).
// - Pixel (i, j) is sampled at the screen point (i, j): pixel centres sit half a pixel from
//   their corners, so a quad whose corners are shifted by -0.5 covers exactly its rectangle.
//   Screen positions snap to 1/256 pixel; coverage uses exact integer edge functions with the
//   top-left rule (a centre exactly on a top or left edge is inside, on a right or bottom edge
//   outside), so two triangles sharing an edge cover each pixel on it once.
// - Triangles: lists, strips (odd triangles reversed to keep their winding) and fans. Clockwise
//   on screen is front-facing for the cull modes (D3DCULL_CW culls clockwise, CCW
//   counter-clockwise). Fill mode is always solid.
// - Lines: lists and strips, one pixel wide, stepped along the major axis from the first end's
//   pixel to the second end's (pixel of a point (sx, sy) = (floor(sx + 0.5), floor(sy + 0.5)));
//   the last pixel is drawn when D3DRS_LASTPIXEL is set. Points: one pixel each.
// - Colours, texture coordinates and depth (1/w for POSITIONT) interpolate perspective-correctly
//   at the pixel centre; lines and points interpolate along the line or take the vertex.
// - Per pixel, in order: viewport and (when enabled) scissor rectangle; shadePixel; table fog
//   (Fog, for the draws that take it); alpha test (source alpha byte against
//   D3DRS_ALPHAREF & 0xFF by D3DRS_ALPHAFUNC); stencil test and depth test with their
//   operations and write masks (depth compares the stored integer: D16 as round(z * 65535),
//   D24S8 as round(z * 16777215) in the high 24 bits with stencil in the low 8, z clamped to
//   0..1); blending; colour write mask; write. With the depth test on and the stencil off, a
//   triangle's pixel the depth test refuses is not shaded: it would write nothing either way.
// - Colour arithmetic runs in float on values clamped to 0..1; a colour becomes a byte as
//   (uint8)(c * 255 + 0.5). With D3DRS_SRGBWRITEENABLE the pixel colour (not alpha) is encoded
//   to sRGB before blending; blending then works on the stored bytes / 255. Separate alpha
//   blending applies when D3DRS_SEPARATEALPHABLENDENABLE is set. X8R8G8B8 targets store alpha
//   255 and read destination alpha as 1.
// - Colour targets of formats other than A8R8G8B8 and X8R8G8B8, and depth surfaces other than
//   D24S8 and D16, are not written (a depth surface of another format acts as none).
// Pure functions over the state they are given; safe from any thread for different targets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/crt/crt_alloc.h"
#include "platform/d3d9/d3d9.h"

namespace d3d9::raster {

// A surface the rasteriser writes; bits null when none is bound.
struct Image {
    std::uint8_t* bits = nullptr;
    UINT pitch = 0, width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

// A 2D texture the samplers read. A texture of a format canDecodeTexels does not read, or
// without levels, samples as absent: (0, 0, 0, 1).
constexpr UINT kMaxLevels = 16;
struct TextureLevel {
    const std::uint8_t* bits = nullptr;
    UINT pitch = 0, width = 0, height = 0;
};
struct Texture {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT levelCount = 0;
    TextureLevel levels[kMaxLevels];
    // Changes whenever a level's texels may have changed; 0: unknown (for a back end that keeps
    // copies of textures: read the texels every time). The rasteriser ignores it.
    std::uint64_t version = 0;
};

// A sampler's states (Direct3D defaults).
struct Sampler {
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    D3DCOLOR border = 0;
    DWORD magFilter = D3DTEXF_POINT;
    DWORD minFilter = D3DTEXF_POINT;
    DWORD mipFilter = D3DTEXF_NONE;
    DWORD maxMipLevel = 0;  // the largest level used (0: level 0)
    DWORD srgb = 0;         // D3DSAMP_SRGBTEXTURE: texels decode from sRGB to linear
};

// A fixed-function texture stage's states. Direct3D's defaults are those below for stage 0;
// stages above 0 start with both operations D3DTOP_DISABLE.
struct Stage {
    DWORD colorOp = D3DTOP_MODULATE;
    DWORD colorArg1 = D3DTA_TEXTURE;
    DWORD colorArg2 = D3DTA_CURRENT;
    DWORD alphaOp = D3DTOP_SELECTARG1;
    DWORD alphaArg1 = D3DTA_TEXTURE;
    DWORD alphaArg2 = D3DTA_CURRENT;
    DWORD texCoordIndex = 0;          // D3DTSS_TEXCOORDINDEX (low bits)
    DWORD colorArg0 = D3DTA_CURRENT;  // LERP's weight
    DWORD alphaArg0 = D3DTA_CURRENT;
};

// Table fog of the fixed-function stage (D3DRS_FOG* states): the factor f, from the view depth
// d, is (end - d) / (end - start) for LINEAR, e^(-density d) for EXP and e^(-(density d)^2) for
// EXP2, clamped to 0..1; the colour becomes f * colour + (1 - f) * the fog colour, alpha kept.
// Off unless enabled with the table mode EXP, EXP2 or LINEAR. Only the fixed-function vertex
// stage gives a view depth: draws with a vertex or pixel program, and pre-transformed vertices,
// take no table fog (the lit programs of programs.h carry their own).
struct Fog {
    bool enabled = false;
    DWORD tableMode = D3DFOG_NONE;
    D3DCOLOR color = 0;
    float start = 0.0f, end = 1.0f, density = 1.0f;
    bool active() const {
        return enabled &&
               (tableMode == D3DFOG_EXP || tableMode == D3DFOG_EXP2 || tableMode == D3DFOG_LINEAR);
    }
};

constexpr UINT kStages = 8;
constexpr UINT kSamplers = 16;
constexpr UINT kStreams = 16;

// Values interpolated across a primitive, as one flat array.
constexpr int kColor0 = 0;  // r, g, b, a
constexpr int kColor1 = 4;  // r, g, b, a
constexpr int kTex0 = 8;    // u, v, w, q
constexpr int kTex1 = 12;   // u, v, w, q
constexpr int kVaryings = 16;

// One vertex as read from the streams. Absent elements: position (0, 0, 0, 1), COLOR 0
// (1, 1, 1, 1), COLOR 1 (0, 0, 0, 0), texture coordinates (0, 0, 0, 1). The instance inputs
// (BLENDWEIGHT 0, BLENDINDICES 0, BINORMAL 0, TEXCOORD 3; absent (0, 0, 0, 0)) are read only for
// the instanced mesh program (programs.h); the skin inputs (absent (0, 0, 0, 0)) only for
// kVertexSkinned, kVertexSkinnedDepth and kVertexLit: NORMAL 0 always, BLENDINDICES 0 and
// BLENDWEIGHT 0 unless kVertexLit's skin word is 0, with weightCount the influences the weight
// element gives (FLOATk: k, any other type 4, absent 0). Other draws leave them unset.
struct VertexInput {
    float position[4];
    float varyings[kVaryings];
    float instance[4][4];
    float normal[4];
    float blendIndices[4];
    float blendWeights[4];
    int weightCount;
};
constexpr int kInstanceBlendWeight = 0;
constexpr int kInstanceBlendIndices = 1;
constexpr int kInstanceBinormal = 2;
constexpr int kInstanceTex3 = 3;
// The vertex stage's answer: a clip-space position, the values to interpolate and the view
// depth for fog (the fixed-function stage's view-space z; 0 for programs).
struct VertexOutput {
    float position[4];
    float varyings[kVaryings];
    float viewDepth = 0.0f;
};
// What the pixel stage gets at one pixel: the interpolated values, the screen-space rates of
// change of each texture coordinate set's (u, v) (for the mip level), the pixel, and whether the
// primitive faces the viewer.
struct PixelInput {
    float varyings[kVaryings];
    float texDx[2][2];  // [set][u or v] per pixel step in x
    float texDy[2][2];  // per pixel step in y
    int x = 0, y = 0;
    bool frontFacing = true;
};

// The program or fixed-function state of a draw, read by shadeVertex and shadePixel.
struct Shading {
    // Program words of the bound shaders (the words after a code blob's constant records, the
    // end token excluded); null: the fixed-function stage. See programs.h.
    const DWORD* vertexProgram = nullptr;
    std::size_t vertexProgramWords = 0;
    const DWORD* pixelProgram = nullptr;
    std::size_t pixelProgramWords = 0;
    // The device's register files (float4 x 1024, int4 x 32, bool x 32) per shader kind.
    const float* vertexF = nullptr;
    const int* vertexI = nullptr;
    const BOOL* vertexB = nullptr;
    const float* pixelF = nullptr;
    const int* pixelI = nullptr;
    const BOOL* pixelB = nullptr;
    // Fixed-function vertex stage: row vectors, position x world x view x projection. Lighting
    // is not modelled: vertices keep their colours.
    D3DMATRIX world{}, view{}, projection{};
    // Fixed-function pixel stage.
    Stage stages[kStages];
    D3DCOLOR textureFactor = 0xFFFFFFFFu;
    Fog fog;
    // Samplers and their textures (null: none bound).
    Sampler samplers[kSamplers];
    const Texture* textures[kSamplers] = {};
};

// The fixed-function or program vertex stage.
void shadeVertex(const Shading& shading, const VertexInput& in, VertexOutput& out);
// The fixed-function or program pixel stage: the pixel's colour (r, g, b, a; not yet clamped).
// False when the pixel is discarded.
bool shadePixel(const Shading& shading, const PixelInput& in, float color[4]);
// Table fog on a shaded colour at the view depth d (the Fog rule; nothing when it is not
// active). The rasteriser applies it after shadePixel to the draws that take fog.
void shadeFog(const Fog& fog, float d, float color[4]);
// Samples a texture with a sampler's states at (u, v); lod is log2 of the texels per pixel at
// level 0 (<= 0 magnifies, > 0 minifies; the level used is the nearest one, clamped to
// maxMipLevel and the last level, when mipFilter is not NONE). Out: r, g, b, a in 0..1.
void sampleTexture(const Texture* texture, const Sampler& sampler, float u, float v, float lod,
                   float out[4]);
// Whether the stand-in knows the program of a vertex or pixel shader (programs.h).
bool knowsVertexProgram(const DWORD* words, std::size_t count);
bool knowsPixelProgram(const DWORD* words, std::size_t count);
// Whether the fixed-function stage runs a texture-stage operation (D3DTOP_DISABLE included).
bool knowsStageOperation(DWORD op);

// A vertex stream: the buffer's bytes, and the offset and stride SetStreamSource gave. buffer
// names the device's buffer (never reused; 0: none known) and version changes whenever its
// bytes may have changed (0: unknown), for a back end that keeps copies of buffers; the
// rasteriser ignores both.
struct Stream {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    UINT offset = 0, stride = 0;
    std::uint64_t buffer = 0, version = 0;
};

// Writes Direct3D 9's default render states into states[0 .. D3DRS_COUNT): depth test off (a
// device with an automatic depth surface turns it on), SOLID fill, GOURAUD shading, depth writes,
// the last pixel of lines, ONE/ZERO blending with ADD (colour and alpha), CCW culling, LESSEQUAL
// depth, ALWAYS alpha and stencil functions with KEEP operations and full masks, texture factor,
// clipping, lighting and colour vertex on, point size 1, multisampling on, colour writes of every
// channel on all four targets; every other state 0.
void defaultRenderStates(DWORD* states);

// Everything one draw reads and writes.
struct DrawState {
    // D3DRS_COUNT values, as the device holds them; null reads the defaults above.
    const DWORD* renderStates = nullptr;
    D3DVIEWPORT9 viewport{};
    RECT scissor{};
    Image colour[4];  // render targets 0..3 (COLORWRITEENABLE, 1, 2, 3 mask each)
    Image depth;
    const D3DVERTEXELEMENT9* elements = nullptr;  // without the end marker
    std::size_t elementCount = 0;
    Stream streams[kStreams];
    const std::uint8_t* indices = nullptr;
    std::size_t indexBytes = 0;
    bool index32 = false;
    std::uint64_t indexBuffer = 0, indexVersion = 0;  // as Stream's buffer and version
    Shading shading;
};

struct DrawCall {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    bool indexed = false;
    UINT startVertex = 0;         // not indexed: the first vertex
    std::int32_t baseVertex = 0;  // indexed: added to every index
    UINT startIndex = 0;          // indexed: the first index
};

// The vertices a call draws, as lists: each triangle, line or point that draw would draw (strips
// and fans unrolled with its winding rule, primitives with a vertex it would not read left out,
// the same-vertex limit kept), each vertex fetched by draw's own rules. pretransformed: the
// declaration's position is POSITIONT. Vertices are not shaded; primitives are not culled or
// clipped. An unknown primitive type gives none.
enum class PrimitiveKind { kTriangles, kLines, kPoints };
struct AssembledVertices {
    PrimitiveKind kind = PrimitiveKind::kTriangles;
    bool pretransformed = false;
    platform::CrtVector<VertexInput> vertices;  // 3, 2 or 1 per primitive
};
void assembleVertices(const DrawState& state, const DrawCall& call, AssembledVertices& out);

// The elements the fetch reads for a draw, per VertexInput member (a back end fetching the
// streams itself): position, COLOR 0 and 1, TEXCOORD 0 and 1, the normal, blend indices and
// weights, then the four instance inputs. Absent slots (not in the declaration, of a type read
// as absent, or not read for the draw's program) take VertexInput's absent values; read slots
// convert as the fetch converts, components the type does not give keep the absent values.
constexpr int kFetchSlots = 12;
struct FetchElement {
    bool present = false;
    UINT stream = 0, offset = 0;
    BYTE type = D3DDECLTYPE_UNUSED;
    UINT size = 0;  // bytes read
};
struct FetchLayout {
    FetchElement slots[kFetchSlots];
    bool pretransformed = false;
    int weightCount = 0;  // VertexInput::weightCount
};
FetchLayout fetchLayout(const DrawState& state);

// Draws the call. Nothing is written outside the targets' width x height, and nothing is read
// outside the streams, the index buffer, the textures' levels or the register files.
void draw(const DrawState& state, const DrawCall& call);

// The fill's two speed-ups, both on by default, neither changing a byte: the span path for the
// common 2D and UI states (triangles with no depth or stencil test, no sRGB write and one target)
// and worker threads for large draws. Tests and benchmarks turn them off to compare; any thread
// may switch them, and a draw takes the switches as they are when it starts.
void setSpanPath(bool on);
void setWorkerThreads(bool on);

// Sees the draws the devices hand to the rasteriser (a benchmark records a screen's draws this
// way); none by default. drawing runs on the drawing thread just before the draw, with the state
// and call as the device made them: pointers into the device's memory, valid during the call.
class DrawObserver {
public:
    virtual void drawing(const DrawState& state, const DrawCall& call) = 0;

protected:
    ~DrawObserver() = default;
};
// Null removes the observer; change it only while no device draws.
void setDrawObserver(DrawObserver* observer);

}  // namespace d3d9::raster
