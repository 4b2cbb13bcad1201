// The wind: its settings file element, the groups a setting serves, the node shakers' spring,
// cone and player jolt, the wind clock and the shader constants of the vertex shakers.
#include "field/element/fm_wind.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "field/chara/fm_character_core.h"
#include "gfx/cloth/chara/vector_helpers.h"
#include "gfx/model/model_object.h"
#include "platform/win32/win32.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/model_layer_set.h"
#include "testing/failing_allocator.h"
#include "testing/test_model_builder.h"

namespace fm_wind_test {
namespace {

constexpr float kPi = 3.1415927f;
// The default maxAngle of 10 degrees in radians (0.017453292 is pi / 180), for comparison with
// std::acos.
constexpr float kTenDegrees = 10.0f * 0.017453292f;

// The wind_root element of an XML text; the document must outlive the element.
const tinyxml2::XMLElement* windRoot(tinyxml2::XMLDocument& doc, const std::string& inner) {
    const std::string text = "<wind_root>" + inner + "</wind_root>";
    EXPECT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    return doc.RootElement();
}

// The document dies on return; the result stays usable because the settings hold their keywords as
// std::string and everything else as numbers, so nothing points back into the XML.
FMWindSettings parsed(const std::string& inner) {
    tinyxml2::XMLDocument doc;
    FMWindSettings settings;
    settings.parse(windRoot(doc, inner));
    return settings;
}

// Leaves w out, so a quaternion's squared length needs w * w added by the caller.
float dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The tolerance is absolute and meant for components of about unit size, such as normalised
// directions.
void expectXyzw(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}

TEST(FieldWindSettings, AGroupTakesTheFirstSettingWhoseKeywordItsPrefixHolds) {
    // Every setting has a weight of its own, so the weight that comes back tells which element
    // matched. The table can use 0 for "none" because parsing lifts node weights to at least 1 and
    // vertex weights to about 0.01.
    const FMWindSettings s = parsed(
        "<n_shaker keyword='N1' weight='2'/><n_shaker keyword='xN' weight='3'/>"
        "<n_shaker keyword='N1' weight='4'/><v_shaker keyword='V3' weight='5'/>"
        "<v_shaker weight='6'/><v_shaker keyword='V1' weight='7'/>");
    struct Case {
        const char* text;
        float nodeWeight;    // 0: none
        float vertexWeight;  // 0: none
    };
    const Case cases[] = {
        {"xN1_", 2, 6},  // "N1" first in file order, before the later "N1" and "xN"
        {"xN2_", 3, 6},  // "N1" does not serve group 2; "xN" serves both
        {"xV3_", 0, 5},  // no node setting holds "V"; "V3" precedes the empty keyword
        {"xV1_", 0, 6},  // the empty keyword, earlier in the file, wins over "V1"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FMNodeShakerSetting* node = s.findNodeShaker(c.text);
        const FMVertexShakerSetting* vertex = s.findVertexShaker(c.text);
        EXPECT_EQ(node != nullptr ? node->weight : 0.0f, c.nodeWeight);
        EXPECT_EQ(vertex != nullptr ? vertex->weight : 0.0f, c.vertexWeight);
    }
    // Two ways to find nothing: a list whose only keyword does not occur in the text, and an empty
    // list.
    const FMWindSettings none = parsed("<n_shaker keyword='N1'/>");
    EXPECT_EQ(none.findNodeShaker("xN2_"), nullptr);
    EXPECT_EQ(none.findVertexShaker("xV1_"), nullptr);
}

TEST(FieldWindSettings, DefaultsScalesAndClampsOfEachElement) {
    // The XML comment and the unknown element stand between real settings, so the sizes checked
    // below also prove that both are skipped without leaving an entry.
    const FMWindSettings s = parsed(
        "<n_shaker/><!-- skipped --><other weight='9'/>"
        "<n_shaker keyword='k' weight='0.5' axis='0, 3,4' axis_power='2' max_angle='25'"
        " char_range='1.5' char_power='7'/>"
        "<wind/><wind dir='0,0,0' power='5' freq='0'/><wind dir='3,0,4' power='2' freq='4'"
        " shift='1.5'/><wind dir='1' power='x'/>"
        "<v_shaker/><v_shaker height='2' root_height='0.25' shake_time='0.01' shift_x='3'"
        " shift_z='-1' weight='0.01'/><v_shaker weight='-3' shake_time='0.5'/>");
    // ASSERT rather than EXPECT: the checks below index into the lists and would read past the end
    // of a shorter one.
    ASSERT_EQ(s.nodeShakers.size(), 2u);
    ASSERT_EQ(s.waves.size(), 4u);
    ASSERT_EQ(s.vertexShakers.size(), 3u);

    const FMNodeShakerSetting& d = s.nodeShakers[0];
    EXPECT_EQ(d.keyword, "");
    EXPECT_EQ(d.weight, 30.0f);
    expectXyzw(d.axis, 0, 0, 1, 0);
    EXPECT_EQ(d.axisPower, 50000.0f);
    EXPECT_EQ(d.maxAngle, 10.0f);
    EXPECT_EQ(d.playerRange, 0.0f);
    EXPECT_EQ(d.playerPower, 10.0f);
    const FMNodeShakerSetting& n = s.nodeShakers[1];
    // 0.5 is lifted to the lower bound of 1.
    EXPECT_EQ(n.weight, 1.0f);
    // The axis is normalised: (0, 3, 4) has length 5, which gives (0, 0.6, 0.8). The blank after
    // the first comma does no harm.
    expectXyzw(n.axis, 0, 0.6f, 0.8f, 0);
    // The power and the range are scaled by 100 (2 to 200, 1.5 to 150), while the angle and
    // char_power are taken as written.
    EXPECT_FLOAT_EQ(n.axisPower, 200.0f);
    EXPECT_EQ(n.maxAngle, 25.0f);
    EXPECT_FLOAT_EQ(n.playerRange, 150.0f);
    EXPECT_EQ(n.playerPower, 7.0f);

    expectXyzw(s.waves[0].direction, 0, 0, 1, 0);
    EXPECT_EQ(s.waves[0].power, 0.0f);
    EXPECT_EQ(s.waves[0].period, 1.0f);
    // A zero vector cannot be normalised, so the default direction stays and the power of 5 is
    // dropped. The period of 0 is lifted to 0.001, since the wave divides by it.
    expectXyzw(s.waves[1].direction, 0, 0, 1, 0);
    EXPECT_EQ(s.waves[1].power, 0.0f) << "a direction of no length blows nothing";
    EXPECT_FLOAT_EQ(s.waves[1].period, 0.001f);
    expectXyzw(s.waves[2].direction, 0.6f, 0, 0.8f, 0);
    EXPECT_FLOAT_EQ(s.waves[2].power, 200.0f);
    EXPECT_EQ(s.waves[2].period, 4.0f);
    EXPECT_EQ(s.waves[2].shift, 1.5f);
    // "1" gives x only (the rest keeps the default), a power that is no number keeps 0.
    expectXyzw(s.waves[3].direction, std::sqrt(0.5f), 0, std::sqrt(0.5f), 0);
    EXPECT_EQ(s.waves[3].power, 0.0f);

    const FMVertexShakerSetting& v = s.vertexShakers[0];
    EXPECT_EQ(v.height, 50.0f);
    EXPECT_EQ(v.rootHeight, 0.0f);
    EXPECT_EQ(v.shakeTime, 1.0f);
    EXPECT_EQ(v.shiftX, 0.0f);
    EXPECT_EQ(v.shiftZ, 0.0f);
    EXPECT_EQ(v.weight, 200.0f);
    const FMVertexShakerSetting& w = s.vertexShakers[1];
    EXPECT_EQ(w.height, 200.0f);
    EXPECT_EQ(w.rootHeight, 25.0f);
    // Values at or under the bound end up at 0.01 within float rounding, hence the tolerant
    // comparison; the negative weight of the third element is lifted the same way.
    EXPECT_FLOAT_EQ(w.shakeTime, 0.01f);
    EXPECT_EQ(w.shiftX, 3.0f);
    EXPECT_EQ(w.shiftZ, -1.0f);
    EXPECT_FLOAT_EQ(w.weight, 0.01f);
    EXPECT_FLOAT_EQ(s.vertexShakers[2].weight, 0.01f);
    EXPECT_EQ(s.vertexShakers[2].shakeTime, 0.5f);

    // A second parse starts from empty lists; a null root leaves them empty.
    FMWindSettings again = s;
    // again starts as a full copy with two node shakers and four waves, so entries surviving from
    // before the parse would show in the sizes.
    tinyxml2::XMLDocument doc;
    again.parse(windRoot(doc, "<wind power='1'/>"));
    EXPECT_EQ(again.nodeShakers.size(), 0u);
    EXPECT_EQ(again.waves.size(), 1u);
    again.parse(nullptr);
    EXPECT_TRUE(again.waves.empty());
}

TEST(FieldWindClock, KeptWithinTheHour) {
    struct Case {
        float in, out;
    };
    // Traced: 3700 - 3600 = 100, -5 + 3600 = 3595 and -7300 + 3 * 3600 = 3500. Both ends are valid
    // results, because 7200 ends on 0 but -3600 on 3600; code using the clock must not assume it
    // stays below 3600.
    const Case cases[] = {
        {0.0f, 0.0f},     {1800.0f, 1800.0f}, {3600.0f, 3600.0f},  {3700.0f, 100.0f},
        {7200.0f, 0.0f},  {-5.0f, 3595.0f},   {-3600.0f, 3600.0f}, {-7300.0f, 3500.0f},
        {INFINITY, 0.0f}, {NAN, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(keepWithinWindHour(c.in), c.out) << c.in;
    // Neighbouring floats near 1e30 lie much further apart than 3600, so taking off one hour at a
    // time would never change the value. Only the range is checked, as the exact remainder means
    // nothing here.
    EXPECT_GE(keepWithinWindHour(1e30f), 0.0f);
    EXPECT_LE(keepWithinWindHour(1e30f), 3600.0f);

    FMWind wind;
    // The clock carries over from step to step: 5000 gives 1400, then 1400 - 2000 = -600 gives
    // 3000, then 3600 stays as it is, then 7200 gives 0. The last two steps have no expected value
    // and are held to the range alone. The wind is neither bound nor set up, so update must also
    // cope with having no stage, sky or shakers.
    const float steps[] = {5000.0f, -2000.0f, 600.0f, 3600.0f, 1e20f, -1e20f};
    const float expected[] = {1400.0f, 3000.0f, 3600.0f, 0.0f};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        wind.update(steps[i]);
        EXPECT_GE(wind.windClock(), 0.0f);
        EXPECT_LE(wind.windClock(), 3600.0f);
        if (i < std::size(expected)) {
            EXPECT_FLOAT_EQ(wind.windClock(), expected[i]) << i;
        }
    }
}

// A node shaker on a part of its own, the rest transform the identity.
struct NodeRig {
    // The shaker points at this rig's own part and setting, so a rig has to stay where it was
    // built. The direction starts on the axis and the velocity at its default of zero, which is a
    // part at rest.
    explicit NodeRig(const FMNodeShakerSetting& s) : setting(s) {
        shaker.part = &part;
        shaker.rest = matrixIdentity();
        shaker.direction = setting.axis;
        shaker.setting = &setting;
    }
    FMNodeShakerSetting setting;
    vantor::VNCharacterBase part;
    FMNodeShaker shaker;
};

TEST(FieldWindNodeShaker, AStrongWindNeverTakesTheDirectionOutOfTheCone) {
    // A light part on a weak spring (10 against a wind of 1e6) leaves the angle limit, still at
    // its default of 10 degrees, as the only thing that can hold the part back.
    FMNodeShakerSetting s;
    s.weight = 1.0f;
    s.axisPower = 10.0f;
    NodeRig rig(s);
    float widest = 0.0f;
    // Five seconds of frames, with the wind changing side every 40: frames 0 to 39 blow along +x,
    // 40 to 79 along +y. The turns make the direction move around the edge of the cone as well as
    // out to it.
    for (int i = 0; i < 300; ++i) {
        // The wind swings between +x and +y; its strength would topple the part at once.
        const Vector4 d = (i / 40) % 2 == 0 ? Vector4{1, 0, 0, 0} : Vector4{0, 1, 0, 0};
        rig.shaker.step(1.0f / 60.0f, 1e6f, d, nullptr);
        const Vector4& dir = rig.shaker.direction;
        // The angle below is only right for a unit direction, so the length is checked first, in
        // every frame.
        ASSERT_NEAR(dot3(dir, dir), 1.0f, 1e-4f) << i;
        // Rounding can bring the dot product of two unit vectors slightly above 1, where std::acos
        // returns NaN.
        const float angle = std::acos(std::fmin(1.0f, dot3(dir, s.axis)));
        ASSERT_LE(angle, kTenDegrees + 1e-3f) << i;
        // Without the widest angle the limit check would also pass for a part that never moved.
        widest = std::fmax(widest, angle);
    }
    EXPECT_NEAR(widest, kTenDegrees, 1e-3f) << "the wind pushes it to the edge";

    // The sway rotation in record 0 turns the axis into the direction.
    const vantor::VNCharacterMatrix& record = rig.part.transforms[0];
    EXPECT_TRUE(record.quaternionMode);
    const Vector4 q{record.quaternion[0], record.quaternion[1], record.quaternion[2],
                    record.quaternion[3]};
    EXPECT_NEAR(dot3(q, q) + q.w * q.w, 1.0f, 1e-4f);
    const Matrix4 turn = matrixFromQuaternion(q);
    const Vector4 a = s.axis;
    // Row vector times matrix: component j is the sum of a[i] * turn(i, j). Swapping the indices
    // would apply the inverse rotation and turn the axis to the opposite side.
    const Vector4 turned{a.x * turn(0, 0) + a.y * turn(1, 0) + a.z * turn(2, 0),
                         a.x * turn(0, 1) + a.y * turn(1, 1) + a.z * turn(2, 1),
                         a.x * turn(0, 2) + a.y * turn(1, 2) + a.z * turn(2, 2), 0.0f};
    expectXyzw(turned, rig.shaker.direction.x, rig.shaker.direction.y, rig.shaker.direction.z, 0);
}

TEST(FieldWindNodeShaker, TheWindActsInPartSpaceAndNotAlongTheDirection) {
    FMNodeShakerSetting s;
    s.weight = 1.0f;
    const Vector4 east{1, 0, 0, 0};
    struct Case {
        const char* what;
        Matrix4 rest;
        float strength;
        bool sways;
    };
    const Case cases[] = {
        {"across the axis", matrixIdentity(), 1e5f, true},
        // Turned a quarter about y, the part's axis (0, 0, 1) points along the east wind.
        {"along the turned axis", matrixRotationY(kPi / 2.0f), 1e5f, false},
        {"no wind", matrixIdentity(), 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeRig rig(s);
        // Only the rest transform changes; the direction stays on the setting's axis because it is
        // kept in part space. The wind is given in world space and has to be brought into the
        // part's space before it can push.
        rig.shaker.rest = c.rest;
        rig.shaker.step(1.0f / 60.0f, c.strength, east, nullptr);
        // One minus the cosine of the angle between direction and axis: 0 when the part has not
        // moved. The 1e-3 asked for below is about 2.6 degrees, well inside the 10 degree limit.
        const float moved = 1.0f - dot3(rig.shaker.direction, s.axis);
        if (c.sways) {
            EXPECT_GT(moved, 1e-3f);
        } else {
            EXPECT_NEAR(moved, 0.0f, 1e-6f);
        }
    }
}

// Characters of the sky layer set flagged for groups; handed back before the set dies.
class WindSkyRig : public ::testing::Test {
protected:
    // Members die in reverse order, so owned goes before sky; without this the set would be
    // destroyed while its layers still listed freed characters.
    ~WindSkyRig() override {
        for (auto& layer : sky.layerCharacters) layer.clear();
    }
    // The bit picks the group the wind finds the character in: 11 is "xN1_", 12 "xN2_", 13 "xV1_"
    // and 14 "xV2_". The characters are held by pointer, so a returned reference stays valid when
    // later calls make owned grow.
    vantor::VNCharacterBase& flagged(std::uint32_t bit) {
        owned.push_back(std::make_unique<vantor::VNCharacterBase>());
        owned.back()->renderFlags = 1u << bit;
        sky.layerCharacters[1].push_back(owned.back().get());
        return *owned.back();
    }
    // With no stage bound, the shakers can come only from the sky set. The document is gone when
    // this returns, so whatever the wind needs later must have been read during setup.
    void setup(FMWind& wind, const std::string& inner) {
        wind.bind(nullptr, &sky);
        tinyxml2::XMLDocument doc;
        wind.setup(windRoot(doc, inner));
    }
    vantor::VNModelLayerSet sky;
    std::vector<std::unique_ptr<vantor::VNCharacterBase>> owned;
};

TEST_F(WindSkyRig, OnlyAPlayerMovingAtLeastOneUnitJoltsAPartInRange) {
    // The wind is never handed this object, yet its update picks up the player position set here.
    // The other tests run update without one.
    FMCharacterCore characters;
    ASSERT_NE(characters.createPlayer(0), nullptr);
    characters.setPlayerPosition({0.0f, 0.0f, 0.0f, 0.0f});
    vantor::VNCharacterBase& atOrigin = flagged(11);  // "xN1_"
    vantor::VNCharacterBase& farOut = flagged(11);
    // Must come before setup, which takes the part's transform at that moment as its rest.
    farOut.transforms[0].translation = {5000.0f, 0.0f, 0.0f, 0.0f};
    FMWind wind;
    // The range becomes 200 units. There is no wind element, so a jolt is the only thing that can
    // move a part, and the high power makes one easy to see.
    setup(wind, "<n_shaker keyword='N1' char_range='2' char_power='2000'/>");
    ASSERT_EQ(wind.nodeShakers().size(), 2u);
    EXPECT_EQ(wind.nodeShakers()[0].part, &atOrigin);
    // The jolts are random; a fixed seed makes every run draw the same numbers.
    win32::srand(7);

    // Compared exactly, not within a tolerance: a part nothing has pushed must keep the default
    // axis (0, 0, 1) to the last bit.
    const auto untouched = [&](std::size_t i) {
        const FMNodeShaker& n = wind.nodeShakers()[i];
        return n.direction.x == 0.0f && n.direction.y == 0.0f && n.direction.z == 1.0f;
    };
    // Creeping 0.9 a frame right beside the part at the origin.
    for (int i = 0; i < 60; ++i) {
        // The player gets no further than 0.9 * 59 = 53.1 units from the origin, so the first part
        // is in range throughout and only the short step per frame keeps it still.
        characters.setPlayerPosition({0.9f * static_cast<float>(i), 0.0f, 0.0f, 0.0f});
        wind.update(1.0f / 60.0f);
        ASSERT_TRUE(untouched(0)) << i;
        ASSERT_TRUE(untouched(1)) << i;
    }
    // Running past the part 50 m out: it jolts, the one at the origin does not.
    bool jolted = false;
    // x runs from 4900 to 5090 at z = 50, so the player is at most about 112 units from the far
    // part and moves 10 a frame. A single frame's jolt is left to chance, so one in the whole run
    // is enough.
    for (int i = 0; i < 20; ++i) {
        characters.setPlayerPosition(
            {5000.0f + 10.0f * static_cast<float>(i - 10), 0.0f, 50.0f, 0.0f});
        wind.update(1.0f / 60.0f);
        jolted = jolted || !untouched(1);
        EXPECT_TRUE(untouched(0)) << i;
    }
    EXPECT_TRUE(jolted);
    // 5000 + 10 * 9, the position of the last frame: update stores it for the next frame's
    // comparison.
    EXPECT_FLOAT_EQ(wind.lastPlayerPosition().x, 5090.0f);
}

TEST_F(WindSkyRig, SetupServesEachGroupAndReleaseSwayRestoresTheRest) {
    vantor::VNCharacterBase& first = flagged(11);   // "xN1_"
    vantor::VNCharacterBase& second = flagged(12);  // "xN2_"
    flagged(13);                                    // "xV1_": no vertex setting
    first.transforms[0].translation = {100.0f, 0.0f, 0.0f, 0.0f};
    FMWind wind;
    setup(wind, "<n_shaker keyword='N2' axis='1,0,0'/><wind dir='0,0,1' power='1'/>");
    ASSERT_EQ(wind.nodeShakers().size(), 1u) << "only group 2 finds a setting";
    EXPECT_EQ(wind.nodeShakers()[0].part, &second);
    EXPECT_TRUE(wind.vertexShakers().empty());

    // Setting up again over the same two parts replaces the earlier shaker; adding to the list
    // would give three.
    setup(wind, "<n_shaker keyword='xN' axis='1,0,0'/><wind dir='0,0,1' power='1'/>");
    ASSERT_EQ(wind.nodeShakers().size(), 2u);
    const FMNodeShaker& a = wind.nodeShakers()[0];
    EXPECT_EQ(a.part, &first);
    // Row 3 of the matrix holds the translation.
    EXPECT_FLOAT_EQ(a.rest(3, 0), 100.0f) << "the part's transform as the rest";
    expectXyzw(a.direction, 1, 0, 0, 0);
    expectXyzw(a.velocity, 0, 0, 0, 0);
    // The shaker points into the wind's own settings list, so that list must not grow or be parsed
    // again while shakers use it.
    EXPECT_EQ(a.setting, &wind.settings()->nodeShakers[0]);

    // The wind blows along z, across the axis x, and each update puts the parts' first record into
    // quaternion mode.
    for (int i = 0; i < 10; ++i) wind.update(1.0f / 60.0f);
    EXPECT_TRUE(first.transforms[0].quaternionMode);
    EXPECT_TRUE(second.transforms[0].quaternionMode);
    // Cleared by hand so that only releaseSway can have set the flags checked below.
    first.moved = second.moved = false;
    wind.releaseSway();
    EXPECT_FALSE(first.transforms[0].quaternionMode);
    EXPECT_FALSE(second.transforms[0].quaternionMode);
    EXPECT_TRUE(first.moved && second.moved) << "recomposed at the next build";

    wind.clear();
    EXPECT_TRUE(wind.nodeShakers().empty());
    // After clear an update must not reach the former parts, or it would switch the quaternion
    // mode back on.
    wind.update(1.0f / 60.0f);
    EXPECT_FALSE(first.transforms[0].quaternionMode);
}

// A character whose main model carries the wind's shader constants in two materials.
class WindShaderRig : public WindSkyRig {
protected:
    // Runs before the base destructor, while the characters still exist. The instances go before
    // the sources whose material table they share, and the sources before heap, which they use as
    // their allocator. Each character's pointers are cleared so that none is left on a deleted
    // model.
    ~WindShaderRig() override {
        for (vantor::VNCharacterBase* c : models) {
            c->model->releaseData();
            delete c->model;
            c->model = c->modelSlots[0] = nullptr;
        }
        for (z64test::TestModelData* source : sources) source->release();
    }
    vantor::VNCharacterBase& shaded(std::uint32_t bit) {
        // A source of its own: instances share their source's material table.
        z64test::TestModelData* source = nullptr;
        {
            z64test::TestModelSpec model;
            // The order fixes the index that values() takes: 0 flag, 1 wind time, 2 wind, 3
            // inverse height, 4 root height, 5 shift.
            const std::vector<z64test::TestParam> list = {
                param("g_nWindFlag", 1),  param("g_fWindTime", 1),   param("g_f3Wind", 4),
                param("g_fInvHeight", 1), param("g_fRootHeight", 1), param("g_f3Shift", 4),
            };
            // Two materials with the same parameters, so that a write reaching only the first
            // would be noticed.
            model.params = {list, list};
            source = z64test::TestModelData::create(model);
            EXPECT_NE(source, nullptr);
            source->allocator = &heap;
            sources.push_back(source);
        }
        vantor::VNCharacterBase& c = flagged(bit);
        auto* object = new mgfx::CModelObject();
        mgfx::CModelData* instance = source->createInstance();
        EXPECT_NE(instance, nullptr);
        object->setData(instance, nullptr, nullptr, nullptr);
        // Gives up this function's reference; the object goes on using the instance until
        // releaseData in the destructor.
        instance->release();
        c.model = c.modelSlots[0] = object;
        models.push_back(&c);
        return c;
    }
    static z64test::TestParam param(const char* name, int floats) {
        z64test::TestParam p;
        p.name = name;
        // Starts at zero, so a constant the wind never wrote reads as 0 in the checks.
        p.value.assign(static_cast<std::size_t>(floats), 0.0f);
        return p;
    }
    // The values of parameter j of material i.
    static std::vector<float> values(const vantor::VNCharacterBase& c, std::uint32_t i,
                                     std::uint32_t j) {
        const mgfx::S_MODEL_MATERIAL_PARAM& p =
            (*c.model->modelData->materials)[i]->parameters()[j];
        // The value is raw bytes whose size gives the number of floats, so a one-float and a
        // four-float parameter are read the same way.
        std::vector<float> out(p.valueBytes / sizeof(float));
        std::memcpy(out.data(), p.value, p.valueBytes);
        return out;
    }
    z64test::FailingAllocator heap;
    std::vector<z64test::TestModelData*> sources;
    std::vector<vantor::VNCharacterBase*> models;
};

TEST_F(WindShaderRig, VertexShakersWriteTheWindIntoEveryMaterial) {
    vantor::VNCharacterBase& grass = shaded(14);  // "xV2_"
    vantor::VNCharacterBase& other = shaded(13);  // "xV1_": served by no setting
    FMWind wind;
    setup(wind,
          "<v_shaker keyword='V2' height='2' root_height='0.5' shake_time='0.5' shift_x='3'"
          " shift_z='-1' weight='4'/>"
          "<wind dir='2,0,0' power='2' freq='4' shift='1'/><wind dir='0,0,0' power='50'/>");
    ASSERT_EQ(wind.vertexShakers().size(), 1u);
    EXPECT_EQ(wind.vertexShakers()[0].model, &grass);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // Checked before the first update: the flag is set when the shaker is made, not by a step.
        EXPECT_EQ(values(grass, i, 0), std::vector<float>{1.0f}) << "the wind flag";
        EXPECT_EQ(values(other, i, 0), std::vector<float>{0.0f});
    }

    wind.update(0.25f);
    // W = (1, 0, 0) x 200 x (sin(2 pi (0.25 + 1) / 4) + 1) / 2; the empty wave adds nothing.
    const float w = 200.0f * (std::sin(2.0f * kPi * 1.25f / 4.0f) + 1.0f) * 0.5f;
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(values(grass, i, 1)[0], kPi, 1e-5f) << "a quarter of 0.5 s: half a turn";
        const std::vector<float> windValue = values(grass, i, 2);
        EXPECT_NEAR(windValue[0], w / 4.0f, 1e-3f);
        EXPECT_EQ(windValue[1], 0.0f);
        EXPECT_EQ(windValue[2], 0.0f);
        EXPECT_EQ(windValue[3], 0.0f);
        // The settings hold 200 and 50 after scaling, while the constants are back in the file's
        // units: 1 / 2 for the height and 0.5 for the root.
        EXPECT_FLOAT_EQ(values(grass, i, 3)[0], 0.5f);
        EXPECT_FLOAT_EQ(values(grass, i, 4)[0], 0.5f);
        EXPECT_EQ(values(grass, i, 5), (std::vector<float>{3.0f, 0.0f, -1.0f, 0.0f}));
        EXPECT_EQ(values(other, i, 1), std::vector<float>{0.0f});
    }
    // The phase stays within the hour however long the shaker runs.
    for (int i = 0; i < 100; ++i) wind.update(200.0f);
    EXPECT_GE(wind.vertexShakers()[0].phase, 0.0f);
    EXPECT_LE(wind.vertexShakers()[0].phase, 3600.0f);
}

}  // namespace
}  // namespace fm_wind_test
