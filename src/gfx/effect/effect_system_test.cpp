// Effect objects and the effect system: creation and its failures, the default camera, the
// technique masks, the live count, object flags, counts, techniques and the destroy order.
#include "gfx/effect/effect_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_spawn.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"
#include "testing/collision_world_fixture.h"
#include "testing/effect_data_writer.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_group_records.h"
#include "testing/recording_effect.h"

namespace mgfx {
namespace {

using Bytes = std::vector<std::uint8_t>;

class EffectSystemTextures : public CResource {
public:
    // Only sets the flag: the instances live on the test's stack, so the last release must not
    // free them.
    void onFinalRelease() override { released = true; }
    bool released = false;
};

// Reads the bytes through a stream over the caller's buffer, and the stream ends with this call.
// The result is whatever loadEffectData gives and belongs to the caller.
CEffectData* systemTestDataOf(const Bytes& bytes, IMemoryAllocator* allocator) {
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    return loadEffectData(&stream, allocator);
}

// A particle block of sprite groups with the given render types.
Bytes systemTestGroups(const std::vector<std::uint16_t>& renderTypes) {
    return z64test::particleSystemBlock({}, [&](z64test::ParticleBlockWriter& w) {
        std::vector<std::size_t> at;
        for (const std::uint16_t type : renderTypes) {
            z64test::ParticleGroupPlan g;
            g.drawHeader.renderType = type;
            // The record offsets are collected in the order of renderTypes, and the returned list
            // is what tells the block writer where its groups are.
            at.push_back(z64test::placeParticleGroup(w, g).record);
        }
        return at;
    });
}

// A stand-in device on the fixture's graphics system (the pool's lock, the system allocator).
class EffectSystemTest : public testing::DeviceTest {
protected:
    // The base fixture goes first, since the graphics system fetched here is the one it sets up.
    void SetUp() override {
        DeviceTest::SetUp();
        graphics = getSystem();
        ASSERT_NE(graphics, nullptr);
    }
    // The checks hold for every test of the fixture, so a test must release its systems and call
    // releaseData for loaded data. Nothing here releases 'held' on its behalf.
    void TearDown() override {
        DeviceTest::TearDown();
        EXPECT_EQ(heap.live(), 0);
        EXPECT_EQ(liveEffectSystemCount(), 0u);
    }
    // The caller owns the one reference. A heapBytes of 0 asks for a system without a particle
    // pool.
    CEffectSystem* makeSystem(std::uint32_t heapBytes = 0x10000) {
        const S_EFFECT_SYSTEM_SETTINGS settings{heapBytes};
        return createEffectSystem(device, &settings, &heap);
    }
    CEffectData* data(const z64test::EffectDataPlan& plan) {
        // The byte vector is a temporary that is gone after this statement, so the loaded data has
        // to stand without it.
        CEffectData* d = systemTestDataOf(z64test::effectData(plan), &heap);
        // Pushed even when the load gave null; releaseData skips those entries.
        held.push_back(d);
        return d;
    }
    void releaseData() {
        for (CEffectData* d : held) {
            if (d != nullptr) d->release();
        }
        held.clear();
    }

