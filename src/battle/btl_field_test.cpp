// The battle field: the table, numbers outside it, a field with and without its stage contents,
// presets, the weather and placed effects, brighten and dim with the colour.
#include "battle/btl_field.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "battle/btl_field_table.h"
#include "battle/btl_field_test_support.h"
#include "system/files/file_faults.h"

namespace btl_field_test {
namespace {

// Checks the compiled table against the map information, then follows battle fields from creation
// to destruction. The fixture owns the current field, and make builds it with a chosen number and
// preset; results are read from the field, from the scene it lights and from the effects it
// spawns. What is set up before make decides the case: with the stage registered the field is
// complete, without it the stage is absent, and without the map table nothing that depends on the
// map name exists. Handles and pointers needed after the field is gone are taken before it is
// reset.
TEST(BtlFieldTable, ThirtyTwoRowsOnTheBattleStages) {
    FMDataInfomation table;
    table.load();
    for (std::int32_t n = 0; n < kBtlFieldCount; ++n) {
        const BtlFieldRow* row = btlFieldRow(n);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->mapIndex, 100 + n);
        EXPECT_EQ(row->first, 273);
        EXPECT_EQ(row->second, 173);
        char name[16];
        std::snprintf(name, sizeof name, "BF_POINT%02d", static_cast<int>(n));
        ASSERT_NE(table.getMapEntry(row->mapIndex), nullptr);
        EXPECT_STREQ(table.getMapEntry(row->mapIndex)->name, name);
    }
    EXPECT_EQ(btlFieldRow(-1), nullptr);
    EXPECT_EQ(btlFieldRow(32), nullptr);
    EXPECT_EQ(table.getMapInfo(20)->battleStage, kField) << "map 20 fights on BF_POINT02";
}

TEST_F(BtlFieldTest, NumbersOutsideTheTableGiveNoField) {
    // The values just outside both ends, plus one far away. A refused number yields null, so
    // callers have to test the result before using it.
    for (std::int32_t number : {-1, 32, 1000}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(BtlField::create(links(), number, kDayClear), nullptr);
    }
}

TEST_F(BtlFieldTest, AFieldOfTheTableWithItsStage) {
    registerStage();
    writeSettings("<battle_field/>");
    BtlField* f = make(kField, kDayClear);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->pollLoaded());
    EXPECT_EQ(f->number(), kField);
    EXPECT_EQ(f->mapIndex(), kMap);
    EXPECT_EQ(f->mapName(), kStageName);
    EXPECT_EQ(f->firstValue(), 273);
    EXPECT_EQ(f->secondValue(), 173);
    ASSERT_NE(f->stage(), nullptr);
    EXPECT_TRUE(f->stage()->isLoaded());
    ASSERT_NE(f->skySphere(), nullptr);
    EXPECT_EQ(f->skySphere()->layerCharacters[0].size(), 1u);
    EXPECT_NE(f->presets(), nullptr);
    EXPECT_NE(f->placements(), nullptr);
    expectVector(f->color(), 1, 1, 1, 1);
    EXPECT_TRUE(f->update(1.0f / 60.0f));

    // Gone with its stage parts, its sky and its effects; the scene forgets the stage.
    scene().fieldStage = f->stage();
    // Using at(0) makes an empty placement list fail with an exception instead of undefined
    // behaviour.
    const std::int32_t placed = f->placements()->handles().at(0);
    ASSERT_NE(effect(placed), nullptr);
    EXPECT_FALSE(scene().renderLists[0].empty());
    // From here on f is dangling, so the remaining checks go through the scene alone. The scene's
    // stage pointer was set by hand above to show that destroying the field clears it.
    field.reset();
    EXPECT_EQ(scene().fieldStage, nullptr);
    EXPECT_TRUE(scene().renderLists[0].empty());
}

