// The sample data's effect pack index and effect packs.
#include "testing/gen/effect_pack_sample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "testing/effect_data_writer.h"
#include "testing/effect_pack_writer.h"
#include "testing/effect_program_writer.h"
#include "testing/particle_chain_records.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_force_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_group_records.h"
#include "testing/particle_mesh_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_nested_records.h"
#include "testing/particle_operator_records.h"
#include "testing/particle_region_records.h"
#include "testing/particle_rotation_records.h"
#include "testing/particle_shape_records.h"
#include "testing/particle_source_records.h"
#include "testing/particle_trail_records.h"
#include "testing/resource_archive_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {
namespace {

// The packs' texture set: slot 0 a 64 x 64 soft round sprite, slot 1 a 128 x 64 sheet of eight
// 32 x 32 frames in four columns and two rows (frame f in column f % 4, row f / 4).
constexpr std::uint16_t kSampleRoundSlot = 0;
constexpr std::uint16_t kSampleSheetSlot = 1;
constexpr std::uint32_t kSampleSheetColumns = 4;
constexpr std::uint32_t kSampleSheetRows = 2;
constexpr std::uint32_t kSampleSheetFrames = kSampleSheetColumns * kSampleSheetRows;
constexpr int kSampleFrameTexels = 32;

// One 32-bit texel with alpha, stored blue, green, red, alpha.
void sampleTexel(std::vector<std::uint8_t>& data, std::size_t texel, std::uint8_t grey,
                 std::uint8_t alpha) {
    data[4 * texel + 0] = grey;
    data[4 * texel + 1] = grey;
    data[4 * texel + 2] = grey;
    data[4 * texel + 3] = alpha;
}

// White, its alpha falling from 255 at the centre to 0 at the edge as (1 - d / 32)^2.
V9tTexture sampleRoundTexture() {
    constexpr int size = 64;
    V9tTexture t;
    t.format = 1;  // 32-bit colour with alpha
    t.log2Width = 6;
    t.log2Height = 6;
    t.data.resize(std::size_t{size} * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
            const double fall = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / (size / 2.0));
            sampleTexel(t.data, static_cast<std::size_t>(y * size + x), 255,
                        static_cast<std::uint8_t>(std::lround(255.0 * fall * fall)));
        }
    }
    return t;
}

// Frame f: an opaque disc of radius 5 + 1.5 f texels and grey 255 - 20 f about the frame's
// centre, clear around it; the discs grow and darken from frame to frame.
V9tTexture sampleSheetTexture() {
    constexpr int width = kSampleFrameTexels * kSampleSheetColumns;
    constexpr int height = kSampleFrameTexels * kSampleSheetRows;
    V9tTexture t;
    t.format = 1;
    t.log2Width = 7;
    t.log2Height = 6;
    t.data.resize(std::size_t{width} * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int f = (y / kSampleFrameTexels) * static_cast<int>(kSampleSheetColumns) +
                          x / kSampleFrameTexels;
            const double dx = x % kSampleFrameTexels + 0.5 - kSampleFrameTexels / 2.0;
            const double dy = y % kSampleFrameTexels + 0.5 - kSampleFrameTexels / 2.0;
            const double radius = 5.0 + 1.5 * f;
            const bool inside = dx * dx + dy * dy <= radius * radius;
            sampleTexel(t.data, static_cast<std::size_t>(y * width + x),
                        static_cast<std::uint8_t>(255 - 20 * f), inside ? 255 : 0);
        }
    }
    return t;
}

std::vector<std::uint8_t> sampleEffectTextures() {
    V9tFile file;
    file.textures = {sampleRoundTexture(), sampleSheetTexture()};
    return v9tFile(file);
}

// The sheet's frame rectangles in frame order.
std::vector<FrameRect> sampleSheetFrames() {
    std::vector<FrameRect> frames;
    const float w = 1.0f / kSampleSheetColumns, h = 1.0f / kSampleSheetRows;
    for (std::uint32_t f = 0; f < kSampleSheetFrames; ++f) {
        const float u = w * static_cast<float>(f % kSampleSheetColumns);
        const float v = h * static_cast<float>(f / kSampleSheetColumns);
        frames.push_back({u, v, u + w, v + h});
    }
    return frames;
}

