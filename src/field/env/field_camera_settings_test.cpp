// A field map's settings file: one table over its sections (the camera with its areas and
// points, fog, lights, sphere, hdr, character lights, pattern map, camera collision, wind, user
// zoom, display ranges, light-map scalers), a second load that adds nothing, the sections in
// their order whatever the document's, and the coded file with the reads that fail.
#include "field/env/field_camera_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_wind.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_portal_core.h"
#include "scene/chara/chara_base.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "system/files/data/coded_file_test_support.h"
#include "system/files/file_faults.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"

namespace field_camera_settings_test {
namespace {

// Radians in one degree. The settings file gives angles in degrees and the loaded objects hold
// radians, so expected angles are written as degrees times this factor.
constexpr float kDegree = 0.017453292f;
// Equals 196/255. It is the grey expected for the rim light when its colour is absent, and for the
// stage core's character light after a reset.
constexpr float kGrey = 0.76862746f;
// The float machine epsilon, 2 to the power of -23. The point light check adds it to att2 because
// the expected falloff divides by that sum.
constexpr float kEpsilon = 1.1920929e-7f;

// Compares with an absolute tolerance, so the strictness grows with the value: near 400
// neighbouring floats are about 0.00003 apart and small rounding passes, while near 40000 they are
// about 0.004 apart and only the exact value does.
void expectVector(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
    EXPECT_NEAR(v.w, w, 1e-4f);
}

// The mode's post effects, so that the stage core's HDR values reach a glow.
class GlowLink : public FieldModeLink {
public:
    // The effects are initialised here so that glow() has something to return by the time the hdr
    // row asks for it.
    GlowLink() { postEffects.initialize(); }
    PostEffectManager* postEffectManager() override { return &postEffects; }
    PostEffectManager postEffects;
};

// The field's objects a load writes, made fresh; the sky holds one model.
struct SettingsRun {
    // The sky stores the address of this object's own member, so a SettingsRun must stay where it
    // was built; a copy's sky would still point at the first one's model.
    SettingsRun() { sky.layerCharacters[0].push_back(&skyModel); }
    // Members are destroyed in reverse order, so skyModel goes before sky. Emptying the layer
    // first means the sky never holds a pointer to a model that is already gone.
    ~SettingsRun() { sky.layerCharacters[0].clear(); }
    // Filled by position, so the order here must follow the fields of FieldSettingsTargets. The
    // pointers refer to this run's members and are valid only while the run lives.
    FieldSettingsTargets targets() {
        return {&scene, &sky, &stage, &core, &wind, distances, &attached};
    }
    bool load(const std::string& body) {
        // Supplies the root element so that a row needs to give only its sections; an empty body
        // gives a document whose root has no children.
        const std::string text = "<field_setting>" + body + "</field_setting>";
        return settings.loadDocument(text.c_str(), text.size(), targets());
    }