    CDX9System* graphics = nullptr;  // the fixture's
    // Requests are numbered from 0 over the allocator's life, so failAt(requests() + n) refuses
    // the n-th request from now, n = 0 being the very next. failAt(-1) turns refusing off.
    z64test::FailingAllocator heap;
    std::vector<CEffectData*> held;
};

TEST_F(EffectSystemTest, CreationFailuresKeepNothing) {
    const S_EFFECT_SYSTEM_SETTINGS settings{0x10000};
    EXPECT_EQ(createEffectSystem(nullptr, &settings, &heap), nullptr);
    EXPECT_EQ(createEffectSystem(device, nullptr, &heap), nullptr);
    // The system's own allocation, then the pool.
    for (long failing : {0L, 1L}) {
        SCOPED_TRACE(failing);
        // Counted from the requests made so far, because the first round has already used some up.
        heap.failAt(heap.requests() + failing);
        EXPECT_EQ(makeSystem(), nullptr);
        EXPECT_EQ(heap.live(), 0);
        EXPECT_EQ(liveEffectSystemCount(), 0u);
    }
    // Without this a refused allocation could hide whether the texture failure below is what stops
    // the creation.
    heap.failAt(-1);
    // The batcher cannot start: its white texture is refused.
    factory->script().failNext(d3d9::Op::CreateTexture);
    EXPECT_EQ(makeSystem(), nullptr);
    EXPECT_EQ(heap.live(), 0);
    EXPECT_EQ(liveEffectSystemCount(), 0u);

    // Zero bytes is a valid setting, not a failure: the system is made and its pool pointer stays
    // null.
    CEffectSystem* system = makeSystem(0);  // no pool asked for
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->particleHeap(), nullptr);
    EXPECT_EQ(system->getRefCount(), 1);
    EXPECT_EQ(system->device(), device);
    EXPECT_EQ(system->release(), 0);
}

TEST_F(EffectSystemTest, DefaultCameraMasksAndLiveCount) {
    CEffectSystem* first = makeSystem();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->particleHeap(), nullptr);
    const CCamera& camera = first->camera();
    EXPECT_EQ(camera.eye[2], 0.0f);
    EXPECT_EQ(camera.target[2], 1.0f);
    EXPECT_EQ(camera.up[1], 1.0f);
    // A quarter of pi, which is 45 degrees.
    EXPECT_EQ(camera.fovY, 0.7853982f);
    EXPECT_EQ(camera.nearDistance, 1.0f);
    EXPECT_EQ(camera.farDistance, 10.0f);
    EXPECT_EQ(camera.aspect, 1.0f);
    // The camera's matrices are made: the target lies straight ahead.
    EXPECT_NE(camera.viewProjection[0], 0.0f);

    struct Case {
        std::size_t technique;
        bool depth;
        bool sceneCopy;
    };
    // The cases sit on both sides of the range ends, where a slip by one would show: 16 and 17, 28
    // and 29, 34 and 35, 42 and 43, 92 and 93. Techniques 35, 42, 88 and 92 are in both masks.
    const Case cases[] = {
        {0, false, false},  {16, false, false}, {17, true, false},  {28, true, false},
        {29, false, true},  {34, false, true},  {35, true, true},   {42, true, true},
        {43, false, false}, {45, true, false},  {48, true, false},  {51, true, false},
        {54, true, false},  {73, false, true},  {76, false, true},  {77, true, false},
        {80, true, false},  {83, true, false},  {84, true, false},  {85, false, true},
        {88, true, true},   {92, true, true},   {93, false, false}, {127, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique);
        EXPECT_EQ(effectDepthMask().test(c.technique), c.depth);
        EXPECT_EQ(effectSceneCopyMask().test(c.technique), c.sceneCopy);
        EffectTechniqueSet set;
        set.set(c.technique);
        // A set with one technique shares a bit with the scene-copy mask exactly when the mask
        // holds that technique.
        EXPECT_EQ(testTechniqueMask(set), c.sceneCopy);
    }
    EffectTechniqueSet high;
    // With 32-bit words technique 200 is in word 6, past the words 0 to 3 that the test compares.
    high.set(200);
    EXPECT_FALSE(testTechniqueMask(high));

    EXPECT_EQ(liveEffectSystemCount(), 1u);
    CEffectSystem* second = makeSystem();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(liveEffectSystemCount(), 2u);
    // The collision start-up with live systems and a world (the release with the last one:
    // effect collision tests).
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    EXPECT_TRUE(initEffectCollision(&heap));
    // The first system still lives here; only the next release brings the count to zero.
    EXPECT_EQ(second->release(), 0);
    EXPECT_EQ(first->release(), 0);
    EXPECT_EQ(liveEffectSystemCount(), 0u);
    // The collision world is still in scope, so the refusal comes from the missing system alone.
    EXPECT_FALSE(initEffectCollision(&heap));
    // Reaching a count of zero must not stop a new system from being made and counted from one
    // again.
    CEffectSystem* later = makeSystem();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(liveEffectSystemCount(), 1u);
    EXPECT_EQ(later->release(), 0);
}