// A square camera-facing sprite's draw header.
DrawHeaderPlan sampleSpriteHeader(std::uint16_t renderType, std::uint16_t slot, float size,
                                  std::uint32_t colour = 0xFFFFFFFFu) {
    DrawHeaderPlan header;
    header.kind = 0;  // sprite
    header.queue = 0;
    header.renderType = renderType;
    header.textureSlot = slot;
    header.colour = colour;
    header.size = size;
    header.height = size;
    return header;
}

// The draw record's width and height as the start-size attributes 33 and 34, which the size
// command (6, 2) copies from the template; group flag bit 17 keeps them unscaled.
constexpr std::int32_t kSampleWidthOffset = 52;
constexpr std::int32_t kSampleHeightOffset = 56;
constexpr std::uint32_t kSampleSizeFree = 1u << 17;

// The sample sprite particle: the sprite head, its UV rectangle, world position and frame state
// (lifetime and age inside it), then the seed index.
constexpr std::int32_t kSampleSeedOffset = 112;
constexpr std::uint32_t kSampleParticleBytes = 116;

// A sprite group (kind 0) of 64 particles that ages them and lets them die of age; its newborns
// take the template's head and colour, their lifetime from the spawner and their position from
// the birth (through the emitter's transform node).
ParticleGroupPlan sampleSpriteGroup() {
    ParticleGroupPlan sprite;
    sprite.flags = 1u << 5;  // updates
    sprite.poolB = 64;
    sprite.drawFlags = 1;  // dies of age
    sprite.particleSize = kSampleParticleBytes;
    sprite.fields = {{3, kSpriteAgeOffset},
                     {4, kSpriteLifetimeOffset},
                     {6, kSpritePositionOffset},
                     {57, kSampleSeedOffset}};
    sprite.frameAnimation = frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
    return sprite;
}

// A block of one sprite group and no emitter.
std::vector<std::uint8_t> sampleSpriteBlock(const DrawHeaderPlan& header) {
    return particleSystemBlock({}, [&header](ParticleBlockWriter& w) {
        ParticleGroupPlan sprite;
        sprite.fields = {{3, kSpriteAgeOffset}, {4, kSpriteLifetimeOffset}};
        sprite.drawHeader = header;
        return std::vector<std::size_t>{placeParticleGroup(w, sprite).record};
    });
}

// One group fed by one spawner from one emitter with the given shape, rate and flags; the
// spawner gives a lifetime and full colour factors, and one particle a request unless told.
ParticleBlockPlan sampleEmittingPlan(const ParticleGroupPlan& group,
                                     std::vector<ParticleCommandPair> commands,
                                     const EmissionShapeRecord& shape, float rate,
                                     std::uint32_t flags, float lifetime, bool attached) {
    ParticleBlockPlan plan;
    plan.groups = {group};
    plan.commands = {std::move(commands)};
    ParticleSpawnerEntry spawner;
    spawner.plan.valuePrograms[1] = constantScalarProgram(lifetime);
    for (std::size_t c = 7; c < kSpawnerValueProgramCount; ++c)  // colour factors
        spawner.plan.valuePrograms[c] = constantScalarProgram(1.0f);
    plan.spawners = {spawner};
    ParticleEmitterPlan emitter;
    emitter.flags = kEmitterRatePerSecond | kEmitterEnabled | flags;
    emitter.initialRate = rate;
    emitter.shape = shape;
    emitter.links = {0};
    emitter.attached = attached;
    if (attached) {
        // Follows the container's first context slot: its position and rotation.
        emitter.node.node.source1Slot = 0;
        emitter.node.node.positionSource = 1;
        emitter.node.node.rotationMode = 1;
    }
    plan.emitters = {emitter};
    return plan;
}