    vantor::VNSceneManager scene;
    vantor::VNModelLayerSet sky;
    vantor::VNFieldStage stage;
    FMPortalCore core;
    FMWind wind;
    vantor::VNCharacterBase skyModel;
    // No row expects a negative range, so a -1 left here shows that the load did not write the
    // distances.
    float distances[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    // Starts at 5, which is neither the reset value -1 nor an index that a test expects from a
    // light. A 5 after the load therefore means that the sections were never begun.
    std::int32_t attached = 5;
    // The Unloaded tag selects the constructor that leaves the map's file unread, so each test
    // decides itself what is loaded and into which targets.
    FieldCameraSettings settings{20, FieldCameraSettings::Unloaded{}};
};

class FieldSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { setFieldModeLink(&link); }
    // The link is a member of the fixture, so the global pointer is cleared here before the object
    // behind it is destroyed.
    void TearDown() override { setFieldModeLink(nullptr); }
    GlowLink link;
};

// Each row pairs the inner text of a document with a check on the objects it was loaded into.
// Lengths in the file are metres and mostly arrive multiplied by 100; directions, colours, speeds
// and factors arrive as written. A row that leaves attributes out pins their defaults.
TEST_F(FieldSettingsTest, EverySection) {
    using Check = std::function<void(SettingsRun&)>;
    struct Row {
        const char* what;
        // Owns its text because one row is joined from several literals at run time.
        std::string body;
        Check check;
    };
    const std::vector<Row> rows = {
        {"no section: camera values as made, nothing else touched", "",
         [](SettingsRun& r) {
             const FieldCameraSettings& s = r.settings;
             EXPECT_EQ(s.centreMode(), FieldCameraSettings::kCentreNone);
             EXPECT_EQ(s.areaCount(), 0);
             // Both start at 1 so that the zeros expected below must have been written by
             // boundaryBox.
             Vector4 lo{1, 1, 1, 1}, hi{1, 1, 1, 1};
             s.boundaryBox(lo, hi);
             expectVector(lo, 0, 0, 0, 0);
             expectVector(hi, 0, 0, 0, 0);
             EXPECT_FALSE(s.freeCamera());
             // 8.2 degrees in radians, the limit that holds when no user_zoom section is given.
             EXPECT_FLOAT_EQ(s.userZoomLimit(), 0.1431170f);
             EXPECT_TRUE(r.scene.lightRegistry.empty());
             EXPECT_EQ(r.scene.lightList.ambientCount(), 0);
             EXPECT_EQ(r.distances[0], -1.0f);
             EXPECT_EQ(r.scene.shadowCasterDistance, -1.0f);
             EXPECT_EQ(r.attached, -1) << "set to -1 when the sections begin";
             // Without a sphere section the sky does not follow the camera, whereas an empty
             // sphere element turns following on. Leaving the section out is therefore not the
             // same as giving it without attributes.
             EXPECT_FALSE(r.sky.followCamera);
             EXPECT_FLOAT_EQ(r.core.hdrThreshold(), 0.85f);
         }},
        {"camera values; the pivot wins over the centre",
         R"(<camera center_position="1,2,3" pivot_position="4,5,6" boundary_min="-1,0,-2"
              boundary_max="3,9,4" zoom_mode="XYZ" free_camera="FALSE" tracking_y_vector="no"
              bb_scale="0.5"/>)",
         [](SettingsRun& r) {
             const FieldCameraSettings& s = r.settings;
             EXPECT_EQ(s.centreMode(), FieldCameraSettings::kCentrePivot);
             // Taken from pivot_position 4,5,6 times 100 with w set to 0; the centre 1,2,3 of the
             // same element is dropped.
             expectVector(s.centre(), 400, 500, 600, 0);
             Vector4 lo{}, hi{};
             s.boundaryBox(lo, hi);
             expectVector(lo, -100, 0, -200, 0);
             expectVector(hi, 300, 900, 400, 0);
             // The modes seen in these rows are 2 for XYZ, 1 for Y and 0 for text that is not
             // recognised.
             EXPECT_EQ(s.zoomMode(), 2);
             EXPECT_FALSE(s.freeCamera());
             EXPECT_TRUE(s.trackingY()) << "any text but false";
             // A factor, so it is not multiplied by 100 as the box corners are.
             EXPECT_FLOAT_EQ(r.scene.shadowBoundsScale, 0.5f);
         }},
        {"camera defaults: a centre alone is mode 1",
         R"(<camera center_position="1,0,0" zoom_mode="Z"/>)",
         [](SettingsRun& r) {
             EXPECT_EQ(r.settings.centreMode(), FieldCameraSettings::kCentrePosition);
             EXPECT_EQ(r.settings.zoomMode(), 0) << "an unknown mode";
             // A camera element without free_camera gives a free camera, while a document without
             // a camera element leaves it off, as the first row checks.
             EXPECT_TRUE(r.settings.freeCamera());
             EXPECT_FALSE(r.settings.trackingY());
             EXPECT_FLOAT_EQ(r.scene.shadowBoundsScale, 1.0f);
         }},
        {"areas by number with their kinds; points with defaults and values",
         R"(<camera zoom_mode="Y">
              <area/>
              <area tag="FIELDMAP_CAMERA_DATA_CLOSELY_Y" tlPosition="-1,0,-2" brPosition="3,0,4">
                <point/>
                <point diffPosition="0,1.5,0" position="2,3,4" length="6" radian="90"
                  heigiht_lower_limit="7" lookRad="20" lookRadOffsetMin="-5" lookRadOffsetMax="5"
                  pitchMax="35" pitchMin="-15" fov="40" bumper_follow_speed="0.3"
                  bumper_max_distance="2" zoom_time="1.5" zoom_distance="0.5"/>
                <point lookRad="12"/>
              </area>
              <area tag="CLOSELY_XZ"/><area tag="VERTEX_LENGTH"/><area tag="CLOSELY_Z"/>
            </camera>)",
         [](SettingsRun& r) {
             const auto& areas = r.settings.areas();
             // Areas are numbered from 0 in document order, and an area without attributes or
             // points still takes a number.
             ASSERT_EQ(areas.size(), 5u);
             EXPECT_EQ(r.settings.zoomMode(), 1);
             EXPECT_EQ(areas.at(0).kind, CLOSELY_X) << "no tag";
             // The default corners reach 400 metres from the origin on x and z, so an area without
             // positions covers the ground for 800 metres each way.
             expectVector(areas.at(0).cornerOne, -40000, 0, -40000, 0);
             expectVector(areas.at(0).cornerTwo, 40000, 0, 40000, 0);
             // The tag has to match as a whole. FIELDMAP_CAMERA_DATA_CLOSELY_Y contains the name
             // of another kind, yet it falls back to the same kind as a missing tag.
             EXPECT_EQ(areas.at(1).kind, CLOSELY_X) << "a prefixed tag";
             expectVector(areas.at(1).cornerOne, -100, 0, -200, 0);
             EXPECT_EQ(areas.at(2).kind, CLOSELY_XZ);
             EXPECT_EQ(areas.at(3).kind, VERTEX_LENGTH);
             EXPECT_EQ(areas.at(4).kind, CLOSELY_Z);
             const auto& points = areas.at(1).points;
             ASSERT_EQ(points.size(), 3u);
             // The point without attributes. Its distance of 1000 is 10 metres, and its look
             // offsets span 10 degrees to either side.
             const CameraPoint& d = points.at(0);
             EXPECT_FLOAT_EQ(d.distance, 1000.0f);
             EXPECT_FLOAT_EQ(d.lookOffsetMin, -10.0f * kDegree);
             EXPECT_FLOAT_EQ(d.lookOffsetMax, 10.0f * kDegree);
             EXPECT_FLOAT_EQ(d.fov, 22.5f * kDegree);
             EXPECT_FLOAT_EQ(d.bumperFollowSpeed, -1.0f);
             EXPECT_FLOAT_EQ(d.bumperMaxDistance, 100.0f);
             EXPECT_FLOAT_EQ(d.zoomTime, 2.0f);
             // Points read from the file are not marked as blended; the mark is seen on a result
             // of cameraPointAt that lies between two points.
             EXPECT_FALSE(d.blended);
             const CameraPoint& v = points.at(1);
             // The offset 0,1.5,0 becomes 150 on y. The position, length, bumper_max_distance and
             // zoom_distance of this point are scaled in the same way, while the follow speed and
             // the zoom time are not.
             expectVector(v.offset, 0, 150, 0, 0);
             expectVector(v.position, 200, 300, 400, 0);
             EXPECT_FLOAT_EQ(v.distance, 600.0f);
             EXPECT_FLOAT_EQ(v.yaw, 90.0f * kDegree);
             // This height is compared without the factor 100 that the other lengths of the point
             // receive, so 7 in the file stays 7.
             EXPECT_FLOAT_EQ(v.lowestHeight, 7.0f) << "as written";
             EXPECT_FLOAT_EQ(v.lookAngle, 20.0f * kDegree);
             EXPECT_FLOAT_EQ(v.pitchMax, 35.0f * kDegree);
             EXPECT_FLOAT_EQ(v.pitchMin, -15.0f * kDegree);
             EXPECT_FLOAT_EQ(v.fov, 40.0f * kDegree);
             EXPECT_FLOAT_EQ(v.bumperFollowSpeed, 0.3f);
             EXPECT_FLOAT_EQ(v.bumperMaxDistance, 200.0f);
             EXPECT_FLOAT_EQ(v.zoomTime, 1.5f);
             EXPECT_FLOAT_EQ(v.zoomDistance, 50.0f);
             // Gives only lookRad, so both pitch limits fall back to that point's own angle of 12
             // degrees and not to a fixed number.
             const CameraPoint& look = points.at(2);
             EXPECT_FLOAT_EQ(look.pitchMax, 12.0f * kDegree) << "pitches default to lookRad";
             EXPECT_FLOAT_EQ(look.pitchMin, 12.0f * kDegree);
         }},
        {"fog: metres, and the stage core's base fog",
         R"(<fog start="2" end="4.5" ambient="0.5" mieG="0.25" rayleighPow="3"
              mieRGB="0.1,0.2,0.3,0.4" rayleighRGB="0.5,0.6,0.7"/>)",
         [](SettingsRun& r) {
             // The fog is kept in the light registry under number 0, which is also where the other
             // tests look for it.
             const vantor::VNLightParam* fog = r.scene.lightRegistry.findLight(0);
             ASSERT_NE(fog, nullptr);
             EXPECT_FLOAT_EQ(fog->start, 200.0f);
             EXPECT_FLOAT_EQ(fog->end, 450.0f);
             EXPECT_FLOAT_EQ(fog->ambient, 0.5f);
             EXPECT_FLOAT_EQ(fog->mieG, 0.25f);
             EXPECT_FLOAT_EQ(fog->rayleighPow, 3.0f);
             expectVector(fog->mieColor, 0.1f, 0.2f, 0.3f, 0.4f);
             // Only three numbers are given, so w keeps its default of 1.
             expectVector(fog->rayleighColor, 0.5f, 0.6f, 0.7f, 1.0f);
             const FMPortalCore::StoredLights& stored = r.core.storedLights();
             EXPECT_TRUE(stored.hasRecord0);
             // The core's copy holds converted values: the start of 2 metres is stored as 200.
             // Slot 0 is the start and slot 4 the rayleighPow.
             EXPECT_FLOAT_EQ(stored.record0[0], 200.0f);
             EXPECT_FLOAT_EQ(stored.record0[4], 3.0f);
             expectVector(stored.record0ColorA, 0.1f, 0.2f, 0.3f, 0.4f);
         }},
        {"numbers: a present non-number reads 0, a vector keeps what it cannot read",
         R"(<fog start="abc" end="" mieRGB="0.5,x,0.25,0"/>)",
         [](SettingsRun& r) {
             const vantor::VNLightParam* fog = r.scene.lightRegistry.findLight(0);
             ASSERT_NE(fog, nullptr);
             EXPECT_EQ(fog->start, 0.0f);
             EXPECT_EQ(fog->end, 0.0f);
             // Reading stops at the first part that is not a number. From 0.5,x,0.25,0 only x is
             // taken, and the remaining components keep their default of 1 although 0.25 and 0
             // could be read.
             expectVector(fog->mieColor, 0.5f, 1.0f, 1.0f, 1.0f);
         }},
        {"lights: the ambient colour, parallels from rot and from dir, a point",
         R"(<light ambient="0.2,0.3,0.4,0.5">
              <param type="PARALLEL" color="1,0.5,0.25,1" dir="0,-1,0" rot="30,45,0"/>
              <param dir="0,-1,0"/>
              <param type="POINT" pos="1,2,3,4" color="1,0,0,1" ambient="0,1,0,1" att0="2"
                att1="0.01" range="3" att2="0.2" name="lamp_a"/>
            </light>)",
         [](SettingsRun& r) {
             const vantor::VNLightList& list = r.scene.lightList;
             EXPECT_EQ(list.ambientCount(), 1);
             expectVector(list.ambientLight(), 0.2f, 0.3f, 0.4f, 0.5f);
             ASSERT_EQ(list.directionalCount(), 2);
             // (0, 0, 1) about X by 30 degrees, then about Y by 45.
             expectVector(list.directionalLight(0)->direction, 0.61237244f, -0.5f, 0.61237244f, 0);
             expectVector(list.directionalLight(0)->color, 1, 0.5f, 0.25f, 1);
             expectVector(list.directionalAngles(0), 30, 45, 0, 0);
             // Without a rot the direction is taken from dir. The angles listed for this light
             // still read 30 and 45, so they must not be used to work out where it points.
             expectVector(list.directionalLight(1)->direction, 0, -1, 0, 0);
             expectVector(list.directionalAngles(1), 30, 45, 0, 0);  // rot absent
             ASSERT_EQ(list.pointCount(), 1);
             const vantor::VNPointLight* point = list.pointLight(0);
             // With att2 0.2 and a range of 3 metres the squared range is 90000, and the falloff
             // is about 0.6 / 18000 = 0.0000333. The added epsilon keeps the divisor above zero
             // when att2 is 0.
             const float att2 = 0.2f + kEpsilon;
             const float range = 300.0f * 300.0f;
             const float falloff = (1.0f - att2 * 2.0f) / (att2 * range);
             // The fourth number of pos is discarded and w is 0.
             expectVector(point->position, 100, 200, 300, 0);
             // The second colour comes from the param's ambient attribute, not from its color.
             expectVector(point->color2, 0, 1, 0, 1);
             // The four components are att0, att1, the derived falloff and the squared range, in
             // that order. The raw att2 and the range itself are not stored in this vector.
             EXPECT_FLOAT_EQ(point->attenuation.x, 2.0f);
             EXPECT_FLOAT_EQ(point->attenuation.y, 0.01f);
             EXPECT_FLOAT_EQ(point->attenuation.z, falloff);
             EXPECT_FLOAT_EQ(point->attenuation.w, range);
             EXPECT_EQ(list.pointLightName(0)->name, "lamp_a");
             // The stage core keeps copies of the same lights, including the derived falloff and
             // squared range, so they have to agree with the scene's list.
             const FMPortalCore::StoredLights& stored = r.core.storedLights();
             expectVector(stored.ambient, 0.2f, 0.3f, 0.4f, 0.5f);
             ASSERT_EQ(stored.directionalDirections.size(), 2u);
             expectVector(stored.directionalColors[0], 1, 0.5f, 0.25f, 1);
             ASSERT_EQ(stored.points.size(), 1u);
             EXPECT_FLOAT_EQ(stored.points[0].falloff, falloff);
             EXPECT_FLOAT_EQ(stored.points[0].rangeSquared, range);
             expectVector(stored.points[0].colorB, 0, 1, 0, 1);
             EXPECT_EQ(r.attached, -1) << "no light attached";
         }},
        {"nine points keep eight; a spot adds none; an unknown type repeats; the attached index",
         std::string("<light>") + R"(<param type="SPOT" pos="1,1,1"/>)" +
             R"(<param type="POINT" name="p0"/><param type="LAMP" name="p1" attach="1"/>)" +
             R"(<param type="POINT" name="p2" attach="2"/><param type="POINT" name="p3"/>)" +
             R"(<param type="POINT" name="p4"/><param type="POINT" name="p5"/>)" +
             R"(<param type="POINT" name="p6"/><param type="POINT" name="p7"/>)" +
             R"(<param type="POINT" name="p8"/><param type="SPOT"/><param type="what"/>)" +
             "</light>",
         [](SettingsRun& r) {
             const vantor::VNLightList& list = r.scene.lightList;
             // Nine params count as points: eight typed POINT, and p1, whose unknown type LAMP
             // takes the type of the POINT before it. The ninth, p8, is dropped.
             EXPECT_EQ(list.pointCount(), 8);
             for (std::int32_t i = 0; i < 8; ++i)
                 EXPECT_EQ(list.pointLightName(i)->name, "p" + std::to_string(i));
             // The final param has the unknown type "what" and follows a SPOT, so it is treated as
             // a spot and not as a parallel light.
             EXPECT_EQ(list.directionalCount(), 0) << "spots add nothing, nor what repeats them";
             EXPECT_EQ(r.core.storedLights().points.size(), 8u);
             // The index counts only lights that were added. The SPOT at the front takes no
             // number, so p1 is light 1; p2 is marked as well but comes later.
             EXPECT_EQ(r.attached, 1) << "the first light marked attached";
         }},
        {"sphere: offset in metres with w 0, scale, tracking",
         R"(<sphere offset="1,2,3,4" scale="2,3,4,5" tracking_camera="False"/>)",
         [](SettingsRun& r) {
             expectVector(r.sky.referencePosition, 100, 200, 300, 0);
             EXPECT_FLOAT_EQ(r.skyModel.transforms[0].scale[0], 2.0f);
             EXPECT_FLOAT_EQ(r.skyModel.transforms[0].scale[2], 4.0f);
             // The fourth scale number, 5, is not used; the model's w scale is 0.
             EXPECT_FLOAT_EQ(r.skyModel.transforms[0].scale[3], 0.0f);
             // "False" is accepted here and "FALSE" in the camera row, so the letters' case does
             // not matter.
             EXPECT_FALSE(r.sky.followCamera);
         }},
        {"sphere defaults", "<sphere/>",
         [](SettingsRun& r) {
             EXPECT_TRUE(r.sky.followCamera);
             EXPECT_FLOAT_EQ(r.skyModel.transforms[0].scale[1], 1.0f);
         }},
        {"hdr: through the stage core to the glow, the limit kept",
         R"(<hdr threshold="0.5" glow_add_rate="2" glow_limit="3"/>)",
         [](SettingsRun& r) {
             EXPECT_FLOAT_EQ(r.core.hdrThreshold(), 0.5f);
             EXPECT_FLOAT_EQ(r.core.glowAddRate(), 2.0f);
             EXPECT_FLOAT_EQ(r.core.glowLimit(), 3.0f);
             // Reached through the mode link that the fixture's SetUp installed, the same link
             // that the stage core's values must pass through.
             PostEffectGlow* glow = fieldModeLink().postEffectManager()->glow();
             ASSERT_NE(glow, nullptr);
             EXPECT_FLOAT_EQ(glow->hdrThreshold(), 0.5f);
             EXPECT_FLOAT_EQ(glow->glowAddRate(), 2.0f);
         }},
        {"character lights, and the stage core's copies",
         R"(<chara_shader light_dir="1,0,0" light_color="0.5,0.5,0.5,0.3" rim_light_dir="0,1,0"
              point_light_strength="0.7,0.1,0,0"/>)",
         [](SettingsRun& r) {
             expectVector(r.scene.charaLight.lightDirection, 1, 0, 0, 0);
             expectVector(r.scene.charaLight.lightColor, 0.5f, 0.5f, 0.5f, 0.3f);
             // The section gives a rim direction but no rim colour, so the colour is the default
             // grey with 0.14 in w.
             expectVector(r.scene.charaLight.rimLightColor, kGrey, kGrey, kGrey, 0.14f);
             const FMPortalCore::StoredLights& stored = r.core.storedLights();
             // In the stage core the main light's direction is extraVector1 and the rim light's is
             // extraVector2.
             expectVector(stored.extraVector1, 1, 0, 0, 0);
             expectVector(stored.charaLightColor, 0.5f, 0.5f, 0.5f, 0.3f);
             expectVector(stored.extraVector2, 0, 1, 0, 0);
             expectVector(stored.rimLightColor, kGrey, kGrey, kGrey, 0.14f);
             expectVector(stored.pointLightStrength, 0.7f, 0.1f, 0, 0);
         }},
        {"pattern map: widths in metres",
         R"(<pattern_map speed_u="0.5" speed_v="0.25" area_width="2" area_height="3"/>)",
         [](SettingsRun& r) {
             EXPECT_FLOAT_EQ(r.stage.patternMap().speedU(), 0.5f);
             EXPECT_FLOAT_EQ(r.stage.patternMap().speedV(), 0.25f);
             // The two widths are lengths and are scaled, while the speeds above keep the file's
             // numbers.
             EXPECT_FLOAT_EQ(r.stage.patternMap().areaWidth(), 200.0f);
             EXPECT_FLOAT_EQ(r.stage.patternMap().areaHeight(), 300.0f);
         }},
        {"camera collision: speed, sphere radius and box offsets in metres",
         R"(<camera_ct trans_speed="0.75" camera_radius="2" box_size_offset="1,2,3"
              box_size_offset3="0,0.5,0"/>)",
         [](SettingsRun& r) {
             EXPECT_FLOAT_EQ(r.core.cameraCollisionSpeed(), 0.75f);
             EXPECT_FLOAT_EQ(r.core.cameraRadius(), 200.0f);
             expectVector(r.core.cameraCentre(), 0, 0, 0, 0);
             expectVector(r.core.occlusionMargin(0), 100, 200, 300, 0);
             // The margins are numbered from 0, so box_size_offset fills 0 and box_size_offset3
             // fills 2. The one between them is absent from the element and reads zero.
             expectVector(r.core.occlusionMargin(1), 0, 0, 0, 0);
             expectVector(r.core.occlusionMargin(2), 0, 50, 0, 0);
         }},
        {"camera collision defaults", "<camera_ct/>",
         [](SettingsRun& r) {
             EXPECT_FLOAT_EQ(r.core.cameraCollisionSpeed(), 0.5f);
             EXPECT_FLOAT_EQ(r.core.cameraRadius(), 150.0f);
         }},
        {"wind: the element goes to the wind's settings",
         R"(<wind_root><n_shaker keyword="N1"/><wind dir="1,0,0" power="2"/>
              <v_shaker keyword="V1"/><v_shaker keyword="V2"/></wind_root>)",
         [](SettingsRun& r) {
             ASSERT_NE(r.wind.settings(), nullptr);
             // Each kind of child has its own list: n_shaker goes to nodeShakers, wind to waves
             // and v_shaker to vertexShakers.
             EXPECT_EQ(r.wind.settings()->nodeShakers.size(), 1u);
             EXPECT_EQ(r.wind.settings()->waves.size(), 1u);
             EXPECT_EQ(r.wind.settings()->vertexShakers.size(), 2u);
         }},
        {"user zoom in degrees", R"(<user_zoom relative_limit="10"/>)",
         [](SettingsRun& r) { EXPECT_FLOAT_EQ(r.settings.userZoomLimit(), 10.0f * kDegree); }},
        {"display ranges; a shadow of 2 fades from 0 to 200",
         R"(<disp_range chara="1" obj1="2" obj2="3" eff="4" shadow="2"/>)",
         [](SettingsRun& r) {
             // The slots are chara, obj1, obj2 and eff in that order; the shadow range is kept in
             // the scene instead.
             EXPECT_FLOAT_EQ(r.distances[0], 100.0f);
             EXPECT_FLOAT_EQ(r.distances[1], 200.0f);
             EXPECT_FLOAT_EQ(r.distances[2], 300.0f);
             EXPECT_FLOAT_EQ(r.distances[3], 400.0f);
             EXPECT_FLOAT_EQ(r.scene.shadowCasterDistance, 200.0f);
             // The fade begins 300 units before the shadow range ends, but not below 0: 200 - 300
             // would be -100, so it begins at 0.
             EXPECT_FLOAT_EQ(r.stage.shadowFadeBegin(), 0.0f);
             EXPECT_FLOAT_EQ(r.stage.shadowFadeEnd(), 200.0f);
         }},
        {"display range defaults: 100 metres, shadows fading over the last 3", "<disp_range/>",
         [](SettingsRun& r) {
             EXPECT_FLOAT_EQ(r.distances[3], 10000.0f);
             // The default range of 10000 less the 300 units of fading.
             EXPECT_FLOAT_EQ(r.stage.shadowFadeBegin(), 9700.0f);
             EXPECT_FLOAT_EQ(r.stage.shadowFadeEnd(), 10000.0f);
         }},
        {"light map: the terrain's and the objects' scalers",
         R"(<light_map terrain_diffuse_scaler3="0.5,0.6,0.7,1"
              object_diffuse_scaler3="0.1,0.2,0.3,0.4"/>)",
         [](SettingsRun& r) {
             // The terrain scaler is stored as stageColor and the object scaler as sceneColor.
             expectVector(r.scene.stageColor, 0.5f, 0.6f, 0.7f, 1);
             expectVector(r.scene.sceneColor, 0.1f, 0.2f, 0.3f, 0.4f);
         }},
    };
    // An ASSERT inside a check returns only from that lambda, so the later rows still run; a load
    // that fails here ends the whole test.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row needs a new run, because fog and lights already in a scene are kept by a later
        // load and would hide what the row itself gives.
        auto run = std::make_unique<SettingsRun>();
        ASSERT_TRUE(run->load(row.body));
        row.check(*run);
    }
}

