// The environment over a bare scene, sky layers of stored colours, the field's effect core with
// the weather effects and the sky, weather and placement files: the first sky and the first map
// shown at once, blends over five seconds, the weather roll and its transitions, the game time,
// thunder with its flash, the weather effect following the eye, indoor maps, the weather sounds
// and the achievement event.
#include "field/env/environment_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/memory/random.h"
#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/effect_object.h"
#include "data/tables/tag_converters.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_effect_core.h"
#include "field/env/effect_placement.h"
#include "field/env/weather_table.h"
#include "field/world/current_field_map.h"
#include "field/world/field_event_services.h"
#include "gfx/model/camera.h"
#include "platform/win32/win32.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "sound/calls/sound_calls.h"
#include "testing/coded_file_writer.h"

namespace environment_manager_test {
namespace {

using camera_effect_test::kPlainEffect;
using camera_effect_test::kTimedEffect;
using z64test::XmlRow;

// The weather file names maps by their enumeration tags: map 20 is "D01_01", 21 "D01_02".
constexpr std::int32_t kPlainMap = 20;   // S01_PLAIN_01, outdoors
// The weather file written in SetUp has no row for it, so a roll here would give clear. A rain
// that outlives the change to this map was therefore kept, not rolled.
constexpr std::int32_t kSecondMap = 21;  // outdoors, no row in the weather file
constexpr std::int32_t kIndoorMap = 0;
// Presets run six to a period in the order of the weather kinds, so a preset is period * 6 + kind.
// With the day as period 1, rain is 1 * 6 + 2 = 8 and the after-rain sky, written as plain 11 in
// the tests, is 1 * 6 + 5.
constexpr std::int32_t kDayClear = 6;
constexpr std::int32_t kDayCloudy = 7;
constexpr std::int32_t kDayRain = 8;
constexpr std::int32_t kDayThunderCloud = 9;
constexpr std::int32_t kDayStorm = 10;
constexpr float kFrame = 1.0f / 60.0f;

// Every value of preset n.
float presetValue(std::int32_t n) { return static_cast<float>(n + 1) * 0.01f; }

// The hook is a plain function without a context argument, so the recorded lines live in a static
// that outlasts each test. SetUp clears it, and tests clear it again just before the step whose
// sounds they compare.
std::vector<std::string>& soundLines() {
    static std::vector<std::string> lines;
    return lines;
}
// Lines past the first 1024 are dropped, so a long run cannot grow the list without end. A test
// that compares the whole list has to clear it first.
void keepSoundLine(const char* line) {
    if (soundLines().size() < 1024) soundLines().emplace_back(line);
}

// Writes the effect, preset and weather files, then builds the effect core. The environment itself
// is left to make(), so a test can change files, lights or event flags before one exists.
class EnvironmentTest : public camera_effect_test::CameraEffectTest {
protected:
    void SetUp() override {
        CameraEffectTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function. Without this check
        // the rest would run on a half-built base.
        if (HasFatalFailure()) return;
        info.emplace();
        info->load();
        // The weather pack, loaded by the environment's reference.
        z64test::EffectPackPlan plan;
        // The same two numbers as kRainEffect and kStormEffect. They must also stand in the index
        // below, which ties each number to its pack.
        plan.effects = {"684_rain", "685_storm"};
        plan.data = {{}, {}};
        plan.stem = "weather_pack";
        writePack("Effect/010_weather.vantor", plan);
        writeIndex({{"Effect/000_camera.vantor", {kPlainEffect, kTimedEffect}},
                    {"Effect/010_weather.vantor", {684, 685}}});
        // Comes after writeIndex, because the table is created from the index file.
        ASSERT_TRUE(vantor::VNNumberedResourceTable::create(vantor::effect_test::kEffectIndexPath));
        writePresets();
        // The chances are written as 0 and not left out: an unset cloud chance would win against
        // every roll. With three zeros, a roll above 0 falls through to clear, which gives the
        // tests a known first sky.
        writeWeather({{{"tag", "D01_01"},
                       {"ratio_cloudy", "0"},
                       {"ratio_rain", "0"},
                       {"ratio_thunder", "0"}}});
        core.emplace();
        core->initialize();
        ASSERT_NE(core->effectManager(), nullptr);
        // White, so that a flash factor can be read straight from the colour: doubled clouds read
        // 2.0. The alpha of 0.5 lies above every preset value (the highest is 0.24), so an alpha
        // that was never applied shows up.
        for (int layer = 0; layer < vantor::VNModelLayerSet::kLayers; ++layer)
            sky.layerColors[layer].push_back(Vector4{1.0f, 1.0f, 1.0f, 0.5f});
        // The first map's weather is turned into a preset with the clock's period. With the period
        // fixed to the day, a rolled clear becomes preset 6.
        setClockTime(12, 0);
        setTimeZone(1);  // day
        resetEventProgress();
        soundLines().clear();
        setSoundCallHook(&keepSoundLine);
        AchievementManager::instance().clearEvents();
    }
    // The hook goes first, so nothing is recorded during the teardown. The environment goes before
    // the core because its destructor stops the running weather effect and releases the weather
    // resources, which belong to the effect side.
    void TearDown() override {
        setSoundCallHook(nullptr);
        environment.reset();
        core.reset();
        WeatherTable::destroy();
        AchievementManager::destroy();
        resetEventProgress();
        info.reset();
        CameraEffectTest::TearDown();
    }

