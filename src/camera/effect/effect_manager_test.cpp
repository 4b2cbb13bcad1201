// The game's effect manager: handles over the 256 slots (eviction, wrap, stale handles, kept
// slots), creation paths, placement and curves, draw groups and drawing, the lock under two
// threads, and the event scripts' effect commands.
#include "camera/effect/effect_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "camera/camera_event_services.h"
#include "camera/effect/camera_effect_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/model/model_attachment.h"
#include "scene/effect/effect_system.h"
#include "scene/node/engine_node.h"

namespace {

// Frames the seven layer lists have handed to their draw step.
std::uint32_t effectManagerTestDraws() {
    // The counts only accumulate, so tests take the sum before and after a draw and compare the
    // difference. Layers without a list are skipped.
    std::uint32_t draws = 0;
    for (int layer = 0; layer < vantor::kEffectLayerCount; ++layer) {
        if (const mgfx::CDX9EffectDisplayList* list = vantor::getEffectDisplayList(layer))
            draws += list->drawCount();
    }
    return draws;
}

using camera_effect_test::CameraEffectTest;
using camera_effect_test::kPairEffect;
using camera_effect_test::kPlainEffect;
using camera_effect_test::kTimedEffect;
using camera_effect_test::kUnknownEffect;
using camera_effect_test::ScriptedCurve;

constexpr float kEffMgrPi = 3.14159265358979f;

// A model node for attached effects.
class EffMgrAttachment : public mgfx::IModelAttachment {
public:
    // Writes the identity: in a 4x4 array the diagonal sits at 0, 5, 10 and 15, the multiples of
    // 5.
    void getNodeMatrix(std::uint32_t, float* out) override {
        for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    void getNodeInverseMatrix(std::uint32_t, float*) override {}
    void multiplyNodeMatrix(std::uint32_t, float*, const float*) override {}
    void getNodeBindMatrix(std::uint32_t, float*) override {}
    const float* getNodeMatrixPointer(std::uint32_t) override { return nullptr; }
};

// The manager with its handle counter and lock in reach.
class EffMgrProbe : public EffectManager {
public:
    // Lets a test start just before the wrap; counting there from the first handle would take
    // about 2^30 creates.
    void setNextHandle(std::int32_t handle) { m_nextHandle = handle; }
    bool hasLock() const { return m_lock != nullptr; }
    std::int32_t cursor() const { return m_cursor; }
};

class EffectManagerTest : public CameraEffectTest {
protected:
    // The effects go while the effect system and the device still exist.
    // Made once the graphics system exists, so that it has its lock; it goes (with its effects)
    // while the effect system and the device still exist.
    void SetUp() override {
        CameraEffectTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so the failure has to
        // be checked here. The manager then stays null, which TearDown accepts.
        if (HasFatalFailure()) return;
        manager = std::make_unique<EffMgrProbe>();
    }
    void TearDown() override {
        // The reset must come before the base TearDown, since destroying the manager also destroys
        // effects that still use the engine and the device.
        manager.reset();
        CameraEffectTest::TearDown();
    }
    std::int32_t create(int number = kPlainEffect) {
        return manager->createEffect(number, EffectCreateParams());
    }
    // Every container of the effect ends its emission; the next update deletes it.
    static void finish(EffectObject* object) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(object, nullptr);
        object->endEmission();
    }
    std::vector<std::string> renderStates() const {
        std::vector<std::string> out;
        for (const std::string& line : device->getD3DDevice()->callLog()) {
            // rfind with position 0 is a prefix test. It drops the other device calls, so the
            // result holds the render states alone, in call order.
            if (line.rfind("SetRenderState(", 0) == 0) out.push_back(line);
        }
        return out;
    }

