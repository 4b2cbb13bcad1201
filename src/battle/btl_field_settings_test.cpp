// The battle field's settings file: one table of its elements over fresh scenes (defaults,
// radians, metres, the lights and which scenes take them), a file with only a camera, and a file
// that cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/btl_field.h"
#include "battle/btl_field_test_support.h"
#include "system/files/file_faults.h"
#include "testing/debug_output.h"

namespace btl_field_settings_test {
namespace {

using namespace btl_field_test;

// Drives the settings reader through whole fields: each test writes an XML file, lets make build a
// field, then compares the field, its scene and the post effects with expected values. The first
// test walks rows that pair one XML fragment with its checks, so a new element or default is
// covered by adding a row. The other two take a text dump from describe as a baseline and compare
// a later field with it, which also catches changes nobody thought to check. The settings file has
// to be written before make, and registerStage has to come first, because the first test requires
// every field to have a stage.
TEST_F(BtlFieldTest, TheSettingsFileElementByElement) {
    registerStage();
    using Prepare = std::function<void(vantor::VNSceneManager&)>;
    using Check = std::function<void(BtlField&, vantor::VNSceneManager&)>;
    // The start value 1.0 differs from both results expected later, 200 from the file and 1000
    // from the defaults, so a fog set that the element failed to reach would show up.
    const Prepare withFog = [](vantor::VNSceneManager& s) {
        vantor::VNLightParam fog;
        fog.start = 1.0f;
        s.lightRegistry.setLight(0, fog);
    };
    // The grey of 0.1 matches neither the 0.5 in the element nor the default of 1, so the check
    // can tell a kept ambient from an overwritten one.
    const Prepare withAmbient = [](vantor::VNSceneManager& s) {
        s.lightList.setAmbientLight({0.1f, 0.1f, 0.1f, 1.0f}, -1);
    };
    const Prepare withPoint = [](vantor::VNSceneManager& s) { s.lightList.setPointLight({}, -1); };
    // A row holds the trace label, the XML that goes inside the root element, an optional step on
    // the scene, and the checks. A row without a scene step passes an empty std::function.
    struct Row {
        const char* what;
        std::string body;
        Prepare prepare;
        Check check;
    };
    const std::vector<Row> rows = {
        {"camera: degrees to radians, offset in metres",
         R"(<camera dir="90,45,-30" offset="1,2,3"/>)",
         {},
         [](BtlField& f, vantor::VNSceneManager&) {
             // Angles are stored in radians and lengths in hundredths of a metre: 90 degrees is
             // expected as about 1.5708, and an offset of 1 as 100.
             expectVector(f.cameraDirection(), 90 * kDegree, 45 * kDegree, -30 * kDegree, 0);
             expectVector(f.cameraOffset(), 100, 200, 300, 0);
             // Overwrites both vectors and fixes the camera, so the checks after resetCamera prove
             // that the file's values were kept apart from the current ones and that the fixed
             // flag is dropped as well.
             f.setCamera({1, 1, 1, 0}, {2, 2, 2, 0}, true);
             EXPECT_TRUE(f.isCameraFixed());
             f.resetCamera();
             expectVector(f.cameraDirection(), 90 * kDegree, 45 * kDegree, -30 * kDegree, 0);
             expectVector(f.cameraOffset(), 100, 200, 300, 0);
             EXPECT_FALSE(f.isCameraFixed());
         }},
        {"camera: defaults",
         "<camera/>",
         {},
         [](BtlField& f, vantor::VNSceneManager&) {
             expectVector(f.cameraDirection(), 0, 0, 0, 0);
             expectVector(f.cameraOffset(), 0, 0, 0, 0);
         }},
        {"terrain offset in metres",
         R"(<terrain offset="1,-2,3"/>)",
         {},
         [](BtlField& f, vantor::VNSceneManager&) {
             // The negative component shows that the factor of 100 keeps the sign: -2 becomes
             // -200.
             expectVector(f.stage()->terrainOffset(), 100, -200, 300, 0);
         }},
        {"sphere: offset in metres, scale, \"tracking_camera\"",
         R"(<sphere offset="1,2,3" scale="2,3,4" tracking_camera="true"/>)",
         {},
         [](BtlField& f, vantor::VNSceneManager&) {
             const vantor::VNModelLayerSet& sky = *f.skySphere();
             expectVector(sky.referencePosition, 100, 200, 300, 0);
             // Scale is a plain factor and is not multiplied by 100, unlike the offset in the same
             // element. It is looked up on the first character of layer 0, while the offset sits
             // on the layer set itself.
             EXPECT_FLOAT_EQ(sky.layerCharacters[0].front()->transforms[0].scale[0], 2.0f);
             EXPECT_FLOAT_EQ(sky.layerCharacters[0].front()->transforms[0].scale[2], 4.0f);
             EXPECT_TRUE(sky.followCamera);
         }},
        {"sphere: defaults, and no tracking without the attribute",
         "<sphere/>",
         {},
         [](BtlField& f, vantor::VNSceneManager&) {
             const vantor::VNModelLayerSet& sky = *f.skySphere();
             expectVector(sky.referencePosition, 0, 0, 0, 0);
             // A missing scale has to mean 1, not 0, which would shrink the sky to nothing.
             EXPECT_FLOAT_EQ(sky.layerCharacters[0].front()->transforms[0].scale[1], 1.0f);
             EXPECT_FALSE(sky.followCamera);
         }},
        {"pattern map: widths in metres",
         R"(<pattern_map speed_u="0.5" speed_v="0.25" area_width="2" area_height="3"/>)",
         {},
         [](BtlField& f, vantor::VNSceneManager&) {
             const vantor::VNPatternMap& map = f.stage()->patternMap();
             // The speeds are taken as written; only the two widths are converted, so 2 becomes
             // 200.
             EXPECT_FLOAT_EQ(map.speedU(), 0.5f);
             EXPECT_FLOAT_EQ(map.speedV(), 0.25f);
             EXPECT_FLOAT_EQ(map.areaWidth(), 200.0f);
             EXPECT_FLOAT_EQ(map.areaHeight(), 300.0f);
         }},
        {"pattern map: defaults",
         "<pattern_map/>",
         {},
         [](BtlField& f, vantor::VNSceneManager&) {
             const vantor::VNPatternMap& map = f.stage()->patternMap();
             EXPECT_FLOAT_EQ(map.speedU(), 0.0777f);
             EXPECT_FLOAT_EQ(map.speedV(), 0.0333f);
             // The default is already in stored units: 5000 corresponds to 50 in the file.
             EXPECT_FLOAT_EQ(map.areaWidth(), 5000.0f);
             EXPECT_FLOAT_EQ(map.areaHeight(), 5000.0f);
         }},
        {"hdr: the glow",
         R"(<hdr threshold="0.25" glow_add_rate="2" glow_limit="9"/>)",
         {},
         [this](BtlField&, vantor::VNSceneManager&) {
             // The glow belongs to the fixture's post effects rather than to the field or scene
             // passed in, which is why this lambda captures the test object.
             EXPECT_FLOAT_EQ(postEffects->glow()->hdrThreshold(), 0.25f);
             EXPECT_FLOAT_EQ(postEffects->glow()->glowAddRate(), 2.0f);
         }},
        {"hdr: defaults",
         "<hdr/>",
         {},
         [this](BtlField&, vantor::VNSceneManager&) {
             EXPECT_FLOAT_EQ(postEffects->glow()->hdrThreshold(), 0.5f);
             EXPECT_FLOAT_EQ(postEffects->glow()->glowAddRate(), 1.0f);
         }},
        {"fog on a scene with fog, distances in metres",
         R"(<fog start="2" end="4.5" ambient="0.5" mieG="0.25" rayleighPow="3"
              mieRGB="0.1,0.2,0.3,0.4" rayleighRGB="0.5,0.6,0.7,0.8"/>)",
         withFog,
         [](BtlField&, vantor::VNSceneManager& s) {
             const vantor::VNLightParam* fog = s.lightRegistry.findLight(0);
             ASSERT_NE(fog, nullptr);
             // Only start and end are distances and get the factor of 100 (4.5 becomes 450);
             // ambient, mieG and rayleighPow arrive unchanged.
             EXPECT_FLOAT_EQ(fog->start, 200.0f);
             EXPECT_FLOAT_EQ(fog->end, 450.0f);
             EXPECT_FLOAT_EQ(fog->ambient, 0.5f);
             EXPECT_FLOAT_EQ(fog->mieG, 0.25f);
             EXPECT_FLOAT_EQ(fog->rayleighPow, 3.0f);
             expectVector(fog->mieColor, 0.1f, 0.2f, 0.3f, 0.4f);
             expectVector(fog->rayleighColor, 0.5f, 0.6f, 0.7f, 0.8f);
         }},
        {"fog: defaults", "<fog/>", withFog,
         [](BtlField&, vantor::VNSceneManager& s) {
             // The light is looked up again after the field is built, in slot 0 where the
             // preparing step put it. The assertion comes first because the next lines read
             // through the pointer.
             const vantor::VNLightParam* fog = s.lightRegistry.findLight(0);
             ASSERT_NE(fog, nullptr);
             EXPECT_FLOAT_EQ(fog->start, 1000.0f);
             EXPECT_FLOAT_EQ(fog->end, 3000.0f);
             EXPECT_FLOAT_EQ(fog->rayleighPow, 10.0f);
             expectVector(fog->mieColor, 1, 1, 1, 1);
         }},
        {"fog only with fog",
         R"(<fog start="2"/>)",
         {},
         [](BtlField&, vantor::VNSceneManager& s) { EXPECT_TRUE(s.lightRegistry.empty()); }},
        {"light: the ambient colour",
         R"(<light ambient="0.2,0.3,0.4,0.5"/>)",
         {},
         [](BtlField&, vantor::VNSceneManager& s) {
             // The scene starts this row without an ambient light, so a count of 1 means the
             // element added it.
             EXPECT_EQ(s.lightList.ambientCount(), 1);
             expectVector(s.lightList.ambientLight(), 0.2f, 0.3f, 0.4f, 0.5f);
         }},
        {"light: the ambient default",
         "<light/>",
         {},
         [](BtlField&, vantor::VNSceneManager& s) {
             expectVector(s.lightList.ambientLight(), 1, 1, 1, 1);
         }},
        {"ambient only without lights: a scene with an ambient ignores the element",
         R"(<light ambient="0.5,0.5,0.5,1"><param/><param type="POINT"/></light>)", withAmbient,
         [](BtlField& f, vantor::VNSceneManager& s) {
             // An ambient that is already there blocks the whole element, not just its colour: the
             // two params inside would otherwise add one parallel and one point light.
             EXPECT_EQ(s.lightList.ambientCount(), 1);
             expectVector(s.lightList.ambientLight(), 0.1f, 0.1f, 0.1f, 1);
             EXPECT_EQ(s.lightList.directionalCount(), 0);
             EXPECT_EQ(s.lightList.pointCount(), 0);
             EXPECT_TRUE(f.spotLights().empty());
         }},
        {"a scene with a point light ignores the element with its params",
         R"(<light><param/><param type="SPOT"/></light>)", withPoint,
         [](BtlField& f, vantor::VNSceneManager& s) {
             // Any light already in the scene has the same effect as an ambient: here not even the
             // ambient colour is set, and the count of 1 is the prepared point light.
             EXPECT_EQ(s.lightList.ambientCount(), 0);
             EXPECT_EQ(s.lightList.directionalCount(), 0);
             EXPECT_EQ(s.lightList.pointCount(), 1);
             EXPECT_TRUE(f.spotLights().empty());
         }},
        {"parallel: rot turns about X, then Y, and wins over dir",
         R"(<light><param type="PARALLEL" color="1,0.5,0.25,1" dir="0,-1,0" rot="30,45,0"/>
                   <param dir="0,-1,0"/></light>)",
         {},
         [](BtlField&, vantor::VNSceneManager& s) {
             ASSERT_EQ(s.lightList.directionalCount(), 2);
             // Starting from (0, 0, 1), 30 degrees about X gives (0, -0.5, 0.866), and 45 degrees
             // about Y then gives (0.612, -0.5, 0.612). The dir in the same param would have given
             // (0, -1, 0).
             expectVector(s.lightList.directionalLight(0)->direction, 0.61237244f, -0.5f,
                          0.61237244f, 0);
             expectVector(s.lightList.directionalLight(0)->color, 1, 0.5f, 0.25f, 1);
             expectVector(s.lightList.directionalAngles(0), 30, 45, 0, 0);
             // Without rot the direction comes from dir alone; the angles reported for this light
             // are not used to compute it.
             expectVector(s.lightList.directionalLight(1)->direction, 0, -1, 0, 0);
             expectVector(s.lightList.directionalLight(1)->color, 1, 1, 1, 1);
             expectVector(s.lightList.directionalAngles(1), 30, 45, 0, 0);
         }},
        {"a third parallel light is not added",
         R"(<light><param dir="1,0,0"/><param dir="0,1,0"/><param dir="0,0,1"/>
                   <param type="POINT" name="after"/></light>)",
         {},
         [](BtlField&, vantor::VNSceneManager& s) {
             // Two parallel lights are the limit. The first two in file order stay, and the third,
             // (0, 0, 1), replaces neither of them.
             EXPECT_EQ(s.lightList.directionalCount(), 2);
             expectVector(s.lightList.directionalLight(0)->direction, 1, 0, 0, 0);
             expectVector(s.lightList.directionalLight(1)->direction, 0, 1, 0, 0);
             ASSERT_EQ(s.lightList.pointCount(), 1) << "the lights after it still count";
             EXPECT_EQ(s.lightList.pointLightName(0)->name, "after");
         }},
        {"point: the stored squared range and fall-off",
         R"(<light><param type="POINT" pos="1,2,3" color="1,0,0,1" ambient="0,1,0,1" att0="2"
              att1="0.01" range="3" att2="0.2" name="lamp_a"/></light>)",
         {},
         [](BtlField&, vantor::VNSceneManager& s) {
             ASSERT_EQ(s.lightList.pointCount(), 1);
             const vantor::VNPointLight* light = s.lightList.pointLight(0);
             // The small epsilon is added before the division below, so the expected value has to
             // add it too. It keeps the divisor above zero when att2 is 0.
             const float att2 = 0.2f + kEpsilon;
             const float range = 300.0f * 300.0f;
             expectVector(light->position, 100, 200, 300, 0);
             expectVector(light->color, 1, 0, 0, 1);
             expectVector(light->color2, 0, 1, 0, 1);
             EXPECT_FLOAT_EQ(light->attenuation.x, 2.0f);
             EXPECT_FLOAT_EQ(light->attenuation.y, 0.01f);
             // The quadratic factor is solved so that the constant and quadratic terms reach 1 /
             // att2 at the range. With att0 = 2, att2 = 0.2 and a squared range of 90000 it is 0.6
             // / 18000, about 0.0000333; then 2 + 0.0000333 * 90000 = 5 = 1 / 0.2. The linear term
             // is left out of this.
             EXPECT_FLOAT_EQ(light->attenuation.z, (1.0f - att2 * 2.0f) / (att2 * range));
             EXPECT_FLOAT_EQ(light->attenuation.w, range);
             EXPECT_EQ(s.lightList.pointLightName(0)->name, "lamp_a");
         }},
        {"point: defaults",
         R"(<light><param type="POINT"/></light>)",
         {},
         [](BtlField&, vantor::VNSceneManager& s) {
             ASSERT_EQ(s.lightList.pointCount(), 1);
             const vantor::VNPointLight* light = s.lightList.pointLight(0);
             const float att2 = 0.1f + kEpsilon;
             EXPECT_FLOAT_EQ(light->attenuation.x, 1.0f);
             EXPECT_FLOAT_EQ(light->attenuation.y, 0.001f);
             // The same formula with att0 = 1, att2 = 0.1 and a range of 100: 0.9 / 1000 = 0.0009,
             // and 1 + 0.0009 * 10000 = 10 = 1 / 0.1.
             EXPECT_FLOAT_EQ(light->attenuation.z, (1.0f - att2) / (att2 * 10000.0f));
             EXPECT_FLOAT_EQ(light->attenuation.w, 10000.0f);
             EXPECT_EQ(s.lightList.pointLightName(0)->name, "none");
         }},
        {"a ninth point light is not added",
         std::string("<light>") +
             R"(<param type="POINT" name="p0"/><param type="POINT" name="p1"/>)"
             R"(<param type="POINT" name="p2"/><param type="POINT" name="p3"/>)"
             R"(<param type="POINT" name="p4"/><param type="POINT" name="p5"/>)"
             R"(<param type="POINT" name="p6"/><param type="POINT" name="p7"/>)"
             R"(<param type="POINT" name="p8"/></light>)",
         {},
         [](BtlField&, vantor::VNSceneManager& s) {
             // Nine are listed and eight fit. The names p0 to p7 in order show that the last one
             // is dropped and no earlier light is overwritten.
             EXPECT_EQ(s.lightList.pointCount(), 8);
             for (std::int32_t i = 0; i < 8; ++i)
                 EXPECT_EQ(s.lightList.pointLightName(i)->name, "p" + std::to_string(i));
         }},
        {"spot: kept by the field with its angles and direction",
         R"(<light><param type="SPOT" pos="1,1,1" range="2" inner="20" outer="40" att2="0.3"
                          rot="30,45,0"/>
                   <param type="SPOT"/><param type="LAMP"/></light>)",
         {},
         [](BtlField& f, vantor::VNSceneManager& s) {
             // The LAMP param counts as the third spot. The size is asserted because the next
             // lines index the list.
             ASSERT_EQ(f.spotLights().size(), 3u) << "an unknown type keeps the spot";
             const SceneLightParam& spot = f.spotLights()[0];
             EXPECT_TRUE(spot.registered);
             expectVector(spot.position, 100, 100, 100, 0);
             EXPECT_FLOAT_EQ(spot.range, 200.0f);
             // The cone angles are stored in radians, while the rotation checked below stays in
             // degrees.
             EXPECT_NEAR(spot.inner, 20 * kDegree, 1e-6f);
             EXPECT_NEAR(spot.outer, 40 * kDegree, 1e-6f);
             // A spot keeps att2 itself with the epsilon added, and its range unsquared, where a
             // point light stores only the derived quadratic factor and the squared range.
             EXPECT_FLOAT_EQ(spot.att2, 0.3f + kEpsilon);
             // With x = 30 and y = 45 the formula below gives sin 45 = 0.707, -cos 45 * sin 30 =
             // -0.354 and cos 45 * cos 30 = 0.612. A parallel light with the same rot ends up
             // pointing elsewhere, because it turns in the other order.
             expectVector(spot.angles, 30, 45, 0, 0);
             // (sin y, -cos y sin x, cos y cos x): about Y first, then about X.
             expectVector(spot.direction, 0.70710677f, -0.35355338f, 0.61237244f, 0);
             const SceneLightParam& plain = f.spotLights()[1];
             EXPECT_NEAR(plain.inner, 10 * kDegree, 1e-6f);
             EXPECT_NEAR(plain.outer, 30 * kDegree, 1e-6f);
             // The default rotation of 90 degrees about X points the spot straight down: (0, -1,
             // 0).
             expectVector(plain.angles, 90, 0, 0, 0);
             expectVector(plain.direction, 0, -1, 0, 0);
             // Spots stay with the field; none of the three may turn up in the scene's own light
             // list.
             EXPECT_EQ(s.lightList.pointCount(), 0);
             EXPECT_EQ(s.lightList.directionalCount(), 0);
         }},
        {"the shaders take the scene's light counts",
         R"(<light><param/><param type="POINT"/><param type="POINT"/></light>)",
         {},
         [](BtlField&, vantor::VNSceneManager&) {
             for (const char* name : {"MapSTD", "Other"}) {
                 SCOPED_TRACE(name);
                 ASSERT_NE(listShader(name), nullptr);
                 const auto& selected = listShader(name)->selectedStates0;
                 // Calling back() on an empty vector is undefined, so an unselected shader has to
                 // stop the test here.
                 ASSERT_FALSE(selected.empty());
                 // Index 0 counts the parallel lights and index 1 the point lights. The most
                 // recently selected state is read, since earlier selections may have been made
                 // with other counts.
                 EXPECT_EQ(selected.back().counts[0], 1u);
                 EXPECT_EQ(selected.back().counts[1], 2u);
             }
         }},
        {"character lights",
         R"(<chara_shader light_dir="1,0,0" light_color="0.5,0.5,0.5,0.3" rim_light_dir="0,1,0"
              rim_light_color="0.25,0.25,0.25,0.1" point_light_strength="0.7,0.1,0,0"/>)",
         {},
         [](BtlField&, vantor::VNSceneManager& s) {
             expectVector(s.charaLight.lightDirection, 1, 0, 0, 0);
             expectVector(s.charaLight.lightColor, 0.5f, 0.5f, 0.5f, 0.3f);
             expectVector(s.charaLight.rimLightDirection, 0, 1, 0, 0);
             expectVector(s.charaLight.rimLightColor, 0.25f, 0.25f, 0.25f, 0.1f);
             expectVector(s.charaLight.pointLightStrength, 0.7f, 0.1f, 0, 0);
         }},
        {"character lights: defaults",
         "<chara_shader/>",
         {},
         [](BtlField&, vantor::VNSceneManager& s) {
             constexpr float kGrey = 0.76862746f;
             // Directions are compared as stored, without normalising: (2, -1, -1) has a length of
             // about 2.45.
             expectVector(s.charaLight.lightDirection, 2, -1, -1, 0);
             expectVector(s.charaLight.lightColor, kGrey, kGrey, kGrey, 0.2f);
             expectVector(s.charaLight.rimLightDirection, 2.56f, -2.67f, 1, 0);
             expectVector(s.charaLight.rimLightColor, kGrey, kGrey, kGrey, 0.14f);
             expectVector(s.charaLight.pointLightStrength, 0.3f, 0, 0, 0);
         }},
    };
    // The trace label names the failing row, because the assertions sit in lambdas shared by the
    // loop.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeSettings("<battle_field>" + row.body + "</battle_field>");
        BtlField* f = make(kField, kNoPreset, row.prepare);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->stage(), nullptr);
        // A fatal assertion inside check returns only from that lambda, so the remaining rows
        // still run; the assertions in the loop body itself end the whole test.
        row.check(*f, scene());
    }
}

