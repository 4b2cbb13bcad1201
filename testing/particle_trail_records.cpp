// Writer of trail groups, their spawn commands and the sample trail block.
#include "testing/particle_trail_records.h"

#include <cstring>

#include "testing/effect_program_writer.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_spawner_records.h"

namespace z64test {
namespace {

// The trail words of the group record.
constexpr std::size_t kTrailFlagsAt = 560;
// The flags and this length are 16-bit halves sharing one word, so the interval follows at 564.
constexpr std::size_t kTrailLengthAt = 562;
constexpr std::size_t kTrailIntervalAt = 564;
constexpr std::size_t kTrailFadeRateAt = 568;
constexpr std::size_t kTrailCurvatureAt = 572;
constexpr std::size_t kTrailFrameAnimationAt = 576;
constexpr std::uint16_t kTrailDrawCallback = 5;
constexpr std::uint32_t kTrailGroupUpdates = 1u << 5;
constexpr std::uint32_t kTrailSizeFree = 1u << 17;  // spawn sizes as the template gives them
constexpr std::uint8_t kTrailDiesOfAge = 1;

std::uint32_t trailFloatBits(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// Kind 6 has particle offsets of its own. Every other kind uses the kTrail offsets.
bool trailIsRibbon(const TrailGroupPlan& trail) { return trail.kind == 6; }

std::vector<std::uint8_t> trailWholeFrame() {
    return frameAnimationRecord(0, 0.0f, {{0.0f, 0.0f, 1.0f, 1.0f}});
}

}  // namespace

// The ring of points has one slot per unit of length, so everything behind it moves with the
// length. If the ring ends at 400, the seed is at 404 and the particle takes 416 bytes. The width
// follows the ring at 400, except for a ribbon, which keeps it at a fixed offset.
TrailParticleLayout trailParticleLayout(const TrailGroupPlan& trail) {
    TrailParticleLayout l{};
    const bool ribbon = trailIsRibbon(trail);
    l.ringEnd =
        static_cast<std::uint32_t>(ribbon ? kRibbonRingOffset : kTrailRingOffset) +
        static_cast<std::uint32_t>(ribbon ? kRibbonPointBytes : kTrailPointBytes) * trail.length;
    l.width = ribbon ? kRibbonWidthOffset : static_cast<std::int32_t>(l.ringEnd);
    l.seed = static_cast<std::int32_t>(l.ringEnd) + 4;
    l.local = ribbon ? kRibbonPositionOffset : kTrailPositionOffset;
    l.particleBytes = l.ringEnd + 16;
    return l;
}

// Turns a trail description into a general group plan. The particle layout is computed first, as
// the field map, the template measures and the template words all depend on it and have to agree.
ParticleGroupPlan trailGroupPlan(const TrailGroupPlan& trail) {
    const bool ribbon = trailIsRibbon(trail);
    const TrailParticleLayout l = trailParticleLayout(trail);
    ParticleGroupPlan plan;
    plan.kind = trail.kind;
    plan.flags = kTrailGroupUpdates | kTrailSizeFree;
    plan.drawFlags = kTrailDiesOfAge;
    // An override changes the stated particle size only. The template measures below still come
    // from the layout.
    plan.particleSize = trail.particleSize.value_or(l.particleBytes);
    // The template leaves the ring out.
    const std::int32_t ringAt = ribbon ? kRibbonRingOffset : kTrailRingOffset;
    // Offsets above this value lie in or behind the ring. With a ring from 100 to 340, the
    // boundary is 99, the span 240, and a particle of 356 bytes has a template of 116.
    plan.templateBoundary = ringAt - 1;
    plan.templateSpan = static_cast<std::int32_t>(l.ringEnd) - ringAt;
    plan.templateBytes = l.particleBytes - static_cast<std::uint32_t>(plan.templateSpan);
    const std::int32_t colour = ribbon ? kRibbonColourOffset : kTrailColourOffset;
    const std::int32_t radius = ribbon ? kRibbonRadiusOffset : kTrailRadiusOffset;
    // Pairs of attribute number and particle offset. Attributes 6 and 9 share the position, so
    // both refer to the same bytes.
    plan.fields = {{3, ribbon ? kRibbonAgeOffset : kTrailAgeOffset},
                   {4, ribbon ? kRibbonLifetimeOffset : kTrailLifetimeOffset},
                   {6, l.local},
                   {9, l.local},
                   {1, colour},
                   {39, ribbon ? kRibbonAlphaOffset : kTrailAlphaOffset},
                   {33, l.width},
                   {34, radius},
                   {57, l.seed}};
    if (ribbon) plan.fields.emplace_back(5, kRibbonMatrixOffset);
    // The callback kind; its colour and size words are the callback bytes, zero in the data.
    plan.drawHeader.kind = kTrailDrawCallback;
    plan.drawHeader.colour = 0;
    plan.drawHeader.size = 0.0f;
    // Maps a particle offset to its template offset by closing the gap of the ring. In the example
    // above, a width at 340 moves to 100, while offsets up to 99 stay. It reads the boundary and
    // the span from the plan, so both must be set before it is called.
    const auto templateAt = [&](std::int32_t particleAt) {
        return static_cast<std::uint32_t>(
            particleAt > plan.templateBoundary ? particleAt - plan.templateSpan : particleAt);
    };
    plan.templateWords = {{templateAt(colour), trail.colour},
                          {templateAt(radius), trailFloatBits(trail.radius)},
                          {templateAt(l.width), trailFloatBits(trail.width)}};
    // These are added unmapped, so their offsets must already be template offsets.
    for (const auto& word : trail.templateWords) plan.templateWords.push_back(word);
    if (trail.kind != 5) plan.frameAnimation = trailWholeFrame();

    // The trail is captured by copy because the returned plan keeps this function, and the
    // caller's reference may be gone by the time it runs.
    plan.placeKindRecords = [trail](ParticleBlockWriter& w, std::size_t record) {
        w.putHalf(record + kTrailFlagsAt, trail.flags);
        // A given length word affects these two bytes only and is cut to 16 bits. The ring in the
        // particle keeps the size that trail.length gave it.
        w.putHalf(record + kTrailLengthAt,
                  static_cast<std::uint16_t>(trail.lengthWord.value_or(trail.length)));
        // The override is a bit pattern, so it can hold values that are awkward to pass as a
        // float, such as a particular NaN.
        w.putWord(record + kTrailIntervalAt,
                  trail.intervalBits.value_or(trailFloatBits(trail.interval)));
        w.putFloat(record + kTrailFadeRateAt, trail.fadeRate);
        w.putFloat(record + kTrailCurvatureAt, trail.curvature);
        // A raw link wins for every kind and places no record. Without one, kind 5 leaves the word
        // untouched, and the others place the given animation or the whole-frame default and link
        // to it.
        if (trail.frameAnimationLink) {
            w.putWord(record + kTrailFrameAnimationAt,
                      static_cast<std::uint32_t>(*trail.frameAnimationLink));
        } else if (trail.kind != 5) {
            const std::size_t at =
                w.place(trail.frameAnimation.empty() ? trailWholeFrame() : trail.frameAnimation);
            w.link(record + kTrailFrameAnimationAt, at);
        }
    };
    return plan;
}

// The list has the same six pairs in the same order for every kind. Kinds 4 and 5 select 3 and 4
// in the first pair, and any other kind selects 5. Only kind 6 changes the second and fourth
// pairs.
std::vector<ParticleCommandPair> trailSpawnCommands(std::uint32_t kind) {
    const bool ribbon = kind == 6;
    const std::int16_t head = kind == 4 ? 3 : kind == 5 ? 4 : 5;
    return {{0, head}, {16, static_cast<std::int16_t>(ribbon ? 1 : 0)},
            {5, 0},    {1, static_cast<std::int16_t>(ribbon ? 8 : 1)},
            {6, 2},    {10, 3}};
}

namespace {

// (r sin(w age), height, r cos(w age), 1) with the age at 'ageAt'.
std::vector<std::uint8_t> trailCirclingProgram(std::uint32_t ageAt, float r, float w,
                                               float height) {
    // Builds r * f(age * w) as an expression tree, evaluated when the program runs and not here.
    // With r = 1, w = 3 and age 0.5 the angle is 1.5, so the sine gives about 0.997 and the cosine
    // about 0.071.
    const auto turned = [&](ExprScalar f) {
        return exprScalar(ExprScalar::MultiplyConstant,
                          {exprScalar(f, {exprScalar(ExprScalar::MultiplyConstant,
                                                     {exprField(ageAt), exprFloat(w)})}),
                           exprFloat(r)});
    };
    // At age 0 the position is (0, height, r). A negative w, as in the second sample trail, runs
    // round the circle the other way.
    const ExprNode position = exprVector(
        ExprVector::Compose,
        {turned(ExprScalar::Sin), exprConst(height), turned(ExprScalar::Cos), exprFloat(1.0f)});
    return exprProgramRecord(assembleExpr(position));
}

}  // namespace

// Assembles a block with one group, command list and spawner for each of the trail kinds 4, 5 and
// 6, all linked from a single emitter. Groups, commands and spawners are added in the same pass,
// so that index i means the same trail in each list.
std::vector<std::uint8_t> sampleTrailBlock() {
    struct SampleTrail {
        TrailGroupPlan trail;
        float r, w, height;  // the circle the head follows
    };
    const auto sampleTrail = [](std::uint32_t kind, std::uint16_t flags, std::uint16_t length,
                                float interval, float fadeRate, std::uint32_t colour, float width) {
        TrailGroupPlan t;
        t.kind = kind;
        t.flags = flags;
        t.length = length;
        t.interval = interval;
        t.fadeRate = fadeRate;
        t.colour = colour;
        t.width = width;
        // The radius follows from the width: 0.12 gives 0.24.
        t.radius = 2.0f * width;
        return t;
    };
    const SampleTrail trails[3] = {
        {sampleTrail(4, kTrailHeadSprite | kTrailFadeFactor | kTrailSmooth, 16, 0.05f, 2.0f,
                     0xFFFFC060u, 0.12f),
         1.0f, 3.0f, 0.2f},
        {sampleTrail(5, 0, 12, 0.04f, 1.0f, 0xFF60C0FFu, 0.05f), 0.6f, -2.0f, 0.5f},
        {sampleTrail(6, kTrailAlongV, 10, 0.06f, 0.5f, 0xC0A0FFA0u, 0.3f), 1.4f, 2.0f, -0.3f},
    };

    ParticleBlockPlan plan;
    ParticleEmitterPlan emitter;
    emitter.flags = kEmitterRatePerSecond | kEmitterEnabled;
    emitter.initialRate = 2.0f;
    emitter.shape = EmissionShapeRecord{.kind = 10};  // a point
    for (std::size_t i = 0; i < 3; ++i) {
        const TrailGroupPlan& t = trails[i].trail;
        ParticleGroupPlan group = trailGroupPlan(t);
        group.poolB = 4;
        ParticleMotionPlan motion;
        motion.kind = 2;  // the position from a program
        // The program reads the age straight from the particle, so this offset must be the one
        // trailGroupPlan maps to attribute 3 for the same kind.
        motion.program = trailCirclingProgram(
            static_cast<std::uint32_t>(t.kind == 6 ? kRibbonAgeOffset : kTrailAgeOffset),
            trails[i].r, trails[i].w, trails[i].height);
        group.motion = particleMotionRecord(motion);
        plan.groups.push_back(group);
        plan.commands.emplace_back(trailSpawnCommands(t.kind));
        ParticleSpawnerEntry spawner;
        // The group was just added at position i, which makes i the right index here and in the
        // emitter's links.
        spawner.group = i;
        // Index 1 is the field at 64 + 4 = 68, attribute 4, which trailGroupPlan maps to the
        // lifetime offset.
        spawner.plan.valuePrograms[1] = constantScalarProgram(1.5f);  // lifetime
        // Indices 7..10 are the fields at 92..104, for attributes 36..39.
        for (std::size_t c = 7; c < kSpawnerValueProgramCount; ++c)   // colour factors
            spawner.plan.valuePrograms[c] = constantScalarProgram(1.0f);
        plan.spawners.push_back(spawner);
        emitter.links.push_back(i);
    }
    // The emitter is copied into the plan, so this has to wait until the loop has added all three
    // links.
    plan.emitters = {emitter};
    return buildParticleBlock(plan).bytes;
}

}  // namespace z64test