// The moving sprite of effects 000 and 001: the sprite layout, then the colour floats, the seed
// index, the local position, the velocity, mass, drag, the emitter's node, the placement and the
// size factor.
constexpr std::int32_t kMovingRed = 112;
constexpr std::int32_t kMovingAlpha = 116;
constexpr std::int32_t kMovingSeed = 120;
constexpr std::int32_t kMovingLocal = 128;
constexpr std::int32_t kMovingVelocity = 144;
constexpr std::int32_t kMovingMass = 160;
constexpr std::int32_t kMovingDrag = 164;
constexpr std::int32_t kMovingNode = 168;
constexpr std::int32_t kMovingPlacement = 176;
constexpr std::int32_t kMovingSize = 240;
constexpr std::uint32_t kMovingParticleBytes = 256;
// The colour bytes (blue, green, red, alpha) behind the sprite head.
constexpr std::int32_t kMovingColourRed = 50;
constexpr std::int32_t kMovingColourAlpha = 51;

ParticleGroupPlan sampleMovingGroup() {
    ParticleGroupPlan group = sampleSpriteGroup();
    group.flags |= kSampleSizeFree;
    group.particleSize = kMovingParticleBytes;
    group.fields = {{3, kSpriteAgeOffset}, {4, kSpriteLifetimeOffset}, {6, kSpritePositionOffset},
                    {9, kMovingLocal},     {10, kMovingVelocity},      {12, kMovingPlacement},
                    {27, kMovingNode},     {28, kMovingMass},          {29, kMovingDrag},
                    {36, kMovingRed},      {39, kMovingAlpha},         {41, kMovingSize},
                    {57, kMovingSeed},     {33, kSampleWidthOffset},   {34, kSampleHeightOffset}};
    return group;
}

// value = base + amplitude clamp01(slope x age / lifetime), written through a nested kind as a
// colour byte.
OperatorRecord sampleColourFade(std::int32_t colourByte, std::int32_t floatAt, float base,
                                float amplitude) {
    OperatorRecord curve = curveOperator(1, floatAt, kSpriteAgeOffset, base, amplitude, 1.0f);
    curve.life = kSpriteLifetimeOffset;
    return nestedOperator(8, colourByte, curve);
}

ParticleLinkedRecord sampleTerm(std::uint32_t kind, float x = 0.0f, float y = 0.0f) {
    AccelerationTermPlan term;
    term.kind = kind;
    term.values[0] = x;
    term.values[1] = y;
    return accelerationTermRecord(term);
}

// Head and frame, lifetime, mass and drag from the spawner.
std::vector<ParticleCommandPair> sampleMovingCommands(ParticleCommandPair placement) {
    return {{0, 0}, {5, 0}, {5, 1}, {5, 2}, placement, {2, 1}, {6, 2}};
}

// Effect 000: a point that bursts ten sprites with its first emission, then emits 20 a second
// for one second. The count program reads the emitter's elapsed time (byte 8): 11 before
// 0.06 s, 1 before 1 s, then none. The sprites fly off at 2 units a second, fall under gravity
// against a linear drag, and fade out: alpha from 1 to 0 and red to 0.3 over their life; a
// sprite whose alpha byte drops below 2 dies.
std::vector<std::uint8_t> sampleBurstBlock() {
    const ExprNode count = exprScalar(
        ExprScalar::Select, {exprField(8), exprBlock({{exprFloat(0.06f), exprConst(11.0f)},
                                                      {exprFloat(1.0f), exprConst(1.0f)}},
                                                     exprConst(0.0f))});
    ParticleGroupPlan group = sampleMovingGroup();
    group.drawFlags = 1 | 2;  // dies of age and when transparent
    group.drawHeader = sampleSpriteHeader(0, kSampleRoundSlot, 0.25f);
    group.modifiers = {
        operatorRecord(sampleColourFade(kMovingColourAlpha, kMovingAlpha, 1.0f, -1.0f)),
        operatorRecord(sampleColourFade(kMovingColourRed, kMovingRed, 1.0f, -0.7f))};
    group.motion = physicsMotionRecord({sampleTerm(0, 0.0f, -9.8f), sampleTerm(2)});
    ParticleBlockPlan plan =
        sampleEmittingPlan(group, sampleMovingCommands({1, 1}), EmissionShapeRecord{.kind = 10},
                           20.0f, 0, 1.5f, false);
    ParticleSpawnerPlan& spawner = plan.spawners[0].plan;
    spawner.countProgram = assembleExpr(count);
    spawner.valuePrograms[0] = constantScalarProgram(1.0f);  // mass
    spawner.valuePrograms[2] = constantScalarProgram(0.8f);  // drag
    spawner.velocityShape = EmissionShapeRecord{.kind = 3, .parameters = {2.0f}};
    return buildParticleBlock(plan).bytes;
}

