// A map's scene settings file: one table over its elements (defaults, metres, the light
// entries and their kinds, the character lights on every scene shader, the sphere, the pattern
// and the light-map scalers), and the file that cannot be read.
#include "field/env/scene_settings_file.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "gfx/device/device_resource_test_support.h"
#include "gfx/shader/shader_parameter_block.h"
#include "scene/chara/chara_base.h"
#include "scene/light/light_list.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "testing/known_answer.h"
#include "testing/test_shader.h"

namespace {

// The targets of one application, made fresh; the sky holds one model of the test's.
struct SettingsRun {
    // Each shader gets an empty handle entry at the same index, so charaShaders and charaHandles
    // stay the same length.
    explicit SettingsRun(const std::vector<mgfx::CShader*>& shaders) {
        for (mgfx::CShader* shader : shaders) {
            scene.charaLight.charaShaders.push_back(shader);
            scene.charaLight.charaHandles.emplace_back();
        }
        // The sky holds a bare pointer to skyModel. The sphere rows read the scale back from this
        // model.
        sky.layerCharacters[0].push_back(&skyModel);
        postEffects.initialize();  // makes the glow
    }
    // Members are destroyed in reverse order, so skyModel goes before sky. Emptying the layer
    // first means the sky never holds a pointer to a model that is already gone.
    ~SettingsRun() { sky.layerCharacters[0].clear(); }
    // The result points into this object, so the run must outlive it. A test may null one pointer
    // in its copy and still inspect the member here.
    SceneSettingsTargets targets() { return {&scene, &sky, &stage, &postEffects}; }

    vantor::VNSceneManager scene;
    vantor::VNModelLayerSet sky;
    vantor::VNFieldStage stage;
    PostEffectManager postEffects;
    vantor::VNCharacterBase skyModel;
    // What applySceneSettings returned, one entry per param in file order, including lights that
    // never reached the scene's light list. Only apply() fills it; the tests that call
    // loadSceneSettings leave it empty.
    std::vector<SceneLightParam> lights;
};

// The tolerance is absolute, so a component that should be 0 but comes out of a cosine of 90
// degrees as a tiny residue still passes.
void settingsExpect(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}

// Looks the parameter up by name in the shader's own block. A miss gives -9 in all four
// components, which no row expects, so a missing parameter fails the comparison instead of
// crashing the test.
Vector4 settingsShaderValue(mgfx::CShader* shader, const char* name) {
    const mgfx::CShaderParameterBlock* block = shader->ownBlock();
    // A negative index means the name is not in the table, so slot() is not asked for it.
    const std::int32_t i = mgfx::findShaderParameterIndex(block->m_table, name);
    const mgfx::SShaderParamSlot* slot = i < 0 ? nullptr : block->slot(i);
    if (slot == nullptr) return {-9.0f, -9.0f, -9.0f, -9.0f};
    return {slot->value.f[0], slot->value.f[1], slot->value.f[2], slot->value.f[3]};
}

// Red, green and blue of both character light colours when the file gives none. The two defaults
// differ only in w: 0.2 for the main light and 0.14 for the rim light.
constexpr float kSettingsGrey = 0.76862746f;
// Added to a point light's att2 before the falloff is worked out. The falloff divides by att2, so
// an att2 of 0 still leaves a divisor above zero.
constexpr float kSettingsEpsilon = 1.1920929e-7f;

class SceneSettingsFileTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before the device is used.
        if (HasFatalFailure()) return;
        // Two shaders, so that code writing its values to just the first one is caught.
        for (int i = 0; i < 2; ++i) {
            shaders.push_back(z64test::TestShader::create(device, nullptr, nullptr, &table));
            ASSERT_NE(shaders.back(), nullptr);
        }
    }
    // Drops the reference taken for each shader in SetUp. Clearing the list keeps a second call
    // from releasing them again.
    void releaseServices() override {
        for (mgfx::CShader* shader : shaders) shader->release();
        shaders.clear();
    }

    // Applies "<scene>body</scene>" to fresh targets.
    std::unique_ptr<SettingsRun> apply(const std::string& body) {
        // Scene, sky, stage and effects are new for each call, so no row sees what an earlier one
        // set. The shaders belong to the fixture and are shared by all rows.
        auto run = std::make_unique<SettingsRun>(shaders);
        tinyxml2::XMLDocument document;
        const std::string text = "<scene>" + body + "</scene>";
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        // A malformed body is reported here and the call goes on.
        EXPECT_EQ(document.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS);
        run->lights = applySceneSettings(document.RootElement(), run->targets());
        return run;
    }

    // The parameters the test shaders are created with. settingsShaderValue finds a name only if
    // it is listed here, so a check on a new parameter needs an entry as well.
    z64test::TestShaderTable table{{{"atCharaLightColor"},
                                    {"atCharaRimLightColor"},
                                    {"atCharaPointLightStrength"},
                                    {"atCharaLightVividScale"}}};
    std::vector<mgfx::CShader*> shaders;
};

