// The sample props (houses, tree, rock, fence, chest, gathering point, cauldron, and the
// workshop's sign, barrel, container, training desk, save point and calendar) and the sky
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

// Every prop of kSampleModels, then of kWorkshopSampleModels, in the tables' order.
std::vector<PropSample> propSamples();
// The texture set every prop part's texture entry indexes.
std::vector<SampleTexture> propTextures();

// The chest's shapes, which the chest prop and the chest objects' model share: the wooden body
// and lid into the first part (the lid, the top 20 cm above the hinge height of 50 cm, bound to
// lidBone, the rest to bone 0), the lock plate on the front into the second.
void appendChestShapes(SamplePart& wood, SamplePart& lock, std::uint8_t lidBone);
// The chest's wood with its two bands (the prop's is Plain), and the props' crystal: the
// chest's lock and the gathering point's spikes.
enum class ChestLook : std::uint8_t { Plain, Rare, Noble };
SampleTexture chestTexture(ChestLook look);
SampleTexture crystalTexture();

// The workshop's room (centimetres): four walls round x0..x1, z0..z1 from the floor to height,
// each a quad seen only from inside the room (their normals point in), with a door of planks on
// the south wall (z1) between doorX0 and doorX1, just inside it. It casts no shadow.
struct RoomSampleBounds {
    float x0, x1, z0, z1, height, doorX0, doorX1, doorHeight;
};
SampleModelSpec roomSampleModel(const RoomSampleBounds& room);

enum class SkySampleKind : std::uint8_t { DayClear, DayCloudy, Night, FarHills, RoomDark };
// The sky layer's model (the dome, or the ring of far hills) and its texture set; the dark
// room's dome is a dim brown without clouds or stars, seen above an indoor map's walls.
SampleModelSpec skySampleModel(SkySampleKind kind);
std::vector<SampleTexture> skySampleTextures(SkySampleKind kind);

}  // namespace z64test
