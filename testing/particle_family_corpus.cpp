// Particle-block corpus files of the operator, force, source, motion, rotation, region-test and
// collision-settings families.
#include "testing/particle_family_corpus.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "testing/effect_program_writer.h"
#include "testing/particle_collision_records.h"
#include "testing/particle_curve_records.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_force_records.h"
#include "testing/particle_motion_records.h"
#include "testing/particle_operator_records.h"
#include "testing/particle_region_records.h"
#include "testing/particle_rotation_records.h"
#include "testing/particle_source_records.h"

namespace z64test {
namespace {

// The family particle: the sprite fields, then every attribute the families read or write, and
// scratch words for the operators.
constexpr std::int32_t kFamilyPosition = 80;      // 6
// The number behind each offset is the field id that familyGroup pairs with it; the two lists have
// to agree, since the block carries only what familyGroup writes.
constexpr std::int32_t kFamilyLifetime = 104;     // 4
constexpr std::int32_t kFamilyAge = 108;          // 3
constexpr std::int32_t kFamilyCounter = 112;      // 57
// From here to byte 512 come six 4x4 float matrices of 64 bytes each, followed up to byte 592 by
// five vectors of 16 bytes each. Moving one offset means moving all that follow.
constexpr std::int32_t kFamilyWorld = 128;        // 5
constexpr std::int32_t kFamilyOrientation = 192;  // 7
constexpr std::int32_t kFamilyInverse = 256;      // 8
constexpr std::int32_t kFamilyPlacement = 320;    // 12
constexpr std::int32_t kFamilyFrame = 384;        // 13
constexpr std::int32_t kFamilyBirth = 448;        // 18
constexpr std::int32_t kFamilyLocal = 512;        // 9
constexpr std::int32_t kFamilyVelocity = 528;     // 10
constexpr std::int32_t kFamilyAngular = 544;      // 11
constexpr std::int32_t kFamilyPivot = 560;        // 15
constexpr std::int32_t kFamilyInertia = 576;      // 16
// Eight bytes wide: familySourcePlan fills it as two words, at 592 and 596, and the mass begins at
// 600.
constexpr std::int32_t kFamilyNode = 592;         // 27
constexpr std::int32_t kFamilyMass = 600;         // 28
constexpr std::int32_t kFamilyDrag = 604;         // 29
constexpr std::int32_t kFamilyStrength = 608;     // 30
constexpr std::int32_t kFamilySizeOut0 = 612;     // 33
constexpr std::int32_t kFamilySizeOut1 = 616;     // 34
constexpr std::int32_t kFamilySizeFactor0 = 620;  // 61
constexpr std::int32_t kFamilySizeFactor1 = 624;  // 62
constexpr std::int32_t kFamilyAlpha = 628;        // 39
// Room for operator outputs, 768 - 640 = 128 bytes up to the particle's end. familyOperatorPlan
// and familyCollisionGroup both place fields here, each in groups of its own.
constexpr std::int32_t kFamilyScratch = 640;
constexpr std::uint32_t kFamilyParticleBytes = 768;
// Goes into poolB of every family group, so it scales the capacity that familyCapacity reports.
constexpr std::uint32_t kFamilyRecords = 6;
// The first root force: the block's header, then the forces.
constexpr std::uint32_t kFamilyFirstForce = kParticleSystemHeadBytes;

using FamilyBytes = std::vector<std::uint8_t>;

// Copies the float's bits unchanged, since template words are written as integers: 1.0f becomes
// 0x3F800000. A numeric cast would give 1 instead.
std::uint32_t familyFloatBits(float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}

// Keeps the flags, draw flags and pool of the emitting corpus group but replaces its particle size
// and field list together, because the new offsets reach far beyond the old 116 bytes.
ParticleGroupPlan familyGroup() {
    ParticleGroupPlan g = emittingCorpusPlan(kFamilyRecords, false).groups[0];
    g.particleSize = kFamilyParticleBytes;
    g.fields = {{3, kFamilyAge},          {4, kFamilyLifetime},     {6, kFamilyPosition},
                {57, kFamilyCounter},     {5, kFamilyWorld},        {7, kFamilyOrientation},
                {8, kFamilyInverse},      {12, kFamilyPlacement},   {13, kFamilyFrame},
                {18, kFamilyBirth},       {9, kFamilyLocal},        {10, kFamilyVelocity},
                {11, kFamilyAngular},     {15, kFamilyPivot},       {16, kFamilyInertia},
                {27, kFamilyNode},        {28, kFamilyMass},        {29, kFamilyDrag},
                {30, kFamilyStrength},    {33, kFamilySizeOut0},    {34, kFamilySizeOut1},
                {61, kFamilySizeFactor0}, {62, kFamilySizeFactor1}, {39, kFamilyAlpha}};
    const std::uint32_t one = familyFloatBits(1.0f);
    for (const std::int32_t m : {kFamilyWorld, kFamilyOrientation, kFamilyInverse, kFamilyPlacement,
                                 kFamilyFrame, kFamilyBirth}) {
        // Sets the diagonal of a 4x4 matrix: elements 0, 5, 10 and 15 lie 20 bytes apart, so the
        // matrix at 128 gets its ones at 128, 148, 168 and 188. Only these words are listed for
        // the template.
        for (std::uint32_t i = 0; i < 4; ++i)
            g.templateWords.emplace_back(static_cast<std::uint32_t>(m) + 20 * i, one);
    }
    // The three inertia words, the mass and the factors start at one, so that operators and terms
    // which scale by them have a nonzero value to work with.
    for (const std::int32_t at :
         {kFamilyInertia, kFamilyInertia + 4, kFamilyInertia + 8, kFamilyMass, kFamilyStrength,
          kFamilySizeFactor0, kFamilySizeFactor1, kFamilyAlpha})
        g.templateWords.emplace_back(static_cast<std::uint32_t>(at), one);
    g.templateWords.emplace_back(kFamilyDrag, familyFloatBits(0.25f));
    return g;
}

// The groups, each fed by its own spawner from one emitter of 120 particles a second, with a
// short pre-roll.
ParticleBlockPlan familyPlan(const std::vector<ParticleGroupPlan>& groups,
                             const std::vector<FamilyBytes>& forces = {}) {
    ParticleBlockPlan plan = emittingCorpusPlan(kFamilyRecords, false);
    // The spawner and the commands are copied out before the vectors they come from are cleared;
    // references would dangle after the clear calls below.
    ParticleSpawnerEntry spawner = plan.spawners[0];
    const std::optional<std::vector<ParticleCommandPair>> commands = plan.commands[0];
    plan.groups = groups;
    plan.commands.clear();
    plan.spawners.clear();
    plan.emitters[0].links.clear();
    plan.emitters[0].initialRate = 120.0f;
    // Commands, spawners and links grow in step with the groups, so index i means the same group
    // in all of them. Spawner i targets group i, and link i of the single emitter names spawner i.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        plan.commands.push_back(commands);
        spawner.group = i;
        plan.spawners.push_back(spawner);
        plan.emitters[0].links.push_back(i);
    }
    plan.forces = forces;
    // A few steps at creation, so that the groups' records run before the first frame.
    plan.system.prerollSteps = 8;
    // Eight steps of 1/60 s cover about 0.133 s, in which 120 particles a second ask for 16, more
    // than the 6 records of poolB. The pre-roll alone can thus fill a pool.
    plan.system.prerollStep = 1.0f / 60.0f;
    return plan;
}

// Sums poolA * poolB over groups of kind 0 to 2; other kinds add nothing. The result is used just
// for the expected text in familyPayload and does not influence the block's bytes.
std::uint32_t familyCapacity(const ParticleBlockPlan& plan) {
    std::uint32_t capacity = 0;
    for (const ParticleGroupPlan& g : plan.groups)
        if (g.kind <= 2) capacity += g.poolA * g.poolB;
    return capacity;
}

// Gives the standard family group a motion record and leaves all else alone; the force, source,
// motion, rotation, region and collision groups are built on it.
ParticleGroupPlan familyGroupMoved(const ParticleLinkedRecord& motion) {
    ParticleGroupPlan g = familyGroup();
    g.motion = motion;
    return g;
}

// --- Forces ----------------------------------------------------------------------------------

ParticleForcePlan familyForce(std::uint32_t kind) {
    ParticleForcePlan p;
    p.kind = kind;
    p.vector = {0.5f, -1.0f, 0.25f, 0.0f};
    p.centre = {0.5f, 0.5f, 0.0f, 1.0f};
    p.moment = {0.0f, 1.0f, 0.0f, 0.0f};
    p.radial = 0.5f;
    p.axial = 0.25f;
    p.octaves = 2;
    return p;
}
// A weight field of kind 4 with a falloff of radius and width 1, used for the weighted leaf forces
// and for the weighted group of kind 10.
FieldTree familyStepField() {
    FieldTree t;
    t.record.kind = 4;
    t.record.falloff = {.kind = 0, .radius = 1.0f, .width = 1.0f};
    return t;
}
// Uses one offset for the curve's input, its life and its scale, so a single float of the target
// record drives all three. The forces pass 16, which is where a force keeps its age.
FamilyBytes familyCurveOp(std::uint32_t kind, std::int32_t out, std::int32_t in, float amplitude) {
    OperatorRecord r = curveOperator(kind, out, in, 0.0f, amplitude, 1.0f);
    r.life = in;
    r.scale = in;
    return operatorRecord(r);
}
// A root group around a constant.
ParticleForcePlan familyConstantRoot(float x, float y, float z) {
    ParticleForcePlan c = familyForce(1);
    c.vector = {x, y, z, 0.0f};
    return particleForceGroup({c});
}
// A root of every kind: 1..9 and their weighted forms 11..19 (each aged by an operator from its
// parent's age), a weighted group in a turned frame, a locked group, the root in a frame of its
// own and attached to the block.
ParticleForcePlan familyEveryForceRoot() {
    std::vector<ParticleForcePlan> kinds;
    // Kinds 1 to 19 without 10 give 18 leaf forces. Kind 10 is a group and needs children, so it
    // is built separately below; with the locked group the root ends up with 20 children.
    for (std::uint32_t k = 1; k < 20; ++k) {
        if (k == 10) continue;
        ParticleForcePlan p = familyForce(k);
        if (k > 10) p.weight = familyStepField();
        p.operators = {familyCurveOp(0, 16, 16, 2.0f)};
        kinds.push_back(p);
    }
    ParticleForcePlan weighted = particleForceGroup({familyForce(2), familyForce(9)});
    weighted.kind = 10;
    weighted.weight = familyStepField();
    // The optional has to hold a node before the arrows below can reach into it.
    weighted.transform = EmitterNodePlan{};
    // A quarter turn about z. The inverse is stored separately and defaults to the identity, so it
    // must be set along with the matrix; for a pure rotation it is the transpose, and the product
    // of the two is the identity.
    weighted.transform->matrix = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    weighted.transform->inverse = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    kinds.push_back(weighted);
    ParticleForcePlan locked = particleForceGroup({particleForceGroup({familyForce(6)})});
    locked.transform = EmitterNodePlan{};
    locked.transformLocked = 1;
    kinds.push_back(locked);
    ParticleForcePlan root = particleForceGroup(kinds);
    root.transform = EmitterNodePlan{};
    root.attached = true;
    root.operators = {familyCurveOp(0, 16, 16, 1.0f)};
    return root;
}

// --- Sources and terms -----------------------------------------------------------------------

ParticleLinkedRecord familySource(std::uint32_t kind, std::size_t force = 0) {
    VectorSourcePlan p;
    p.kind = kind;
    p.force = force;
    if ((kind >= 4 && kind <= 6) || (kind >= 10 && kind <= 12)) {
        p.forces = {0, 1, 2};
        // Ends of 1 and 2 over three entries differ from each other and from the count, so mixing
        // them up changes which forces a part takes.
        p.firstEnd = 1;
        p.secondEnd = 2;
    }
    p.slot = kind % 4;
    // Kinds from 17 on wrap another source; the inner one is of kind 0 and reads root 2, while the
    // outer one keeps the caller's force.
    if (kind >= 17) p.inner = vectorSourceRecord({.kind = 0, .force = 2});
    return vectorSourceRecord(p);
}
// Like the list case of familySource, but with the ends left to the caller. The calls below keep
// firstEnd <= secondEnd <= the number of forces, and a valid block depends on that order.
ParticleLinkedRecord familyList(std::uint32_t kind, std::uint32_t firstEnd, std::uint32_t secondEnd,
                                std::vector<std::size_t> forces) {
    return vectorSourceRecord(VectorSourcePlan{
        .kind = kind, .forces = std::move(forces), .firstEnd = firstEnd, .secondEnd = secondEnd});
}
// Every term gets the same four values and two octaves; the source is optional, and an empty
// record stands for a term without one.
ParticleLinkedRecord familyTerm(std::uint32_t kind, ParticleLinkedRecord source = {}) {
    AccelerationTermPlan p;
    p.kind = kind;
    p.values[0] = 0.5f;
    p.values[1] = 1.0f;
    p.values[2] = 0.5f;
    p.values[3] = 0.0f;
    p.octaves = 2;
    p.source = std::move(source);
    return accelerationTermRecord(p);
}
// A motion of kind 4 whose program returns a constant vector, which gives a particle a steady
// velocity without naming any force.
ParticleLinkedRecord familyVelocity(float x, float y, float z) {
    ParticleMotionPlan plan;
    plan.kind = 4;
    plan.program = exprProgramRecord(assembleExpr(exprVectorConst(x, y, z, 0.0f)));
    return particleMotionRecord(plan);
}
// Force records are written for the offset they are placed at: lay them out in order.
std::vector<FamilyBytes> familyPlacedForces(const std::vector<ParticleForcePlan>& roots) {
    std::vector<FamilyBytes> out;
    // Mirrors buildParticleBlock, which places the forces first and in this order. Anything placed
    // ahead of them would make every offset computed here wrong.
    std::size_t at = kFamilyFirstForce;
    for (const ParticleForcePlan& r : roots) {
        out.push_back(particleForceRecord(r, at));
        // Rounds the end up to the next multiple of four, matching the alignment of placed
        // records: an end of 301 becomes (301 + 3) / 4 * 4 = 304, and 304 stays 304.
        at = (at + out.back().size() + 3) / 4 * 4;
    }
    return out;
}
// Three root groups the sources name: a constant, a point and a vortex.
std::vector<ParticleForcePlan> familySourceRoots() {
    return {familyConstantRoot(1.0f, 0.0f, 0.0f), particleForceGroup({familyForce(2)}),
            particleForceGroup({familyForce(6)})};
}

// --- Rotations -------------------------------------------------------------------------------

ParticleLinkedRecord familyProgramRecord(bool matrix) {
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ParticleLinkedRecord r;
    // The program has to yield what its user reads: a matrix for rotations of kind 5, a vector for
    // other rotations and for torque terms.
    r.bytes = exprProgramRecord(
        assembleExpr(matrix ? exprMatrixConst(identity) : exprVectorConst(0.0f, 0.5f, 1.0f, 0.0f)));
    return r;
}
// Fills every part a torque term can carry, whatever the kind, so that one builder serves the loop
// in familyEveryTorque. The nested term is a plain one of kind 1, which keeps the nesting one
// level deep.
ParticleLinkedRecord familyTorque(std::uint32_t kind) {
    TorqueTermPlan p;
    p.kind = kind;
    p.vector = {0.5f, 0.25f, 1.0f, 0.0f};
    p.octaves = 2;
    // Kind 11 takes source kind 13; the others rotate through source kinds 0 to 2, so term 7 gets
    // 7 % 3 = 1. All of them read root force 0.
    p.source = kind == 11 ? familySource(13) : familySource(kind % 3);
    p.program = familyProgramRecord(false).bytes;
    p.accelerationTerms = {familyTerm(1), familyTerm(3, familySource(0))};
    p.particleFloat = kFamilyMass;
    TorqueTermPlan inner;
    inner.kind = 1;
    inner.vector = {0.0f, 1.0f, 0.0f, 0.0f};
    p.inner = torqueTermRecord(inner);
    return torqueTermRecord(p);
}
std::vector<ParticleLinkedRecord> familyEveryTorque() {
    std::vector<ParticleLinkedRecord> terms;
    for (std::uint32_t k = 0; k < kTorqueTermKinds; ++k) terms.push_back(familyTorque(k));
    return terms;
}
// Builds a rotation of any kind that has no term list. Kinds 1 and 13 do have one and go through
// familyTermRotation.
ParticleLinkedRecord familyRotation(std::uint32_t kind, ParticleLinkedRecord child = {}) {
    ParticleRotationPlan p;
    p.kind = kind;
    p.particleFloat = kind == 2 ? kFamilyMass : -1;
    p.axis = {0.0f, 0.0f, 1.0f};
    p.source = kind == 3 ? familySource(0, 1) : familySource(14);
    p.program = familyProgramRecord(kind == 5).bytes;
    // Kind 7 gets its rows in the order 2, 0, 1, which moves every row; other kinds keep the order
    // 0, 1, 2.
    p.rows =
        kind == 7 ? std::array<std::uint8_t, 3>{2, 0, 1} : std::array<std::uint8_t, 3>{0, 1, 2};
    // Kinds 8 to 12 and 16 upwards hold a child. Without one from the caller they receive a
    // default rotation record, so a wrapper is never left empty; for other kinds a passed child is
    // ignored.
    const bool wraps = (kind >= 8 && kind <= 12) || kind >= 16;
    if (wraps) p.child = child.bytes.empty() ? particleRotationRecord({}) : std::move(child);
    return particleRotationRecord(p);
}
ParticleLinkedRecord familyTermRotation(std::uint32_t kind,
                                        std::vector<ParticleLinkedRecord> terms) {
    ParticleRotationPlan p;
    p.kind = kind;
    p.terms = std::move(terms);
    return particleRotationRecord(p);
}
// A rotated motion (kind 9) moving the particle along x.
ParticleGroupPlan familyRotated(const ParticleLinkedRecord& rotation) {
    ParticleMotionPlan m;
    m.kind = 9;
    m.rotation = rotation;
    m.embedded = familyVelocity(1.0f, 0.0f, 0.0f);
    return familyGroupMoved(particleMotionRecord(m));
}

// --- Region tests ----------------------------------------------------------------------------

ParticleGroupPlan familyRegionGroup(std::uint32_t action, std::uint32_t frameMask,
                                    EmissionShapeRecord shape) {
    ParticleRegionTestPlan r;
    r.action = action;
    r.frameMask = frameMask;
    r.shape = std::move(shape);
    // At a speed of 2 along x and a life of 0.5 s a particle covers about 1 unit, twice the 0.5
    // that familyRegionPlan gives its shapes, so particles can cross the boundary while alive.
    ParticleGroupPlan g = familyGroupMoved(familyVelocity(2.0f, 0.5f, 0.0f));
    g.regionTest = particleRegionTestLinkedRecord(r);
    return g;
}

// --- Collision settings ----------------------------------------------------------------------

// A moving group whose particles would carry a proxy of the given shape (and the settings' words).
ParticleGroupPlan familyCollisionGroup(const CollisionShapePlan& shape) {
    ParticleGroupPlan g = familyGroupMoved(familyVelocity(1.0f, 0.0f, 0.0f));
    // Three more fields are mapped onto the scratch area at 640, 648 and 652, the first with eight
    // bytes of room. They are appended to the standard list, so the other offsets stay valid.
    g.fields.push_back({58, kFamilyScratch});
    g.fields.push_back({59, kFamilyScratch + 8});
    g.fields.push_back({60, kFamilyScratch + 12});
    g.collisionSettings = collisionSettingsRecord(
        {.mode = 2, .restitution = 0.5f, .friction = 0.25f, .shape = shape});
    return g;
}

// One group of every shape kind.
ParticleBlockPlan familyCollisionPlan() {
    return familyPlan({
        familyCollisionGroup(collisionBoxShape({0, 0, 0, 0}, {1, 2, 3, 0})),
        familyCollisionGroup(collisionSphereShape({0, 0, 0, 0}, 1.5f)),
        familyCollisionGroup(collisionCylinderShape({0, 0, 0, 0}, 2.0f, 1.0f)),
        familyCollisionGroup(collisionCapsuleShape({0, 0, 0, 0}, 1.0f, 0.5f)),
        familyCollisionGroup(collisionValueShape(4.0f)),
    });
}

// --- The blocks ------------------------------------------------------------------------------

// Operators of every kind: on the particles of a group (all but 24 and 25, which need an
// emitter), on the emitter (its rate, parameters, shapes and, through kind 28, the force) and on
// a force tree. 'emitterAt' is where the emitter lands (kind 28 of the group names it).
ParticleBlockPlan familyOperatorPlan(std::uint32_t emitterAt) {
    ParticleGroupPlan g = familyGroup();
    const std::int32_t s = kFamilyScratch;
    std::vector<OperatorRecord> ops;
    const std::uint32_t curves[] = {0, 1, 2, 3, 9, 10, 11, 12};
    // Eight float outputs fill the scratch words at +0 to +28; the key operators follow at +32 to
    // +44. Each operator has an output of its own, so one result does not hide another.
    for (std::uint32_t i = 0; i < 8; ++i) {
        OperatorRecord r = curveOperator(curves[i], s + 4 * static_cast<std::int32_t>(i),
                                         kFamilyAge, 0.25f, 2.0f, 1.5f);
        r.life = kFamilyLifetime;
        r.scale = kFamilyMass;
        r.period = 0.5f;
        ops.push_back(r);
    }
    // The key times rise. Ages counted in steps of 1/60 s read about 0.017 before the second key
    // and 0.033 after it, so both of the first intervals get used.
    const std::vector<OperatorKey> keys = {{0.0f, 1.0f}, {0.02f, 2.0f}, {0.25f, 3.0f}};
    const std::uint32_t keyKinds[] = {5, 14, 15, 16};
    for (std::uint32_t i = 0; i < 4; ++i) {
        OperatorRecord r = keyOperator(keyKinds[i], s + 32 + 4 * static_cast<std::int32_t>(i),
                                       kFamilyAge, keys, 0.5f);
        r.scale = kFamilyMass;
        ops.push_back(r);
    }
    const std::vector<float> turn = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const auto vector = [](float x, float y, float z) {
        return assembleExpr(exprVector(ExprVector::Copy, {exprVectorConst(x, y, z, 0.0f)}));
    };
    const auto matrix = [](const std::vector<float>& m) {
        return assembleExpr(exprMatrix(ExprMatrix::Copy, {exprMatrixConst(m)}));
    };
    ops.push_back(programOperator(4, s + 48, assembleExpr(exprField(kFamilyAge))));
    ops.push_back(programOperator(6, s + 52, assembleExpr(exprConst(2.0f))));
    ops.push_back(programOperator(17, s + 64, vector(1.0f, 2.0f, 3.0f)));
    ops.push_back(programOperator(18, s + 80, vector(0.5f, 0.0f, -0.5f)));
    ops.push_back(programOperator(26, s + 96, matrix(turn)));
    ops.push_back(programOperator(19, kFamilyOrientation, matrix(turn)));
    ops.push_back(programOperator(20, kFamilyPlacement, matrix(turn)));
    // A shared inner curve for the nested kinds below. Kinds 7 and 8 put their results at the
    // neighbouring bytes +112 and +113, and the fade operator uses +114.
    const OperatorRecord inner = curveOperator(0, s, kFamilyAge, 1.0f, 300.0f, 1.0f);
    ops.push_back(nestedOperator(7, s + 112, inner));
    ops.push_back(nestedOperator(8, s + 113, inner));
    // Kind 13 has 0 as its own output; the place that counts is the one in its inner operator,
    // here +116.
    ops.push_back(nestedOperator(13, 0, curveOperator(0, s + 116, kFamilyAge, 0.0f, 9.0f, 1.0f)));
    for (const std::uint32_t k : {21u, 22u, 23u})
        ops.push_back(nestedOperator(k, kFamilyBirth, inner));
    OperatorRecord fade;
    fade.kind = 27;
    fade.out = s + 114;
    ops.push_back(fade);
    // The word at s + 120 (from the template) is the emitter's place: its rate from the age.
    ops.push_back(nestedOperator(28, s + 120,
                                 curveOperator(0, kEmitterRateAt, kFamilyAge, 60.0f, 60.0f, 1.0f)));
    for (const OperatorRecord& r : ops) g.modifiers.push_back(operatorRecord(r));
    // Written into the template, so each new particle starts with the emitter's offset at +120 and
    // the kind-28 operator finds its target there.
    g.templateWords.emplace_back(s + 120, emitterAt);

    ParticleForcePlan constant = familyForce(1);
    // The first four outputs, 32, 36, 40 and 44, are the words of one 16-byte span; the vector
    // program at the end names that span again from its start. Inputs of 16 read the force's age.
    constant.operators = {
        familyCurveOp(0, 32, 16, 1.0f), operatorRecord(keyOperator(5, 36, 16, keys, 0.5f)),
        operatorRecord(programOperator(4, 40, assembleExpr(exprConst(0.5f)))),
        operatorRecord(nestedOperator(13, 0, curveOperator(0, 44, 16, 0.0f, 1.0f, 1.0f))),
        operatorRecord(programOperator(17, 32, vector(0.0f, 1.0f, 0.0f)))};
    ParticleForcePlan root = particleForceGroup({constant});
    root.operators = {familyCurveOp(0, 16, 16, 1.0f)};

    ParticleBlockPlan plan = familyPlan({g}, familyPlacedForces({root}));
    ParticleEmitterPlan& e = plan.emitters[0];
    e.shape = EmissionShapeRecord{.kind = 4};
    // The pristine shape has to exist, because the kind-25 operator below goes through its link.
    // Both shapes have the same kind, so offset 84 of the shared radius curve means the same in
    // each.
    e.pristine = EmissionShapeRecord{.kind = 4};
    const OperatorRecord radius = curveOperator(0, 84, kEmitterElapsedAt, 1.0f, 2.0f, 1.0f);
    e.operators = {
        operatorRecord(curveOperator(0, kEmitterRateAt, kEmitterElapsedAt, 60.0f, 60.0f, 1.0f)),
        operatorRecord(nestedOperator(24, kEmitterShapeAt, radius)),
        operatorRecord(nestedOperator(25, kEmitterPristineAt, radius)),
        operatorRecord(programOperator(17, kEmitterParamsAt, vector(1.0f, 1.0f, 0.5f))),
        operatorRecord(nestedOperator(
            13, 0, curveOperator(0, kEmitterParamsAt + 16, kEmitterElapsedAt, 1.0f, 1.0f, 1.0f))),
        // The word at 140 is the force's place: its age from the emitter's time.
        operatorRecord(
            nestedOperator(28, 140, curveOperator(0, 16, kEmitterElapsedAt, 0.0f, 1.0f, 1.0f))),
    };
    // Byte 140 lies between the link table's word and the operator table's. Since the root is the
    // first force, its offset is known before the block is built.
    e.recordWords = {{140, kFamilyFirstForce}};
    return plan;
}
ParticleBlockPlan familyOperatorPlan() {
    // Two passes: the first build, with 0 as the emitter's place, shows where the emitter lands.
    // The second differs only in the value of that one template word, so no size changes and the
    // offset still holds.
    const BuiltParticleBlock first = buildParticleBlock(familyOperatorPlan(0));
    return familyOperatorPlan(static_cast<std::uint32_t>(first.emitters[0].record));
}

// Every force kind, sampled by a source velocity and by a physics term.
ParticleBlockPlan familyForcePlan() {
    // Becomes root 1, behind the root with every kind at 0. Group a and the first term of group b
    // sample root 0; the second term of b samples this one.
    ParticleForcePlan pulled = particleForceGroup({familyForce(3), familyForce(5)});
    ParticleMotionPlan sourced;
    sourced.kind = 1;
    sourced.embedded = familySource(0, 0);
    ParticleGroupPlan a = familyGroupMoved(particleMotionRecord(sourced));
    ParticleGroupPlan b = familyGroupMoved(physicsMotionRecord(
        {familyTerm(3, familySource(1, 0)), familyTerm(4, familySource(7, 1))}));
    return familyPlan({a, b}, familyPlacedForces({familyEveryForceRoot(), pulled}));
}

// Every source kind, and the list forms, as physics terms.
ParticleBlockPlan familySourcePlan() {
    std::vector<ParticleLinkedRecord> terms;
    for (std::uint32_t k = 0; k < kVectorSourceWriterKinds; ++k)
        terms.push_back(familyTerm(3, familySource(k, k % 3)));
    ParticleGroupPlan a = familyGroupMoved(physicsMotionRecord(terms));
    // A node word in the template that no emitter's node is: the sources take the identity.
    a.templateWords.emplace_back(kFamilyNode, 0x4235D0B3u);
    a.templateWords.emplace_back(kFamilyNode + 4, 0xC207B43Cu);
    // The list kinds with the first part empty, whole, or both parts: 4 (form A), 10 (B), 11 (C).
    std::vector<ParticleLinkedRecord> lists = {
        familyTerm(3, familyList(4, 0, 0, {0, 1})),
        familyTerm(3, familyList(5, 2, 2, {1, 2})),
        familyTerm(3, familyList(6, 1, 1, {0, 2})),
        familyTerm(3, familyList(10, 0, 0, {2})),
        familyTerm(3, familyList(10, 1, 1, {0, 1})),
        familyTerm(3, familyList(10, 0, 2, {0, 1})),
        familyTerm(3, familyList(11, 0, 0, {1})),
        familyTerm(3, familyList(12, 2, 3, {0, 1, 2})),
        familyTerm(11, familyList(12, 0, 1, {2, 0})),
    };
    ParticleGroupPlan b = familyGroupMoved(physicsMotionRecord(lists));
    return familyPlan({a, b}, familyPlacedForces(familySourceRoots()));
}

// Every motion kind and every acceleration term.
ParticleBlockPlan familyMotionPlan() {
    std::vector<ParticleLinkedRecord> terms;
    for (std::uint32_t k = 0; k < kAccelerationTermWriterKinds; ++k) {
        ParticleLinkedRecord source;
        // Term kinds 4, 13 and 16 get a source here and the rest an empty record.
        if (k == 4 || k == 13) source = familySource(0, 0);
        if (k == 16) source = familySource(2, 1);
        terms.push_back(familyTerm(k, source));
    }
    ParticleLinkedRecord chain =
        particleMotionRecord(ParticleMotionPlan{.kind = 1, .embedded = familySource(7, 0)});
    // Each turn wraps the result of the one before, so kind 5 ends up innermost and kind 10
    // outermost around the sourced motion. Kind 9 is left out because it carries a rotation and is
    // built by hand below.
    for (const std::uint32_t k : {5u, 6u, 7u, 8u, 10u}) chain = wrappedMotionRecord(k, chain);
    ParticleMotionPlan program;
    program.kind = 2;
    program.program = exprProgramRecord(assembleExpr(exprVectorConst(0.0f, 1.0f, 0.0f, 1.0f)));
    ParticleMotionPlan rotated;
    rotated.kind = 9;
    rotated.embedded = particleMotionRecord(program);
    return familyPlan({familyGroupMoved(physicsMotionRecord(terms)), familyGroupMoved(chain),
                       familyGroupMoved(particleMotionRecord(rotated)),
                       familyGroupMoved(wrappedMotionRecord(5, familyVelocity(0.0f, 1.0f, 0.0f))),
                       familyGroupMoved(wrappedMotionRecord(8, particleMotionRecord({})))},
                      familyPlacedForces(familySourceRoots()));
}

// Every torque term, under both term-list rotations, behind wrapping rotations.
ParticleBlockPlan familyTorquePlan() {
    ParticleLinkedRecord free = familyTermRotation(1, familyEveryTorque());
    // Wrapping goes from the inside out: kind 10 holds the term list, 9 holds 10, and 8 is the
    // outermost. The second chain likewise puts 12 inside 11.
    for (const std::uint32_t k : {10u, 9u, 8u}) free = familyRotation(k, free);
    ParticleLinkedRecord rigid = familyTermRotation(13, familyEveryTorque());
    for (const std::uint32_t k : {12u, 11u}) rigid = familyRotation(k, rigid);
    return familyPlan({familyRotated(free), familyRotated(rigid)},
                      familyPlacedForces(familySourceRoots()));
}

// Every other rotation kind.
ParticleBlockPlan familyRotationPlan() {
    // The wrapping kinds 16, 17 and 18 take kinds 2, 3 and 4 as children, so each pair is covered
    // by one group. The loop adds six plain kinds, which makes nine groups.
    std::vector<ParticleGroupPlan> groups = {
        familyRotated(familyRotation(16, familyRotation(2))),
        familyRotated(familyRotation(17, familyRotation(3))),
        familyRotated(familyRotation(18, familyRotation(4))),
    };
    for (const std::uint32_t k : {0u, 5u, 6u, 7u, 14u, 15u})
        groups.push_back(familyRotated(familyRotation(k)));
    return familyPlan(groups, familyPlacedForces(familySourceRoots()));
}

// Every region action, tested every frame or every other.
ParticleBlockPlan familyRegionPlan() {
    std::vector<ParticleGroupPlan> groups;
    for (std::uint32_t action = 0; action < 5; ++action) {
        // Shape kind and frame mask alternate together: actions 0, 2 and 4 use shape kind 1 with
        // mask 0, actions 1 and 3 use shape kind 0 with mask 1.
        EmissionShapeRecord shape{.kind = action % 2 == 0 ? 1u : 0u,
                                  .parameters = {0.5f, 0.5f, 0.5f}};
        groups.push_back(familyRegionGroup(action, action % 2, shape));
    }
    return familyPlan(groups);
}

std::string familyPayload(const FamilyBytes& block, const ParticleBlockPlan& plan) {
    // The longest line, with two 20-digit sizes and a 10-digit capacity, takes 75 characters and
    // the terminator, so 96 bytes do not cut it. The return copies the buffer into a string before
    // it goes out of scope.
    char line[96];
    std::snprintf(line, sizeof line, "block %zu groups %zu capacity %u\n", block.size(),
                  plan.groups.size(), familyCapacity(plan));
    return line;
}

// Damaged blocks: one record of a family written wrong inside an otherwise valid block.
void familyDamaged(std::vector<ParticleBlockCorpusFile>& out) {
    auto damaged = [&](const char* name, const ParticleBlockPlan& plan) {
        // Marked false and given no payload, unlike the valid files, which carry true and a text
        // line.
        out.push_back({name, buildParticleBlock(plan).bytes, false, {}});
    };
    auto withGroupOp = [](OperatorRecord r) {
        ParticleGroupPlan g = familyGroup();
        g.modifiers = {operatorRecord(r)};
        return familyPlan({g});
    };
    // Places the three valid source roots along with the motion, so that force indices inside it
    // resolve and the motion's own damage is what remains.
    auto moved = [](const ParticleLinkedRecord& motion) {
        return familyPlan({familyGroupMoved(motion)}, familyPlacedForces(familySourceRoots()));
    };
    const OperatorRecord curve = curveOperator(0, kFamilyScratch, kFamilyAge, 0.0f, 1.0f, 1.0f);

    // Operators.
    OperatorRecord kind29 = curve;
    // The operator plan uses kinds 0 to 28, so 29 is the first number beyond them.
    kind29.kind = 29;
    damaged("an_operator_of_kind_29", withGroupOp(kind29));
    OperatorRecord outside = nestedOperator(13, 0, curve);
    outside.nested[0].size = 200;  // past its parent's end
    damaged("a_nested_operator_past_its_parent", withGroupOp(outside));
    OperatorRecord keys = keyOperator(5, kFamilyScratch, kFamilyAge, {{0.0f, 1.0f}});
    // One key is present but the count claims 0x10000000, about 268 million, far more than the
    // record's bytes could hold.
    keys.keyCount = 0x10000000u;
    damaged("operator_keys_the_record_cannot_hold", withGroupOp(keys));
    ParticleBlockPlan table = withGroupOp(curve);
    // Overwrites the count word in the group record alone; the table behind it still has its
    // single operator.
    table.groups[0].recordWords = {{520, 0x01000000u}};
    damaged("an_operator_count_past_the_block", table);

    // Forces.
    auto withForce = [](ParticleForcePlan root) {
        // The motion samples root 0, which is the damaged force, so the bad record is also used by
        // a particle and not merely present in the block.
        ParticleMotionPlan sourced;
        sourced.kind = 1;
        sourced.embedded = familySource(0, 0);
        return familyPlan({familyGroupMoved(particleMotionRecord(sourced))},
                          familyPlacedForces({root}));
    };
    ParticleForcePlan kind20 = particleForceGroup({familyForce(2)});
    // kindWord changes the written number while kind stays 2, so the child keeps the layout and
    // size of a valid force.
    kind20.children[0].kindWord = 20;
    damaged("a_force_of_kind_20", withForce(kind20));
    ParticleForcePlan before = particleForceGroup({familyForce(2)});
    before.childEntries = {{0, -0x1000}};
    damaged("a_force_child_before_the_block", withForce(before));
    ParticleForcePlan children = particleForceGroup({familyForce(2)});
    // At 4 bytes a link, 0x40000000 children need 2^32 bytes, which is 0 in 32-bit arithmetic. A
    // reader has to compare the count in a wider type or by division.
    children.childCount = 0x40000000u;
    damaged("a_force_child_count_past_the_bytes", withForce(children));
    ParticleForcePlan small = particleForceGroup({familyForce(5)});
    small.children[0].size = 64;  // below its kind's values
    damaged("a_force_smaller_than_its_kind", withForce(small));

    // Vector sources.
    damaged("a_vector_source_of_kind_21",
            moved(particleMotionRecord(
                ParticleMotionPlan{.kind = 1, .embedded = vectorSourceRecord({.kind = 21})})));
    VectorSourcePlan list{.kind = 4, .forces = {0, 1}, .firstEnd = 1, .secondEnd = 1};
    // The ends of 1 stay valid for the two forces; only the stored count of 9 disagrees with the
    // list.
    list.listCount = 9;
    damaged("a_source_list_count_past_the_record",
            moved(particleMotionRecord(
                ParticleMotionPlan{.kind = 1, .embedded = vectorSourceRecord(list)})));
    VectorSourcePlan inner{.kind = 17};
    inner.inner = vectorSourceRecord({.kind = 13, .size = 64});
    damaged("an_inner_source_past_its_parent",
            moved(particleMotionRecord(
                ParticleMotionPlan{.kind = 1, .embedded = vectorSourceRecord(inner)})));
    damaged("a_source_naming_no_force",
            moved(particleMotionRecord(ParticleMotionPlan{
                .kind = 1, .embedded = vectorSourceRecord({.kind = 0, .forceWord = 0x7FFF0000})})));

    // Motions and acceleration terms.
    damaged("a_motion_of_kind_11", moved(particleMotionRecord(ParticleMotionPlan{.kind = 11})));
    ParticleMotionPlan terms;
    terms.kind = 0;
    terms.terms = {familyTerm(0)};
    terms.termCount = 0x01000000u;
    damaged("a_term_count_past_the_record", moved(particleMotionRecord(terms)));
    ParticleMotionPlan wrapper;
    wrapper.kind = 5;
    wrapper.embedded = familyVelocity(1.0f, 0.0f, 0.0f);
    wrapper.size = 24;  // the inner motion crosses its end
    damaged("an_inner_motion_past_its_parent", moved(particleMotionRecord(wrapper)));
    damaged("an_acceleration_term_of_kind_17",
            moved(physicsMotionRecord({accelerationTermRecord({.kind = 17})})));

    // Rotation modules and torque terms.
    ParticleRotationPlan kind19;
    kind19.kind = 0;
    kind19.faults.kindWord = 19;
    damaged("a_rotation_of_kind_19", familyPlan({familyRotated(particleRotationRecord(kind19))}));
    TorqueTermPlan kind12;
    kind12.faults.kindWord = 12;
    damaged("a_torque_term_of_kind_12",
            familyPlan({familyRotated(familyTermRotation(1, {torqueTermRecord(kind12)}))}));
    ParticleRotationPlan counted;
    counted.kind = 13;
    counted.terms = {familyTorque(0)};
    // One term is written and the count then replaced, so the first entry is sound and the count
    // is what leads past the record.
    counted.faults.count = 0x01000000u;
    damaged("a_torque_count_past_the_record",
            familyPlan({familyRotated(particleRotationRecord(counted))}));
    ParticleRotationPlan child;
    child.kind = 8;
    child.child = familyRotation(6);
    child.faults.size = 20;  // the child crosses its end
    damaged("a_child_rotation_past_its_parent",
            familyPlan({familyRotated(particleRotationRecord(child))}));

    // Region tests.
    auto region = [](ParticleRegionTestPlan r) {
        ParticleGroupPlan g = familyGroupMoved(familyVelocity(1.0f, 0.0f, 0.0f));
        g.regionTest = particleRegionTestLinkedRecord(r);
        return familyPlan({g});
    };
    damaged("a_region_action_5", region({.action = 5}));
    // The record ends 8 bytes into its shape, so its header can be read but the shape cannot.
    damaged("a_region_shape_cut_short", region({.size = kRegionShapeAt + 8}));
    damaged("a_region_shape_of_no_kind",
            region({.shape = EmissionShapeRecord{.kind = 40, .recordBytes = 96}}));
    ParticleRegionTestPlan pointer;
    // A valid file keeps both node slots zero because they hold pointers at run time; any nonzero
    // value must be refused, not followed.
    pointer.transform.sourceWords[0] = 0x1000;
    damaged("a_region_transform_holding_a_pointer", region(pointer));

    // Collision settings.
    CollisionShapePlan kind5 = collisionSphereShape({0, 0, 0, 0}, 1.0f);
    // The layout remains that of a sphere; only the kind number is outside the set that
    // familyCollisionPlan uses.
    kind5.kind = 5;
    damaged("a_collision_shape_of_kind_5", familyPlan({familyCollisionGroup(kind5)}));
    CollisionShapePlan shortBox = collisionBoxShape({0, 0, 0, 0}, {1, 1, 1, 0});
    shortBox.size = 95;
    damaged("a_collision_box_short_of_its_kind", familyPlan({familyCollisionGroup(shortBox)}));
}

}  // namespace