TEST_F(BtlFieldTest, OnlyACameraElementChangesOnlyTheCamera) {
    registerStage();
    writeSettings("<battle_field/>");
    make();
    // The dump of a field with an empty root serves as the baseline; everything except the two
    // camera lines has to come out the same in the second field.
    const std::string plain = describe();
    writeSettings(R"(<battle_field><camera dir="0,180,0" offset="0,1,-5"/></battle_field>)");
    make();
    std::string expected = plain;
    const std::string before = "camera 0 0 0 0\noffset 0 0 0 0\n";
    // The text replaced below must really be in the dump: std::string::replace throws
    // std::out_of_range when given npos.
    ASSERT_NE(expected.find(before), std::string::npos);
    char camera[128];
    // These lines have to match the layout of describe character for character. The angle 180
    // prints as 3.14159 with %g, and the offset 0,1,-5 becomes 0 100 -500.
    std::snprintf(camera, sizeof camera, "camera 0 %g 0 0\noffset 0 100 -500 0\n",
                  static_cast<double>(180 * kDegree));
    expected.replace(expected.find(before), before.size(), camera);
    EXPECT_EQ(describe(), expected);
}

TEST_F(BtlFieldTest, AFileThatCannotBeReadChangesNothingAndIsNamedOnce) {
    registerStage();
    writeSettings("<battle_field/>");
    make();
    const std::string plain = describe();
    // Beyond the read limit the document is cut off inside its root.
    const std::string cut = "<battle_field>" + std::string(BtlField::kSettingsLimit, ' ') +
                            R"(<camera dir="1,1,1"/></battle_field>)";
    // The missing optional stands for no file at all, which is a different case from the empty
    // string, a file with no content. In the last text the camera element lies past the limit, so
    // a reader without a limit would change the camera and fail the comparison.
    const std::vector<std::optional<std::string>> texts = {
        std::nullopt, "<battle_field><camera dir=", "", "not a document", cut};
    for (const std::optional<std::string>& text : texts) {
        SCOPED_TRACE(text ? text->substr(0, 30) : "missing");
        // Removes the text of the previous round; otherwise the first case would still find the
        // baseline file. Removing a file that does not exist is not an error.
        std::filesystem::remove(folder / kSettings);
        if (text) writeSettings(*text);
        // Reports and the last fault outlive a field, so both are cleared to let each text be
        // reported again and to keep an old fault from satisfying the path check.
        vantor::resetFileReports();
        vantor::clearLastFileFault();
        // The capture has to start before make, which is where the first report is written.
        z64test::DebugOutputCapture output;
        make();
        EXPECT_EQ(describe(), plain);
        EXPECT_NE(std::string(vantor::lastFileFault().path).find(kSettings), std::string::npos);
        // Reads the same bad file a second time; the search below then requires the file name
        // exactly once in the output of both attempts.
        field->applySettings();
        const std::string said = output.take();
        const std::size_t first = said.find(kSettings);
        ASSERT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(kSettings, first + 1), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace btl_field_settings_test