TEST_F(FieldSettingsTest, ASecondLoadAddsNoFogAndNoLights) {
    SettingsRun run;
    const std::string first =
        R"(<fog start="2"/><light><param/><param type="POINT"/><param type="POINT"/></light>)";
    ASSERT_TRUE(run.load(first));
    ASSERT_TRUE(run.load(R"(<fog start="9"/><light ambient="0,0,0,1"><param/></light>)"));
    // The second document's fog would have started at 900; the first one's 200 stays.
    EXPECT_FLOAT_EQ(run.scene.lightRegistry.findLight(0)->start, 200.0f);
    EXPECT_EQ(run.scene.lightList.ambientCount(), 1);
    // The first light section names no ambient, which already counts as a white one, so the black
    // ambient of the second load is not taken.
    expectVector(run.scene.lightList.ambientLight(), 1, 1, 1, 1);
    // A param without a type is a parallel light. The second document has one too, yet the count
    // stays at 1.
    EXPECT_EQ(run.scene.lightList.directionalCount(), 1);
    EXPECT_EQ(run.scene.lightList.pointCount(), 2);
}

TEST_F(FieldSettingsTest, SectionsApplyInTheirOrderWhateverTheDocumentsAndOnlyTheFirstCounts) {
    // Nearly every section carries a value that differs from the default, so one that is skipped
    // shows up below. The ssao element has no expectation of its own; it only must not make the
    // load fail.
    const std::string sections[] = {
        R"(<camera center_position="1,0,0"><area tag="CLOSELY_Y"/></camera>)",
        R"(<fog end="7"/>)",
        R"(<light><param type="POINT" attach="1"/></light>)",
        R"(<sphere offset="0,-2,0"/>)",
        R"(<hdr threshold="0.4"/>)",
        R"(<chara_shader light_dir="0,0,1"/>)",
        R"(<pattern_map area_width="3"/>)",
        R"(<camera_ct camera_radius="4"/>)",
        R"(<wind_root><wind/></wind_root>)",
        R"(<user_zoom relative_limit="20"/>)",
        R"(<disp_range shadow="5"/>)",
        R"(<light_map object_diffuse_scaler3="0.5,0.5,0.5,1"/>)",
        R"(<ssao/>)",
    };
    std::string ordered;
    std::string reversed;
    for (const std::string& s : sections) {
        ordered += s;
        reversed = s + reversed;
    }
    // A later section of a name already given is ignored.
    reversed += R"(<hdr threshold="0.9"/><fog end="1"/><camera zoom_mode="Y"/>)";
    // Only the reversed document ends with repeated sections, yet both must give the same results.
    for (const std::string& body : {ordered, reversed}) {
        SCOPED_TRACE(body == ordered ? "ordered" : "reversed");
        SettingsRun run;
        ASSERT_TRUE(run.load(body));
        EXPECT_EQ(run.settings.centreMode(), FieldCameraSettings::kCentrePosition);
        // The repeated camera element asks for mode Y, which would be 1. A result of 0 shows that
        // its attributes are not merged into the first one either.
        EXPECT_EQ(run.settings.zoomMode(), 0);
        ASSERT_EQ(run.settings.areaCount(), 1);
        EXPECT_EQ(run.settings.areas().at(0).kind, CLOSELY_Y);
        // From the first fog's end of 7 metres; the repeated fog would have given 100.
        EXPECT_FLOAT_EQ(run.scene.lightRegistry.findLight(0)->end, 700.0f);
        // In the reversed document the light section stands before the camera. Were sections
        // applied as they are met, a reset coming with the camera would wipe out this index.
        EXPECT_EQ(run.attached, 0) << "reset to -1 before the light section";
        EXPECT_FLOAT_EQ(run.sky.referencePosition.y, -200.0f);
        EXPECT_FLOAT_EQ(run.core.hdrThreshold(), 0.4f);
        EXPECT_FLOAT_EQ(run.scene.charaLight.lightDirection.z, 1.0f);
        EXPECT_FLOAT_EQ(run.stage.patternMap().areaWidth(), 300.0f);
        EXPECT_FLOAT_EQ(run.core.cameraRadius(), 400.0f);
        EXPECT_EQ(run.wind.settings()->waves.size(), 1u);
        EXPECT_FLOAT_EQ(run.settings.userZoomLimit(), 20.0f * kDegree);
        // A shadow range of 500 less the 300 units of fading.
        EXPECT_FLOAT_EQ(run.stage.shadowFadeBegin(), 200.0f);
        EXPECT_FLOAT_EQ(run.scene.sceneColor.x, 0.5f);
    }
}