// Builds each valid plan and returns just its name and bytes. The collision-shape block is not
// among them; it appears only in the corpus below.
std::vector<std::pair<const char*, std::vector<std::uint8_t>>> particleFamilyBlocks() {
    return {
        {"every_operator_kind", buildParticleBlock(familyOperatorPlan()).bytes},
        {"every_force_kind", buildParticleBlock(familyForcePlan()).bytes},
        {"every_vector_source_kind", buildParticleBlock(familySourcePlan()).bytes},
        {"every_motion_and_term_kind", buildParticleBlock(familyMotionPlan()).bytes},
        {"every_torque_term_kind", buildParticleBlock(familyTorquePlan()).bytes},
        {"every_rotation_kind", buildParticleBlock(familyRotationPlan()).bytes},
        {"every_region_action", buildParticleBlock(familyRegionPlan()).bytes},
    };
}

// Appends the valid files first, then the damaged ones, and leaves entries already in 'out'
// untouched. Plans are kept instead of bytes because the payload needs the group count and
// capacity as well as the block's size.
void appendParticleFamilyCorpus(std::vector<ParticleBlockCorpusFile>& out) {
    const std::pair<const char*, ParticleBlockPlan> valid[] = {
        {"every_operator_kind", familyOperatorPlan()},
        {"every_force_kind", familyForcePlan()},
        {"every_vector_source_kind", familySourcePlan()},
        {"every_motion_and_term_kind", familyMotionPlan()},
        {"every_torque_term_kind", familyTorquePlan()},
        {"every_rotation_kind", familyRotationPlan()},
        {"every_region_action", familyRegionPlan()},
        {"every_collision_shape", familyCollisionPlan()},
    };
    for (const auto& [name, plan] : valid) {
        FamilyBytes bytes = buildParticleBlock(plan).bytes;
        // Has to be made before the move below, since it reads the size of the bytes.
        std::string payload = familyPayload(bytes, plan);
        out.push_back({name, std::move(bytes), true, std::move(payload)});
    }
    familyDamaged(out);
}

}  // namespace z64test
