// Writer of mesh particle groups (kind 7) inside particle-system blocks, for tests, fuzz corpora
// and sample data, and the sample data's mesh debris block.
//
// A mesh group is a sprite-layout group record of 600 bytes whose own fields follow the shared
// ones: the box scale (four floats at 560), the frame mode and count (u16 at 576 and 578), the
// self-relative links to its thresholds (580) and sub-mesh numbers (584), each placed behind the
// group's other records, and the run-time container slot (592..599, zero). Every count, link and
// the slot can be written wrong through the plan's faults. Pure bytes; functions keep no state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "testing/particle_group_records.h"

namespace z64test {

// The group's own fields.
constexpr std::size_t kMeshBoxScaleAt = 560;
constexpr std::size_t kMeshFrameModeAt = 576;
constexpr std::size_t kMeshFrameCountAt = 578;
constexpr std::size_t kMeshThresholdsAt = 580;
constexpr std::size_t kMeshFrameNumbersAt = 584;
constexpr std::size_t kMeshContainerAt = 592;

// A mesh particle: its draw record (a mesh instance) from byte 32, the sizes at 52, 56 and 60,
// the UV rectangle at 64, the 4x4 matrix at 80, the chosen sub-mesh (number + 1) at 144, the
// frame parameter at 156 and the frame animation's state at 160 (its life at 168, age at 172).
constexpr std::int32_t kMeshWidthOffset = 52;
constexpr std::int32_t kMeshHeightOffset = 56;
constexpr std::int32_t kMeshDepthOffset = 60;
constexpr std::int32_t kMeshMatrixOffset = 80;
constexpr std::int32_t kMeshChosenOffset = 144;
constexpr std::int32_t kMeshFrameParameterOffset = 156;
constexpr std::int32_t kMeshFrameStateOffset = 160;
constexpr std::int32_t kMeshLifetimeOffset = 168;
constexpr std::int32_t kMeshAgeOffset = 172;
constexpr std::uint32_t kMeshParticleBytes = 176;
constexpr std::uint16_t kMeshDrawKind = 6;  // the draw record's builder: a mesh instance

struct MeshGroupPlan {
    // The shared part; kind 7 and the mesh particle's size unless changed.
    ParticleGroupPlan group;
    std::array<float, 4> boxScale = {1.0f, 1.0f, 1.0f, 0.0f};
    std::uint16_t frameMode = 0;
    std::vector<float> thresholds = {1.0f};
    std::vector<std::uint32_t> frameNumbers = {0};

    // Wrong on request: the frame count (default: the thresholds' count), raw link words at 580
    // and 584, the container slot's eight bytes.
    std::optional<std::uint16_t> frameCount;
    std::optional<std::int32_t> thresholdsLink;
    std::optional<std::int32_t> frameNumbersLink;
    std::optional<std::uint64_t> containerSlot;
};

// The plan of a mesh group of four particles (age, lifetime and the frame animation's state at
// their places; a mesh-instance draw header) with one threshold and sub-mesh 0.
MeshGroupPlan meshGroupPlan();
// The group plan to place (placeParticleGroup, buildParticleBlock): the shared part with the
// kind's fields and tables written by its placeKindRecords.
ParticleGroupPlan meshParticleGroup(const MeshGroupPlan& plan);

// Sample effect 003, mesh debris: a point emitting 14 small meshes a second that fly off at 2.5
// units a second, fall under gravity against a drag and tumble about random axes; each shows
// the packs' cube (sub-mesh 0) in the first half of its 1.6-second life and the tetrahedron
// (sub-mesh 1) in the second (frame mode 4, thresholds 0.5 and 1.0). They draw as opaque mesh
// instances (render type 128: the first mesh technique) with a cell of the packs' sheet.
std::vector<std::uint8_t> sampleMeshDebrisBlock();

}  // namespace z64test
