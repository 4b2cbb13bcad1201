// The interface through which a frame of effect draw commands reaches an effect shader, and the
// records its draw functions read: the 20-byte draw command, the mesh records of effect mesh
// files, what a frame gives begin and the render context as the shaders see it.
//
// Drawing thread only. A shader is driven per frame as begin, then for every run of one
// technique selectTechnique (endTechnique before it changes) and the draw function for each
// command, then end. Plain records; nothing here owns what it points at.
#pragma once

#include <cstdint>

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9IndexStream;
class CDX9TexContext;
class CDX9Texture;
class CDX9VertexDeclaration;
class CDX9VertexStream;
struct S_CAMERA;
struct SFogRecord;
struct SViewRecord;
struct S_DX9_GD_TEXTURE;

// ---- Draw commands ---------------------------------------------------------------------------

// 20 bytes. A vertex run (a sprite batch): word 0 primitive (bits 0-2), layer = blend table
// index (3-5), stencil mode (6-7), texture index (8-19), vertex count (20-31); word 1 first
// vertex; word 2 the sort key while a frame is built, the index of its texture set in the
// frame's table once it is; word 3 unused; word 4 the technique (u16), the alpha reference (u8)
// and the state flags (u8; bit 0 restart).
// A mesh instance (technique above 54): word 0 the texture set's index (bits 0-27), blend table
// index (28-30), depth writes (31); word 1 cull kind (bits 0-1) and texture index (2-13); word 2
// the first instance record in 32-byte units (bits 0-21); word 3 the mesh part's number in the
// frame's mesh table (0: none); word 4 as for a vertex run.
struct S_EFFECT_COMMAND {
    std::uint32_t words[5];

    std::uint32_t primitive() const { return words[0] & 7u; }
    std::uint32_t layer() const { return (words[0] >> 3) & 7u; }
    std::uint32_t pass() const { return (words[0] >> 6) & 3u; }  // the stencil mode
    std::uint32_t texture() const { return (words[0] >> 8) & 0xFFFu; }
    std::uint32_t vertexCount() const { return words[0] >> 20; }
    std::uint32_t firstVertex() const { return words[1]; }
    std::uint32_t textureSet() const { return words[2]; }
    std::uint16_t blendIndex() const { return static_cast<std::uint16_t>(words[4] & 0xFFFFu); }
    std::uint16_t technique() const { return blendIndex(); }
    std::uint8_t alphaInvert() const { return static_cast<std::uint8_t>(words[4] >> 16); }
    std::uint8_t alphaReference() const { return alphaInvert(); }
    std::uint8_t stateFlags() const { return static_cast<std::uint8_t>(words[4] >> 24); }
    bool restart() const { return (stateFlags() & 1u) != 0; }

    // Mesh instances.
    std::uint32_t meshTextureSet() const { return words[0] & 0x0FFFFFFFu; }
    std::uint32_t meshBlend() const { return (words[0] >> 28) & 7u; }
    bool meshDepthWrites() const { return (words[0] >> 31) != 0; }
    std::uint32_t meshCull() const { return words[1] & 3u; }
    std::uint32_t meshTexture() const { return (words[1] >> 2) & 0xFFFu; }
    std::uint32_t meshInstanceOffset() const { return words[2] & 0x3FFFFFu; }
    std::uint32_t meshPart() const { return words[3]; }
};
static_assert(sizeof(S_EFFECT_COMMAND) == 20);

// Commands whose blend index (technique) is above 54 draw mesh instances.
inline bool isInstancedBlendIndex(std::uint32_t blend) { return blend > 54; }

// Blend indices whose opaque commands are drawn in the first of the two opaque passes.
inline bool isSpecialBlendIndex(std::uint32_t blend) {
    return (blend >= 49 && blend <= 54) || (blend >= 81 && blend <= 84);
}

// ---- Mesh records ------------------------------------------------------------------------------

struct S_EFFECT_MESH {
    CDX9VertexDeclaration* declaration;
    CDX9VertexStream* vertexStream;
    CDX9IndexStream* indexStream;
    std::uint32_t stride;
    std::uint32_t vertexOffset;  // where the callback placed the vertices in its stream
    std::uint32_t indexBase;     // added to a sub-mesh's start index
};

