// The sample props (houses, tree, rock, fence, chest, gathering point, cauldron) and the sky
// models, built from the shapes of sample_mesh_shapes.h. Units are centimetres, y up; a prop
// stands on y = 0 with its front towards +z. Props draw with the scene shader "MODEL_GENERAL"
// and take their textures from one shared texture set (the stage's), the sky models with
// "MODEL_SKY" from their own. Deterministic; functions keep no state.
#pragma once

#include <cstdint>
#include <vector>

#include "testing/collision_mesh_writer.h"
#include "testing/gen/sample_model_builder.h"

namespace z64test {

struct PropSample {
    std::int32_t id;  // the model's id in kSampleModels
    SampleModelSpec model;
    CollisionMeshSource collision;  // a box in the model's own space
};

// Every prop of kSampleModels, in the table's order.
std::vector<PropSample> propSamples();
// The texture set every prop part's texture entry indexes.
std::vector<SampleTexture> propTextures();

enum class SkySampleKind : std::uint8_t { DayClear, DayCloudy, Night, FarHills };
// The sky layer's model (the dome, or the ring of far hills) and its texture set.
SampleModelSpec skySampleModel(SkySampleKind kind);
std::vector<SampleTexture> skySampleTextures(SkySampleKind kind);

}  // namespace z64test