    // Gives all columns of a preset the same number, so one column checked stands for the set.
    // presetValue counts from n + 1, which keeps preset 0 apart from an all-zero set. The text
    // holds six decimals, so a value read back can differ in the last bit from the computed one;
    // hence the EXPECT_FLOAT_EQ comparisons.
    void writePresets() {
        std::vector<XmlRow> rows;
        for (std::int32_t n = 0; n < SkyPresetTable::kPresets; ++n) {
            XmlRow row;
            for (int v = 0; v < LightSet::kCount; ++v)
                row.emplace_back(LightSet::kColumns[v], std::to_string(presetValue(n)));
            rows.push_back(row);
        }
        z64test::writeCodedFile(folder, SkyPresetTable::kDefaultFile,
                                z64test::xmlTableText(rows, "sky", "preset"));
    }
    // Replaces the chances at once, even in the middle of a test; the next roll uses them, while
    // weathers already queued stay. The assertion returns only from this helper, so after a failed
    // load the calling test still runs on.
    void writeWeather(const std::vector<XmlRow>& rows) {
        z64test::writeCodedFile(folder, WeatherTable::kFiles[0],
                                z64test::xmlTableText(rows, "sky_weather", "Data"));
        ASSERT_TRUE(WeatherTable::instance()->load());
    }
    // A new environment bound to the camera, the sky and the scene, with its weather resources.
    EnvironmentManager& make() {
        // The new environment is constructed before the assignment destroys the old one. The old
        // destructor then finds that it is no longer the global instance and leaves the new one in
        // place. References from an earlier make() are invalid from here on.
        environment = std::make_unique<EnvironmentManager>();
        environment->bind(&camera, core->effectManager(), &sky, &scene);
        // No field is running, so this captures no lighting and the three sets stay zero. It is
        // still needed for its reference on the weather resources, which the rain and storm
        // effects come from.
        environment->applyImmediately();
        return *environment;
    }
    // Reads what reached the scene, not what the environment holds in its current set. Indoors the
    // two differ.
    float ambientRed() const { return scene.lightList.ambientLight().x; }
    // Looks the handle up anew on each call, so after a change of sky it answers the new effect. A
    // test that wants to inspect the stopped one must keep its pointer before the change.
    EffectObject* weatherObject() const {
        return core->effectManager()->getEffect(environment->weatherEffect());
    }

