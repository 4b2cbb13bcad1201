// Writer of mesh particle groups and the mesh debris sample block.
#include "testing/particle_mesh_records.h"

#include <cstring>
#include <utility>

#include "testing/particle_emitter_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_rotation_records.h"
#include "testing/particle_spawner_records.h"

namespace z64test {
namespace {

constexpr std::uint32_t kMeshGroupKind = 7;
constexpr std::uint32_t kMeshGroupUpdates = 1u << 5;
constexpr std::uint32_t kMeshGroupSizeFree = 1u << 17;   // template sizes as they are
constexpr std::uint16_t kMeshInstancedRenderType = 128;  // technique 55
constexpr std::uint16_t kMeshOpaqueQueue = 6;

std::uint32_t meshRecordsBits(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// n little-endian words behind the writer's records; answers their offset.
template <class T>
std::size_t placeMeshTable(ParticleBlockWriter& w, const std::vector<T>& values) {
    const std::size_t at = w.reserve(4 * values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t word;
        std::memcpy(&word, &values[i], sizeof word);
        w.putWord(at + 4 * i, word);
    }
    return at;
}

// The debris particle: the mesh layout, then the orientation (whose fourth row is the position
// the physics moves), the inertia frame, the spin, the velocity, the inertia, mass, drag and the
// seed index.
constexpr std::int32_t kDebrisOrientation = 176;
constexpr std::int32_t kDebrisPosition = kDebrisOrientation + 48;
constexpr std::int32_t kDebrisInertiaFrame = 240;
constexpr std::int32_t kDebrisSpin = 304;
constexpr std::int32_t kDebrisVelocity = 320;
constexpr std::int32_t kDebrisInertia = 336;  // the spawn commands write four floats
constexpr std::int32_t kDebrisMass = 352;
constexpr std::int32_t kDebrisDrag = 356;
constexpr std::int32_t kDebrisSeed = 360;
constexpr std::uint32_t kDebrisBytes = 368;

ParticleLinkedRecord debrisTerm(std::uint32_t kind, float y = 0.0f) {
    AccelerationTermPlan term;
    term.kind = kind;
    term.values[1] = y;
    return accelerationTermRecord(term);
}

}  // namespace

MeshGroupPlan meshGroupPlan() {
    MeshGroupPlan plan;
    ParticleGroupPlan& g = plan.group;
    g.kind = kMeshGroupKind;
    g.flags = kMeshGroupUpdates;
    g.poolA = 1;
    g.poolB = 4;
    g.particleSize = kMeshParticleBytes;
    g.fields = {{3, kMeshAgeOffset}, {4, kMeshLifetimeOffset}};
    g.drawHeader.kind = kMeshDrawKind;
    g.drawHeader.renderType = kMeshInstancedRenderType;
    g.drawHeader.size = 1.0f;
    g.drawHeader.height = 1.0f;
    g.drawHeader.depth = 1.0f;
    return plan;
}

ParticleGroupPlan meshParticleGroup(const MeshGroupPlan& plan) {
    ParticleGroupPlan g = plan.group;
    g.placeKindRecords = [plan](ParticleBlockWriter& w, std::size_t r) {
        for (std::size_t i = 0; i < 4; ++i)
            w.putFloat(r + kMeshBoxScaleAt + 4 * i, plan.boxScale[i]);
        w.putHalf(r + kMeshFrameModeAt, plan.frameMode);
        w.putHalf(r + kMeshFrameCountAt,
                  plan.frameCount.value_or(static_cast<std::uint16_t>(plan.thresholds.size())));
        const auto linkTable = [&](std::size_t field, std::optional<std::int32_t> raw,
                                   std::size_t table, bool present) {
            if (raw) {
                w.putWord(r + field, static_cast<std::uint32_t>(*raw));
            } else if (present) {
                w.link(r + field, table);
            }
        };
        const bool thresholds = !plan.thresholds.empty();
        const bool numbers = !plan.frameNumbers.empty();
        const std::size_t thresholdsAt = thresholds ? placeMeshTable(w, plan.thresholds) : 0;
        const std::size_t numbersAt = numbers ? placeMeshTable(w, plan.frameNumbers) : 0;
        linkTable(kMeshThresholdsAt, plan.thresholdsLink, thresholdsAt, thresholds);
        linkTable(kMeshFrameNumbersAt, plan.frameNumbersLink, numbersAt, numbers);
        if (plan.containerSlot) {
            w.putWord(r + kMeshContainerAt, static_cast<std::uint32_t>(*plan.containerSlot));
            w.putWord(r + kMeshContainerAt + 4,
                      static_cast<std::uint32_t>(*plan.containerSlot >> 32));
        }
    };
    return g;
}

std::vector<std::uint8_t> sampleMeshDebrisBlock() {
    MeshGroupPlan mesh = meshGroupPlan();
    mesh.boxScale = {0.5f, 0.5f, 0.5f, 0.0f};  // the packs' meshes span -0.5 .. 0.5
    mesh.frameMode = 4;                        // by relative age
    mesh.thresholds = {0.5f, 1.0f};
    mesh.frameNumbers = {0, 1};  // the cube, then the tetrahedron
    ParticleGroupPlan& g = mesh.group;
    g.flags = kMeshGroupUpdates | kMeshGroupSizeFree;
    g.poolB = 48;
    g.drawFlags = 1;  // dies of age
    g.particleSize = kDebrisBytes;
    g.fields = {{3, kMeshAgeOffset},     {4, kMeshLifetimeOffset}, {5, kMeshMatrixOffset},
                {7, kDebrisOrientation}, {8, kDebrisInertiaFrame}, {9, kDebrisPosition},
                {10, kDebrisVelocity},   {11, kDebrisSpin},        {16, kDebrisInertia},
                {28, kDebrisMass},       {29, kDebrisDrag},        {33, kMeshWidthOffset},
                {34, kMeshHeightOffset}, {35, kMeshDepthOffset},   {57, kDebrisSeed}};
    // One cell of the packs' sheet (column 2 of the first row).
    g.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.5f, 0.0f, 0.75f, 0.5f}});
    g.drawHeader.queue = kMeshOpaqueQueue;
    g.drawHeader.textureSlot = 1;
    g.drawHeader.colour = 0xFFE0C8A0u;
    g.drawHeader.size = 0.25f;
    g.drawHeader.height = 0.25f;
    g.drawHeader.depth = 0.25f;
    for (std::uint32_t k = 0; k < 3; ++k)
        g.templateWords.emplace_back(kDebrisInertia + 4 * k, meshRecordsBits(0.4f));
    // The physics moves the orientation's fourth row; the rigid rotation turns its axes under a
    // small torque; the world matrix is the orientation.
    TorqueTermPlan torque;
    torque.vector = {0.0f, 0.5f, 0.0f, 0.0f};
    ParticleRotationPlan rigid;
    rigid.kind = 13;
    rigid.terms = {torqueTermRecord(torque)};
    ParticleRotationPlan world;
    world.kind = 16;
    world.child = particleRotationRecord(rigid);
    ParticleMotionPlan motion;
    motion.kind = 9;
    motion.embedded = physicsMotionRecord({debrisTerm(0, -5.0f), debrisTerm(2)});
    motion.rotation = particleRotationRecord(world);
    g.motion = particleMotionRecord(motion);

    ParticleBlockPlan plan;
    plan.groups = {meshParticleGroup(mesh)};
    // The mesh head (frame state, rectangle, colour), lifetime, mass and drag; the orientation
    // and world matrix at the birth point, velocity, spin, inertia, the three sizes.
    plan.commands = {std::vector<ParticleCommandPair>{
        {0, 6}, {5, 0}, {5, 1}, {5, 2}, {1, 9}, {2, 1}, {3, 1}, {8, 0}, {6, 3}}};
    ParticleSpawnerEntry spawner;
    spawner.plan.valuePrograms[0] = constantScalarProgram(1.0f);  // mass
    spawner.plan.valuePrograms[1] = constantScalarProgram(1.6f);  // lifetime
    spawner.plan.valuePrograms[2] = constantScalarProgram(0.6f);  // drag
    for (std::size_t c = 7; c < kSpawnerValueProgramCount; ++c)   // colour factors
        spawner.plan.valuePrograms[c] = constantScalarProgram(1.0f);
    spawner.plan.velocityShape = EmissionShapeRecord{.kind = 3, .parameters = {2.5f}};
    spawner.plan.rotationAngleProgram = constantScalarProgram(1.2f);
    spawner.plan.rotationAxisShape = EmissionShapeRecord{.kind = 3, .parameters = {1.0f}};
    spawner.plan.spinSpeedProgram = constantScalarProgram(4.0f);
    spawner.plan.spinAxisShape = EmissionShapeRecord{.kind = 3, .parameters = {1.0f}};
    plan.spawners = {spawner};
    ParticleEmitterPlan emitter;
    emitter.flags = kEmitterRatePerSecond | kEmitterEnabled;
    emitter.initialRate = 14.0f;
    emitter.shape = EmissionShapeRecord{.kind = 10};  // a point
    emitter.links = {0};
    plan.emitters = {emitter};
    return buildParticleBlock(plan).bytes;
}

}  // namespace z64test