// Each row's body becomes the content of a scene root and its check inspects the result. An ASSERT
// inside a check leaves only that lambda, so the remaining rows still run.
TEST_F(SceneSettingsFileTest, EveryElement) {
    using Check = std::function<void(SettingsRun&)>;
    struct Row {
        const char* what;
        std::string body;
        Check check;
    };
    const std::vector<Row> rows = {
        {"no element: every default", "",
         [](SettingsRun& r) {
             // Entry 0 holds the fog. It does not exist until settings are applied, hence the
             // fatal null test before it is read.
             const vantor::VNLightParam* fog = r.scene.lightRegistry.findLight(0);
             ASSERT_NE(fog, nullptr);
             // The defaults are already in stored units, 100 to the metre: 1000 stands for 10
             // metres and would be written start="10" in the file.
             EXPECT_FLOAT_EQ(fog->start, 1000.0f);
             EXPECT_FLOAT_EQ(fog->end, 3000.0f);
             EXPECT_FLOAT_EQ(fog->ambient, 1.0f);
             EXPECT_FLOAT_EQ(fog->mieG, 0.5f);
             EXPECT_FLOAT_EQ(fog->rayleighPow, 10.0f);
             settingsExpect(fog->mieColor, 1, 1, 1, 1);
             settingsExpect(fog->rayleighColor, 1, 1, 1, 1);
             EXPECT_FLOAT_EQ(r.postEffects.glow()->hdrThreshold(), 0.85f);
             EXPECT_FLOAT_EQ(r.postEffects.glow()->glowAddRate(), 1.0f);
             settingsExpect(r.scene.lightList.ambientLight(), 1, 1, 1, 1);
             EXPECT_TRUE(r.lights.empty());
             EXPECT_EQ(r.scene.lightList.directionalCount(), 0);
             EXPECT_EQ(r.scene.lightList.pointCount(), 0);
             // Directions are stored as given, not brought to unit length: this default has a
             // length of about 2.45, the root of 4 + 1 + 1.
             settingsExpect(r.scene.charaLight.lightDirection, 2.0f, -1.0f, -1.0f, 0.0f);
             settingsExpect(r.scene.charaLight.lightColor, kSettingsGrey, kSettingsGrey,
                            kSettingsGrey, 0.2f);
             settingsExpect(r.scene.charaLight.rimLightDirection, 2.56f, -2.67f, 1.0f, 0.0f);
             settingsExpect(r.scene.charaLight.rimLightColor, kSettingsGrey, kSettingsGrey,
                            kSettingsGrey, 0.14f);
             settingsExpect(r.scene.charaLight.pointLightStrength, 0.3f, 0, 0, 0);
             settingsExpect(r.sky.referencePosition, 0, 0, 0, 0);
             // A new sky does not follow the camera, so this shows that the sphere defaults are
             // written even when the element is absent.
             EXPECT_TRUE(r.sky.followCamera);
             EXPECT_FLOAT_EQ(r.skyModel.transforms[0].scale[0], 1.0f);
             EXPECT_FLOAT_EQ(r.skyModel.transforms[0].scale[3], 0.0f);
             EXPECT_FLOAT_EQ(r.stage.patternMap().speedU(), 0.0777f);
             EXPECT_FLOAT_EQ(r.stage.patternMap().speedV(), 0.0333f);
             // Also a written default: the area width of an untouched stage is 0.
             EXPECT_FLOAT_EQ(r.stage.patternMap().areaWidth(), 5000.0f);
             EXPECT_FLOAT_EQ(r.stage.patternMap().areaHeight(), 5000.0f);
             settingsExpect(r.scene.stageColor, 1, 1, 1, 1);
             settingsExpect(r.scene.sceneColor, 1, 1, 1, 1);
         }},
        {"fog, distances in metres; a colour without w keeps the default's",
         R"(<fog start="2" end="4.5" ambient="0.5" mieG="0.25" rayleighPow="3"
              mieRGB="0.1,0.2,0.3,0.4" rayleighRGB="0.5,0.6,0.7"/>)",
         [](SettingsRun& r) {
             const vantor::VNLightParam* fog = r.scene.lightRegistry.findLight(0);
             ASSERT_NE(fog, nullptr);
             // Metres become stored units by a factor of 100: 2 gives 200 and 4.5 gives 450. The
             // other fog numbers are taken as they are.
             EXPECT_FLOAT_EQ(fog->start, 200.0f);
             EXPECT_FLOAT_EQ(fog->end, 450.0f);
             EXPECT_FLOAT_EQ(fog->ambient, 0.5f);
             EXPECT_FLOAT_EQ(fog->mieG, 0.25f);
             EXPECT_FLOAT_EQ(fog->rayleighPow, 3.0f);
             settingsExpect(fog->mieColor, 0.1f, 0.2f, 0.3f, 0.4f);
             // The file gives three numbers, so w stays at the 1 of the default white.
             settingsExpect(fog->rayleighColor, 0.5f, 0.6f, 0.7f, 1.0f);
         }},
        {"hdr: the glow's threshold and add rate", R"(<hdr threshold="0.5" glow_add_rate="2"/>)",
         [](SettingsRun& r) {
             EXPECT_FLOAT_EQ(r.postEffects.glow()->hdrThreshold(), 0.5f);
             EXPECT_FLOAT_EQ(r.postEffects.glow()->glowAddRate(), 2.0f);
         }},
        {"light: the ambient colour", R"(<light ambient="0.2,0.3,0.4,0.5"/>)",
         [](SettingsRun& r) {
             settingsExpect(r.scene.lightList.ambientLight(), 0.2f, 0.3f, 0.4f, 0.5f);
         }},
        {"parallel from dir",
         R"(<light><param type="PARALLEL" color="1,0.5,0.25,1" dir="0,-1,0"/></light>)",
         [](SettingsRun& r) {
             ASSERT_EQ(r.scene.lightList.directionalCount(), 1);
             const vantor::VNDirectionalLight* light = r.scene.lightList.directionalLight(0);
             // dir gives x, y and z unchanged, and w is 0.
             settingsExpect(light->direction, 0, -1, 0, 0);
             settingsExpect(light->color, 1, 0.5f, 0.25f, 1);
             ASSERT_EQ(r.lights.size(), 1u);
             settingsExpect(r.lights[0].angles, 30, 45, 0, 0);  // kept although unused
         }},
        {"parallel from rot, which wins over dir",
         R"(<light><param type="PARALLEL" dir="0,-1,0" rot="30,45,0"/>
                   <param rot="90,0,0"/></light>)",
         [](SettingsRun& r) {
             ASSERT_EQ(r.scene.lightList.directionalCount(), 2);
             // (sin y, -cos y sin x, cos y cos x) of x 30, y 45 degrees.
             settingsExpect(r.scene.lightList.directionalLight(0)->direction, 0.70710677f,
                            -0.35355338f, 0.61237244f, 0);
             settingsExpect(r.scene.lightList.directionalLight(0)->color, 1, 1, 1, 1);
             // x 90 and y 0 give (sin 0, -cos 0 * sin 90, cos 0 * cos 90) = (0, -1, 0). This param
             // has no type and is taken as parallel.
             settingsExpect(r.scene.lightList.directionalLight(1)->direction, 0, -1, 0, 0);
             settingsExpect(r.lights[1].angles, 90, 0, 0, 0);
         }},
        {"point: stored values",
         R"(<light><param type="POINT" pos="1,2,3,0.5" color="1,0,0,1" ambient="0,1,0,1"
              att0="2" att1="0.01" range="3" att2="0.2" name="lamp_a"/></light>)",
         [](SettingsRun& r) {
             ASSERT_EQ(r.scene.lightList.pointCount(), 1);
             // The stored att2 carries the epsilon, and the falloff below is computed from that
             // value rather than from the plain 0.2.
             const float att2 = 0.2f + kSettingsEpsilon;
             // Point lights store the range squared: 3 metres is 300 units, kept as 90000.
             const float range = 300.0f * 300.0f;
             // The 2 is att0. The falloff makes att0 + falloff * range equal 1 / att2: 0.6 / (0.2
             // * 90000) is about 0.0000333, and 2 + 0.0000333 * 90000 = 5 = 1 / 0.2. att1 has no
             // part in it.
             const float falloff = (1.0f - att2 * 2.0f) / (att2 * range);
             ASSERT_EQ(r.lights.size(), 1u);
             EXPECT_EQ(r.lights[0].type, SCENE_LIGHT_POINT);
             EXPECT_FLOAT_EQ(r.lights[0].att2, att2);
             EXPECT_FLOAT_EQ(r.lights[0].range, range);
             EXPECT_FLOAT_EQ(r.lights[0].falloff, falloff);
             EXPECT_TRUE(r.lights[0].registered);
             const vantor::VNPointLight* light = r.scene.lightList.pointLight(0);
             // Only x, y and z are scaled to stored units; w is kept as read.
             settingsExpect(light->position, 100, 200, 300, 0.5f);
             settingsExpect(light->color, 1, 0, 0, 1);
             // The param's own ambient attribute ends up in color2. It is separate from the
             // ambient on the light element, which sets the scene's ambient light.
             settingsExpect(light->color2, 0, 1, 0, 1);
             // The attenuation vector is packed as att0, att1, falloff and squared range, in that
             // order.
             EXPECT_FLOAT_EQ(light->attenuation.x, 2.0f);
             EXPECT_FLOAT_EQ(light->attenuation.y, 0.01f);
             EXPECT_FLOAT_EQ(light->attenuation.z, falloff);
             EXPECT_FLOAT_EQ(light->attenuation.w, range);
             EXPECT_EQ(r.scene.lightList.pointLightName(0)->name, "lamp_a");
             EXPECT_TRUE(r.scene.lightList.pointLightName(0)->enabled);
         }},
        {"point: defaults", R"(<light><param type="POINT"/></light>)",
         [](SettingsRun& r) {
             ASSERT_EQ(r.scene.lightList.pointCount(), 1);
             const vantor::VNPointLight* light = r.scene.lightList.pointLight(0);
             const float att2 = 0.1f + kSettingsEpsilon;
             settingsExpect(light->position, 0, 0, 0, 0);
             settingsExpect(light->color, 1, 1, 1, 1);
             settingsExpect(light->color2, 1, 1, 1, 1);
             EXPECT_FLOAT_EQ(light->attenuation.x, 1.0f);
             EXPECT_FLOAT_EQ(light->attenuation.y, 0.001f);
             // With att0 at 1 this is 0.9 / (0.1 * 10000) = 0.0009, where 10000 is a range of 100
             // units squared.
             EXPECT_FLOAT_EQ(light->attenuation.z, (1.0f - att2) / (att2 * 10000.0f));
             EXPECT_FLOAT_EQ(light->attenuation.w, 10000.0f);
             EXPECT_EQ(r.scene.lightList.pointLightName(0)->name, "none");
         }},
        {"a ninth point light is dropped",
         std::string("<light>") +
             R"(<param type="POINT" name="p0"/><param type="POINT" name="p1"/>)"
             R"(<param type="POINT" name="p2"/><param type="POINT" name="p3"/>)"
             R"(<param type="POINT" name="p4"/><param type="POINT" name="p5"/>)"
             R"(<param type="POINT" name="p6"/><param type="POINT" name="p7"/>)"
             R"(<param type="POINT" name="p8" pos="9,9,9"/></light>)",
         [](SettingsRun& r) {
             // The light list takes eight point lights, while the returned list keeps all nine.
             // Its registered flag tells which ones got in.
             EXPECT_EQ(r.scene.lightList.pointCount(), 8);
             ASSERT_EQ(r.lights.size(), 9u);
             EXPECT_TRUE(r.lights[7].registered);
             EXPECT_FALSE(r.lights[8].registered);
             // The names p0 to p7 in file order show that the ninth light was refused and did not
             // overwrite an earlier one.
             for (std::int32_t i = 0; i < 8; ++i)
                 EXPECT_EQ(r.scene.lightList.pointLightName(i)->name, "p" + std::to_string(i));
         }},
        {"an unknown type after a point is a point; no type is parallel",
         R"(<light><param type="POINT"/><param type="LAMP" name="second"/><param/>
                   <param type="lamp"/></light>)",
         [](SettingsRun& r) {
             // An unrecognised type leaves the kind of the param before it. LAMP follows a POINT
             // and becomes a point; the param without a type goes back to parallel, and the last
             // one, lamp, takes parallel from it.
             ASSERT_EQ(r.lights.size(), 4u);
             EXPECT_EQ(r.lights[1].type, SCENE_LIGHT_POINT);
             EXPECT_EQ(r.lights[2].type, SCENE_LIGHT_PARALLEL);
             EXPECT_EQ(r.lights[3].type, SCENE_LIGHT_PARALLEL);
             EXPECT_EQ(r.scene.lightList.pointCount(), 2);
             EXPECT_EQ(r.scene.lightList.pointLightName(1)->name, "second");
             EXPECT_EQ(r.scene.lightList.directionalCount(), 2);
         }},
        {"spot: read, not registered",
         R"(<light><param type="SPOT" pos="1,1,1" range="2" inner="20" outer="40" att2="0.3"/>
                   <param type="SPOT"/></light>)",
         [](SettingsRun& r) {
             ASSERT_EQ(r.lights.size(), 2u);
             EXPECT_EQ(r.lights[0].type, SCENE_LIGHT_SPOT);
             EXPECT_FALSE(r.lights[0].registered);
             settingsExpect(r.lights[0].position, 100, 100, 100, 0);
             // A spot's range is scaled to units but not squared, unlike a point's: 2 metres stays
             // 200.
             EXPECT_FLOAT_EQ(r.lights[0].range, 200.0f);
             // Cone angles are given in degrees and stored in radians: 20 becomes 0.349 and 40
             // becomes 0.698.
             EXPECT_NEAR(r.lights[0].inner, 0.34906585f, 1e-6f);
             EXPECT_NEAR(r.lights[0].outer, 0.6981317f, 1e-6f);
             EXPECT_FLOAT_EQ(r.lights[0].att2, 0.3f);
             // Without rot a spot has the angles (90, 0, 0), where a parallel light has (30, 45,
             // 0).
             settingsExpect(r.lights[0].angles, 90, 0, 0, 0);
             // The default cone is 10 degrees inside and 30 outside, again in radians.
             EXPECT_NEAR(r.lights[1].inner, 0.17453292f, 1e-6f);
             EXPECT_NEAR(r.lights[1].outer, 0.5235988f, 1e-6f);
             EXPECT_EQ(r.scene.lightList.pointCount(), 0);
             EXPECT_EQ(r.scene.lightList.directionalCount(), 0);
         }},
        {"character lights, and three of them on every scene shader",
         R"(<chara_shader light_dir="1,0,0" light_color="0.5,0.5,0.5,0.3" rim_light_dir="0,1,0"
              rim_light_color="0.25,0.25,0.25,0.1" point_light_strength="0.7,0.1,0,0"/>)",
         [](SettingsRun& r) {
             // The two directions are checked on the scene alone. The colours and the point light
             // strength are checked below as the shaders received them.
             settingsExpect(r.scene.charaLight.lightDirection, 1, 0, 0, 0);
             settingsExpect(r.scene.charaLight.rimLightDirection, 0, 1, 0, 0);
             // Goes through the list the SettingsRun constructor filled, so both test shaders must
             // have the values.
             for (mgfx::CShader* shader : r.scene.charaLight.charaShaders) {
                 settingsExpect(settingsShaderValue(shader, "atCharaLightColor"), 0.5f, 0.5f, 0.5f,
                                0.3f);
                 settingsExpect(settingsShaderValue(shader, "atCharaRimLightColor"), 0.25f, 0.25f,
                                0.25f, 0.1f);
                 settingsExpect(settingsShaderValue(shader, "atCharaPointLightStrength"), 0.7f,
                                0.1f, 0, 0);
             }
         }},
        {"sphere: offset in metres with w as read, scale, no tracking",
         R"(<sphere offset="1,2,3,4" scale="2,3,4,1" tracking_camera="FALSE"/>)",
         [](SettingsRun& r) {
             // The offset is in metres, so 1, 2, 3 become 100, 200, 300. The scale below is a
             // plain factor and is not multiplied.
             settingsExpect(r.sky.referencePosition, 100, 200, 300, 4);
             EXPECT_FLOAT_EQ(r.skyModel.transforms[0].scale[0], 2.0f);
             EXPECT_FLOAT_EQ(r.skyModel.transforms[0].scale[2], 4.0f);
             // Capitals switch tracking off, as "False" does in the next row. "falsey" leaves it
             // on, so the whole word has to match and not just its beginning.
             EXPECT_FALSE(r.sky.followCamera);
         }},
        {"tracking: \"False\" is false", R"(<sphere tracking_camera="False"/>)",
         [](SettingsRun& r) { EXPECT_FALSE(r.sky.followCamera); }},
        {"tracking: any other text is true", R"(<sphere tracking_camera="falsey"/>)",
         [](SettingsRun& r) { EXPECT_TRUE(r.sky.followCamera); }},
        {"pattern map: widths in metres",
         R"(<pattern_map speed_u="0.5" speed_v="0.25" area_width="2" area_height="3"/>)",
         [](SettingsRun& r) {
             EXPECT_FLOAT_EQ(r.stage.patternMap().speedU(), 0.5f);
             EXPECT_FLOAT_EQ(r.stage.patternMap().speedV(), 0.25f);
             // Only the area is a distance and is scaled by 100; the two speeds keep the file's
             // numbers.
             EXPECT_FLOAT_EQ(r.stage.patternMap().areaWidth(), 200.0f);
             EXPECT_FLOAT_EQ(r.stage.patternMap().areaHeight(), 300.0f);
         }},
        {"light map: the terrain's and the objects' scalers",
         R"(<light_map terrain_diffuse_scaler3="0.5,0.6,0.7,1"
              object_diffuse_scaler3="0.1,0.2,0.3,0.4"/>)",
         [](SettingsRun& r) {
             // The terrain scaler goes to stageColor and the object scaler to sceneColor. The
             // different values would show a swap.
             settingsExpect(r.scene.stageColor, 0.5f, 0.6f, 0.7f, 1);
             settingsExpect(r.scene.sceneColor, 0.1f, 0.2f, 0.3f, 0.4f);
         }},
    };
    for (const Row& row : rows) {
        // Adds the row's name to every failure reported while it is in scope, since the line
        // number alone would not tell which body was applied.
        SCOPED_TRACE(row.what);
        std::unique_ptr<SettingsRun> run = apply(row.body);
        row.check(*run);
    }
}