    // Members are destroyed in reverse order, so the environment, declared last, would go before
    // the camera, sky and scene it points to, even without the reset in TearDown.
    std::optional<FMDataInfomation> info;
    std::optional<FMEffectCore> core;
    vantor::VNSceneManager scene;
    vantor::VNModelLayerSet sky;
    mgfx::CCamera camera;
    std::unique_ptr<EnvironmentManager> environment;
};

// ---- the sky
// ---------------------------------------------------------------------------------------

TEST_F(EnvironmentTest, TheFirstMapShowsItsRolledWeatherAtOnceAndLaterMapsKeepThePreset) {
    EnvironmentManager& e = make();
    EXPECT_EQ(EnvironmentManager::instance(), &e);
    e.setMap(kPlainMap, 0);
    // Every chance 0: the roll gives clear, shown on the next update.
    EXPECT_EQ(e.skyPreset(), kDayClear);
    EXPECT_EQ(e.weatherKind(), WEATHER_CLEAR);
    EXPECT_EQ(e.remainingMinutes(), 240);
    // Showing at once does not finish the blend; it leaves the fraction just short of 1 so that
    // the next update applies the target. One frame adds (1/60) / 5 = 0.0033, and 0.999 + 0.0033
    // is cut to exactly 1.
    EXPECT_FLOAT_EQ(e.blendFraction(), 0.999f);
    EXPECT_FLOAT_EQ(e.currentSet()[LightSet::kAmbientR], presetValue(kDayClear));
    EXPECT_FLOAT_EQ(e.startSet()[LightSet::kAmbientR], presetValue(kDayClear));
    EXPECT_EQ(e.partGroups().size(), 23u);
    e.update(kFrame);
    EXPECT_EQ(e.blendFraction(), 1.0f);
    EXPECT_FLOAT_EQ(ambientRed(), presetValue(kDayClear));
    EXPECT_FLOAT_EQ(sky.layerColors[0][0].w, presetValue(kDayClear)) << "sphere_clear";
    EXPECT_FLOAT_EQ(scene.charaLight.pointLightStrength.x, presetValue(kDayClear));
    // The light's range is stored in hundredths: 0.07 in the preset becomes an end of 7.
    EXPECT_FLOAT_EQ(scene.lightRegistry.findLight(0)->end, presetValue(kDayClear) * 100.0f);

    // An event's weather blends from the current lighting over five seconds.
    e.setSky(kDayRain, true);
    EXPECT_EQ(e.blendFraction(), 0.0f);
    e.update(2.5f);
    EXPECT_FLOAT_EQ(e.blendFraction(), 0.5f);
    // Halfway between clear at 0.07 and rain at 0.09, so 0.08.
    EXPECT_NEAR(ambientRed(), (presetValue(kDayClear) + presetValue(kDayRain)) / 2.0f, 1e-6f);
    e.update(2.5f);
    EXPECT_FLOAT_EQ(ambientRed(), presetValue(kDayRain));

    // The next map keeps the preset and shows it at once.
    e.setMap(kSecondMap, 0);
    // Only the first map rolls a weather. A roll here would have given clear, as this map has no
    // row.
    EXPECT_EQ(e.skyPreset(), kDayRain);
    EXPECT_FLOAT_EQ(e.blendFraction(), 0.999f);
    EXPECT_EQ(e.mapIndex(), kSecondMap);
}

// Covers the two ways to have no usable preset: a table that failed to load and a number outside
// 0..23. In both the light sets must stay as they were.
TEST_F(EnvironmentTest, TheFirstSkyAfterConstructionShowsAtOnceAndABadPresetChangesNoSet) {
    EnvironmentManager& e = make();
    ASSERT_TRUE(e.currentSet().isZero()) << "no field: nothing captured";
    // Presets without a map: the map's set-up stops when the default file is missing.
    z64test::writeCodedFile(folder, SkyPresetTable::kDefaultFile, std::string("<<"));
    e.setMap(kPlainMap, 0);
    EXPECT_TRUE(e.presets().rows().empty());
    EXPECT_EQ(e.skyPreset(), -1) << "no sky is chosen";
    writePresets();
    // Reads the restored file for the same map without a new environment.
    e.reloadMap();
    ASSERT_EQ(e.presets().rows().size(), 24u);

    EnvironmentManager& fresh = make();
    fresh.setMap(kPlainMap, 0);
    fresh.setSky(kDayCloudy, true);
    // start and current were zero only for the first sky; this one blends.
    EXPECT_FLOAT_EQ(fresh.startSet()[LightSet::kAmbientR], presetValue(kDayClear));
    EXPECT_FLOAT_EQ(fresh.targetSet()[LightSet::kAmbientR], presetValue(kDayCloudy));

    // Five seconds complete the blend, so current and target are equal and one saved copy can
    // check both afterwards.
    fresh.update(5.0f);
    const LightSet before = fresh.currentSet();
    fresh.setSky(30, true);
    // The number is stored although no row exists for it. The fraction stays at 1, so no blend
    // towards a missing target begins.
    EXPECT_EQ(fresh.skyPreset(), 30);
    EXPECT_EQ(fresh.blendFraction(), 1.0f);
    EXPECT_EQ(fresh.currentSet().values, before.values);
    EXPECT_EQ(fresh.targetSet().values, before.values);

    // The period keeps the weather kind; the weather state keeps a running time.
    fresh.setWeatherState(kDayRain);
    EXPECT_EQ(fresh.weatherKind(), WEATHER_RAIN);
    EXPECT_EQ(fresh.remainingMinutes(), 240);
    fresh.setTimeZone(3, true);
    EXPECT_EQ(fresh.skyPreset(), 20);
    EXPECT_EQ(std::string(skyPresetName(fresh.skyPreset())), "FM_SKY_NIGHT_RAIN");
}

TEST_F(EnvironmentTest, AnEventsSkyAtOnceIsReachedOnTheNextUpdateOtherwiseItBlends) {
    EnvironmentManager& e = make();
    e.setMap(kPlainMap, 0);
    e.update(kFrame);
    setCurrentFieldMap(kPlainMap, 18);
    setCurrentFieldEnvironment(&e);
    FieldEventServices services;
    services.setSky(kDayRain, true);
    // The flag of the event's call picks the path: true leaves the fraction at 0.999 for the next
    // update, false starts at 0 and takes the full five seconds.
    EXPECT_FLOAT_EQ(e.blendFraction(), 0.999f);
    e.update(kFrame);
    EXPECT_FLOAT_EQ(ambientRed(), presetValue(kDayRain));
    services.setSky(kDayCloudy, false);
    EXPECT_EQ(e.blendFraction(), 0.0f);
    e.update(5.0f);
    EXPECT_FLOAT_EQ(ambientRed(), presetValue(kDayCloudy));
    // An at-once sky without its preset starts nothing and applies nothing.
    services.setSky(40, true);
    // The fraction is still the 1 of the finished cloudy blend. Without the check that the preset
    // exists it would have been set back to 0.999 and the next update would blend again.
    EXPECT_EQ(e.blendFraction(), 1.0f);
    clearCurrentFieldMap();
}

// The event goes out even when notify is false and even for -1, which selects no sky.
TEST_F(EnvironmentTest, EverySkyReportsAchievementKind21WithItsPreset) {
    EnvironmentManager& e = make();
    e.setMap(kPlainMap, 0);
    for (std::int32_t preset : {kDayStorm, -1, kDayClear}) {
        e.setSky(preset, false);
        const AchievementEvent& last = AchievementManager::instance().lastEvent();
        EXPECT_EQ(last.kind, AchievementEvent::kSkyChanged);
        EXPECT_EQ(last.i1(), preset);
    }
}

// ---- the weather
// ---------------------------------------------------------------------------------

TEST_F(EnvironmentTest, TheRollFollowsTheChancesInOrder) {
    // The chances are added up in the order cloudy, rain, thunder: 0.2, then 0.5, then 0.6. A roll
    // of 0.45 gives rain, 0.55 a thunder storm, and anything above 0.6 clear, without the clear
    // chance being compared.
    writeWeather({{{"tag", "D01_01"},
                   {"ratio_cloudy", "0.2"},
                   {"ratio_rain", "0.3"},
                   {"ratio_thunder", "0.1"},
                   {"ratio_clear", "0.4"}}});
    EnvironmentManager& e = make();
    e.setMap(kPlainMap, 0);
    // Indexed by weather kind. Thunder cloud and after-rain stay false, since they come only as
    // transitions and none are asked for here.
    bool seen[6] = {};
    // The generator's first draw grows with the seed: seeds far apart cover the range.
    for (unsigned n = 1; n < 300; ++n) {
        const unsigned seed = n * 7919u;
        // The same seed is set twice: once to draw the number the test predicts from, once for the
        // roll itself. This holds as long as the roll takes the generator's first draw; an extra
        // draw before it would break the prediction.
        win32::srand(seed);
        const float r = vantor::randomFloatRange(0.0f, 1.0f);
        const std::int32_t expected = r <= 0.2f   ? WEATHER_CLOUDY
                                      : r <= 0.5f ? WEATHER_RAIN
                                      : r <= 0.6f ? WEATHER_THUNDER_STORM
                                                  : WEATHER_CLEAR;
        win32::srand(seed);
        e.rebuildWeatherQueue(false);
        ASSERT_EQ(e.weatherQueue().size(), 1u);
        EXPECT_EQ(e.weatherQueue().front().first, expected) << "r " << r;
        EXPECT_EQ(e.weatherQueue().front().second, 240);
        seen[expected] = true;
    }
    for (std::int32_t kind : {WEATHER_CLEAR, WEATHER_CLOUDY, WEATHER_RAIN, WEATHER_THUNDER_STORM})
        EXPECT_TRUE(seen[kind]) << kind;

    // A chance equal to the roll still takes it; one just below does not.
    win32::srand(7);
    const float r = vantor::randomFloatRange(0.0f, 1.0f);
    // The first pass has a cloud chance equal to the roll, the second the next smaller float. The
    // rain chance of 2 lies above any roll, so whatever cloudy misses must become rain.
    for (const float cloud : {r, std::nextafter(r, 0.0f)}) {
        char text[32];
        // Nine significant digits are enough to bring a float back bit for bit. The assertion
        // after the load confirms it, since one lost bit would decide the wrong case.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(cloud));
        writeWeather({{{"tag", "D01_01"}, {"ratio_cloudy", text}, {"ratio_rain", "2"}}});
        ASSERT_EQ(WeatherTable::instance()->find(kPlainMap)->cloud, cloud);
        win32::srand(7);
        e.rebuildWeatherQueue(false);
        EXPECT_EQ(e.weatherQueue().front().first, cloud == r ? WEATHER_CLOUDY : WEATHER_RAIN);
    }
}

// The expected weathers are forced by chances of 2, 0 or none, so all three seeds must agree. A
// difference between seeds would mean that the wrong chances were read.
TEST_F(EnvironmentTest, MissingChancesMapsWithoutARowAndTheEventWindow) {
    EnvironmentManager& e = make();
    const std::int32_t begin = vantor::eventTagToIndex("EVENT_MM01_010");
    // The index addresses the executed flag below, so an unknown tag has to end the test here. The
    // weather file names the same event without its "EVENT_" prefix.
    ASSERT_GE(begin, 0);
    writeWeather({
        {{"tag", "D01_01"}},  // no chance at all: the unset cloud chance beats every roll
        {{"tag", "D01_02"},
         {"ratio_cloudy", "2"},
         {"begin_event", "MM01_010"},
         {"ratio_cloudy2", "0"},
         {"ratio_rain2", "0"},
         {"ratio_thunder2", "2"}},
    });
    struct Case {
        std::int32_t map;
        bool beginRun;
        std::int32_t expected;
    };
    const Case cases[] = {
        {kPlainMap, false, WEATHER_CLOUDY},
        {kSecondMap, false, WEATHER_CLOUDY},        // the window is not open yet
        {kSecondMap, true, WEATHER_THUNDER_STORM},  // the second chances
        {22, false, WEATHER_CLEAR},                 // no row
        {336, false, WEATHER_CLEAR},
        {-1, false, WEATHER_CLEAR},
    };
    for (const Case& c : cases) {
        // Set before the map and the rolls, because the event's state at the time of the roll
        // decides between the first and the second chances. For the map without a window it
        // changes nothing.
        setEventExecuted(begin, c.beginRun);
        e.setMap(c.map, 0);
        for (unsigned seed : {1u, 99u, 12345u}) {
            win32::srand(seed);
            e.rebuildWeatherQueue(false);
            ASSERT_EQ(e.weatherQueue().size(), 1u);
            EXPECT_EQ(e.weatherQueue().front().first, c.expected) << c.map << " " << c.beginRun;
        }
    }
}

// A transition depends on the current weather as well as the rolled one. Rain from clear passes
// through cloudy, but rain after a storm follows directly; clear after rain passes through
// after-rain, but clear after clouds does not.
TEST_F(EnvironmentTest, TransitionsComeBeforeRainStormsAndClearingEach240Minutes) {
    struct Case {
        const char* chances;  // which chance is 1
        std::int32_t current;
        bool transitions;
        std::vector<std::pair<std::int32_t, std::int32_t>> queue;
    };
    const Case cases[] = {
        {"ratio_rain", WEATHER_CLEAR, true, {{WEATHER_CLOUDY, 240}, {WEATHER_RAIN, 240}}},
        {"ratio_rain", WEATHER_THUNDER_STORM, true, {{WEATHER_RAIN, 240}}},
        {"ratio_rain", WEATHER_CLEAR, false, {{WEATHER_RAIN, 240}}},
        {"ratio_thunder",
         WEATHER_CLOUDY,
         true,
         {{WEATHER_THUNDER_CLOUD, 240}, {WEATHER_THUNDER_STORM, 240}}},
        {"ratio_thunder", WEATHER_RAIN, true, {{WEATHER_THUNDER_STORM, 240}}},
        {"ratio_clear", WEATHER_RAIN, true, {{WEATHER_AFTER_RAIN, 240}, {WEATHER_CLEAR, 240}}},
        {"ratio_clear", WEATHER_THUNDER_STORM, false, {{WEATHER_CLEAR, 240}}},
        {"ratio_clear", WEATHER_CLOUDY, true, {{WEATHER_CLEAR, 240}}},
        {"ratio_cloudy", WEATHER_RAIN, true, {{WEATHER_CLOUDY, 240}}},
    };
    EnvironmentManager& e = make();
    e.setMap(kPlainMap, 0);
    win32::srand(3);
    for (const Case& c : cases) {
        XmlRow row{{"tag", "D01_01"}};
        // "ratio_clear" matches none of the three names, so such a case writes three zeros and the
        // roll falls through to clear.
        for (const char* chance : {"ratio_cloudy", "ratio_rain", "ratio_thunder"})
            row.emplace_back(chance, std::string(chance) == c.chances ? "2" : "0");
        writeWeather({row});
        // The function takes a preset, yet a bare kind works here: presets 0 to 5 are those of
        // period 0, where number and kind are the same.
        e.setWeatherState(c.current);
        e.rebuildWeatherQueue(c.transitions);
        const std::vector<std::pair<std::int32_t, std::int32_t>> queue(e.weatherQueue().begin(),
                                                                       e.weatherQueue().end());
        EXPECT_EQ(queue, c.queue) << c.chances << " from " << c.current;
    }

    // advanceWeather takes the front and marks the change.
    writeWeather({{{"tag", "D01_01"}, {"ratio_cloudy", "0"}, {"ratio_rain", "2"}}});
    e.setWeatherState(kDayClear);
    // The last case left a weather in the queue. Without clearing it, advanceWeather would take
    // that one and not roll.
    e.clearWeatherQueue();
    e.advanceWeather(true, false);
    EXPECT_EQ(e.weatherKind(), WEATHER_CLOUDY);
    EXPECT_TRUE(e.weatherChanged());
    EXPECT_EQ(e.skyPreset(), kDayCloudy);
    EXPECT_EQ(e.blendFraction(), 0.0f) << "blends in";
    // The roll queued cloudy and rain and the front is gone. The second call takes the waiting
    // rain without rolling again, so a transition is always followed by the weather it was made
    // for.
    ASSERT_EQ(e.weatherQueue().size(), 1u);
    e.advanceWeather(true, true);
    EXPECT_EQ(e.weatherKind(), WEATHER_RAIN);
    EXPECT_EQ(e.skyPreset(), kDayRain);
    EXPECT_FLOAT_EQ(e.blendFraction(), 0.999f);
}

TEST_F(EnvironmentTest, PassTimeCountsGameMinutesAndAdvancesTheWeatherWhenTheyRunOut) {
    win32::srand(5);
    writeWeather({{{"tag", "D01_01"}, {"ratio_cloudy", "0"}, {"ratio_rain", "2"}}});
    EnvironmentManager& e = make();
    e.setMap(kPlainMap, 0);  // the first roll has no transition: rain
    ASSERT_EQ(e.weatherKind(), WEATHER_RAIN);
    e.update(kFrame);
    ASSERT_EQ(e.remainingMinutes(), 240);

    // Nothing for no time or any negative part.
    const struct {
        // One negative part rejects the whole call, even when the sum is positive: minus one hour
        // and 500 minutes would be 440 minutes.
        std::int32_t d, h, m;
    } nothing[] = {{0, 0, 0}, {-1, 0, 500}, {0, -1, 500}, {1, 0, -1}};
    for (const auto& t : nothing) {
        e.passTime(false, t.d, t.h, t.m, 0);
        EXPECT_EQ(e.remainingMinutes(), 240);
        EXPECT_EQ(e.skyPreset(), kDayRain);
    }
    // 3 * 60 + 59 = 239 of the 240 minutes, one short of the change.
    e.passTime(false, 0, 3, 59, 0);
    EXPECT_EQ(e.remainingMinutes(), 1);
    EXPECT_FALSE(e.weatherChanged());

    e.setRemainingMinutes(3000);
    e.passTime(true, 1, 0, 0, 0);
    EXPECT_EQ(e.remainingMinutes(), 3000 - 1440) << "one game day";

    // Run out: the next weather with its transition, blending over five seconds.
    writeWeather(
        {{{"tag", "D01_01"}, {"ratio_cloudy", "0"}, {"ratio_rain", "0"}, {"ratio_thunder", "0"}}});
    // Two days are 2880 minutes against the 1560 left. The surplus of 1320 is not taken from the
    // next weather, which starts with its full 240.
    e.passTime(false, 2, 0, 0, 0);
    EXPECT_EQ(e.weatherKind(), WEATHER_AFTER_RAIN);
    EXPECT_TRUE(e.weatherChanged());
    EXPECT_EQ(e.remainingMinutes(), 240);
    EXPECT_EQ(e.skyPreset(), 11);
    EXPECT_EQ(e.blendFraction(), 0.0f);
    e.update(2.5f);
    EXPECT_NEAR(ambientRed(), (presetValue(kDayRain) + presetValue(11)) / 2.0f, 1e-6f);
    ASSERT_EQ(e.weatherQueue().size(), 1u);
    EXPECT_EQ(e.weatherQueue().front().first, WEATHER_CLEAR);

    // A huge count stops at the lowest minutes instead of wrapping.
    e.setRemainingMinutes(10);
    // The days alone, times 1440, exceed 32 bits. The call still advances the weather once, taking
    // the clear that was queued behind after-rain.
    e.passTime(false, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0);
    EXPECT_EQ(e.weatherKind(), WEATHER_CLEAR);
    EXPECT_EQ(e.remainingMinutes(), 240);
}

// ---- thunder
// -------------------------------------------------------------------------------------

TEST_F(EnvironmentTest, AThunderStormFlashesTheLightAndTheCloudsAndPlays376) {
    EnvironmentManager& e = make();
    e.setMap(kPlainMap, 0);
    // The storm's effect draws a new thunder interval when it starts. Drawing it here first from
    // the same seed gives the test the exact time of the thunder; the seed is then set again
    // because setMap and this draw have moved the generator on.
    win32::srand(11);
    const float interval = vantor::randomFloatRange(10.0f, 20.0f);
    win32::srand(11);
    e.setSkyImmediate(kDayStorm);
    EXPECT_FLOAT_EQ(e.thunderTimer(), interval) << "reset by the storm's effect";
    EXPECT_GE(e.thunderTimer(), 10.0f);
    EXPECT_LE(e.thunderTimer(), 20.0001f);
    e.update(kFrame);
    const float lit = presetValue(kDayStorm);
    ASSERT_FLOAT_EQ(scene.lightList.directionalLight(0)->color.x, lit);
    // Up to just before the timer, then just past it: the thunder, and a flash from (4.0, 0.94)
    // back to the current set.
    e.update(interval - kFrame - 0.0005f);
    ASSERT_GT(e.thunderTimer(), 0.0f);
    soundLines().clear();
    const float dt = 0.001f;
    e.update(dt);
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"playSe 376"}));
    // The flash begins and advances within the same update, so its time is already dt and its
    // strength 1 - 0.001 = 0.999.
    EXPECT_FLOAT_EQ(e.flashTime(), dt);
    const float f = 1.0f - dt;
    // The flash colour fades linearly into the current set: 4.0 * 0.999 + 0.001 * 0.11 is about
    // 3.996 in red.
    EXPECT_NEAR(scene.lightList.directionalLight(0)->color.x, 4.0f * f + (1.0f - f) * lit, 1e-4f);
    EXPECT_NEAR(scene.charaLight.lightColor.y, 0.94f * f + (1.0f - f) * lit, 1e-4f);
    EXPECT_NEAR(sky.layerColors[1][0].x, (1.0f - f) + f * 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(sky.layerColors[0][0].x, 1.0f) << "only the cloud layer flashes";
    EXPECT_GE(e.thunderTimer(), 10.0f);
    EXPECT_LE(e.thunderTimer(), 20.0001f);

    e.update(0.5f);
    EXPECT_NEAR(sky.layerColors[1][0].x, 0.5f + 0.5f * 2.0f, 0.01f);
    // The flash time is now 1.101, past its one second, so the clouds must be back at their stored
    // white and not stay at the last factor.
    e.update(0.6f);
    EXPECT_FLOAT_EQ(sky.layerColors[1][0].x, 1.0f) << "the flash has ended";
    EXPECT_FLOAT_EQ(sky.layerColors[1][0].w, presetValue(kDayStorm)) << "the alpha stays";
}