    // Effects attached here outlive the test body.
    EffMgrAttachment model;
    vantor::VNEffectNode node;
    // Declared after the model and the node, so that even without TearDown the manager and its
    // attached effects would be destroyed first.
    std::unique_ptr<EffMgrProbe> manager;
};

TEST_F(EffectManagerTest, The257thCreateEvictsTheFirstAndHandlesCountOn) {
    std::vector<std::int32_t> handles;
    // The cursor starts at 0 and advances before each use: the first create takes slot 1, the
    // 255th slot 255, and the 256th wraps round to slot 0.
    for (int i = 0; i < 256; ++i) handles.push_back(create());
    EXPECT_EQ(handles.front(), EffectManager::kFirstHandle);
    EXPECT_EQ(handles.back(), EffectManager::kFirstHandle + 255);
    EXPECT_EQ(manager->countEffects(), 256);
    EXPECT_EQ(manager->findSlot(handles[0]), 1);  // the cursor moves before the first slot
    EXPECT_EQ(manager->findSlot(handles[255]), 0);

    // The cursor stands at 0 and advances to slot 1, which holds the oldest effect. That effect
    // makes way while the handle count simply goes on.
    const std::int32_t next = create();
    EXPECT_EQ(next, EffectManager::kFirstHandle + 256);
    EXPECT_EQ(manager->countEffects(), 256);
    EXPECT_EQ(manager->getEffect(handles[0]), nullptr);
    // The slot is occupied again, but by another handle. A stale handle therefore cannot kill the
    // newcomer.
    EXPECT_FALSE(manager->kill(handles[0]));
    EXPECT_EQ(manager->findSlot(next), 1);
    EXPECT_NE(manager->getEffect(handles[1]), nullptr);
    EXPECT_NE(manager->getEffect(handles[255]), nullptr);

    // The next one evicts the second oldest.
    create();
    EXPECT_EQ(manager->getEffect(handles[1]), nullptr);
    EXPECT_NE(manager->getEffect(handles[2]), nullptr);
    EXPECT_NE(manager->getEffect(next), nullptr);
}

TEST_F(EffectManagerTest, HandlesAfterTheLastRestartAtTheFirst) {
    // 0x7fffffff is the largest 32-bit signed value. Counting past it would overflow, so the
    // counter returns to 0x3fffffff and handles stay positive, leaving -1 free to mean "none".
    manager->setNextHandle(0x7ffffffe);
    EXPECT_EQ(create(), 0x7ffffffe);
    EXPECT_EQ(create(), 0x7fffffff);
    const std::int32_t wrapped = create();
    EXPECT_EQ(wrapped, 0x3fffffff);
    EXPECT_EQ(manager->nextHandle(), 0x40000000);
    // The wrap affects new handles only; an effect made just before it can still be found.
    EXPECT_NE(manager->getEffect(0x7fffffff), nullptr);
    EXPECT_NE(manager->getEffect(wrapped), nullptr);
}

TEST_F(EffectManagerTest, AHandleWhoseEffectTheEngineDeletedAnswersAbsent) {
    const std::int32_t handle = create();
    const std::int32_t other = create();
    const int slot = manager->findSlot(handle);
    ASSERT_GE(slot, 0);
    // The engine deletes the effect during the update, without a call to the manager's kill. The
    // slot's pointer is cleared at once, but its handle stays behind.
    finish(manager->getEffect(handle));
    manager->update(0.1f, nullptr);
    EXPECT_EQ(manager->slots[slot], nullptr);
    EXPECT_EQ(manager->slotHandle(slot), handle);  // until the next look-up

    // This look-up notices the empty slot and resets its handle to -1. The order of these checks
    // matters: asking for the effect earlier would have cleaned the slot before the stale handle
    // was seen.
    EXPECT_EQ(manager->getEffect(handle), nullptr);
    EXPECT_EQ(manager->slotHandle(slot), -1);
    EXPECT_FALSE(manager->kill(handle));
    // Setters ignore an absent handle and getters answer zeros. An emit life of 0 thus also means
    // "no effect", while a live effect without a limit answers -1.
    manager->setPosition(handle, {1.0f, 2.0f, 3.0f, 0.0f});
    const Vector4 p = manager->getPosition(handle);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(manager->getEmitLife(handle), 0.0f);
    EXPECT_FALSE(manager->isMoving(handle));
    EXPECT_NE(manager->getEffect(other), nullptr);
    EXPECT_EQ(manager->countEffects(), 1);
}

TEST_F(EffectManagerTest, KeptSlotsAreSkippedAndWithEverySlotKeptTheLastReachedGoes) {
    std::vector<std::int32_t> handles;
    for (int i = 0; i < 256; ++i) handles.push_back(create());
    // handles[0] sits in slot 1. The next create advances from 0 to 1, finds it kept, and goes on
    // to slot 2, evicting handles[1].
    manager->keepSlot(handles[0]);
    // The oldest is kept: the second oldest goes.
    const std::int32_t a = create();
    EXPECT_NE(manager->getEffect(handles[0]), nullptr);
    EXPECT_EQ(manager->getEffect(handles[1]), nullptr);

    // Marks every slot, including the one just filled, so that the next create finds no slot it
    // may take freely.
    for (int slot = 0; slot < EffectManager::kSlotCount; ++slot)
        manager->keepSlot(manager->slotHandle(slot));
    ASSERT_EQ(manager->findSlot(a), 2);  // a went into slot 2, where the cursor stands
    ASSERT_EQ(manager->cursor(), 2);
    // The search is bounded at one full round: from slot 2 through 3, 255 and 0 back to 2. It then
    // evicts there despite the flag, so a create still succeeds when everything is kept.
    const std::int32_t b = create();
    // All 256 advances find kept slots and end where they began: slot 2, holding a.
    EXPECT_EQ(manager->getEffect(a), nullptr);
    EXPECT_EQ(manager->findSlot(b), 2);
    EXPECT_EQ(manager->countEffects(), 256);
    // Without this new flag, the create of d below would advance from slot 1 to slot 2 and evict b
    // instead of c.
    manager->keepSlot(b);  // the eviction cleared the slot's flag

    // A kill clears the keep flag: the slot is free for eviction again.
    ASSERT_TRUE(manager->kill(handles[0]));
    const std::int32_t c = create();  // fills the freed slot 1
    EXPECT_EQ(manager->findSlot(c), 1);
    EXPECT_NE(manager->getEffect(b), nullptr);
    // The cursor stands at slot 1, now the only slot not kept. A full round comes back to it, so c
    // goes although it is the newest effect.
    const std::int32_t d = create();  // every other slot is kept: slot 1 goes
    EXPECT_EQ(manager->getEffect(c), nullptr);
    EXPECT_EQ(manager->findSlot(d), 1);
    EXPECT_NE(manager->getEffect(b), nullptr);
}

TEST_F(EffectManagerTest, SlotsOutsideTheTableAndAbsentHandlesAreIgnored) {
    const std::int32_t handle = create();
    // -1 and 256 are the nearest values outside 0..255. They must be refused before the slot array
    // is indexed.
    for (int slot : {-1, 256, 1000}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(manager->killSlot(slot));
        EXPECT_EQ(manager->getSlotEffect(slot), nullptr);
        EXPECT_EQ(manager->slotHandle(slot), -1);
    }
    EXPECT_FALSE(manager->killSlot(5));  // empty
    // 0x7000 lies below the first handle, so no create can have returned it; -1 is the value of an
    // empty slot and must not match one.
    for (std::int32_t absent : {-1, 0x7000}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(manager->getEffect(absent), nullptr);
        EXPECT_FALSE(manager->kill(absent));
        manager->setEmitLife(absent, 3.0f);
        manager->stopEmit(absent);
        manager->detach(absent);
        manager->keepSlot(absent);
        manager->applyNow(absent);
        manager->setNoticeTime(absent, 1.0f);
        manager->setPositionMove(absent, new ScriptedCurve());  // taken and deleted
        EXPECT_FALSE(manager->isNoticePending(absent));
        EXPECT_FALSE(manager->isPositionMoving(absent));
    }
    // Still the "no limit" value: setting 3.0 through an absent handle did not reach the one live
    // effect.
    EXPECT_EQ(manager->getEmitLife(handle), -1.0f);
    EXPECT_EQ(manager->countEffects(), 1);
    EXPECT_EQ(manager->getSlotEffect(manager->findSlot(handle)), manager->getEffect(handle));
}

TEST_F(EffectManagerTest, KillsByNumberAllAndSlot) {
    const std::int32_t plain = create();
    const std::int32_t timed = create(kTimedEffect);
    const std::int32_t pair = create(kPairEffect);
    const std::int32_t plain2 = create();
    EXPECT_EQ(manager->findEffectByNumber(kPlainEffect), manager->getEffect(plain));
    EXPECT_EQ(manager->findEffectByNumber(kUnknownEffect), nullptr);

    // Stopping by number ends at the first match, whereas killing by number below removes both
    // plain effects and leaves the timed one and the pair.
    manager->stopEmitByNumber(kPlainEffect);  // the first one only
    EXPECT_EQ(recorded(*firstContainer(manager->getEffect(plain))).stops, 1);
    EXPECT_EQ(recorded(*firstContainer(manager->getEffect(plain2))).stops, 0);

    manager->killByNumber(kPlainEffect);
    EXPECT_EQ(manager->getEffect(plain), nullptr);
    EXPECT_EQ(manager->getEffect(plain2), nullptr);
    EXPECT_EQ(manager->countEffects(), 2);
    EXPECT_TRUE(manager->killSlot(manager->findSlot(timed)));
    EXPECT_EQ(manager->getEffect(timed), nullptr);
    manager->killAll();
    EXPECT_EQ(manager->getEffect(pair), nullptr);
    EXPECT_TRUE(manager->isIdle());
    // An effect number that cannot be created gives -1 and occupies no slot, so the manager
    // remains idle.
    EXPECT_EQ(create(-1), -1);
    EXPECT_TRUE(manager->isIdle());
}

TEST_F(EffectManagerTest, CreateParamsReachTheEngineEffect) {
    // Claimed before the create because an effect without a group of its own joins the first entry
    // of the manager's list at creation.
    manager->claimDefaultGroups();
    EffectCreateParams params;
    params.emissionLimit = 2.5f;
    params.particleLife = 0.75f;
    params.colour[0] = 0.5f;
    params.colour[3] = 0.25f;
    params.extraRotation = {0.0f, 1.0f, 0.0f, 0.0f};
    const std::int32_t handle = manager->createEffect(kPlainEffect, params);
    EffectObject* object = manager->getEffect(handle);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getTimeLimit(), 2.5f);
    EXPECT_EQ(object->getLayer(), 0);  // the first group of the list
    EXPECT_EQ(object->extraRotation.y, 1.0f);
    const mgfx::CEffectContainer* c = firstContainer(object);
    // Parameter 0 carries the particle life, 8 to 10 the colour and 11 the alpha. The same indices
    // are the bit numbers in the sent mask.
    EXPECT_EQ(sentParameter(*c, 0), 0.75f);
    EXPECT_EQ(sentParameter(*c, 8), 0.5f);
    EXPECT_EQ(sentParameter(*c, 11), 0.25f);

