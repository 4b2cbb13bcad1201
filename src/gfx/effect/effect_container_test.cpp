// Effect containers: loading their effects, timing, the finished test, node matrices, draw
// registration and the messages they broadcast.
#include "gfx/effect/effect_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "gfx/effect/effect_data.h"
#include "gfx/effect/particle/effect_value.h"
#include "system/mgfx/streams.h"
#include "testing/effect_data_writer.h"
#include "testing/failing_allocator.h"
#include "testing/recording_attachment.h"
#include "testing/recording_effect.h"

namespace mgfx {
namespace {

using z64test::RecordingEffect;

// Effect data of the plan, loaded; the test keeps it alive while its containers play.
class EffectContainerTest : public ::testing::Test {
protected:
    // Containers go first, because they hand their effects back to the allocator while the data
    // they were loaded from still exists. With both gone nothing may remain allocated, so each
    // test in this fixture also checks for leaks.
    void TearDown() override {
        containers.clear();
        for (CEffectData* data : loaded) data->release();
        EXPECT_EQ(effects.live(), 0);
    }
    // Container 0 of the plan, loaded with recording effects; null when its loader failed.
    CEffectContainer* load(const z64test::EffectDataPlan& plan, bool* failed = nullptr) {
        // These bytes die when load returns, while the data and the container live on, so nothing
        // a test uses later may point into them.
        const std::vector<std::uint8_t> bytes = z64test::effectData(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CEffectData* data = loadEffectData(&stream, &effects);
        EXPECT_NE(data, nullptr);
        if (data == nullptr) return nullptr;
        loaded.push_back(data);
        containers.push_back(std::make_unique<CEffectContainer>());
        CEffectContainer* c = containers.back().get();
        // A failed container load still returns the container and reports through failed, so a
        // test can count the effects made before the failure. Null comes back only when the data
        // itself did not load.
        const bool ok =
            c->loadFromMemory(data->getContainerRecord(0), &effects, nullptr) != nullptr;
        if (failed != nullptr) *failed = !ok;
        return c;
    }
    CEffectContainer* loadTimer(const z64test::EffectTimerPlan& timer, std::size_t count = 1) {
        return load(z64test::effectDataOfTimer(timer, count));
    }
    // Constness is dropped because tests change the effect they look up, for example with stop()
    // or setFlags().
    static RecordingEffect* effect(CEffectContainer* c, std::uint32_t i) {
        return const_cast<RecordingEffect*>(z64test::recordingEffect(*c, i));
    }

    // Members are destroyed in reverse order, so the containers go before the allocator their
    // effects came from, and the recording scope ends last.
    z64test::ScopedRecordingEffects recording;
    z64test::FailingAllocator effects;
    std::vector<CEffectData*> loaded;
    std::vector<std::unique_ptr<CEffectContainer>> containers;
};

TEST_F(EffectContainerTest, ConstructedEmptyActiveAndDrawable) {
    CEffectContainer c;
    EXPECT_EQ(c.parent, nullptr);
    EXPECT_EQ(c.nodeBase, 0);
    EXPECT_EQ(c.timer.elapsed, 0.0f);
    EXPECT_EQ(c.timer.startDelay, 0.0f);
    // A negative duration sets no time limit; isFinished then goes by the activity of the effects.
    EXPECT_EQ(c.timer.duration, -1.0f);
    EXPECT_EQ(c.timer.flags, S_EFFECT_TIMER::kActive);
    EXPECT_EQ(c.drawFlags, 3u);
    EXPECT_EQ(c.getEffectCount(), 0u);
    // Slot 0 holds the container itself from construction on, and loading or cloning sets it
    // again. The other slots stay null until someone fills them.
    EXPECT_EQ(c.getContext(0), &c);
    for (std::uint32_t i = 1; i < CEffectContainer::kContextCount; ++i)
        EXPECT_EQ(c.getContext(i), nullptr);
    // An index one past the last slot answers null instead of reading beyond the array.
    EXPECT_EQ(c.getContext(CEffectContainer::kContextCount), nullptr);
}

TEST_F(EffectContainerTest, LoadsMatrixTimerAndEffectsInRecordOrder) {
    z64test::EffectDataPlan plan;
    plan.containers[0].matrix[14] = 7.0f;
    plan.containers[0].timer = {0.25f, 0.5f, 2.0f, 1};
    plan.containers[0].effects.resize(3);
    plan.containers[0].effects[1].block.resize(100, 0);  // a longer kind block
    // The block starts with its own size as a 32-bit word, low byte first. It has to match the 100
    // bytes, since the loader steps over the block by this number to reach the third effect.
    plan.containers[0].effects[1].block[0] = 100;
    plan.containers[0].effects[2].timer.duration = 9.0f;
    CEffectContainer* c = load(plan);
    ASSERT_EQ(c->getEffectCount(), 3u);
    EXPECT_EQ(c->localMatrix.m[14], 7.0f);
    EXPECT_EQ(c->timer.elapsed, 0.25f);
    EXPECT_EQ(c->timer.startDelay, 0.5f);
    EXPECT_EQ(c->timer.duration, 2.0f);
    EXPECT_EQ(effect(c, 1)->kindBlockBytes, 100u);
    EXPECT_EQ(effect(c, 2)->timer().duration, 9.0f);  // the cursor walked past the long block
    EXPECT_EQ(effect(c, 0)->owner(), c);
    EXPECT_EQ(effects.live(), 1 + 4);  // the data, three effects and the array
    // Releasing returns four allocations, the three effects and their array, so of the five live
    // ones only the data's remains.
    c->releaseEffects();
    EXPECT_EQ(c->getEffectCount(), 0u);
    EXPECT_EQ(effects.live(), 1);
}

TEST_F(EffectContainerTest, AFailedEffectKeepsThoseMadeAndAFailedArrayKeepsNone) {
    z64test::EffectDataPlan plan;
    plan.containers[0].effects.resize(3);
    // Loading stops at this third effect, and the two made before it stay in the container until
    // it is released.
    plan.containers[0].effects[2].kind = 2;
    bool failed = false;
    CEffectContainer* c = load(plan, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(c->getEffectCount(), 2u);

    z64test::EffectDataPlan two = z64test::effectDataOfTimer({}, 2);
    // failAt takes a request number counted from zero. From the current count, +0 is the data, +1
    // the array, +2 the first effect and +3 the second, so exactly one effect gets made.
    effects.failAt(effects.requests() + 3);  // the data, the array, an effect: the second fails
    c = load(two, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(c->getEffectCount(), 1u);
    effects.failAt(effects.requests() + 1);  // the array itself
    c = load(two, &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(c->getEffectCount(), 0u);
    EXPECT_EQ(c->getEffect(0), nullptr);
    // No request has the number -1, so allocations succeed again from here on.
    effects.failAt(-1);
    containers.clear();
}

TEST_F(EffectContainerTest, AdvancesEffectsOnlyOnceTheDelayHasPassed) {
    CEffectContainer* c = loadTimer({0.0f, 0.5f, 2.0f, 1});
    // Frames of 0.25 s: elapsed 0.25, 0.5, ... 2.25.
    const int advancedAfter[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The delay is part of the duration: the end comes at elapsed 2.0 (frame 7), not at 0.5 + 2.0.
    // Both limits are inclusive, as the first advance falls on elapsed 0.5 exactly. Multiples of
    // 0.25 are exact in binary, so these comparisons carry no rounding.
    const bool finishedAfter[] = {false, false, false, false, false, false, false, true, true};
    for (int frame = 0; frame < 9; ++frame) {
        SCOPED_TRACE(frame);
        c->advance(0.25f);
        // The count still rises in frames 7 and 8: being finished does not stop a container from
        // advancing its effects. Whoever plays it has to act on isFinished.
        EXPECT_EQ(effect(c, 0)->advances, advancedAfter[frame]);
        EXPECT_EQ(c->isFinished(), finishedAfter[frame]);
    }
    EXPECT_EQ(c->timer.elapsed, 2.25f);  // keeps growing past the duration
    EXPECT_NE(c->timer.flags & S_EFFECT_TIMER::kRunning, 0u);
}

TEST_F(EffectContainerTest, FinishedByActivityWhenTheDurationIsNegative) {
    CEffectContainer* c = loadTimer({0.0f, 0.0f, -1.0f, 1}, 2);
    EXPECT_FALSE(c->isFinished());  // both active until stopped
    // One effect still active is enough to keep the container unfinished.
    effect(c, 0)->stop();
    EXPECT_FALSE(c->isFinished());
    c->stop();
    EXPECT_TRUE(c->isFinished());

    // Effects whose active bit is clear count as finished whatever they answer.
    CEffectContainer* quiet = loadTimer({0.0f, 0.0f, -1.0f, 1}, 2);
    for (std::uint32_t i = 0; i < 2; ++i) effect(quiet, i)->setFlags(0);
    EXPECT_TRUE(quiet->isFinished());

    // An inactive container is finished and does not advance.
    CEffectContainer* off = loadTimer({0.0f, 0.0f, 5.0f, 0});
    off->advance(1.0f);
    EXPECT_TRUE(off->isFinished());
    EXPECT_EQ(off->timer.elapsed, 0.0f);
    EXPECT_EQ(effect(off, 0)->advances, 0);
}

TEST_F(EffectContainerTest, ActiveStartStopMeshAndPendingStepsReachEveryEffect) {
    CEffectContainer* c = loadTimer({}, 2);
    c->setActive(false);
    EXPECT_EQ(c->timer.flags & S_EFFECT_TIMER::kActive, 0u);
    for (std::uint32_t i = 0; i < 2; ++i) EXPECT_EQ(effect(c, i)->flags() & 1u, 0u);
    // start also undoes the setActive(false) above, for the container's timer and for the effects,
    // and hands its argument to each effect as a burst.
    c->start(1.5f);
    EXPECT_NE(c->timer.flags & S_EFFECT_TIMER::kActive, 0u);
    // The mesh container is only compared by address and never used as one, so any non-null
    // pointer will do.
    auto* mesh = reinterpret_cast<CEffectMeshContainer*>(&effects);
    c->setMeshContainer(mesh);
    c->runPendingSteps();
    c->stop();
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(effect(c, i)->flags() & 1u, 1u);
        EXPECT_EQ(effect(c, i)->bursts, std::vector<float>{1.5f});
        EXPECT_EQ(effect(c, i)->meshContainer, mesh);
        EXPECT_EQ(effect(c, i)->pendingStepRuns, 1);
        EXPECT_EQ(effect(c, i)->stops, 1);
    }
    EXPECT_FALSE(c->isCollisionEnabled());  // no effect has particle managers that ask
}

TEST_F(EffectContainerTest, NodeMatricesFollowTheParentAtNodePlusBase) {
    CEffectContainer* c = loadTimer({});
    // Rows are stored one after another with the translation in elements 12 to 14: this scales by
    // 2 and then moves by (1, 2, 3).
    const Matrix4 local{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}};
    c->localMatrix = local;
    float out[16];
    // Without a parent the node index has no influence; the answer is the local matrix whatever
    // node is asked for.
    c->getNodeMatrix(4, out);
    EXPECT_EQ(0, std::memcmp(out, local.m, sizeof out));
    EXPECT_EQ(c->getNodeMatrixPointer(4), c->localMatrix.m);

    z64test::RecordingAttachment model;
    const Matrix4 world{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}};
    model.setNode(7, world);
    c->parent = &model;
    c->nodeBase = 3;
    // With a parent the node's matrix is a product that is stored nowhere, so there is no address
    // to give. Callers that get null must use getNodeMatrix with their own buffer.
    EXPECT_EQ(c->getNodeMatrixPointer(4), nullptr);
    c->getNodeMatrix(4, out);
    ASSERT_FALSE(model.asked.empty());
    // The parent is asked for node 4 plus base 3.
    EXPECT_EQ(model.asked.back(), 7u);
    float expected[16];
    // The local translation (1, 2, 3) is turned by the world rotation into (-2, 1, 3) and then
    // moved by (10, 20, 30), so elements 12 to 14 hold (8, 21, 33). The opposite order would give
    // other numbers.
    multiplyMatrix(expected, local.m, world.m);  // local first
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    c->getNodeBindMatrix(4, out);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;

    float inverse[16], product[16];
    c->getNodeInverseMatrix(4, inverse);
    multiplyMatrix(product, expected, inverse);
    // Indices divisible by 5 (0, 5, 10, 15) are the diagonal, so the product is compared with the
    // identity, within a tolerance for the rounding of the inversion.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;

    const Matrix4 in{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}};
    // The given matrix applies before the node's: its shift of 5 along x is scaled to 10 and
    // rotated onto y, which moves the translation from (8, 21, 33) to (8, 31, 33).
    c->multiplyNodeMatrix(4, out, in.m);
    float inTimesWorld[16];
    multiplyMatrix(inTimesWorld, in.m, expected);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], inTimesWorld[i]) << i;
}

TEST_F(EffectContainerTest, RegistersDrawsOnlyWhileRunningAndDrawable) {
    CEffectContainer* c = loadTimer({0.0f, 0.5f, -1.0f, 1});
    c->registerDraws(nullptr, nullptr);
    EXPECT_EQ(effect(c, 0)->draws, 0);  // before the delay
    // Reaching the delay exactly is enough to set the timer running, and so to let draws through.
    c->advance(0.5f);
    c->registerDraws(nullptr, nullptr);
    EXPECT_EQ(effect(c, 0)->draws, 1);
    c->drawFlags = 0;
    c->registerDraws(nullptr, nullptr);
    EXPECT_EQ(effect(c, 0)->draws, 1);
    // The unchecked entry ignores drawFlags, which are still 0 here.
    c->registerDrawsUnchecked(nullptr, nullptr);
    EXPECT_EQ(effect(c, 0)->draws, 2);
}

TEST_F(EffectContainerTest, FloatParametersCarryTheirIdsAndOthersSendNothing) {
    CEffectContainer* c = loadTimer({});
    // The first two ids are swapped; from index 2 on the id is the index plus 3, up to 14 for
    // index 11.
    const std::uint32_t ids[12] = {4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (std::uint32_t index = 0; index < 12; ++index) c->setFloatParameter(index, 0.5f * index);
    // Indices past the table are dropped, which the count of exactly twelve messages confirms.
    c->setFloatParameter(12, 1.0f);
    c->setFloatParameter(0xFFFFFFFFu, 1.0f);
    // A reference, not a copy, so the two collision messages sent further down show up in it as
    // well.
    const std::vector<RecordingEffect::Message>& sent = effect(c, 0)->messages;
    ASSERT_EQ(sent.size(), 12u);
    for (std::uint32_t index = 0; index < 12; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(sent[index].code, 0xFFFF9106u);
        EXPECT_EQ(sent[index].id, ids[index]);
        EXPECT_EQ(sent[index].format, 0x10004u);
        EXPECT_EQ(sent[index].value(), 0.5f * index);
    }

    int object = 0;
    c->setCollision(&object);
    // Null is sent on like any other object, so effects hear that the collision object is gone.
    c->setCollision(nullptr);
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ(sent[12].code, 0xFFFF950Au);
    EXPECT_EQ(sent[12].bits, 0u);  // selector 0
    EXPECT_EQ(sent[12].object, &object);
    EXPECT_EQ(sent[13].object, nullptr);
}

// Logs (effect, parameter id) of every message into one list shared by all effects.
std::vector<std::pair<const void*, std::uint32_t>> g_messageOrder;

// A recording effect keeps its own messages and cannot show how those of two effects interleave,
// so this minimal effect writes to the shared list instead.
class OrderEffect : public CEffect {
public:
    explicit OrderEffect(CEffectContainer* owner) : CEffect(kEffectKindParticle, owner) {}
    void setMeshContainer(CEffectMeshContainer*) override {}
    bool isActive() override { return false; }
    CEffect* clone(CEffectContainer*, IMemoryAllocator*, S_PARTICLE_BLOCK*) override {
        return nullptr;
    }
    void release() override {
        // The allocator is copied out first because the member no longer exists once the
        // destructor has run. Placement new in fromMemory is what makes the explicit destructor
        // call and the separate free necessary.
        IMemoryAllocator* owner = m_allocator;
        this->~OrderEffect();
        owner->free(this);
    }
    std::int32_t sendMessage(std::uint32_t, std::uintptr_t value, std::uintptr_t) override {
        // The value is read as a pointer to a parameter record, so this effect must only be sent
        // messages that carry one.
        g_messageOrder.emplace_back(this, reinterpret_cast<const S_EFFECT_VALUE*>(value)->id);
        return 0;
    }
    static CEffect* fromMemory(const std::uint8_t** cursor, IMemoryAllocator* allocator,
                               CEffectContainer* owner, S_PARTICLE_BLOCK* heap) {
        constexpr S_ALLOCATION_INFO info{9, 0};
        void* memory = allocator->allocateAligned(sizeof(OrderEffect), alignof(OrderEffect), &info);
        auto* effect = new (memory) OrderEffect(owner);
        // What comes back is the start of the kind block, whose leading size word counts itself.
        // Adding it leaves the cursor on the next effect, without which the second effect would be
        // read from the wrong place.
        const std::uint8_t* at = effect->loadFromMemory(*cursor, allocator, heap);
        std::uint32_t size = 0;
        std::memcpy(&size, at, 4);
        *cursor = at + size;
        return effect;
    }
};

TEST_F(EffectContainerTest, HaltSendsTwoThenTwentyOneToEachEffectBeforeTheNext) {
    const S_EFFECT_KIND_CREATORS order{&OrderEffect::fromMemory, nullptr};
    // The creators must be set before loading, since that is when the effects are made.
    setEffectKindCreatorsForTests(&order);
    CEffectContainer* c = loadTimer({}, 2);
    ASSERT_EQ(c->getEffectCount(), 2u);
    g_messageOrder.clear();
    c->haltEmission();
    const std::vector<std::pair<const void*, std::uint32_t>> expected = {
        {c->getEffect(0), 2}, {c->getEffect(0), 21}, {c->getEffect(1), 2}, {c->getEffect(1), 21}};
    EXPECT_EQ(g_messageOrder, expected);
    containers.clear();
    // The recording creators go back in, so the replacement does not outlast this test.
    setEffectKindCreatorsForTests(&z64test::kRecordingEffectCreators);
}

}  // namespace
}  // namespace mgfx