// Unlike the storm, this weather starts no effect, and it is the effect's start that draws a
// thunder interval. The timer therefore still holds its initial 0.
TEST_F(EnvironmentTest, AThunderCloudFlashesOnlyTheCloudsFor03SecondsAndPlays377) {
    EnvironmentManager& e = make();
    e.setMap(kPlainMap, 0);
    e.setSkyImmediate(kDayThunderCloud);
    EXPECT_EQ(e.weatherEffect(), -1) << "a thunder cloud has no weather effect";
    soundLines().clear();
    e.update(kFrame);  // the timer was 0: thunder at once
    EXPECT_EQ(soundLines(), (std::vector<std::string>{"playSe 377"}));
    const float lit = presetValue(kDayThunderCloud);
    EXPECT_FLOAT_EQ(scene.lightList.directionalLight(0)->color.x, lit) << "no light flash";
    // One frame of the 0.3 second flash leaves a strength of 1 - 0.01667 / 0.3 = 0.944, so red is
    // about 1.189. Blue peaks at 1.15 and red at 1.2, which gives the flash a slight tint.
    const float e0 = 1.0f - kFrame / 0.3f;
    EXPECT_NEAR(sky.layerColors[1][0].x, (1.0f - e0) + e0 * 1.2f, 1e-5f);
    EXPECT_NEAR(sky.layerColors[1][0].z, (1.0f - e0) + e0 * 1.15f, 1e-5f);
    e.update(0.3f);
    EXPECT_FLOAT_EQ(sky.layerColors[1][0].x, 1.0f);

    // Clear skies run no thunder.
    e.setSkyImmediate(kDayClear);
    soundLines().clear();
    // Longer than the longest interval of 20 seconds, so a timer that still ran would have fired.
    e.update(30.0f);
    EXPECT_TRUE(soundLines().empty());
}