    EffectCreateParams plain;
    // A group given in the parameters takes precedence over the manager's list, which would have
    // chosen 0.
    plain.drawGroup = 3;
    EffectObject* second = manager->getEffect(manager->createEffect(kPlainEffect, plain));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getLayer(), 3);
    EXPECT_EQ(second->getTimeLimit(), -1.0f);
    // Fields left at their defaults are not sent at all, so the effect keeps the values it was
    // authored with.
    EXPECT_EQ(sentParameterMask(*firstContainer(second)), 0u);  // nothing sent

    EffectManager bare;  // no groups: the effect joins none
    EffectObject* third = bare.getEffect(bare.createEffect(kPlainEffect, EffectCreateParams()));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getLayer(), -1);
}

TEST_F(EffectManagerTest, CreateAttachedEffectChecksItsOwnerAndConvertsItsPlacement) {
    // The node only refers to the model. Both are fixture members, so they still exist when
    // TearDown destroys the attached effects.
    node.attachment = &model;
    node.nodeIndex = 3;
    const Vector4 position{1.0f, 2.0f, 3.0f, 0.0f};
    // Whole degrees here, unlike the event commands' hundredths: 90 must arrive as pi / 2.
    const Vector4 degrees{90.0f, 180.0f, -45.0f, 0.0f};
    // A zero component stands for scale 1, and each axis is decided separately, so y keeps its 2.
    const Vector4 scale{0.0f, 2.0f, 0.0f, 0.0f};
    const float colour[4] = {0.0f, 0.0f, 0.0f, 0.5f};

    // Three refusals follow: no node, the flag set, and an effect number that is not loaded.
    EXPECT_EQ(manager->createAttachedEffect(nullptr, false, kPlainEffect, 0, 0, position, degrees,
                                            scale, colour, 0),
              -1);
    EXPECT_EQ(manager->createAttachedEffect(&node, true, kPlainEffect, 0, 0, position, degrees,
                                            scale, colour, 0),
              -1);
    EXPECT_EQ(manager->createAttachedEffect(&node, false, kUnknownEffect, 0, 0, position, degrees,
                                            scale, colour, 0),
              -1);
    EXPECT_TRUE(manager->isIdle());
    // A refused create uses up no handle; the counter is still at its first value.
    EXPECT_EQ(manager->nextHandle(), EffectManager::kFirstHandle);

    manager->claimDefaultGroups();
    // Limit 0 and life 0 mean "not given": the limit stays -1 and no life is sent.
    const std::int32_t handle = manager->createAttachedEffect(
        &node, false, kPlainEffect, 0.0f, 0.0f, position, degrees, scale, colour, -3);
    EffectObject* object = manager->getEffect(handle);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getLayer(), -1);  // a negative group joins none, even with a list
    EXPECT_EQ(object->getTimeLimit(), -1.0f);
    EXPECT_EQ(object->getAttachment(), &model);
    EXPECT_EQ(object->getNodeIndex(), 3);
    EXPECT_EQ(object->position.z, 3.0f);
    EXPECT_FLOAT_EQ(object->rotation.x, kEffMgrPi / 2.0f);
    EXPECT_FLOAT_EQ(object->rotation.y, kEffMgrPi);
    EXPECT_FLOAT_EQ(object->rotation.z, -kEffMgrPi / 4.0f);
    EXPECT_EQ(object->scale.x, 1.0f);
    EXPECT_EQ(object->scale.y, 2.0f);
    EXPECT_EQ(object->scale.z, 1.0f);
    const mgfx::CEffectContainer* c = firstContainer(object);
    EXPECT_EQ(sentParameterMask(*c), 1u << 11);  // alpha only; no life, no colour
    EXPECT_EQ(sentParameter(*c, 11), 0.5f);

    // Red alone is non-zero, yet all three colour components are sent, while the zero alpha is
    // not. With the life in bit 0 the mask has bits 0, 8, 9 and 10.
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    object = manager->getEffect(manager->createAttachedEffect(
        &node, false, kPlainEffect, 4.0f, 0.5f, position, degrees, scale, red, 5));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getLayer(), 5);
    EXPECT_EQ(object->getTimeLimit(), 4.0f);
    c = firstContainer(object);
    EXPECT_EQ(sentParameterMask(*c), (1u << 0) | (1u << 8) | (1u << 9) | (1u << 10));
    EXPECT_EQ(sentParameter(*c, 0), 0.5f);
    EXPECT_EQ(sentParameter(*c, 8), 1.0f);
}

TEST_F(EffectManagerTest, CurvesMoveThePlacementAndAnswerTheMotionQueries) {
    const std::int32_t handle = create();
    EXPECT_FALSE(manager->isMoving(handle));
    // The manager owns a curve once it is handed over. These raw pointers only steer it and stay
    // valid until the curve is replaced or its effect goes.
    auto* path = new ScriptedCurve();
    auto* turn = new ScriptedCurve();
    manager->setPositionMove(handle, path);
    manager->setRotationMove(handle, turn);
    EXPECT_FALSE(manager->isMoving(handle));
    // One moving curve of the three is enough for isMoving, while the separate queries tell which
    // one it is.
    turn->setMoving(true);
    EXPECT_TRUE(manager->isMoving(handle));
    EXPECT_TRUE(manager->isRotationMoving(handle));
    EXPECT_FALSE(manager->isPositionMoving(handle));
    EXPECT_FALSE(manager->isScaleMoving(handle));
    turn->setMoving(false);
    auto* size = new ScriptedCurve();
    size->setMoving(true);
    manager->setScaleMove(handle, size);
    EXPECT_TRUE(manager->isScaleMoving(handle));
    EXPECT_TRUE(manager->isMoving(handle));

    manager->setNoticeTime(handle, 0.5f);
    EXPECT_TRUE(manager->isNoticePending(handle));
    EXPECT_EQ(path->getNoticeTime(), 0.5f);
    // Clearing the position curve's notice is enough to end the pending state, although rotation
    // and scale curves are attached as well.
    path->setNotice(false);
    EXPECT_FALSE(manager->isNoticePending(handle));

    // The engine update runs the game object's update: the curve's value becomes the position.
    path->setCurrent({5.0f, 6.0f, 7.0f, 0.0f});
    size->setCurrent({1.0f, 1.0f, 1.0f, 0.0f});
    manager->update(0.2f, nullptr);
    EXPECT_EQ(path->updates, 1);
    EXPECT_EQ(manager->getPosition(handle).y, 6.0f);
    // Elements 12 to 14 of the matrix hold the translation, so 13 is y. The curve's value has
    // reached the engine's container within the same update.
    EXPECT_EQ(firstContainer(manager->getEffect(handle))->localMatrix.m[13], 6.0f);

    // Replacing a curve deletes the old one (the sanitiser sees a leak otherwise).
    manager->setPositionMove(handle, nullptr);
    // From here on path points at a deleted curve, so only the manager may be asked.
    EXPECT_FALSE(manager->isPositionMoving(handle));
}