// Effect 001: the side of a cylinder (radius 0.5, height 1) emitting 30 sprites a second with
// sub-frame placement, following the container's attachment. A vortex about the up axis and a
// noise field push them (sampled at their world position), a drag slows them, their size grows
// with age, they fade in and out, and a box about the attachment removes those that leave it.
// Each sprite shows the sheet's eight frames in turn over its life.
std::vector<std::uint8_t> sampleCylinderBlock() {
    EmissionShapeRecord cylinder{.kind = 6};
    cylinder.parameters = {0.5f, -3.14159265f, 3.14159265f, 1.0f};
    ParticleGroupPlan group = sampleMovingGroup();
    group.drawHeader = sampleSpriteHeader(2, kSampleSheetSlot, 0.5f);
    group.frameAnimation =
        frameAnimationRecord(2, static_cast<float>(kSampleSheetFrames), sampleSheetFrames());
    // Fade in over the first fifth of the life, out over the last third.
    OperatorRecord fade;
    fade.kind = 1;
    fade.out = kMovingAlpha;
    fade.in = kSpriteAgeOffset;
    fade.life = kSpriteLifetimeOffset;
    fade.curve = CurveRecord{.kind = 3, .p = {0.0f, 5.0f, -2.0f, 3.0f, 0.0f, 1.0f, -1.0f}};
    // size = 0.2 + 0.6 x age.
    const ExprNode size = exprScalar(
        ExprScalar::Add,
        {exprConst(0.2f),
         exprScalar(ExprScalar::Multiply,
                    {exprField(static_cast<std::uint32_t>(kSpriteAgeOffset)), exprConst(0.6f)})});
    group.modifiers = {operatorRecord(nestedOperator(8, kMovingColourAlpha, fade)),
                       operatorRecord(programOperator(4, kMovingSize, assembleExpr(size)))};
    VectorSourcePlan push;
    push.kind = 1;  // the forces at the world position, into the emitter's frame
    push.force = 0;
    AccelerationTermPlan field;
    field.kind = 8;
    field.source = vectorSourceRecord(push);
    group.motion =
        wrappedMotionRecord(5, physicsMotionRecord({accelerationTermRecord(field), sampleTerm(2)}));
    ParticleRegionTestPlan box;
    box.shape = EmissionShapeRecord{.kind = 1, .parameters = {1.6f, 3.0f, 1.6f}};
    box.transform.node.source1Slot = 0;
    box.transform.node.positionSource = 1;
    box.transform.node.rotationMode = 1;
    group.regionTest = particleRegionTestLinkedRecord(box);
    ParticleBlockPlan plan = sampleEmittingPlan(group, sampleMovingCommands({1, 5}), cylinder,
                                                30.0f, kEmitterSubFrame, 1.5f, true);
    ParticleSpawnerPlan& spawner = plan.spawners[0].plan;
    spawner.valuePrograms[0] = constantScalarProgram(1.0f);  // mass
    spawner.valuePrograms[2] = constantScalarProgram(0.5f);  // drag
    ParticleForcePlan vortex;
    vortex.kind = 6;
    vortex.axis = {0.0f, 1.0f, 0.0f, 0.0f};
    vortex.radius = 0.04f;
    vortex.strength = 0.6f;
    ParticleForcePlan noise;
    noise.kind = 7;
    noise.scales = {2.0f, 2.0f, 2.0f};
    noise.amplitude = 0.8f;
    noise.timeScale = 1.0f;
    noise.octaves = 2;
    noise.mask = 0xF;
    plan.forces = {particleForceRecord(particleForceGroup({vortex, noise}))};
    return buildParticleBlock(plan).bytes;
}