// ---- weather effects and sounds
// ------------------------------------------------------------------

TEST_F(EnvironmentTest, TheWeatherEffectFollowsTheEyeAndChangesWithThePreset) {
    EnvironmentManager& e = make();
    e.setMap(kPlainMap, 0);
    EXPECT_EQ(e.weatherEffect(), -1);
    e.setSky(kDayRain, true);
    ASSERT_NE(e.weatherEffect(), -1);
    EffectObject* rain = weatherObject();
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->getEffectNumber(), 684);
    // The eye moves after the effect has started, so the position checked below can come only from
    // the update.
    camera.eye[0] = 100.0f;
    camera.eye[1] = 200.0f;
    camera.eye[2] = 300.0f;
    e.update(kFrame);
    EXPECT_FLOAT_EQ(rain->position.x, 100.0f);
    EXPECT_FLOAT_EQ(rain->position.y, 200.0f);
    EXPECT_FLOAT_EQ(rain->position.z, 300.0f);
    EXPECT_EQ(rain->position.w, 0.0f);
    EXPECT_EQ(e.getWeatherSoundId(), 798);

    e.setSky(kDayStorm, true);
    EXPECT_EQ(recorded(*firstContainer(rain)).stops, 1) << "the rain stops emitting";
    ASSERT_NE(weatherObject(), nullptr);
    EXPECT_EQ(weatherObject()->getEffectNumber(), 685);
    EXPECT_EQ(e.getWeatherSoundId(), 809);

    EffectObject* storm = weatherObject();
    e.setSky(kDayCloudy, true);
    EXPECT_EQ(e.weatherEffect(), -1);
    EXPECT_EQ(recorded(*firstContainer(storm)).stops, 1);
    // The day's weathers without rain and the state without a preset: none of them has a weather
    // sound.
    for (std::int32_t preset : {kDayClear, kDayCloudy, kDayThunderCloud, 11, -1}) {
        e.setSky(preset, false);
        EXPECT_EQ(e.getWeatherSoundId(), -1) << preset;
    }

    // Stopped for good, or only forgotten.
    e.setSky(kDayRain, true);
    EffectObject* again = weatherObject();
    e.stopWeatherEffect();
    EXPECT_EQ(e.weatherEffect(), -1);
    EXPECT_EQ(recorded(*firstContainer(again)).stops, 1);
    e.setSky(kDayRain, true);
    EffectObject* kept = weatherObject();
    e.forgetWeatherEffect();
    EXPECT_EQ(e.weatherEffect(), -1);
    // Forgetting drops the handle but sends no stop, so the effect goes on emitting and the
    // environment can no longer reach it.
    EXPECT_EQ(recorded(*firstContainer(kept)).stops, 0);

    // Outside a field no effect starts.
    core.reset();
    e.setSky(kDayRain, true);
    EXPECT_EQ(e.weatherEffect(), -1);
    e.update(kFrame);
}