TEST_F(EffectManagerTest, EmissionDetachAndApplyNow) {
    const std::int32_t handle = create();
    EffectObject* object = manager->getEffect(handle);
    // 0 is a real limit, distinct from the -1 of an effect without one.
    manager->setEmitLife(handle, 0.0f);
    EXPECT_EQ(manager->getEmitLife(handle), 0.0f);
    manager->setEmitLife(handle, 1.5f);
    // Ends the emission in the containers without touching the limit, which is why an event Wait
    // does not finish on a fade-out.
    manager->stopEmit(handle);
    EXPECT_EQ(recorded(*firstContainer(object)).stops, 1);
    EXPECT_EQ(manager->getEmitLife(handle), 1.5f);  // the limit stays

    // The setters only store the placement; applyNow builds the matrix. With no rotation, element
    // 0 is the plain x scale of 2.
    manager->setPosition(handle, {4.0f, 5.0f, 6.0f, 0.0f});
    manager->setScale(handle, {2.0f, 2.0f, 2.0f, 0.0f});
    manager->setRotation(handle, {0.0f, 0.0f, 0.0f, 0.0f});
    manager->applyNow(handle);
    const mgfx::CEffectContainer* c = firstContainer(object);
    EXPECT_EQ(c->localMatrix.m[12], 4.0f);
    EXPECT_EQ(c->localMatrix.m[0], 2.0f);
    // The container is advanced once, but by no time at all: the new placement shows without the
    // effect ageing, so both clocks stay at 0.
    EXPECT_EQ(recorded(*c).advances, 1);  // advanced by 0
    EXPECT_EQ(recorded(*c).advancedTime, 0.0f);
    EXPECT_EQ(c->timer.elapsed, 0.0f);
    EXPECT_EQ(object->getElapsed(), 0.0f);

    node.attachment = &model;
    // A null colour is accepted and means that neither colour nor alpha is given.
    const std::int32_t held = manager->createAttachedEffect(
        &node, false, kPlainEffect, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, nullptr, 0);
    ASSERT_NE(manager->getEffect(held)->getAttachment(), nullptr);
    manager->detach(held);
    EXPECT_EQ(manager->getEffect(held)->getAttachment(), nullptr);
}