TEST_F(BtlFieldTest, AMissingMapRowGivesAFieldWithoutStageContents) {
    registerStage();
    // This camera element is there to be ignored: a field that read the file would show a
    // direction other than zero further down.
    writeSettings(R"(<battle_field><camera dir="10,0,0"/></battle_field>)");
    // Dropping the map table before make leaves the field with its number and its two values, but
    // with no map name to load anything by.
    table.reset();
    vantor::clearLastFileFault();
    BtlField* f = make(kField, kDayRain);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->pollLoaded());
    EXPECT_TRUE(f->mapName().empty());
    EXPECT_EQ(f->stage(), nullptr);
    EXPECT_EQ(f->skySphere(), nullptr);
    EXPECT_EQ(f->presets(), nullptr);
    EXPECT_EQ(f->placements(), nullptr);
    EXPECT_EQ(f->firstValue(), 273) << "the table row stays";
    // The rain preset would normally spawn a weather effect; without the stage contents the call
    // has to do nothing and leave the handle at -1.
    f->placeEffects();
    EXPECT_EQ(f->weatherEffect(), -1);
    // The index is stored even though there are no presets to light the scene from.
    f->setPreset(kDayStorm);
    EXPECT_EQ(f->presetIndex(), kDayStorm);
    expectVector(f->cameraDirection(), 0, 0, 0, 0);  // no map name, no file
    EXPECT_STREQ(vantor::lastFileFault().path, "");
    // Colouring and updating must cope with a null stage and a null sky.
    f->setColor({0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_TRUE(f->update(0.5f));
    EXPECT_TRUE(scene().renderLists[0].empty());
}

TEST_F(BtlFieldTest, AStagePackageThatCannotBeReadLeavesTheStageOut) {
    // The pattern map and terrain elements have no stage to act on and must be passed over, while
    // the sphere element after them still takes effect: its offset of 1 arrives as 100.
    writeSettings(R"(<battle_field><pattern_map speed_u="0.5"/><terrain offset="1,1,1"/>
                     <sphere offset="0,1,0"/></battle_field>)");
    BtlField* f = make(kField, kDayClear);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->pollLoaded());
    EXPECT_EQ(f->mapName(), kStageName);
    EXPECT_EQ(f->stage(), nullptr);
    ASSERT_NE(f->skySphere(), nullptr);
    expectVector(f->skySphere()->referencePosition, 0, 100, 0, 0);
    EXPECT_TRUE(f->update(0.1f));
}

TEST_F(BtlFieldTest, PresetsLightTheSceneAndSky) {
    registerStage();
    BtlField* f = make(kField, kDayClear);
    ASSERT_NE(f->lightPreset(), nullptr);
    // One preset value is followed through three places: the field's light set, the scene's
    // ambient light and the opacity of the sky's first layer.
    EXPECT_FLOAT_EQ((*f->lightPreset())[LightSet::kAmbientR], presetValue(kDayClear));
    EXPECT_FLOAT_EQ(scene().lightList.ambientLight().x, presetValue(kDayClear));
    EXPECT_FLOAT_EQ(f->skySphere()->getLayerAlpha(0), presetValue(kDayClear));
    f->setPreset(7);
    EXPECT_EQ(f->presetIndex(), 7);
    EXPECT_FLOAT_EQ(scene().lightList.ambientLight().x, presetValue(7));
    // No such preset: the index is kept, the lighting stays.
    f->setPreset(30);
    EXPECT_EQ(f->presetIndex(), 30);
    EXPECT_FLOAT_EQ((*f->lightPreset())[LightSet::kAmbientR], presetValue(7));
    EXPECT_FLOAT_EQ(scene().lightList.ambientLight().x, presetValue(7));
}

TEST_F(BtlFieldTest, TheWeatherAndThePlacedEffects) {
    registerStage();
    struct Case {
        std::int32_t preset;
        std::int32_t weatherEffect;  // -1: none
    };
    // Each round builds a new field with its own preset; the clear day is the case without
    // weather.
    for (const Case& c : {Case{kDayRain, 684}, Case{kDayStorm, 685}, Case{kDayClear, -1}}) {
        SCOPED_TRACE(c.preset);
        BtlField* f = make(kField, c.preset);
        ASSERT_EQ(f->placements()->handles().size(), 1u);
        const EffectObject* placed = effect(f->placements()->handles()[0]);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->getEffectNumber(), kPlacedEffect);
        expectVector(placed->position, 100, 200, 300, 0);
        // Without a weather effect there is no handle to follow, so the rest of the round is
        // skipped.
        if (c.weatherEffect < 0) {
            EXPECT_EQ(f->weatherEffect(), -1);
            continue;
        }
        const std::int32_t handle = f->weatherEffect();
        const EffectObject* weather = effect(handle);
        ASSERT_NE(weather, nullptr);
        EXPECT_EQ(weather->getEffectNumber(), c.weatherEffect);
        expectVector(weather->position, 0, 0, 0, 0);
        EXPECT_GT(weather->scale.x, 0.0f) << "the effect's own scale, not mirrored";
        // A running weather effect is not spawned again; the placements are placed anew.
        f->placeEffects();
        // An unchanged handle and a single playing instance together show that the effect was
        // neither restarted nor doubled.
        EXPECT_EQ(f->weatherEffect(), handle);
        EXPECT_EQ(countPlaying(c.weatherEffect), 1);
        EXPECT_EQ(f->placements()->handles().size(), 1u);
        f->removeEffects();
        EXPECT_EQ(f->weatherEffect(), -1);
        EXPECT_EQ(effect(handle), nullptr);
        EXPECT_TRUE(f->placements()->handles().empty());
    }
    // A preset change removes and places again: the rain becomes the storm.
    BtlField* f = make(kField, kDayRain);
    // The handle is saved before the change, because afterwards the field reports only the
    // storm's.
    const std::int32_t rain = f->weatherEffect();
    f->setPreset(kDayStorm);
    EXPECT_EQ(effect(rain), nullptr);
    ASSERT_NE(effect(f->weatherEffect()), nullptr);
    EXPECT_EQ(effect(f->weatherEffect())->getEffectNumber(), 685);
    // The field takes its weather effect with it.
    const std::int32_t storm = f->weatherEffect();
    field.reset();
    EXPECT_EQ(effect(storm), nullptr);
}