// The placement file carries the map's name and must exist before setMap, which loads it. Rain and
// storm both keep the placed effects running, so a change between them leaves two handles.
TEST_F(EnvironmentTest, RainStartsTheMapsPlacedEffectsAndClearSkiesStopThem) {
    writeHost("Saves/FieldMap/sky/effect/S01_PLAIN_01.xml",
              vantor::files_test::bytesOf("<root><effect eff_no=\"300\" pos=\"1,0,0\"/>"
                                          "<effect eff_no=\"301\" pos=\"2,0,0\"/></root>"));
    EnvironmentManager& e = make();
    e.setMap(kPlainMap, 0);
    ASSERT_EQ(e.placements()->placements.size(), 2u);
    EXPECT_TRUE(e.placements()->handles().empty()) << "clear: none run";
    e.setSky(kDayRain, true);
    EXPECT_EQ(e.placements()->handles().size(), 2u);
    e.setSky(kDayStorm, true);
    EXPECT_EQ(e.placements()->handles().size(), 2u);
    e.setSky(kDayClear, true);
    EXPECT_TRUE(e.placements()->handles().empty());
}

TEST_F(EnvironmentTest, AnIndoorMapBlendsNothingStartsNoEffectAndHasNoWeatherSound) {
    const Vector4 lamp{0.3f, 0.2f, 0.1f, 1.0f};
    // A light the environment did not set. If indoor updates applied the sky, the ambient red
    // would no longer be 0.3.
    scene.lightList.setAmbientLight(lamp, 0);
    EnvironmentManager& e = make();
    e.setMap(kIndoorMap, 0);
    ASSERT_TRUE(e.isIndoorMap());
    EXPECT_EQ(e.skyPreset(), kDayClear);
    EXPECT_TRUE(e.currentSet().isZero()) << "the lighting stays as captured";
    e.setSky(kDayRain, true);
    EXPECT_EQ(e.weatherEffect(), -1);
    EXPECT_EQ(e.getWeatherSoundId(), -1);
    // An indoor setSky still selects the preset and begins the blend. Just the lighting, the
    // effect, the thunder and the sound are held back, so the count of the fraction goes on.
    EXPECT_EQ(e.blendFraction(), 0.0f);
    e.update(2.5f);
    EXPECT_FLOAT_EQ(e.blendFraction(), 0.5f) << "the fraction still advances";
    EXPECT_TRUE(e.currentSet().isZero());
    EXPECT_FLOAT_EQ(ambientRed(), lamp.x);
    e.setSky(kDayStorm, true);
    soundLines().clear();
    e.update(30.0f);
    EXPECT_TRUE(soundLines().empty()) << "no thunder indoors";

    e.setMap(kPlainMap, 0);
    EXPECT_FALSE(e.isIndoorMap());
    // The storm chosen indoors was kept as the preset, so its sound applies as soon as the map is
    // an outdoor one.
    EXPECT_EQ(e.getWeatherSoundId(), 809);
    e.setMap(336, 0);
    EXPECT_FALSE(e.isIndoorMap()) << "outside the table";
}

// Built without make() or bind, since construction and destruction alone decide the global
// instance. When the newest goes, the result is null; an older one is not put back.
TEST_F(EnvironmentTest, TheLatestEnvironmentIsTheGlobalOneUntilItGoes) {
    auto first = std::make_unique<EnvironmentManager>();
    EXPECT_EQ(EnvironmentManager::instance(), first.get());
    {
        EnvironmentManager second;
        EXPECT_EQ(EnvironmentManager::instance(), &second);
        first.reset();
        EXPECT_EQ(EnvironmentManager::instance(), &second) << "not the first's to clear";
    }
    EXPECT_EQ(EnvironmentManager::instance(), nullptr);
}

}  // namespace
}  // namespace environment_manager_test