// The spinning quad of effect 006: the quad layout (its world matrix at 80, its frame state at
// 144), then the orientation, the inertia frame, the spin, the inertia, the mass, the seed index
// and the emitter's node.
constexpr std::int32_t kQuadWorld = 80;
constexpr std::int32_t kQuadLifetime = 152;
constexpr std::int32_t kQuadAge = 156;
constexpr std::int32_t kQuadOrientation = 160;
constexpr std::int32_t kQuadInertiaFrame = 224;
constexpr std::int32_t kQuadSpin = 288;
constexpr std::int32_t kQuadInertia = 304;
constexpr std::int32_t kQuadMass = 320;
constexpr std::int32_t kQuadSeed = 324;
constexpr std::int32_t kQuadNode = 328;
constexpr std::uint32_t kQuadBytes = 336;

// Effect 006: a point emitting 12 quads a second, each turned by a random rotation at birth and
// spinning about a random axis at 3 radians a second; a rigid rotation with an inertia of 0.4 on
// every axis turns them under a torque about the up axis, and their world matrix follows their
// orientation. They live 2.5 seconds and draw as opaque quads in their own frame, showing one
// frame of the sheet.
std::vector<std::uint8_t> sampleSpinBlock() {
    ParticleGroupPlan quad;
    quad.kind = 2;
    quad.flags = 1u << 5 | kSampleSizeFree;  // updates; template sizes as they are
    quad.poolB = 48;
    quad.drawFlags = 1;  // dies of age
    quad.particleSize = kQuadBytes;
    quad.fields = {{3, kQuadAge},         {4, kQuadLifetime},       {5, kQuadWorld},
                   {7, kQuadOrientation}, {8, kQuadInertiaFrame},   {11, kQuadSpin},
                   {16, kQuadInertia},    {27, kQuadNode},          {28, kQuadMass},
                   {57, kQuadSeed},       {33, kSampleWidthOffset}, {34, kSampleHeightOffset}};
    quad.frameAnimation = frameAnimationRecord(0, 0.0f, {sampleSheetFrames()[4]});
    quad.drawHeader.kind = 2;   // a quad in its own frame
    quad.drawHeader.queue = 6;  // the opaque layer
    quad.drawHeader.renderType = 6;
    quad.drawHeader.textureSlot = kSampleSheetSlot;
    quad.drawHeader.size = 0.3f;
    quad.drawHeader.height = 0.3f;
    const float inertia = 0.4f;
    std::uint32_t inertiaWord;
    std::memcpy(&inertiaWord, &inertia, 4);
    for (std::uint32_t k = 0; k < 3; ++k)
        quad.templateWords.emplace_back(kQuadInertia + 4 * k, inertiaWord);
    TorqueTermPlan torque;
    torque.kind = 0;
    torque.vector = {0.0f, 0.8f, 0.0f, 0.0f};
    ParticleRotationPlan rigid;
    rigid.kind = 13;
    rigid.terms = {torqueTermRecord(torque)};
    ParticleRotationPlan world;
    world.kind = 16;  // the world matrix is the orientation
    world.child = particleRotationRecord(rigid);
    ParticleMotionPlan spin;
    spin.kind = 9;  // no motion of its own, the rotation module around it
    spin.rotation = particleRotationRecord(world);
    quad.motion = particleMotionRecord(spin);
    // Head and frame, lifetime and mass; orientation and world matrix, spin, inertia.
    ParticleBlockPlan plan =
        sampleEmittingPlan(quad, {{0, 1}, {5, 0}, {5, 1}, {1, 9}, {3, 1}, {8, 0}, {6, 2}},
                           EmissionShapeRecord{.kind = 10}, 12.0f, 0, 2.5f, false);
    ParticleSpawnerPlan& spawner = plan.spawners[0].plan;
    spawner.valuePrograms[0] = constantScalarProgram(1.0f);  // mass
    spawner.rotationAngleProgram = constantScalarProgram(1.2f);
    spawner.spinSpeedProgram = constantScalarProgram(3.0f);
    spawner.rotationAxisShape = EmissionShapeRecord{.kind = 3, .parameters = {1.0f}};
    spawner.spinAxisShape = EmissionShapeRecord{.kind = 3, .parameters = {1.0f}};
    return buildParticleBlock(plan).bytes;
}