struct S_EFFECT_MESH_PART {
    const S_EFFECT_MESH* mesh;
    std::uint32_t primitiveType;  // the device's primitive type numbering
    std::uint16_t minVertex;
    std::uint16_t vertexCount;
    std::uint16_t startIndex;
    std::uint16_t indexCount;
};

// ---- What the shaders are given ----------------------------------------------------------------

// The render context of the effect system as the shaders read it; the batcher fills it before
// every submission.
struct S_EFFECT_SHADER_CONTEXT {
    CDX9GraphicsDevice* device = nullptr;
    CDX9Texture* defaultTexture = nullptr;  // the white texture
    CDX9VertexDeclaration* declarationA = nullptr;  // the fixed-function shader's
    CDX9VertexDeclaration* declarationB = nullptr;  // the programmable shaders'
    CDX9VertexStream* vertexStream = nullptr;  // the frame's vertices (stream 0, stride 32)
    const std::uint32_t* blendWords = nullptr;  // 14 words: the first table, then the second
    // The frame's tables: command word 2 (word 0 of mesh instances) indexes textureSets, a mesh
    // instance's word 3 (1-based) meshParts.
    CDX9TexContext* const* textureSets = nullptr;
    std::uint32_t textureSetCount = 0;
    const S_EFFECT_MESH_PART* const* meshParts = nullptr;
    std::uint32_t meshPartCount = 0;
    // Blocks the programmable shaders write into their parameter blocks.
    const std::uint8_t* constantTable = nullptr;  // kEffectConstantTableBytes
    const std::uint8_t* readyBlock = nullptr;     // kEffectReadyBlockBytes
};

constexpr std::uint32_t kEffectConstantTableBytes = 6144;
constexpr std::uint32_t kEffectReadyBlockBytes = 64;
constexpr std::uint32_t kEffectBlendWordCount = 14;
constexpr std::uint32_t kEffectSecondBlendTable = 7;  // the second table's first entry

// What a frame gives begin.
struct S_EFFECT_SHADER_BEGIN {
    const S_CAMERA* camera = nullptr;
    const float* view = nullptr;        // 16 floats
    const float* projection = nullptr;  // 16 floats
    const SFogRecord* sceneParameters = nullptr;  // its first seven words are the fog
    const SViewRecord* lights = nullptr;          // null: the shader's own, or none
    std::uint32_t stateA = 0;
    std::uint32_t stateB = 0;
    std::uint32_t instanceWord = 0;
    std::uint32_t flags = 0;  // the stencil mask when the frame draws with stencil, else 0
};

// The texture of a set's index: the default texture's when there is no set or the index is at
// or past its count (null without a default texture).
const S_DX9_GD_TEXTURE* effectSetTexture(const S_EFFECT_SHADER_CONTEXT& context, std::uint32_t set,
                              std::uint32_t index);

class IEffectShader {
public:
    using DrawFunction = void (*)(IEffectShader& shader, S_EFFECT_SHADER_CONTEXT& context,
                                  const S_EFFECT_COMMAND& command);

    // False: nothing of the frame is drawn (end is not called).
    virtual bool begin(S_EFFECT_SHADER_CONTEXT& context, const S_EFFECT_SHADER_BEGIN& frame) = 0;
    virtual void end(S_EFFECT_SHADER_CONTEXT& context) = 0;
    // Binds the technique and sets drawFunction (the empty one when it cannot be drawn).
    virtual bool selectTechnique(S_EFFECT_SHADER_CONTEXT& context, std::uint32_t technique) = 0;
    virtual void endTechnique(S_EFFECT_SHADER_CONTEXT& context) = 0;
    virtual std::int32_t addRef() = 0;
    virtual std::int32_t release() = 0;
    virtual ~IEffectShader() = default;
    // Before a command that carries the restart flag.
    virtual void resetBatchState(S_EFFECT_SHADER_CONTEXT& context) { (void)context; }

    // Called for every command of the current technique.
    DrawFunction drawFunction = &drawNothing;

    static void drawNothing(IEffectShader&, S_EFFECT_SHADER_CONTEXT&, const S_EFFECT_COMMAND&) {}

protected:
    IEffectShader() = default;
    IEffectShader(const IEffectShader&) = default;
    IEffectShader& operator=(const IEffectShader&) = default;
};

}  // namespace mgfx