TEST_F(EffectSystemTest, ObjectsFromDataHoldTheirTexturesAndTheSystemCamera) {
    CEffectSystem* system = makeSystem();
    ASSERT_NE(system, nullptr);
    EffectSystemTextures textures;
    // The test's own reference. It keeps the count above zero while objects take and drop theirs.
    textures.addRef();

    z64test::EffectDataPlan none;
    none.containers.clear();
    none.objectFlags = 0x0005;
    CEffectObject* empty = system->createEffectObject(data(none), &textures, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContainerCount(), 0u);
    EXPECT_EQ(empty->getContainer(0), nullptr);  // nothing to play: finished at once
    EXPECT_EQ(empty->flags(), 0x5u);
    EXPECT_EQ(empty->allocator(), graphics->getAllocator());  // null: the system's
    EXPECT_EQ(empty->countLiveParticles(), 0);

    z64test::EffectDataPlan plan;
    // 0xFFF5 & 0xF = 5, so the high bits must not turn up as collision or count flags.
    plan.objectFlags = 0xFFF5;  // only the low four bits are the object's
    plan.containers.resize(2);
    // Set on the second container only, so that swapped or repeated records would be noticed.
    plan.containers[1].timer.duration = 3.0f;
    CEffectObject* object = system->createEffectObject(data(plan), &textures, &heap);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getRefCount(), 1);
    ASSERT_EQ(object->getContainerCount(), 2u);
    EXPECT_EQ(object->getContainer(0) + 1, object->getContainer(1));  // one block, in order
    EXPECT_EQ(object->getContainer(1)->timer.duration, 3.0f);
    EXPECT_EQ(object->flags(), 0x5u);  // no collision, no counted effects
    EXPECT_EQ(object->textureResource(), &textures);
    // One reference each for the test, the empty object and this object.
    EXPECT_EQ(textures.getRefCount(), 3);
    for (std::uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(object->getContainer(i)->getContext(1), &system->camera());

    EffectSystemTextures other;
    // 'other' starts at zero references, so the object becomes its only holder and the null set
    // below must bring its final release.
    object->setTextureResource(&other);
    EXPECT_EQ(textures.getRefCount(), 2);
    EXPECT_EQ(other.getRefCount(), 1);
    object->setTextureResource(nullptr);
    EXPECT_EQ(other.getRefCount(), 0);
    EXPECT_TRUE(other.released);

    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(empty->release(), 0);
    EXPECT_EQ(textures.getRefCount(), 1);
    releaseData();
    EXPECT_EQ(system->release(), 0);
}

TEST_F(EffectSystemTest, AFailedContainerLoadTakesTheObjectWithIt) {
    CEffectSystem* system = makeSystem();
    ASSERT_NE(system, nullptr);
    EffectSystemTextures textures;
    textures.addRef();
    z64test::EffectDataPlan plan;
    plan.containers.resize(2);
    plan.containers[0].effects.resize(2);
    const CEffectData* d = data(plan);
    // A separate allocator, so the refused requests are those of the object's build and not of the
    // data or the system.
    z64test::FailingAllocator objects;
    // Each allocation of the build fails in turn: no object, nothing kept.
    for (long failing = 0; failing < 6; ++failing) {
        SCOPED_TRACE(failing);
        objects.failAt(objects.requests() + failing);
        EXPECT_EQ(system->createEffectObject(d, &textures, &objects), nullptr);
        EXPECT_EQ(objects.live(), 0);
        EXPECT_EQ(textures.getRefCount(), 1);
    }
    objects.failAt(-1);
    // The bad effect follows a good one, so the failure must also undo what was already built.
    plan.containers[0].effects[1].kind = 2;  // no such effect kind
    EXPECT_EQ(system->createEffectObject(data(plan), &textures, &objects), nullptr);
    EXPECT_EQ(objects.live(), 0);
    EXPECT_EQ(CEffectObject::createFromData(nullptr, &objects, nullptr), nullptr);
    releaseData();
    EXPECT_EQ(system->release(), 0);
}