TEST_F(BtlFieldTest, DimAndBrightenFadeTheColourAndTheEffects) {
    registerStage();
    BtlField* f = make(kField, kDayRain);
    // The fog is added by hand after the field is built, with uneven colours, so that scaling by
    // the field's colour can be told apart from overwriting.
    vantor::VNLightParam fog;
    fog.mieColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fog.rayleighColor = {1.0f, 0.8f, 0.6f, 1.0f};
    scene().lightRegistry.setLight(0, fog);
    ASSERT_NE(f->weatherEffect(), -1);

    f->dim(0.5f);
    EXPECT_TRUE(f->isFading());
    // The effects go as soon as dim is called, before any update has moved the colour.
    EXPECT_EQ(f->weatherEffect(), -1);
    EXPECT_TRUE(f->placements()->handles().empty());
    EXPECT_TRUE(f->update(0.25f));
    // Half of the 0.5 seconds has passed, so the colour is halfway from 1 to 0.7. Alpha is not
    // dimmed.
    expectVector(f->color(), 0.85f, 0.85f, 0.85f, 1);
    EXPECT_TRUE(f->update(0.25f));
    EXPECT_TRUE(f->update(0.25f));
    EXPECT_FALSE(f->isFading());
    // The three updates add up to 0.75 seconds, longer than the fade; the colour has to stop at
    // its target and not run past it.
    expectVector(f->color(), 0.7f, 0.7f, 0.7f, 1);
    // The stage, the sky and the fog's colours follow; the stored fog set stays.
    const std::vector<float> stageColour = stageEntries.shader->value("atColor");
    EXPECT_NEAR(stageColour[0], 0.7f, 1e-5f);
    EXPECT_NEAR(stageColour[3], 1.0f, 1e-5f);
    expectVector(f->skySphere()->colorScale, 0.7f, 0.7f, 0.7f, 1);
    // The fog block holds the product, 0.8 * 0.7 = 0.56, while the stored set keeps 0.8. Scaling
    // the stored set instead would darken the fog further with every update.
    EXPECT_NEAR(scene().lightRegistry.fogBlock().rayleigh[1], 0.8f * 0.7f, 1e-5f);
    EXPECT_NEAR(scene().lightRegistry.fogBlock().mie[0], 0.5f * 0.7f, 1e-5f);
    expectVector(scene().lightRegistry.findLight(0)->rayleighColor, 1.0f, 0.8f, 0.6f, 1);

    f->brighten(0.5f);
    // Brightening places the effects again at once, before the first update.
    EXPECT_NE(f->weatherEffect(), -1);
    EXPECT_EQ(f->placements()->handles().size(), 1u);
    for (int i = 0; i < 3; ++i) f->update(0.25f);
    expectVector(f->color(), 1, 1, 1, 1);
    // Back at full colour the fog returns to exactly 0.8, which works only because the stored set
    // was never scaled.
    EXPECT_NEAR(scene().lightRegistry.fogBlock().rayleigh[1], 0.8f, 1e-5f);

    // No time: at once.
    f->fadeTo({0.2f, 0.3f, 0.4f, 0.5f}, 0.0f, 0);
    // A duration of zero has to be handled without dividing by it, and the colour is in place
    // without an update. Unlike dimming, this call also changes alpha.
    EXPECT_FALSE(f->isFading());
    expectVector(f->color(), 0.2f, 0.3f, 0.4f, 0.5f);
}

}  // namespace
}  // namespace btl_field_test
