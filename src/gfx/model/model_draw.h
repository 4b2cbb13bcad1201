// What drawing reads of a model object beside its model data: the light-map binding, the
// bone-palette words, the instancing hooks and extra streams, and lookups of draw headers,
// materials and light-map samplers. Plain data; nothing here touches the device.
#pragma once

#include <cstdint>

namespace mgfx {

class CModelObject;
class CDX9TexContext;
class CDX9VertexStream;
struct S_DX9_GD_TEXTURE;
struct S_MODEL_MESH_GROUP;
struct S_MODEL_MATERIAL;

// Material numbers from here on index the extended material table.
constexpr std::uint16_t kModelExtendedMaterial = 10000;
// Material number bit: the material comes from the secondary data.
constexpr std::uint16_t kModelSecondaryMaterial = 0x8000;

// A light-map page bound to a sampler for one frame.
struct S_MODEL_LIGHTMAP_BINDING {
    CDX9TexContext* texture;
    std::int32_t sampler;
    std::int32_t value;
};

// Where the bone palette comes from and how it is sent.
struct S_MODEL_DRAW_WORDS {
    const float* paletteSource;
    std::uint32_t matrixRows;
    std::uint32_t boneMode;
    std::uint32_t paletteKind;
};

// Instance batching: how many instances a model stands for, and whether a model closes the
// batch of pending draws.
class IModelInstancing {
public:
    virtual ~IModelInstancing();
    virtual std::uint32_t instanceCount() const = 0;
    virtual bool closesBatch(CModelObject& model, std::uint32_t pending) = 0;
};

// A vertex stream set beside the model's own.
struct S_MODEL_EXTRA_STREAM {
    std::uint32_t slot;
    CDX9VertexStream* stream;
    std::uint32_t stride;
};

// The draw headers of a caster flag and material index: the mesh group (caster ? set one :
// set zero)[materialIndex]; null without model data or past the set's count.
const S_MODEL_MESH_GROUP* modelDrawHeaders(const CModelObject& model, bool caster,
                                           std::uint32_t materialIndex);

// The material of a material number: bit 15 picks the secondary data; below 10000 its
// material table, from 10000 its extended table. Null when any of these is missing or short.
const S_MODEL_MATERIAL* modelMaterialByNumber(const CModelObject& model, std::uint16_t number);

// The texture index of the first light-map entry among the model data's lighting records
// (entries past a record's count are not read; an index of 0xFFFF does not stop the scan),
// or -1 when there is none.
std::int32_t modelLightMapSampler(const CModelObject& model);

// The texture of a texture set for a light-map value; null for a negative value or one past
// the set's count.
const S_DX9_GD_TEXTURE* lightMapPage(const CDX9TexContext* set, std::int32_t value);

}  // namespace mgfx