TEST_F(EffectManagerTest, SpareGroupsGoFourFiveSixThenNone) {
    // Four managers compete for three spare groups, so the last claim has to fail.
    EffectManager managers[4];
    for (int i = 0; i < 3; ++i) {
        managers[i].claimSpareGroup();
        ASSERT_EQ(managers[i].layerList.size(), 1u);
        EXPECT_EQ(managers[i].layerList[0], 4 + i);
        EXPECT_EQ(managers[i].drawMode(), EffectManager::kDrawSpare);
        EXPECT_EQ(vantor::effectLayerInUse[4 + i], 1);
    }
    // The failed claim still sets the spare draw mode but leaves the list empty. Drawing must then
    // do nothing, down to not touching a render state.
    managers[3].claimSpareGroup();
    EXPECT_TRUE(managers[3].layerList.empty());
    EXPECT_EQ(managers[3].drawMode(), EffectManager::kDrawSpare);
    device->getD3DDevice()->clearCallLog();
    const std::uint32_t draws = effectManagerTestDraws();
    managers[3].draw(device);
    EXPECT_EQ(effectManagerTestDraws(), draws);
    EXPECT_TRUE(renderStates().empty());

    // Releasing frees the group for the next claim.
    managers[1].releaseGroups();
    // managers[1] had claimed second, so its group was 4 + 1 = 5.
    EXPECT_EQ(vantor::effectLayerInUse[5], 0);
    EXPECT_EQ(managers[1].drawMode(), EffectManager::kDrawNone);
    // 4 and 6 are still taken, so the search from 4 upwards ends at the group just released.
    managers[3].claimSpareGroup();
    EXPECT_EQ(managers[3].layerList, std::vector<std::int32_t>{5});

    // The default groups are shared; a release clears them though another manager draws them.
    EffectManager a;
    EffectManager b;
    a.claimDefaultGroups();
    b.claimDefaultGroups();
    EXPECT_EQ(b.layerList, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(b.drawMode(), EffectManager::kDrawDefault);
    for (int g = 0; g < 4; ++g) EXPECT_EQ(vantor::effectLayerInUse[g], 1);
    // The in-use entry is a flag and not a count: two claims and one release leave 0. The other
    // manager's own list is untouched, so it keeps its four groups to draw.
    a.releaseGroups();
    for (int g = 0; g < 4; ++g) EXPECT_EQ(vantor::effectLayerInUse[g], 0);
    EXPECT_EQ(b.layerList.size(), 4u);
    // Groups run from 0 to 6, so 7 and -1 are the nearest values outside and must be refused.
    EXPECT_FALSE(EffectManager::claimGroup(7));
    EXPECT_FALSE(EffectManager::releaseGroup(-1));
}

TEST_F(EffectManagerTest, ADestroyedManagerReleasesItsSpareGroup) {
    {
        // The inner scope ends the manager's life early. Its destructor has to clear the global
        // flag, or group 4 would stay taken for every later manager.
        EffectManager first;
        first.claimSpareGroup();
        EXPECT_EQ(vantor::effectLayerInUse[4], 1);
    }
    EXPECT_EQ(vantor::effectLayerInUse[4], 0);
    EffectManager next;
    next.claimSpareGroup();
    EXPECT_EQ(next.layerList, std::vector<std::int32_t>{4});
}

// Display lists drawn without their submission: the call log keeps the manager's own states.
struct EffectManagerTestQuietDraws {
    EffectManagerTestQuietDraws() {
        // The replacement step reports success without submitting anything, so the frames are
        // still counted but add no render states of their own to the log.
        mgfx::setEffectDisplayListDrawStepForTests(
            [](mgfx::CDX9EffectDisplayList&, const mgfx::CDX9EffectDisplayList::S_FRAME&) {
                return true;
            });
    }
    // The step is a global hook. Removing it in a destructor also covers a test that a failed
    // ASSERT leaves early.
    ~EffectManagerTestQuietDraws() { mgfx::setEffectDisplayListDrawStepForTests(nullptr); }
};

TEST_F(EffectManagerTest, DrawSetsItsStatesDrawsTheGroupsAndRestores) {
    // It needs a name: an unnamed temporary would be destroyed at the end of this statement and
    // the hook removed before the first draw.
    const EffectManagerTestQuietDraws quiet;
    // Depth on, then off, before the draw: between them the four group toggles all show.
    struct Case {
        bool depthBefore;
        std::vector<std::string> depthCalls;
    };
    // State 7 is the depth test, and a call is logged only when the value changes. Groups 0 to 3
    // want off, on, off, on. Starting from on, all four show and the restore is silent. Starting
    // from off, group 0 is silent and the restore to off shows as the last call.
    const Case cases[] = {
        {true,
         {"SetRenderState(7,0)", "SetRenderState(7,1)", "SetRenderState(7,0)",
          "SetRenderState(7,1)"}},
        {false,
         {"SetRenderState(7,1)", "SetRenderState(7,0)", "SetRenderState(7,1)",
          "SetRenderState(7,0)"}},
    };
    manager->claimDefaultGroups();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depthBefore);
        // Each state starts at a value other than the one the draw sets. An equal value would be
        // swallowed by the cache and be missing from the log.
        device->setDepthFunc(7);
        device->setZWriteEnable(true);
        device->setAlphaTestEnable(true);
        mgfx::setAlphaBlendEnableCached(device, 0, false);
        device->setBlendMode(0);
        device->setCullMode(3);
        mgfx::setZEnableCached(device, c.depthBefore);
        // Cleared after the preparation, so that only the draw's own calls are compared.
        device->getD3DDevice()->clearCallLog();
        const std::uint32_t draws = effectManagerTestDraws();
        const std::uint32_t layer3 = vantor::getEffectDisplayList(3)->drawCount();

        manager->draw(device);
        std::vector<std::string> expected = {
            "SetRenderState(23,4)",   // less-or-equal
            "SetRenderState(14,0)",   // no depth writes
            "SetRenderState(15,0)",   // no alpha test
            "SetRenderState(27,1)",   // alpha blending
            "SetRenderState(19,5)",   // blend 0x554400: source alpha,
            "SetRenderState(20,6)",   // inverse source alpha,
            "SetRenderState(207,5)",  // and the same for alpha
            "SetRenderState(208,6)",
            "SetRenderState(22,1)",  // no culling
        };
        expected.insert(expected.end(), c.depthCalls.begin(), c.depthCalls.end());
        expected.push_back("SetRenderState(22,3)");  // culling restored
        // The whole list is compared, which also fixes what is not restored: depth function, depth
        // writes, alpha test and blending stay as the draw left them, and only depth test and
        // culling return to their earlier values.
        EXPECT_EQ(renderStates(), expected);
        // One frame for each of the four default groups; the next check shows that the last of
        // them, 3, got exactly one.
        EXPECT_EQ(effectManagerTestDraws(), draws + 4);
        EXPECT_EQ(vantor::getEffectDisplayList(3)->drawCount(), layer3 + 1);
        EXPECT_EQ(device->getCachedZEnable(), c.depthBefore ? 1 : 0);
        EXPECT_EQ(device->getCachedCullMode(), 3u);
    }

    EffectManager spare;
    spare.claimSpareGroup();
    // Depth starts on so that the spare group's switch to off, and the switch back, both get past
    // the cache.
    mgfx::setZEnableCached(device, true);
    device->setCullMode(2);
    device->getD3DDevice()->clearCallLog();
    const std::uint32_t spareDraws = vantor::getEffectDisplayList(4)->drawCount();
    spare.draw(device);
    const std::vector<std::string> states = renderStates();
    // The indices below count back from the end. With fewer than three entries the unsigned
    // subtraction would wrap, so the test must stop here.
    ASSERT_GE(states.size(), 3u);
    // Only the tail is checked, because states that the earlier draws left in the cache need not
    // be logged again.
    EXPECT_EQ(states[states.size() - 3], "SetRenderState(7,0)");  // the spare group: no depth
    EXPECT_EQ(states[states.size() - 2], "SetRenderState(7,1)");
    EXPECT_EQ(states[states.size() - 1], "SetRenderState(22,2)");
    EXPECT_EQ(vantor::getEffectDisplayList(4)->drawCount(), spareDraws + 1);
}

TEST_F(EffectManagerTest, CreateAndKillFromTwoThreads) {
    // Without the lock the two threads below would race on the slots, so a manager lacking it must
    // end the test before they start.
    ASSERT_TRUE(manager->hasLock());
    for (int i = 0; i < 256; ++i) create();  // full: every create now evicts or refills
    // Passes the newest handle to the other thread; -1 means that none has been published yet.
    std::atomic<std::int32_t> latest{-1};
    std::atomic<bool> done{false};
    std::thread killer([&] {
        int slot = 0;
        while (!done.load()) {
            const std::int32_t handle = latest.load();
            // The handle may have been evicted or killed since it was read. That is intended: a
            // kill of a stale handle has to fail quietly while creates are running.
            if (handle != -1) manager->kill(handle);
            manager->killSlot(slot);
            // 7 and 256 share no factor, so the steps reach every slot before repeating: 0, 7, up
            // to 252, then 259 % 256 = 3, and so on.
            slot = (slot + 7) % EffectManager::kSlotCount;
        }
    });
    for (int i = 0; i < 400; ++i) {
        latest.store(create(i % 2 == 0 ? kPlainEffect : kPairEffect));
    }
    // Must be set before the join, since the other thread loops until it sees the flag.
    done.store(true);
    killer.join();
    EXPECT_LE(manager->countEffects(), EffectManager::kSlotCount);
    // 256 creates to fill the table and 400 in the loop make 656. Each create took exactly one
    // handle, whatever was killed meanwhile.
    EXPECT_EQ(manager->nextHandle(), EffectManager::kFirstHandle + 656);
    for (int slot = 0; slot < EffectManager::kSlotCount; ++slot) {
        // Every occupied slot has a handle, every empty one none.
        EXPECT_EQ(manager->getSlotEffect(slot) == nullptr, manager->slotHandle(slot) == -1) << slot;
    }
}

// ---- Event effect commands -------------------------------------------------------------------

constexpr std::int32_t kEffMgrAdd = 0x73000026;
constexpr std::int32_t kEffMgrWait = 0x73000027;
constexpr std::int32_t kEffMgrAddWait = 0x73000028;
constexpr std::int32_t kEffMgrMoveSet = 0x73000029;
constexpr std::int32_t kEffMgrMoveWait = 0x7300002a;
constexpr std::int32_t kEffMgrMoveWaitStop = 0x7300002b;
constexpr std::int32_t kEffMgrPreWait = 0x7300002c;
constexpr std::int32_t kEffMgrStop = 0x7300002d;
constexpr std::int32_t kEffMgrKill = 0x7300002e;
// This code lies apart from the run of the others, so the commands cannot be recognised by a
// simple range.
constexpr std::int32_t kEffMgrFadeOut = 0x73000071;