TEST_F(SceneSettingsFileTest, SphereIsLeftAloneWithoutASky) {
    SettingsRun run(shaders);
    tinyxml2::XMLDocument document;
    document.Parse(R"(<scene><sphere offset="1,1,1,1" scale="5,5,5,5"/></scene>)");
    SceneSettingsTargets targets = run.targets();
    // Only the copy of the pointers loses its sky. The run's own sky still exists and can be
    // examined for changes.
    targets.sky = nullptr;
    applySceneSettings(document.RootElement(), targets);
    // An absent tracking attribute would have switched tracking on.
    EXPECT_FALSE(run.sky.followCamera);
    // These are the values of a new sky and model. With a sky present, the element would have
    // given 100 and a scale of 5.
    settingsExpect(run.sky.referencePosition, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(run.skyModel.transforms[0].scale[0], 1.0f);
}

// Failure must leave even the defaults unwritten. Each check therefore expects the value of an
// untouched target, which differs from the default a successful load would write.
TEST_F(SceneSettingsFileTest, AFileThatCannotBeReadChangesNothing) {
    const char* name = "Saves/field/T01_TOWN_04.xml";
    // The null case stands for a missing file and must come first, because the later cases write a
    // file under the same name and leave it there. The cast gives the list one element type, which
    // a bare nullptr beside string literals would not.
    for (const char* text : {static_cast<const char*>(nullptr), "<scene><fog start=", ""}) {
        SCOPED_TRACE(text != nullptr ? text : "missing");
        if (text != nullptr) writeHost(name, vantor::files_test::bytesOf(text));
        SettingsRun run(shaders);
        EXPECT_FALSE(loadSceneSettings(name, run.targets()));
        EXPECT_EQ(run.scene.lightRegistry.findLight(0), nullptr);
        // An untouched list has a black ambient light; the default would be white.
        settingsExpect(run.scene.lightList.ambientLight(), 0, 0, 0, 0);
        EXPECT_FLOAT_EQ(run.stage.patternMap().areaWidth(), 0.0f);
    }
    // The same name now holds a good file, so an earlier failure must not stop a later load.
    writeHost(name,
              vantor::files_test::bytesOf(R"(<scene><light ambient="0.5,0.5,0.5,1"/></scene>)"));
    SettingsRun run(shaders);
    EXPECT_TRUE(loadSceneSettings(name, run.targets()));
    settingsExpect(run.scene.lightList.ambientLight(), 0.5f, 0.5f, 0.5f, 1);
    // The file has no fog element, yet the entry exists, because a successful load also writes the
    // defaults.
    ASSERT_NE(run.scene.lightRegistry.findLight(0), nullptr);
}

TEST_F(SceneSettingsFileTest, TheSampleFileGivesEveryElement) {
    const std::vector<std::uint8_t> bytes =
        z64test::readKnownAnswer("sample-data/Saves/field/T01_TOWN_04.xml");
    // Stops here if there is no sample to work with, before an empty file is written and loaded.
    ASSERT_FALSE(bytes.empty());
    writeHost("Saves/field/T01_TOWN_04.xml", bytes);
    SettingsRun run(shaders);
    ASSERT_TRUE(loadSceneSettings("Saves/field/T01_TOWN_04.xml", run.targets()));
    ASSERT_NE(run.scene.lightRegistry.findLight(0), nullptr);
    // 12 metres in stored units, and different from the default of 1000.
    EXPECT_FLOAT_EQ(run.scene.lightRegistry.findLight(0)->start, 1200.0f);
    EXPECT_FLOAT_EQ(run.postEffects.glow()->glowAddRate(), 0.8f);
    EXPECT_EQ(run.scene.lightList.directionalCount(), 2);
    ASSERT_EQ(run.scene.lightList.pointCount(), 2);
    EXPECT_EQ(run.scene.lightList.pointLightName(1)->name, "lamp_xCL_night");
    // The offset's y is -2 metres.
    settingsExpect(run.sky.referencePosition, 0, -200, 0, 0);
    EXPECT_TRUE(run.sky.followCamera);
    EXPECT_FLOAT_EQ(run.stage.patternMap().areaWidth(), 5000.0f);
    EXPECT_FLOAT_EQ(run.scene.sceneColor.x, 0.95f);
}

}  // namespace