TEST_F(FieldSettingsTest, WithoutSkyStageOrCoreTheirSectionsAreSkipped) {
    SettingsRun run;
    // A separate copy of the pointers: clearing some of them hides those objects from the load,
    // while the run still owns them for the checks below.
    FieldSettingsTargets targets = run.targets();
    targets.sky = nullptr;
    targets.stage = nullptr;
    targets.stageCore = nullptr;
    targets.wind = nullptr;
    targets.displayDistances = nullptr;
    const std::string text =
        R"(<s><sphere offset="1,1,1"/><pattern_map area_width="3"/><hdr threshold="0.1"/>
              <camera_ct camera_radius="9"/><wind_root><wind/></wind_root>
              <disp_range shadow="3"/><fog/><light><param type="POINT"/></light></s>)";
    // The load succeeds although the root is named s and not field_setting, and although several
    // sections have nowhere to go.
    ASSERT_TRUE(run.settings.loadDocument(text.c_str(), text.size(), targets));
    EXPECT_FALSE(run.sky.followCamera);
    expectVector(run.sky.referencePosition, 0, 0, 0, 0);
    // 300 if the pattern map had been applied.
    EXPECT_FLOAT_EQ(run.stage.patternMap().areaWidth(), 0.0f);
    EXPECT_FLOAT_EQ(run.core.hdrThreshold(), 0.85f);
    EXPECT_FLOAT_EQ(run.core.cameraRadius(), 150.0f);
    EXPECT_TRUE(run.wind.settings()->waves.empty());
    EXPECT_EQ(run.distances[0], -1.0f);
    EXPECT_FLOAT_EQ(run.scene.shadowCasterDistance, 300.0f) << "the scene still takes its range";
    EXPECT_EQ(run.scene.lightList.pointCount(), 1) << "the scene takes its lights without copies";
    // The document has a fog element, which would set this flag if the load had been given a stage
    // core.
    EXPECT_FALSE(run.core.storedLights().hasRecord0);
}

