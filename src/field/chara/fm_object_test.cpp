// The gimmick model character and the least person: nothing before their resources are loaded,
// the fade in from grey, an object that never moves by its brain, and a person placed from its
// record.
#include "field/chara/fm_object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "event/chara/chara.h"
#include "event/chara/chara_test_support.h"
#include "field/chara/fm_npc.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/script/fm_brain.h"
#include "field/script/fm_brain_npc.h"

namespace fm_object_test {

constexpr std::int32_t kObjectChara = 400;
constexpr std::int32_t kPersonChara = 30;
constexpr std::int32_t kWalk = 48;
constexpr float kDegrees = 0.017453292f;

class FieldObjectTest : public chara_event_test::CharaEventTest {
protected:
    // Gives the character a model package that is still loading; answers the package.
    vantor::VNResourceHandle* loadingModel(Chara& chara) {
        vantor::CharacterResourceSet set;
        // The running number gives each package its own name, so a test can load more than one.
        set.package = package("obj/pending" + std::to_string(serial++), {});
        // The state is set before the character takes the package, so isReady stays false until
        // the test itself marks the package loaded.
        setState(set.package, vantor::RESOURCE_LOADING);
        chara.createModelObject(set);
        return set.package;
    }
};

TEST_F(FieldObjectTest, NothingHappensBeforeTheObjectIsReady) {
    FMObject object(kObjectChara, 0, -1, true);
    ASSERT_NE(object.chara, nullptr);
    EXPECT_EQ(object.brainKind, kBrainKindEvent);
    EXPECT_NE(dynamic_cast<FMBrainEvent*>(object.brain), nullptr);
    vantor::VNResourceHandle* model = loadingModel(*object.chara);
    ASSERT_FALSE(object.isReady());
    // The tween goes from 1 to 0 in one second. Had it run during the three updates of 0.25 s
    // below, alpha would be down to 0.25.
    object.alphaMove.moveTo(0.0f, 1.0f);
    object.chara->setColor({1.0f, 1.0f, 1.0f, 1.0f});
    for (int i = 0; i < 3; ++i) object.update(0.25f);
    EXPECT_EQ(object.activated, 0);
    EXPECT_FLOAT_EQ(object.getAlpha(), 1.0f) << "not even the alpha tween";
    EXPECT_FLOAT_EQ(object.alphaMove.remaining, 1.0f);
    EXPECT_FLOAT_EQ(object.chara->color.w, 1.0f);

    setState(model, vantor::RESOURCE_LOADED);
    ASSERT_TRUE(object.isReady());
    // The first ready frame both activates the object and steps the tween: 1 - 0.25 = 0.75.
    object.update(0.25f);
    EXPECT_EQ(object.activated, 1);
    EXPECT_FLOAT_EQ(object.getAlpha(), 0.75f) << "the tween runs from the ready frame on";
    // The updating mark is raised only inside update, so it must be down again between frames.
    EXPECT_EQ(object.updating, 0);
}

TEST_F(FieldObjectTest, ItFadesInFromGreyUnlessImmediate) {
    // No model is loading here, so the character is ready at once and only the deferral keeps the
    // object inactive until its first update.
    FMObject deferred(kObjectChara, 0, -1, true);
    ASSERT_NE(deferred.chara, nullptr);
    EXPECT_EQ(deferred.activated, 0);
    // The fade lasts 0.2 s, so 0.1 s gives 0.3 + 0.7 * 0.5 = 0.65.
    deferred.update(0.1f);  // ready: activated from grey, half way to white
    EXPECT_EQ(deferred.activated, 1);
    EXPECT_NEAR(deferred.chara->color.x, 0.65f, 1e-4f);
    EXPECT_FLOAT_EQ(deferred.chara->color.w, 1.0f);
    deferred.update(0.1f);
    EXPECT_NEAR(deferred.chara->color.x, 1.0f, 1e-4f);

    FMObject immediate(kObjectChara + 1, 0, -1, false);
    ASSERT_NE(immediate.chara, nullptr);
    EXPECT_EQ(immediate.activated, 1) << "activated in its constructor";
    // The constructor's activation takes the immediate way, which sets no colour and starts no
    // curve; white is simply the colour left alone.
    EXPECT_FALSE(immediate.chara->colorCurve.isRunning());
    immediate.update(0.1f);
    EXPECT_FLOAT_EQ(immediate.chara->color.x, 1.0f);
}

TEST_F(FieldObjectTest, ItNeverMovesByItsBrain) {
    FMObject object(kObjectChara, 0, -1, false);
    ASSERT_NE(object.brain, nullptr);
    object.setPosition({10.0f, 0.0f, 0.0f, 0.0f});
    // The command is stored in the brain, but update never steps the brain, so it stays pending.
    object.brain->movePosition({500.0f, 0.0f, 0.0f, 0.0f}, 100.0f);
    // Half a second of frames, enough for a stepped path to show some movement.
    for (int i = 0; i < 30; ++i) object.update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(object.getPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(object.getBrainPosition().x, 10.0f) << "the path does not advance";
    EXPECT_TRUE(object.brain->isMovePosition());

    // The position commands still place it.
    EventCommand place;
    // The sixth and the eighth word come out as x 70 and z 80. The dispatch places the object by
    // itself, with a time step of 0 and no update in between.
    for (std::int32_t w : {0x73000004, kObjectChara, 0, 0, 0, 70, 0, 80}) place.push_back(w);
    EXPECT_TRUE(object.eventDispatchContinue(0.0f, place));
    EXPECT_FLOAT_EQ(object.getPosition().x, 70.0f);
    EXPECT_FLOAT_EQ(object.getPosition().z, 80.0f);
}

TEST_F(FieldObjectTest, APersonIsPlacedFromItsRecord) {
    // The record is in metres and degrees, the character in hundredths of a metre and radians: 1.5
    // becomes 150 and 90 becomes about 1.5708.
    FieldNpcData record;
    record.posX = 1.5f;
    record.posY = 0.25f;
    record.posZ = -2.0f;
    record.rotationY = 90.0f;
    record.waitMotionTag = kWalk;

    FMNpc person(kPersonChara, -1, kBrainKindNpc, 0, -1, &record);
    ASSERT_NE(person.chara, nullptr);
    EXPECT_EQ(person.activated, 0) << "deferred outside events";
    // One update covers the whole start: the person is activated, takes the record's wait motion
    // and turn, and is half way through the fade.
    person.update(0.1f);  // ready: activated
    EXPECT_EQ(person.activated, 1);
    EXPECT_NE(dynamic_cast<FMBrainNpc*>(person.brain), nullptr);
    EXPECT_EQ(person.motionTag, kWalk);
    EXPECT_NEAR(person.getBrainRotation().y, 90.0f * kDegrees, 1e-5f);
    EXPECT_EQ(person.randomizedFrames, 1);
    EXPECT_NEAR(person.chara->color.x, 0.65f, 1e-4f) << "fading in from grey";

    // Until this call the test checks only the turn and the motion; the position is read from the
    // record here.
    EXPECT_TRUE(person.placeAtSpawn());
    // No collision scene: the record's height stands.
    EXPECT_FLOAT_EQ(person.getPosition().x, 150.0f);
    EXPECT_FLOAT_EQ(person.getPosition().y, 25.0f);
    EXPECT_FLOAT_EQ(person.getPosition().z, -200.0f);

    // With no record there is no wait motion tag to take, so the person falls back to the plain
    // wait motion and has no friend index.
    FMNpc stranger(kPersonChara + 1, -1, kBrainKindNpc, 0, -1, nullptr);
    stranger.update(0.1f);
    EXPECT_EQ(stranger.motionTag, kMotionFWait);
    EXPECT_EQ(stranger.friendIndex, -1);
}

}  // namespace fm_object_test