// The words of a command for character 1: the code, the character, then the arguments.
EventCommand effMgrWords(std::int32_t code, std::initializer_list<std::int32_t> args) {
    EventCommand words;
    words.push_back(code);
    // The tests start reading at word 2, so the character's value has no influence on the result.
    words.push_back(1);
    for (std::int32_t a : args) words.push_back(a);
    return words;
}

// The defaults describe a plain add: scale words of 100 play at 1.0, and the zero limit, life and
// colour leave the effect's own values in force.
struct EffMgrAdd {
    std::int32_t slot = 0;
    std::int32_t skip = 0;
    std::int32_t number = kPlainEffect;
    std::int32_t offset[3] = {0, 0, 0};
    std::int32_t limit = 0;
    std::int32_t life = 0;
    std::int32_t rotation[3] = {0, 0, 0};
    std::int32_t scale[3] = {100, 100, 100};
    std::int32_t colour[4] = {0, 0, 0, 0};
};

EventCommand effMgrAddWords(const EffMgrAdd& a, std::int32_t code = kEffMgrAdd) {
    // The order must match the reads in addEventEffect: slot, skip, number, six position words,
    // limit, life, rotation, scale, colour with alpha, and two words without effect. That is 23
    // arguments, or 25 words with the code and the character.
    return effMgrWords(
        code, {a.slot,        a.skip,        a.number,    0,          0,          0,
               a.offset[0],   a.offset[1],   a.offset[2], a.limit,    a.life,     a.rotation[0],
               a.rotation[1], a.rotation[2], a.scale[0],  a.scale[1], a.scale[2], a.colour[0],
               a.colour[1],   a.colour[2],   a.colour[3], 0,          0});
}

class EffectEventCommandTest : public EffectManagerTest {
protected:
    bool exec(const EventCommand& words) {
        // Skips the code and the character, as the route from the character executors does.
        std::size_t cursor = 2;
        return manager->execEventCommand(words, cursor);
    }
    bool done(const EventCommand& words) { return manager->isEventCommandDone(words, 2); }
    // Returns what the event slot holds afterwards: the new handle, or -1 if the add created
    // nothing.
    std::int32_t add(const EffMgrAdd& a) {
        EXPECT_TRUE(exec(effMgrAddWords(a)));
        return manager->eventSlot(a.slot);
    }
};

TEST_F(EffectEventCommandTest, AnAddReadsItsWordsAndPlacesTheEffectAtOnce) {
    EffMgrAdd a;
    a.slot = 3;
    a.offset[0] = 10;
    a.offset[1] = 20;
    a.offset[2] = 30;
    a.limit = 150;
    a.rotation[1] = 9000;
    a.scale[0] = 0;  // zero scale words play at scale 1
    a.scale[1] = 250;
    a.scale[2] = 0;
    const EventCommand words = effMgrAddWords(a);
    std::size_t cursor = 2;
    EXPECT_TRUE(manager->execEventCommand(words, cursor));
    // All 25 words are consumed, including the two at the end that have no effect.
    EXPECT_EQ(cursor, words.size());
    const std::int32_t handle = manager->eventSlot(3);
    EffectObject* object = manager->getEffect(handle);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getEffectNumber(), kPlainEffect);
    // Limit and scale words are hundredths: 150 becomes 1.5 and the y scale of 250 becomes 2.5.
    // The offset words are taken as whole units, so 10 stays 10.
    EXPECT_FLOAT_EQ(object->getTimeLimit(), 1.5f);
    EXPECT_EQ(object->position.x, 10.0f);
    EXPECT_EQ(object->position.z, 30.0f);
    EXPECT_FLOAT_EQ(object->rotation.y, kEffMgrPi / 2.0f);
    EXPECT_EQ(object->scale.x, 1.0f);
    EXPECT_EQ(object->scale.y, 2.5f);
    EXPECT_EQ(object->scale.z, 1.0f);
    const mgfx::CEffectContainer* c = firstContainer(object);
    EXPECT_EQ(sentParameterMask(*c), 0u);    // no life, and all-zero colours keep the effect's own
    EXPECT_EQ(c->localMatrix.m[12], 10.0f);  // shown this frame
    // Row 0 of a turn by 90 degrees about y is (cos, 0, -sin), that is (0, 0, -1), here at x scale
    // 1. The y row keeps its direction and shows just the scale of 2.5.
    EXPECT_NEAR(c->localMatrix.m[2], -1.0f, 1e-6f);  // a quarter turn about y
    EXPECT_EQ(c->localMatrix.m[1 * 4 + 1], 2.5f);
}