// The field's marker glows, each an effect of the field pack: a point that keeps emitting
// sprites of its own size (centimetres, as the field places its effects), colour and render
// type, which drift off a little, rise against a drag and fade in and out over their life. The
// gimmicks' map effects (the kind table's effect settings) and the gathering points' glows:
// 661 for rare finds, 662 for the others, 667 for a special gathering.
struct MarkerGlow {
    std::int32_t number;
    const char* name;
    std::uint16_t renderType;
    float size;
    std::uint32_t colour;  // alpha, red, green, blue
    float rate;            // sprites a second
    float lifetime;        // seconds
    float lift;            // upward acceleration
};
constexpr MarkerGlow kMarkerGlows[] = {
    {628, "628_marker_mist", 8, 60.0f, 0xC09060E0u, 6.0f, 2.0f, 10.0f},
    {645, "645_marker_wall", 3, 80.0f, 0xA0A0C0FFu, 6.0f, 2.0f, 5.0f},
    {661, "661_gather_rare", 7, 40.0f, 0xFFFFE8A0u, 12.0f, 1.5f, 30.0f},
    {662, "662_gather_glow", 3, 30.0f, 0xA0C0FFD0u, 6.0f, 1.5f, 15.0f},
    {667, "667_gather_special", 7, 45.0f, 0xFFD890FFu, 16.0f, 1.2f, 40.0f},
    {759, "759_marker_light", 7, 35.0f, 0xFFFFF4C8u, 8.0f, 1.5f, 20.0f},
    {761, "761_marker_light_b", 7, 35.0f, 0xFFC8F4FFu, 8.0f, 1.5f, 20.0f},
};

// Where and how a field sprite effect emits: the marker glows' point, pool and drag, or a
// region above its position for the weather.
struct SpriteEmission {
    EmissionShapeRecord shape{.kind = 10};
    std::uint32_t pool = 64;
    float drag = 0.8f;
    float speed = -1.0f;  // the sprites' starting speed; negative: a quarter of their size
    // The widest angle from straight up of their starting direction; empty: any direction.
    std::optional<float> cone;
};

std::vector<std::uint8_t> sampleGlowBlock(const MarkerGlow& glow,
                                          const SpriteEmission& emission = {}) {
    ParticleGroupPlan group = sampleMovingGroup();
    group.poolB = emission.pool;
    group.drawHeader =
        sampleSpriteHeader(glow.renderType, kSampleRoundSlot, glow.size, glow.colour);
    // Fade in over the first fifth of the life, out over the last third.
    OperatorRecord fade;
    fade.kind = 1;
    fade.out = kMovingAlpha;
    fade.in = kSpriteAgeOffset;
    fade.life = kSpriteLifetimeOffset;
    fade.curve = CurveRecord{.kind = 3, .p = {0.0f, 5.0f, -2.0f, 3.0f, 0.0f, 1.0f, -1.0f}};
    group.modifiers = {operatorRecord(nestedOperator(8, kMovingColourAlpha, fade))};
    group.motion = physicsMotionRecord({sampleTerm(0, 0.0f, glow.lift), sampleTerm(2)});
    ParticleBlockPlan plan = sampleEmittingPlan(group, sampleMovingCommands({1, 1}), emission.shape,
                                                glow.rate, 0, glow.lifetime, false);
    ParticleSpawnerPlan& spawner = plan.spawners[0].plan;
    spawner.valuePrograms[0] = constantScalarProgram(1.0f);  // mass
    spawner.valuePrograms[2] = constantScalarProgram(emission.drag);
    const float speed = emission.speed < 0.0f ? 0.25f * glow.size : emission.speed;
    spawner.velocityShape = EmissionShapeRecord{.kind = 3, .parameters = {speed}};
    if (emission.cone) {
        // Radius, the whole turn about the up axis, 0 to the cone's angle from it.
        std::vector<float> sphere = emissionShapeDefaultParameters(3);
        sphere[0] = speed;
        sphere[4] = *emission.cone;
        spawner.velocityShape->parameters = sphere;
    }
    return buildParticleBlock(plan).bytes;
}