// The coded file of map 20 in a data folder.
class FieldSettingsFileTest : public z64test::RootFolderTest {
protected:
    // The name without the .e suffix that the file on disk carries. Tests that write raw bytes add
    // the suffix themselves.
    static constexpr const char* kFile = "Saves/field/S01_PLAIN_01.xml";
    // The base class must have prepared the folder first, and a fatal failure there ends the
    // setup. The fault records are cleared after info.load(), so whatever loading the table
    // reports is not mistaken for a fault of the settings file.
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        if (HasFatalFailure()) return;
        info.load();
        vantor::resetFileReports();
        vantor::clearLastFileFault();
    }
    // Returns the coded bytes as well, so that a case can damage them and write them back over the
    // good file.
    std::vector<std::uint8_t> writeSettings(const std::string& text) {
        return z64test::writeCodedFile(folder, kFile, text);
    }
    FMDataInfomation info;
};

// The values differ from the defaults, such as a point at 8 metres where 10 is the default, so
// settings that were merely reset cannot pass for loaded ones.
constexpr const char* kSettingsText =
    R"(<?xml version="1.0"?>
<field_setting>
  <camera free_camera="true"><area><point length="8"/></area></camera>
  <fog start="12"/>
  <light><param type="POINT" attach="1"/></light>
  <hdr threshold="0.6"/>