TEST_F(EffectEventCommandTest, ColourWordsBecomeFractionsAndAlphaIsClamped) {
    struct Case {
        std::int32_t colour[4];
        std::uint32_t mask;
        float red;
        float alpha;
    };
    // Alpha 300 is clamped to 255 and sent as 1.0; -20 is clamped to 0, which counts as not given.
    // In the last case green 51 makes all three components go out, red as 0.
    const Case cases[] = {
        {{255, 0, 0, 0}, (1u << 8) | (1u << 9) | (1u << 10), 1.0f, 0.0f},
        {{0, 0, 0, 300}, 1u << 11, 0.0f, 1.0f},
        {{0, 51, 0, -20}, (1u << 8) | (1u << 9) | (1u << 10), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EffMgrAdd a;
        for (int i = 0; i < 4; ++i) a.colour[i] = c.colour[i];
        a.life = 50;
        const mgfx::CEffectContainer* container = firstContainer(manager->getEffect(add(a)));
        ASSERT_NE(container, nullptr);
        // The life word of 50 adds bit 0 to each mask. The mask is needed besides the values,
        // since a parameter that was not sent also reads as 0.
        EXPECT_EQ(sentParameterMask(*container), c.mask | 1u);
        EXPECT_EQ(sentParameter(*container, 0), 0.5f);
        EXPECT_EQ(sentParameter(*container, 8), c.red);
        EXPECT_EQ(sentParameter(*container, 11), c.alpha);
    }
}

TEST_F(EffectEventCommandTest, ASkippedOrUnloadedAddLeavesTheSlotEmptyAndItsWaitDone) {
    EffMgrAdd a;
    a.slot = 7;
    // A real effect first, so that the next add has a handle in the slot to overwrite.
    ASSERT_GE(add(a), 0);
    a.skip = 1;
    EXPECT_EQ(add(a), -1);
    EXPECT_TRUE(done(effMgrWords(kEffMgrWait, {7})));
    a.skip = 0;
    a.number = kUnknownEffect;
    EXPECT_EQ(add(a), -1);
    EXPECT_EQ(manager->countEffects(), 1);  // the first effect stays, unreferenced
}

TEST_F(EffectEventCommandTest, ThePendingRotationIsUsedOnlyOutsideItsDeadBand) {
    struct Case {
        Vector4 pending;
        bool used;
    };
    // The limit is about 0.00119. In the second case 0.0011 lies just inside on both sides; in the
    // third a single component of -0.002 is enough.
    const Case cases[] = {
        {{0.0f, 0.5f, 0.0f, 7.0f}, true},
        {{0.0011f, -0.0011f, 0.001f, 0.0f}, false},
        {{0.0f, 0.0f, -0.002f, 0.0f}, true},
        {{0.0f, 0.0f, 0.0f, 5.0f}, false},  // the fourth value does not count
    };
    for (const Case& c : cases) {
        manager->setPendingRotation(c.pending);
        EffectObject* object = manager->getEffect(add(EffMgrAdd()));
        ASSERT_NE(object, nullptr);
        // When used, the vector is copied whole: the w of 7 arrives too, although it had no say in
        // the decision.
        const Vector4 expected = c.used ? c.pending : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
        EXPECT_EQ(object->extraRotation.y, expected.y);
        EXPECT_EQ(object->extraRotation.z, expected.z);
        EXPECT_EQ(object->extraRotation.w, expected.w);
        // A used rotation is cleared for the next add, and an unused one remains stored as it was.
        const Vector4 left = manager->pendingRotation();
        EXPECT_EQ(left.x, c.used ? 0.0f : c.pending.x);
        EXPECT_EQ(left.y, c.used ? 0.0f : c.pending.y);
        EXPECT_EQ(left.w, c.used ? 0.0f : c.pending.w);
    }
}

TEST_F(EffectEventCommandTest, WaitsOnEmissionMotionAndNotice) {
    const std::int32_t handle = add(EffMgrAdd());
    // Add waits last while the limit is non-zero (none, -1, included).
    EXPECT_FALSE(done(effMgrWords(kEffMgrWait, {0})));
    EXPECT_FALSE(done(effMgrWords(kEffMgrAddWait, {0})));
    // A move set has no wait of its own, so it is done even while the effect lives.
    EXPECT_TRUE(done(effMgrWords(kEffMgrMoveSet, {0})));
    // Without curves the stop wait sets the limit to 0 at once.
    EXPECT_TRUE(done(effMgrWords(kEffMgrMoveWait, {0})));
    EXPECT_TRUE(done(effMgrWords(kEffMgrMoveWaitStop, {0})));
    EXPECT_EQ(manager->getEmitLife(handle), 0.0f);
    // The stop wait before this was only a query, yet it set the limit to 0, and that is what
    // completes the plain wait.
    EXPECT_TRUE(done(effMgrWords(kEffMgrWait, {0})));

    const std::int32_t moving = add(EffMgrAdd{.slot = 1});
    auto* path = new ScriptedCurve();
    path->setMoving(true);
    manager->setPositionMove(moving, path);
    EXPECT_FALSE(done(effMgrWords(kEffMgrMoveWait, {1})));
    EXPECT_FALSE(done(effMgrWords(kEffMgrMoveWaitStop, {1})));
    // As long as the curve moves, polling the stop wait leaves the limit alone; the effect keeps
    // emitting until the motion is over.
    EXPECT_EQ(manager->getEmitLife(moving), -1.0f);
    path->setMoving(false);
    EXPECT_TRUE(done(effMgrWords(kEffMgrMoveWaitStop, {1})));
    EXPECT_EQ(manager->getEmitLife(moving), 0.0f);

    // The command sets the notice time, 50 giving 0.5, although its result is false. The result
    // does not tell whether the command acted.
    EXPECT_FALSE(exec(effMgrWords(kEffMgrPreWait, {1, 50})));
    EXPECT_EQ(path->getNoticeTime(), 0.5f);
    EXPECT_FALSE(done(effMgrWords(kEffMgrPreWait, {1})));
    path->setNotice(false);
    EXPECT_TRUE(done(effMgrWords(kEffMgrPreWait, {1})));

    // Once the effect is gone every wait is done.
    finish(manager->getEffect(moving));
    manager->update(0.1f, nullptr);
    // Must have no effect on the vanished handle. If the limit of 3 were stored anywhere, the
    // emission waits below would not be done.
    manager->setEmitLife(moving, 3.0f);
    for (std::int32_t code : {kEffMgrWait, kEffMgrAddWait, kEffMgrMoveWait, kEffMgrPreWait})
        EXPECT_TRUE(done(effMgrWords(code, {1}))) << std::hex << code;
}

TEST_F(EffectEventCommandTest, StopKillAndFadeOut) {
    const std::int32_t a = add(EffMgrAdd{.slot = 0, .limit = 500});
    const std::int32_t b = add(EffMgrAdd{.slot = 1, .limit = 500});
    const std::int32_t c = add(EffMgrAdd{.slot = 2, .limit = 500});
    EXPECT_FALSE(exec(effMgrWords(kEffMgrStop, {0})));
    EXPECT_EQ(manager->getEmitLife(a), 0.0f);
    // Done through the limit of 0 while the effect still exists; after the kill below the wait is
    // done because the handle finds nothing.
    EXPECT_TRUE(done(effMgrWords(kEffMgrWait, {0})));

    EXPECT_FALSE(exec(effMgrWords(kEffMgrKill, {1})));
    EXPECT_EQ(manager->getEffect(b), nullptr);
    EXPECT_TRUE(done(effMgrWords(kEffMgrWait, {1})));

    EXPECT_FALSE(exec(effMgrWords(kEffMgrFadeOut, {2})));
    EXPECT_EQ(recorded(*firstContainer(manager->getEffect(c))).stops, 1);
    // The limit of 500 hundredths is unchanged, so a plain wait on this slot would still be
    // pending.
    EXPECT_EQ(manager->getEmitLife(c), 5.0f);

    // A slot that holds -1 does nothing.
    const int ended = recorded(*firstContainer(manager->getEffect(c))).stops;
    // Slot 9 was never filled. The extra word is the notice time, which only the pre-wait reads.
    for (std::int32_t code : {kEffMgrStop, kEffMgrKill, kEffMgrFadeOut, kEffMgrPreWait}) {
        EXPECT_FALSE(exec(effMgrWords(code, {9, 100}))) << std::hex << code;
    }
    // The stopped effect still counts, since no update has run to remove it; only the killed one
    // is gone.
    EXPECT_EQ(manager->countEffects(), 2);
    EXPECT_EQ(manager->getEmitLife(c), 5.0f);
    EXPECT_EQ(recorded(*firstContainer(manager->getEffect(c))).stops, ended);
}

TEST_F(EffectEventCommandTest, ResultsByCode) {
    struct Case {
        std::int32_t code;
        bool result;
    };
    // 0x73000025 is just below the first code and 0x73000030 falls in the gap before the fade-out
    // code. The true results hold whether or not an effect is created, since the adds and the move
    // set report the code as handled.
    const Case cases[] = {
        {kEffMgrAdd, true},      {kEffMgrAddWait, true},   {kEffMgrMoveSet, true},
        {kEffMgrWait, false},    {kEffMgrMoveWait, false}, {kEffMgrMoveWaitStop, false},
        {kEffMgrPreWait, false}, {kEffMgrStop, false},     {kEffMgrKill, false},
        {kEffMgrFadeOut, false}, {0x73000030, false},      {0x73000025, false},
        {0x75000002, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.code);
        EXPECT_EQ(exec(effMgrWords(c.code, {0})), c.result);
    }
    EventCommand empty;
    std::size_t cursor = 0;
    EXPECT_FALSE(manager->execEventCommand(empty, cursor));
    EXPECT_TRUE(manager->isEventCommandDone(empty, 0));
}

TEST_F(EffectEventCommandTest, EventSlotsOutsideZeroToFiftyNineAreIgnored) {
    // 60 is the first index past the table, and the smallest integer checks that the range test
    // itself copes with extreme values.
    for (std::int32_t slot : {-1, 60, 1000, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(slot);
        EffMgrAdd a;
        a.slot = slot;
        // The add still returns true and reads its words; only the creation is dropped.
        EXPECT_TRUE(exec(effMgrAddWords(a)));
        EXPECT_EQ(manager->countEffects(), 0);
        EXPECT_EQ(manager->eventSlot(slot), -1);
        for (std::int32_t code :
             {kEffMgrWait, kEffMgrAddWait, kEffMgrMoveWait, kEffMgrMoveWaitStop, kEffMgrPreWait}) {
            EXPECT_TRUE(done(effMgrWords(code, {slot})));
        }
        EXPECT_FALSE(exec(effMgrWords(kEffMgrStop, {slot})));
        // The slot has no effect, so the move set returns before it reads any of the curve words
        // that follow.
        EXPECT_TRUE(exec(effMgrWords(kEffMgrMoveSet, {slot, 4, 0, 0, 100, 0, 0, 0, 4, 100})));
    }
    EXPECT_EQ(manager->eventSlot(59), -1);
    EXPECT_GE(add(EffMgrAdd{.slot = 59}), 0);
}

TEST_F(EffectEventCommandTest, ShortCommandsReadDefaultsAndNeverPastTheLastWord) {
    // Slot 0, no skip, the effect number, and nothing more: origin, scale 1, no limit.
    EventCommand words = effMgrWords(kEffMgrAdd, {0, 0, kPlainEffect});
    std::size_t cursor = 2;
    EXPECT_TRUE(manager->execEventCommand(words, cursor));
    // Reads past the end give 0 and leave the cursor at the size. Zero is the "not given" value
    // for the optional words, so a short add behaves like one with its defaults.
    EXPECT_EQ(cursor, words.size());
    EffectObject* object = manager->getEffect(manager->eventSlot(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->scale.x, 1.0f);
    EXPECT_EQ(object->getTimeLimit(), -1.0f);
    EXPECT_EQ(object->position.x, 0.0f);

    // Every prefix of every command, from every cursor, stays inside the words.
    const EventCommand full = effMgrAddWords(EffMgrAdd{.slot = 4});
    for (std::int32_t code : {kEffMgrAdd, kEffMgrAddWait, kEffMgrMoveSet, kEffMgrWait,
                              kEffMgrPreWait, kEffMgrStop, kEffMgrKill, kEffMgrFadeOut}) {
        // Starts at 1 because the code is written into word 0 of every prefix; the empty command
        // is tested on its own above.
        for (std::size_t n = 1; n <= full.size(); ++n) {
            EventCommand prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            prefix[0] = code;
            // Runs to n + 1 to cover a cursor at the end and one already beyond it.
            for (std::size_t start = 0; start <= n + 1; ++start) {
                std::size_t c = start;
                manager->execEventCommand(prefix, c);
                // A cursor inside the words stops at n at the latest, and one that starts beyond
                // stays put: with n = 3 and start = 4 it remains 4.
                EXPECT_LE(c, std::max(start, n));
                manager->isEventCommandDone(prefix, start);
            }
        }
    }
}

TEST_F(EffectEventCommandTest, MoveSetStartsACurveAtTheEffectAndAnUnknownKindRemovesIt) {
    EffMgrAdd a;
    a.offset[0] = 20;
    const std::int32_t handle = add(a);
    // End position (kind, target, point, offset 120, 0, 0), look none, kind 4 over 1 s, rate 0.
    const EventCommand move = effMgrWords(kEffMgrMoveSet, {0, 0, 0, 0, 120, 0, 0, 0, 4, 100, 0});
    std::size_t cursor = 2;
    EXPECT_TRUE(manager->execEventCommand(move, cursor));
    // The slot, six position words, the look word, the kind, the time and the rate are 11
    // arguments, and none may be left over.
    EXPECT_EQ(cursor, move.size());
    EXPECT_TRUE(manager->isPositionMoving(handle));
    EXPECT_FALSE(done(effMgrWords(kEffMgrMoveWait, {0})));
    manager->update(0.5f, nullptr);
    // The curve starts at the effect's own x of 20. Half of the 1 s has passed, so x is 20 + 0.5 *
    // 100 = 70.
    EXPECT_NEAR(manager->getPosition(handle).x, 70.0f, 1e-3f);  // halfway from 20 to 120

    // Kind 7 is outside 0..4, so no curve is built and the null result replaces the running one.
    // The move wait then finds no motion and is done.
    const EventCommand unknown = effMgrWords(kEffMgrMoveSet, {0, 0, 0, 0, 0, 0, 0, 0, 7});
    EXPECT_TRUE(exec(unknown));
    EXPECT_FALSE(manager->isPositionMoving(handle));
    EXPECT_EQ(manager->getEffect(handle)->positionMove.getMoveData(), nullptr);
    EXPECT_TRUE(done(effMgrWords(kEffMgrMoveWait, {0})));
}

// Event positions come through the installed event services.
class EffMgrTargets : public CameraEventServices {
public:
    // Knows a single target, kind 2 with number 8, and refuses everything else, so a wrongly read
    // kind or target word would make the test fail.
    bool resolveEventTarget(std::int32_t kind, std::int32_t target, std::int32_t, Vector4& position,
                            float& heading) override {
        if (kind != 2 || target != 8) return false;
        position = {100.0f, 0.0f, -50.0f, 0.0f};
        heading = 1.0f;
        return true;
    }
};

TEST_F(EffectEventCommandTest, AddPositionsResolveTheirTargetThroughTheEventServices) {
    EffMgrTargets targets;
    // Declared after targets and so destroyed before it; the object it was given outlives it.
    ScopedCameraEventServices scope(&targets);
    EventCommand words = effMgrAddWords(EffMgrAdd{.offset = {1, 2, 3}});
    // Code, character, slot, skip and number fill words 0 to 4, so the position's kind is word 5
    // and its target word 6.
    words[5] = 2;  // kind
    words[6] = 8;  // target
    EXPECT_TRUE(exec(words));
    const Vector4 p = manager->getPosition(manager->eventSlot(0));
    // Target plus offset: 100 + 1, 0 + 2 and -50 + 3. The reported heading of 1 does not turn the
    // offset.
    EXPECT_EQ(p.x, 101.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, -47.0f);
}

}  // namespace