// A box of the given size (centimetres) whose middle lies the given height above the effect.
EmissionShapeRecord sampleEmissionBox(float width, float height, float depth, float above) {
    EmissionShapeRecord box{.kind = 1, .parameters = {width, height, depth}};
    box.matrix = shapeScaleTranslateMatrix(1.0f, 1.0f, 1.0f, 0.0f, above, 0.0f);
    return box;
}

// The field pack's sprite effects after the marker glows, in number order: the aura's two
// effects hovering over the leader (663: gold motes rising, 664: a slow pale halo), the rain
// and the thunder storm the environment keeps at the camera's eye (684, 685: drops falling
// through a 12 m square from 3 to 7 m above it, the storm's heavier, faster and greyer), and
// the splashes of the rain placed on a map (686: drops leaping up from a 3 m patch of ground
// and falling back).
struct FieldSprite {
    MarkerGlow look;
    SpriteEmission emission;
};

std::vector<FieldSprite> fieldSprites() {
    return {
        {{663, "663_aura_motes", 7, 25.0f, 0xFFFFE070u, 14.0f, 1.2f, 25.0f}, {}},
        {{664, "664_aura_halo", 3, 70.0f, 0x90A0E0FFu, 4.0f, 1.6f, 6.0f}, {}},
        {{684, "684_rain", 0, 16.0f, 0xC0D0E0F8u, 280.0f, 0.9f, -2500.0f},
         {sampleEmissionBox(1200.0f, 400.0f, 1200.0f, 500.0f), 256, 0.3f, 20.0f, std::nullopt}},
        {{685, "685_thunder_storm", 0, 20.0f, 0xC8B8C8E0u, 280.0f, 0.7f, -3800.0f},
         {sampleEmissionBox(1200.0f, 400.0f, 1200.0f, 500.0f), 256, 0.2f, 40.0f, std::nullopt}},
        {{686, "686_rain_splash", 0, 18.0f, 0xC0D8E8FFu, 12.0f, 0.45f, -900.0f},
         {sampleEmissionBox(300.0f, 10.0f, 300.0f, 0.0f), 64, 0.5f, 150.0f, 0.8f}},
    };
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> effectPackSampleFiles() {
    struct SamplePack {
        const char* path;  // under "RES:"
        const char* stem;
        std::vector<std::string> effects;
        std::vector<std::optional<std::int32_t>> numbers;
        // The draw headers of the effects of plain sprite groups (no emitter).
        std::vector<DrawHeaderPlan> headers;
    };
    const SamplePack packs[] = {
        {"Effect/000_common.vantor.gz",
         "common",
         {"000_hit_spark", "001_dust_small", "002_ribbon_trails", "003_mesh_debris",
          "004_fireworks", "005_chain", "006_spin_debris", "007_heal_glow"},
         {0, 1, 2, 3, 4, 5, 6, 7},
         {{}, {}, {}, {}, {}, {}, {}, sampleSpriteHeader(3, kSampleRoundSlot, 0.6f, 0xFFA0FF90u)}},
        {"Effect/001_field.vantor.gz",
         "field",
         {"100_torch_fire", "101_chimney_smoke", "102_water_splash"},
         {100, 101, 102},
         {sampleSpriteHeader(7, kSampleRoundSlot, 0.5f, 0xFFFF9030u),
          sampleSpriteHeader(8, kSampleRoundSlot, 1.0f, 0xC0808080u),
          sampleSpriteHeader(0, kSampleRoundSlot, 0.3f, 0xFFA0D0FFu)}},
    };
    std::vector<EffectIndexPack> index;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> packFiles;
    for (const SamplePack& pack : packs) {
        EffectPackPlan plan;
        plan.effects = pack.effects;
        plan.stem = pack.stem;
        plan.textures = sampleEffectTextures();
        std::vector<std::optional<std::int32_t>> numbers = pack.numbers;
        // The field pack's effect k: k + 1 containers of one particle effect (a sprite group)
        // each, playing 1 + k/2 seconds, the later containers starting a quarter second apart.
        // The common pack's effects: the burst and the dust emit, then the trails, the mesh
        // debris, the fireworks, the chain, the spinning quads and the heal glow (sprites).
        const bool common = &pack == &packs[0];
        for (std::size_t k = 0; k < pack.effects.size(); ++k) {
            EffectDataPlan data;
            const bool glow = !common || k == 7;
            // Containers and seconds of the common pack's effects, in pack order.
            constexpr std::size_t kCommonContainers[] = {1, 2, 1, 1, 1, 1, 1, 3};
            constexpr float kCommonSeconds[] = {1.0f, 1.5f, 3.0f, 3.0f, 3.0f, 3.0f, 2.5f, 2.0f};
            data.containers.resize(common ? kCommonContainers[k] : k + 1);
            const float seconds = common ? kCommonSeconds[k] : 1.0f + 0.5f * static_cast<float>(k);
            for (std::size_t c = 0; c < data.containers.size(); ++c) {
                data.containers[c].timer.startDelay = 0.25f * static_cast<float>(c);
                data.containers[c].timer.duration = seconds;
                std::vector<std::uint8_t> block;
                if (glow) {
                    block = sampleSpriteBlock(pack.headers[k]);
                } else {
                    switch (k) {
                        case 0:
                            block = sampleBurstBlock();
                            break;
                        case 1:
                            block = sampleCylinderBlock();
                            break;
                        case 2:
                            block = sampleTrailBlock();
                            break;
                        case 3:
                            block = sampleMeshDebrisBlock();
                            break;
                        case 4:
                            block = sampleFireworksBlock();
                            break;
                        case 5:
                            block = sampleChainBlock();
                            break;
                        default:
                            block = sampleSpinBlock();
                            break;
                    }
                }
                data.containers[c].effects[0].block = std::move(block);
            }
            plan.data.push_back(effectData(data));
        }
        // The field pack's marker glows follow its own effects, then its aura, weather and rain
        // splash sprites: one container each, running for as long as its emitter emits.
        if (!common) {
            for (const MarkerGlow& glow : kMarkerGlows) {
                EffectDataPlan data;
                data.containers[0].effects[0].block = sampleGlowBlock(glow);
                plan.data.push_back(effectData(data));
                plan.effects.push_back(glow.name);
                numbers.push_back(glow.number);
            }
            for (const FieldSprite& sprite : fieldSprites()) {
                EffectDataPlan data;
                data.containers[0].effects[0].block = sampleGlowBlock(sprite.look, sprite.emission);
                plan.data.push_back(effectData(data));
                plan.effects.push_back(sprite.look.name);
                numbers.push_back(sprite.look.number);
            }
        }
        index.push_back({pack.path, numbers});
        packFiles.emplace_back(std::string("Data/Win32/") + pack.path,
                               resourceChunkStream(effectPack(plan)));
    }
    const std::string text = effectPackIndex(index);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    out.emplace_back("Saves/effect/eff_pack_list.xml",
                     std::vector<std::uint8_t>(text.begin(), text.end()));
    for (auto& file : packFiles) out.push_back(std::move(file));
    return out;
}

}  // namespace z64test