</field_setting>
)";

TEST_F(FieldSettingsFileTest, TheCodedFileOfTheMapIsReadWhole) {
    writeSettings(kSettingsText);
    SettingsRun run;
    ASSERT_TRUE(run.settings.load(20, run.targets()));
    ASSERT_EQ(run.settings.areaCount(), 1);
    // The only area has the default corners and so contains the origin, and it has a single point,
    // whose length of 8 metres gives 800.
    EXPECT_FLOAT_EQ(run.settings.lookup({0, 0, 0, 0}).distance, 800.0f);
    EXPECT_TRUE(run.settings.freeCamera());
    EXPECT_FLOAT_EQ(run.scene.lightRegistry.findLight(0)->start, 1200.0f);
    EXPECT_EQ(run.attached, 0);
    EXPECT_FLOAT_EQ(run.core.hdrThreshold(), 0.6f);
    EXPECT_TRUE(vantor::lastFileFault().path[0] == '\0') << "nothing reported";

    // The constructor loads through the field's own objects: here only a stage core.
    SettingsRun alone;
    // No targets are passed and load is not called, so the area count shows that the constructor
    // read the file itself.
    const FieldCameraSettings made(20);
    EXPECT_EQ(made.areaCount(), 1);
    EXPECT_EQ(made.mapId(), 20);
}

