// Primitive-set records: what the coordinators sort and the scene draws. An entry pairs one
// draw header of a model (a mesh record) with the primitive set built for the model this frame;
// entries without a primitive set are skipped by the drawing.
#pragma once

#include <cstdint>

#include "gfx/model/model_draw.h"

namespace vantor {
struct S_VN_PRIMSET_DRAW_STATE;
}

namespace mgfx {

class CDX9TexContext;
class CModelObject;
class CShader;
struct S_MODEL_JOINT_MAP;
struct S_MODEL_KIND2_ENTRY;
struct S_MODEL_MESH;
struct S_SG_INSTANCE_RECORD;  // a coordinator's instance bookkeeping of one model

// Primitive-set flags.
enum : std::uint16_t {
    PRIMSET_BLEND_MASK = 0x000F,  // the state manager's blend mode
    PRIMSET_NO_FOG = 0x0010,
    PRIMSET_NO_CULL_MAIN = 0x0020,  // culling off in the main pass
    PRIMSET_NO_CULL_SECOND = 0x0040,
};

// One model's drawing data for a frame (built by a coordinator's finish).
struct S_SG_PRIMSET_DATA {
    S_MODEL_DRAW_WORDS words;  // palette source, matrix rows, bone mode, palette kind
    const float* color;        // the draw state's colour (four floats); null: white
    std::int16_t flags;
    std::int16_t shaderNumber;  // added to every draw header's shader offset
    // Per pass: vertex count and offset; both counts 0: not split by pass.
    std::int16_t mainCount;
    std::int16_t mainOffset;
    std::int16_t secondCount;
    std::int16_t secondOffset;
    std::uint8_t boneRows;
    std::uint8_t stateBytes[3];
    std::uint32_t materialWord;
    CModelObject* model;
};

// A sorted entry: a draw header and its primitive set (null: skipped).
template <class TModel, class TState>
struct S_SG_PRIMSET {
    const S_MODEL_MESH* header;
    const S_SG_PRIMSET_DATA* primSet;
};

// The same with the light map bound for the entry's model (indices -1 for none).
template <class TModel, class TState>
struct S_SG_LIGHTMAP_PRIMSET {
    const S_MODEL_MESH* header;
    const S_SG_PRIMSET_DATA* primSet;
    CDX9TexContext* lightMap;
    std::int32_t sampler;
    std::int32_t value;
};

using SPrimSetEntry = S_SG_PRIMSET<CModelObject, vantor::S_VN_PRIMSET_DRAW_STATE>;
using SLightMapPrimSetEntry = S_SG_LIGHTMAP_PRIMSET<CModelObject, vantor::S_VN_PRIMSET_DRAW_STATE>;

// What one model gives a coordinator per frame (built by the scene manager in its work buffer
// and linked into a depth bucket through next).
struct S_SG_MODEL_RECORD {
    std::uint32_t materialWord;
    std::uint8_t boneRows;  // 6 when both skinning bytes are 1, else 3
    std::uint8_t stateBytes[3];
    std::uint8_t caster;  // 1: a shadow-caster record
    std::uint8_t materialIndex;
    std::int16_t mode;  // 0 split by the model, 1 all to the second partition, 2 all to the main
    float depthKey;
    std::int16_t flags;
    std::int16_t shaderNumber;
    const float* color;                    // the draw state's colour, or null
    S_SG_INSTANCE_RECORD* instanceRecord;  // null: the model has no instance table
    std::uint32_t instanceSlot;
    S_MODEL_DRAW_WORDS words;
    CModelObject* model;
    S_SG_MODEL_RECORD* next;
};

// Mode of a model record.
enum : std::int16_t {
    RECORD_SPLIT = 0,
    RECORD_ALL_SECOND = 1,
    RECORD_ALL_MAIN = 2,
};

// The state of one draw call: the entry being drawn and what was last sent, so that equal
// states are not sent again. A group start clears the caches.
struct S_SG_DRAW_CONTEXT {
    const S_MODEL_MESH* header = nullptr;
    CModelObject* model = nullptr;
    const S_SG_PRIMSET_DATA* primSet = nullptr;
    const S_SG_PRIMSET_DATA* previousPrimSet = nullptr;
    const S_MODEL_JOINT_MAP* lastBoneList = nullptr;
    const void* lastMaterial = nullptr;
    const S_MODEL_KIND2_ENTRY* lastLighting = nullptr;
    CDX9TexContext* lastTextureSet = nullptr;
    CShader* lastShader = nullptr;
    std::int32_t lastTextureOffset = -1;
    std::uint32_t pass = 0;  // 0 main pass, 1 second pass

    // Forgets what was sent (a group start).
    void clearCaches() {
        previousPrimSet = nullptr;
        lastBoneList = nullptr;
        lastMaterial = nullptr;
        lastLighting = nullptr;
        lastTextureSet = nullptr;
        lastShader = nullptr;
        lastTextureOffset = -1;
    }
};

}  // namespace mgfx