TEST_F(EffectSystemTest, LiveParticlesAndTechniquesOfEveryGroup) {
    CEffectSystem* system = makeSystem();
    ASSERT_NE(system, nullptr);
    z64test::EffectDataPlan plan;
    plan.containers.resize(2);
    plan.containers[0].effects[0].block = systemTestGroups({2, 23});  // techniques 4, 29
    plan.containers[1].effects.resize(2);
    plan.containers[1].effects[0].block = systemTestGroups({0, 60});    // 0; none
    plan.containers[1].effects[1].block = systemTestGroups({91 + 73});  // 91
    CEffectObject* object = system->createEffectObject(data(plan), nullptr, &heap);
    ASSERT_NE(object, nullptr);

    EffectTechniqueSet set;
    object->collectTechniques(set);
    // Five groups but four bits, as render type 60 has no technique. The count also catches a bit
    // set by mistake.
    EXPECT_EQ(set.count(), 4u);
    for (std::size_t t : {0u, 4u, 29u, 91u}) EXPECT_TRUE(set.test(t)) << t;
    EXPECT_TRUE(testTechniqueMask(set));  // 29 and 91 sample the scene copy

    EXPECT_EQ(object->countLiveParticles(), 0);
    auto groupOf = [&](std::uint32_t c, std::uint32_t e, std::uint32_t g) {
        // The cast holds because the effects addressed in this test are particle effects built
        // from group blocks.
        auto* effect = static_cast<CParticleEffect*>(object->getContainer(c)->getEffect(e));
        return effect->group(g);
    };
    // The particles are spread unevenly, 1 + 2 in the first container and 1 in the second, so
    // skipping a group, effect or container changes the total of 4.
    ASSERT_NE(allocateParticle(groupOf(0, 0, 0)), nullptr);
    ASSERT_NE(allocateParticle(groupOf(0, 0, 1)), nullptr);
    ASSERT_NE(allocateParticle(groupOf(0, 0, 1)), nullptr);
    ASSERT_NE(allocateParticle(groupOf(1, 1, 0)), nullptr);
    EXPECT_EQ(object->countLiveParticles(), 4);

    EXPECT_EQ(object->release(), 0);
    releaseData();
    EXPECT_EQ(system->release(), 0);
}

struct SystemTestDestroyLog : S_EFFECT_OBJECT_DESTROY_LOG {
    // Copies the name into a string, so the log does not depend on how long the caller's text
    // lasts.
    void step(const char* name) override { steps.emplace_back(name); }
    std::vector<std::string> steps;
};

TEST_F(EffectSystemTest, DestroyOrder) {
    CEffectSystem* system = makeSystem();
    ASSERT_NE(system, nullptr);
    EffectSystemTextures textures;
    textures.addRef();
    z64test::EffectDataPlan plan;
    plan.containers.resize(2);
    CEffectObject* object;
    {
        // The object is both made and released inside this scope, since the recording log read at
        // its end has to see its effects go.
        z64test::ScopedRecordingEffects recording;
        object = system->createEffectObject(data(plan), &textures, &heap);
        ASSERT_NE(object, nullptr);
        SystemTestDestroyLog log;
        setEffectObjectDestroyLogForTests(&log);
        const long before = heap.live();
        EXPECT_EQ(object->release(), 0);
        // The hook holds a pointer to the local log, so it is cleared before the log leaves scope.
        setEffectObjectDestroyLogForTests(nullptr);
        // The pair "collision", "release effects" comes once per container. The texture set goes
        // after the effects that draw with it, and the memory goes last because the containers lie
        // in the object's own block.
        const std::vector<std::string> expected = {
            "mesh container",  "unlink",  "collision",   "release effects", "collision",
            "release effects", "texture", "destructors", "memory"};
        EXPECT_EQ(log.steps, expected);
        EXPECT_TRUE(textures.getRefCount() == 1);
        EXPECT_EQ(heap.live(), before - 5);  // the object, two effect arrays, two effects
        EXPECT_EQ(z64test::recordingEffectLog().released.size(), 2u);
    }
    releaseData();
    EXPECT_EQ(system->release(), 0);
}

}  // namespace
}  // namespace mgfx