TEST_F(FieldSettingsFileTest, AFileThatCannotBeReadLeavesTheSettingsResetAndAppliesNothing) {
    struct Case {
        const char* what;
        std::int32_t map;
        std::function<void()> write;
        // Whether the failure must be recorded as a file fault. A map number outside 0 to 335 is
        // refused without one.
        bool reported;
    };
    // For the two refused numbers a good file of map 20 is present, so the failure can come only
    // from the number.
    const std::vector<Case> cases = {
        {"a map below 0", -1, [this] { writeSettings(kSettingsText); }, false},
        {"a map from 336", 336, [this] { writeSettings(kSettingsText); }, false},
        {"a missing file", 20, [] {}, true},
        {"a file cut short", 20,
         [this] {
             std::vector<std::uint8_t> bytes = writeSettings(kSettingsText);
             // Half of the coded bytes are written back over the complete file.
             bytes.resize(bytes.size() / 2);
             z64test::writeHostFile(folder, std::string(kFile) + ".e", bytes);
         },
         true},
        {"a damaged file", 20,
         [this] {
             std::vector<std::uint8_t> bytes = writeSettings(kSettingsText);
             // Leaves the first third intact and alters every seventh byte after it, so the damage
             // lies well inside the file and not at its start.
             for (std::size_t i = bytes.size() / 3; i < bytes.size(); i += 7) bytes[i] ^= 0x5a;
             z64test::writeHostFile(folder, std::string(kFile) + ".e", bytes);
         },
         true},
        {"a document that does not parse", 20,
         [this] { writeSettings("<field_setting><fog start="); }, true},
        {"an empty document", 20, [this] { writeSettings("  "); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's file, without which the missing-file case would find one.
        // The fault records are cleared for the same reason, as a path left from an earlier case
        // would satisfy or break the check at the end.
        std::filesystem::remove_all(folder / "Saves");
        vantor::resetFileReports();
        vantor::clearLastFileFault();
        c.write();
        SettingsRun run;
        // The area, the two stored lights and the odd colour are put in before the load so that
        // there is something to clear; on fresh objects the checks below would pass even if
        // nothing were reset.
        run.settings.addArea(0, {-1, 0, -1, 0}, {1, 0, 1, 0}, CLOSELY_X);
        // A reference into the core, so the checks after the load see the core's present state and
        // not a copy from before.
        FMPortalCore::StoredLights& stored = run.core.storedLights();
        stored.directionalColors.push_back({1, 1, 1, 1});
        stored.points.emplace_back();
        stored.charaLightColor = {9, 9, 9, 9};
        EXPECT_FALSE(run.settings.load(c.map, run.targets()));
        EXPECT_EQ(run.settings.areaCount(), 0);
        EXPECT_FALSE(run.settings.freeCamera());
        EXPECT_TRUE(stored.directionalColors.empty());
        EXPECT_TRUE(stored.points.empty());
        // The reset restores the default colour, grey with 0.2 in w, instead of zeros.
        expectVector(stored.charaLightColor, kGrey, kGrey, kGrey, 0.2f);
        EXPECT_TRUE(run.scene.lightRegistry.empty());
        EXPECT_EQ(run.scene.lightList.pointCount(), 0);
        // The failed load clears the camera settings and the core's stored lights, but the index
        // is set to -1 only once the sections begin, which is not reached here.
        EXPECT_EQ(run.attached, 5) << "the element core's index untouched";
        const std::string path = vantor::lastFileFault().path;
        if (c.reported) {
            EXPECT_NE(path.find("Saves/field/S01_PLAIN_01.xml.e"), std::string::npos) << path;
        } else {
            EXPECT_TRUE(path.empty()) << path;
        }
    }
}

// The counterpart of the empty document above: a root without children is a valid file, so the
// load succeeds and the sections do begin, which the index of -1 shows.
TEST_F(FieldSettingsFileTest, ARootAloneIsAFileWithoutSections) {
    writeSettings("<field_setting/>");
    SettingsRun run;
    EXPECT_TRUE(run.settings.load(20, run.targets()));
    EXPECT_EQ(run.settings.areaCount(), 0);
    EXPECT_TRUE(run.scene.lightRegistry.empty());
    EXPECT_EQ(run.attached, -1);
}

TEST_F(FieldSettingsFileTest, TheSampleFileOfMap20Loads) {
    const std::vector<std::uint8_t> bytes =
        z64test::readKnownAnswer("sample-data/Saves/field/S01_PLAIN_01.xml.e");
    ASSERT_FALSE(bytes.empty());
    // The sample is already coded, so its bytes are written as they are, under the suffixed name.
    z64test::writeHostFile(folder, std::string(kFile) + ".e", bytes);
    SettingsRun run;
    ASSERT_TRUE(run.settings.load(20, run.targets()));
    // The near area by the north fence and the whole map's plain view, under a free camera.
    EXPECT_EQ(run.settings.areaCount(), 2);
    EXPECT_TRUE(run.settings.freeCamera());
    // Near the near area's east end: a blend of its points at x 12 m (6 m, 30 degrees down) and
    // 15.5 m (12 m, 10 degrees), a seventh of the way to the second; outside it the plain 15 m.
    const CameraPoint near = run.settings.cameraPointAt({1237.0f, 0.0f, 3605.0f, 1.0f});
    EXPECT_TRUE(near.blended);
    EXPECT_NEAR(near.distance, 600.0f + 600.0f * 37.0f / 350.0f, 0.5f);
    EXPECT_NEAR(near.lookAngle * 180.0f / 3.14159265f, 30.0f - 20.0f * 37.0f / 350.0f, 0.01f);
    // The pitch limit is blended along with the look angle, so the two stay equal between the
    // points.
    EXPECT_FLOAT_EQ(near.pitchMax, near.lookAngle);
    // This position is outside the near area, so the whole map's area answers with its point
    // unchanged.
    const CameraPoint plain = run.settings.cameraPointAt({200.0f, 0.0f, -600.0f, 1.0f});
    EXPECT_FALSE(plain.blended);
    EXPECT_FLOAT_EQ(plain.distance, 1500.0f);
    EXPECT_FLOAT_EQ(plain.lookAngle, 0.0f);
    EXPECT_FALSE(run.scene.lightRegistry.empty());
    // Lower bounds are used from here on, so these checks do not depend on the sample's exact
    // number of lights or its ranges.
    EXPECT_GE(run.scene.lightList.pointCount(), 2);
    EXPECT_GE(run.attached, 0) << "one light follows the leader";
    EXPECT_FALSE(run.wind.settings()->nodeShakers.empty());
    EXPECT_GT(run.distances[0], 0.0f);
}

}  // namespace
}  // namespace field_camera_settings_test
