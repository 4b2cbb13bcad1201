// The map's part set: parts built from placement data (written by the placement writer) and an
// object package made in code, their tags, kinds, light maps, touch boxes and motions, the
// lookups, locators and per-part lights.
#include "scene/stage/map_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/model/model_object.h"
#include "gfx/model/motion_data.h"
#include "scene/chara/chara_test_support.h"
#include "scene/effect/numbered_resource_table.h"
#include "scene/light/light_list.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/map_parts_detail.h"
#include "scene/stage/placement_test_support.h"
#include "system/mgfx/streams.h"
#include "testing/effect_pack_writer.h"
#include "testing/failing_allocator.h"
#include "testing/motion_file_writer.h"
#include "testing/test_model_builder.h"

namespace vantor {
namespace {

// Writes placement plans and object packages in code, builds a part set from them and compares the
// parts, render lists, name index and locators with expected values. The fixture holds the plan,
// the placement data read from it and the handles a test needs to the end, and gives them back
// after the parts. A test fills the package and the plan first and then calls build, because the
// placement data is read once and kept. Reference counts and heap use are taken before a build and
// compared after release, and the light utilities are tested on their own without the fixture.
constexpr const char* kMapPartsObjPath = "Field/m01/m01_Obj.vantor.gz";

using z64test::PlacementGroup;
using z64test::PlacementInstance;

// Word 3 follows the three position words and gets a 7 on purpose: tests that expect a translation
// w of 0 would fail if the build copied it.
PlacementInstance mapPartsInstance(const std::string& name, float x = 0.0f, float y = 0.0f,
                                   float z = 0.0f) {
    PlacementInstance instance = z64test::placementInstance(name, {x, y, z});
    instance.words[3] = z64test::placementFloatWord(7.0f);  // not read
    return instance;
}

// The cast lets a caller pass -1 for a group that names no model; it wraps to the largest unsigned
// value.
PlacementGroup mapPartsGroup(std::int32_t model, std::vector<PlacementInstance> instances) {
    return stage_test::placementModelGroup(static_cast<std::uint32_t>(model), std::move(instances));
}

void mapPartsExpectVector(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

class MapPartsTest : public chara_test::CharaResourceTest {
protected:
    // Parts are released before the placement data and the held handles they were built from. The
    // allocator's count is checked once the placement is gone, and the effect table is destroyed
    // here because it is reached through static calls and would otherwise outlive the test.
    void TearDown() override {
        parts.release();
        if (placement != nullptr) placement->release();
        EXPECT_EQ(placementAllocator.live(), 0);
        for (VNResourceHandle* handle : held) handle->release();
        held.clear();
        VNNumberedResourceTable::destroy();
        CharaResourceTest::TearDown();
    }

    // The object package at kMapPartsObjPath with the entries in order (null: no entry).
    VNResourceHandle* objects(const std::vector<VNResourceHandle*>& entries) {
        VNResourceHandle* handle = package(kMapPartsObjPath, entries);
        if (handle != nullptr) held.push_back(handle);
        return handle;
    }
    // A loaded handle the fixture keeps until the end of the test.
    VNResourceHandle* keep(VNResourceHandle* handle) {
        if (handle != nullptr) held.push_back(handle);
        return handle;
    }
    // The placement data of the plan, read on first use.
    const VNResourceOpl2* placementData() {
        // Read once, so changes to the plan after the first call have no effect. A second build in
        // the same test uses the same data.
        if (placement == nullptr) placement = stage_test::placementData(plan, &placementAllocator);
        // A non-fatal check, since an ASSERT can't be used in a function that returns a value.
        EXPECT_NE(placement, nullptr);
        return placement;
    }
    // Passes no collision scene, so no part in these tests attaches collision data.
    void build(VNResourceHandle* shared = nullptr, VNResourceHandle* water = nullptr) {
        parts.build(placementData(), kMapPartsObjPath, shared, water, &manager, nullptr);
    }
    static mgfx::CMotionData* motion(float duration) {
        z64test::MotionFilePlan plan;
        plan.duration = duration;
        plan.flags = 0x21;  // time mode 1: speed x dt
        plan.groups.resize(1);
        const std::vector<std::uint8_t> bytes = z64test::motionFile(plan);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return mgfx::loadMotionData(&stream, nullptr);
    }
    // Copies a parameter of the model's first material as floats over its full stored size, so
    // floats that a shorter write left alone can be seen as well.
    static std::vector<float> parameter(const VNFieldObject* part, std::uint32_t index) {
        const mgfx::S_MODEL_MATERIAL_PARAM& p =
            (*part->model->modelData->materials)[0]->parameters()[index];
        std::vector<float> out(p.valueBytes / sizeof(float));
        if (!out.empty()) std::memcpy(out.data(), p.value, p.valueBytes);
        return out;
    }

    VNSceneManager manager;
    VNMapPartSet parts;
    z64test::PlacementFile plan;
    z64test::FailingAllocator placementAllocator;
    VNResourceOpl2* placement = nullptr;
    std::vector<VNResourceHandle*> held;
};

TEST_F(MapPartsTest, DoorGetsItsTagsATouchBoxAndIsFoundByTagAndName) {
    objects({modelHandle("objs/door_xCT__xGL_.mdl")});
    plan.objects.push_back(mapPartsGroup(0, {mapPartsInstance("door", 1.0f, 2.0f, 3.0f)}));
    build();

    ASSERT_EQ(parts.parts().size(), 1u);
    VNFieldObject* door = parts.parts()[0];
    EXPECT_TRUE(door->active);
    // Bits 5 and 19 belong to "xCT_" and "xGL_", which come from the model's name. The combined
    // name below joins them to the plain instance name.
    EXPECT_EQ(door->renderFlags, (1u << 5) | (1u << 19));
    ASSERT_EQ(parts.nameIndex().size(), 1u);
    EXPECT_EQ(parts.nameIndex()[0].first, "doorxCT_xGL_");
    EXPECT_EQ(parts.nameIndex()[0].second, door);
    mapPartsExpectVector(door->transforms[0].translation, 1.0f, 2.0f, 3.0f, 0.0f);
    // Without a light map a part joins list 0, which also moves its kind from 0 to 5.
    EXPECT_EQ(manager.renderLists[0], std::vector<VNCharacterBase*>{door});
    EXPECT_TRUE(manager.renderLists[1].empty());
    EXPECT_EQ(door->coordinatorKind, 5);
    EXPECT_FALSE(door->castsShadow);

    // Model bounds -1..1 give half extents 2 (with the margin); the box stands on the part.
    ASSERT_TRUE(door->hasTouchBox);
    // On x the half extent is 0.85 x 2 = 1.7, while y keeps its 2. The centre is at y 2 + 2 = 4,
    // the part's position plus the half height.
    EXPECT_FLOAT_EQ(door->touchBox.halfExtents.x, 1.7f);
    EXPECT_FLOAT_EQ(door->touchBox.halfExtents.y, 2.0f);
    EXPECT_FLOAT_EQ(door->touchBox.centre.x, 1.0f);
    EXPECT_FLOAT_EQ(door->touchBox.centre.y, 4.0f);
    EXPECT_FLOAT_EQ(door->touchBox.centre.z, 3.0f);

    VNFieldObject* other = nullptr;
    // The list starts with a null entry to show that selecting appends and does not clear.
    std::vector<VNFieldObject*> found{other};
    parts.selectParts("xGL_", found, 7);
    EXPECT_EQ(found, (std::vector<VNFieldObject*>{other, door}));
    EXPECT_EQ(door->selectValue, 7);
    found.clear();
    parts.selectParts("xBK_", found, 9);
    EXPECT_TRUE(found.empty());
    // A selection that matches nothing leaves the value of the one before.
    EXPECT_EQ(door->selectValue, 7);
    parts.selectPartsByName("DOORxct_XGL_", found, 3);
    EXPECT_EQ(found, std::vector<VNFieldObject*>{door});
    EXPECT_EQ(door->selectValue, 3);

    EXPECT_EQ(parts.findPartByPattern("xCT_"), door);
    // An exact search needs the tags too, so the bare instance name finds nothing.
    EXPECT_EQ(parts.findPartByName("door"), nullptr);
    EXPECT_EQ(parts.findPartByName("doorxCT_xGL_"), door);
    EXPECT_EQ(parts.findPartByName("DOORXCT_XGL_"), nullptr);
    found.clear();
    parts.collectPartsByName("doorxCT_xGL_", found);
    EXPECT_EQ(found.size(), 1u);

    found.clear();
    // The model name is the full entry name with its folder and ending. The pattern and the whole
    // name in capitals each add the door once; "door" is only a piece of the name and adds
    // nothing, hence two entries.
    parts.collectPartsByModelName("door_x", found);
    parts.collectPartsByModelNameIgnoreCase("OBJS/DOOR_XCT__XGL_.MDL", found);
    parts.collectPartsByModelNameIgnoreCase("door", found);
    EXPECT_EQ(found, (std::vector<VNFieldObject*>{door, door}));
    EXPECT_EQ(parts.findPartByModelName(".mdl"), door);
    EXPECT_EQ(parts.findPartByModelName("window"), nullptr);
    found.clear();
    parts.collectPartsByFlags(1u << 19, found);
    // Bit 6 is not set on the door, so the second call adds nothing.
    parts.collectPartsByFlags(1u << 6, found);
    EXPECT_EQ(found, std::vector<VNFieldObject*>{door});
}

// Each case is one group with one instance; its model's name gives the render flags.
TEST_F(MapPartsTest, MapTagsSetTheEngineBehaviour) {
    struct Case {
        const char* model;
        const char* instance;
        const char* combined;  // null: not in the name index
        std::int16_t shader;
        bool shadow;
        std::uint32_t cull;
        bool touch;
    };
    // Tags in the model's name become render flags and are joined to the instance name in bit
    // order, so the row from "xBK_" to "xFT_" comes out sorted. A tag in the instance name is kept
    // as text: "poolxS3_" has it once, yet still gets shader 2. Tags without a flag bit, such as
    // "xNS_" or "xEF_", are lost from the combined name when they stand in the model's name, but
    // "xNS_" still cancels the shadow of "xDS_".
    const Case cases[] = {
        {"objs/lamp_xS1__xS3_", "lamp", "lampxS1_xS3_", 2, false, 1, false},
        {"objs/post_xS2_", "post", "postxS2_", 1, false, 1, false},
        {"objs/plain_a", "poolxS3_", "poolxS3_", 2, false, 1, false},
        {"objs/rock_xDS_", "rock", "rockxDS_", 0, true, 1, false},
        {"objs/rock_xDS__xNS_", "rock2", "rock2xDS_", 0, false, 1, false},
        {"objs/plain_b", "treexFR_", "treexFR_", 0, false, 0, false},
        {"objs/fx_xEF__xE2__xEV_", "fx", "fxxEV_", 0, false, 1, false},
        {"objs/m_xBK__xV5__xN1__xFT2__xFT_", "", "xFT_xFT2_xN1_xV5_xBK_", 0, false, 1, false},
        {"objs/gate_xCT2_", "gate", "gatexCT2_", 0, false, 1, true},
        {"objs/plain_c", "wellxCT3_", "wellxCT3_", 0, false, 1, true},
        {"objs/plain_d", "", nullptr, 0, false, 1, false},
    };
    std::vector<VNResourceHandle*> entries;
    for (const Case& c : cases) {
        // The entry count before the push is the index of the model added just below, so group i
        // uses entry i.
        plan.objects.push_back(mapPartsGroup(static_cast<std::int32_t>(entries.size()),
                                             {mapPartsInstance(c.instance)}));
        entries.push_back(modelHandle(c.model));
    }
    objects(entries);
    build();

    ASSERT_EQ(parts.parts().size(), std::size(cases));
    // Counts the name index apart from the parts, because the case without a combined name has a
    // part and no index entry.
    std::size_t indexed = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.model);
        const VNFieldObject* part = parts.parts()[i];
        EXPECT_EQ(part->shaderNumber, c.shader);
        EXPECT_EQ(part->castsShadow, c.shadow);
        EXPECT_EQ(part->cullFlags, c.cull);
        EXPECT_EQ(part->hasTouchBox, c.touch);
        EXPECT_FALSE(part->animated);
        if (c.combined == nullptr) continue;
        // Fatal, so that the next lines can't read past the end of the index.
        ASSERT_LT(indexed, parts.nameIndex().size());
        EXPECT_EQ(parts.nameIndex()[indexed].first, c.combined);
        EXPECT_EQ(parts.nameIndex()[indexed].second, part);
        ++indexed;
    }
    EXPECT_EQ(parts.nameIndex().size(), indexed);
    // The part without a name or tags is still a part, but no name finds it.
    EXPECT_EQ(parts.findPartByName(""), nullptr);
    std::vector<VNFieldObject*> found;
    parts.selectPartsByName("", found, 1);
    EXPECT_TRUE(found.empty());
}

// List 0 moves kinds 0..4 to the second group (5..9); the light-map list keeps 0..4, whose
// coordinators are the light-map slots.
TEST_F(MapPartsTest, KindsAndLightMapsFollowTheListThePartJoins) {
    VNResourceHandle* lightMapEntry = textureSetHandle("objs/lm0.v9t");
    VNResourceHandle* water = keep(textureSetHandle("Shader/texture/StreamWater.v9t"));
    // Entries 0 to 4 are the models and entry 5 is the light map; the groups refer to them by
    // these numbers.
    objects({modelHandle("objs/k0"), modelHandle("objs/k1_xScAlphaTest"),
             modelHandle("objs/k3_xScAdd"), modelHandle("objs/k4_xScSub"),
             modelHandle("objs/water_River0"), lightMapEntry});
    const std::int32_t lightMap = 5;
    // The models' own kinds are 0, 1, 3, 4 and 2, and list 0 adds 5 to each. The light-mapped
    // parts below show the unshifted numbers for models 0, 2 and 4.
    const std::int32_t plainKinds[5] = {5, 6, 8, 9, 7};
    for (std::int32_t model = 0; model < 5; ++model) {
        plan.objects.push_back(mapPartsGroup(model, {mapPartsInstance("p")}));
    }
    PlacementGroup mapped = mapPartsGroup(2, {mapPartsInstance("a"), mapPartsInstance("b"),
                                              mapPartsInstance("c"), mapPartsInstance("d")});
    mapped.words[z64test::kPlacementLightMapWord] = lightMap;
    plan.objects.push_back(mapped);
    // The variable now holds a new group, so its light-map word has to be set again.
    mapped = mapPartsGroup(0, {mapPartsInstance("e")});
    mapped.words[z64test::kPlacementLightMapWord] = lightMap;
    plan.objects.push_back(mapped);
    mapped = mapPartsGroup(4, {mapPartsInstance("f")});
    mapped.words[z64test::kPlacementLightMapWord] = lightMap;
    plan.objects.push_back(mapped);
    // Taken once the package exists, so the difference after the build counts the parts alone.
    const int lightMapRefs = lightMapEntry->references();
    build(nullptr, water);

    ASSERT_EQ(parts.parts().size(), 11u);
    for (std::size_t i = 0; i < 5; ++i) {
        const VNFieldObject* part = parts.parts()[i];
        EXPECT_EQ(part->coordinatorKind, plainKinds[i]) << i;
        EXPECT_EQ(part->lightMap, nullptr);
    }
    const std::int32_t mappedKinds[6] = {3, 3, 3, 3, 0, 2};
    // The value counts down over the instances of one group: four instances get 3, 2, 1 and 0, and
    // a group with one instance gets 0.
    const std::int32_t mappedValues[6] = {3, 2, 1, 0, 0, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        const VNFieldObject* part = parts.parts()[5 + i];
        EXPECT_EQ(part->coordinatorKind, mappedKinds[i]) << i;
        EXPECT_EQ(part->lightMapValue, mappedValues[i]) << i;
        EXPECT_EQ(part->lightMap, lightMapEntry);
    }
    EXPECT_EQ(lightMapEntry->references(), lightMapRefs + 6);
    // Parts are made in group order, so the first five without a light map fill list 0 and the
    // other six fill list 1 in the same order.
    const std::vector<VNCharacterBase*> list0(parts.parts().begin(), parts.parts().begin() + 5);
    const std::vector<VNCharacterBase*> list1(parts.parts().begin() + 5, parts.parts().end());
    EXPECT_EQ(manager.renderLists[0], list0);
    EXPECT_EQ(manager.renderLists[1], list1);

    // Water parts (in either list) carry the stream-water texture; others none.
    for (std::size_t i = 0; i < parts.parts().size(); ++i) {
        // Part 4 is the plain instance of model 4 and part 10 the light-mapped one.
        const bool isWater = i == 4 || i == 10;
        EXPECT_EQ(parts.parts()[i]->model->extraTexture, isWater ? water->get() : nullptr) << i;
    }

    // The render lists hold plain pointers to the parts, so they are emptied while the parts still
    // exist.
    parts.removeFromScene(&manager);
    EXPECT_TRUE(manager.renderLists[0].empty());
    EXPECT_TRUE(manager.renderLists[1].empty());
    parts.release();
    // Each of the six parts has returned the one reference it held.
    EXPECT_EQ(lightMapEntry->references(), lightMapRefs);
}

TEST_F(MapPartsTest, TouchBoxShrinksXAndZStandsOnThePartAndTurnsWithIt) {
    struct Case {
        float turn;
        float position[4];
    };
    const Case cases[] = {{0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
                          {0.0f, {10.0f, -20.0f, 30.0f, 0.0f}},
                          {1.5707964f, {1.0f, 2.0f, 3.0f, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        // A bare part is enough, because the box depends only on the bounds and the first
        // transform.
        VNFieldObject part;
        part.bounds.halfExtents = {2.0f, 3.0f, 4.0f, 0.0f};
        part.transforms[0].translation = {c.position[0], c.position[1], c.position[2],
                                          c.position[3]};
        // The turns about x and z are not zero, so axes built from them would differ from the
        // expected ones.
        part.transforms[0].rotation = {0.3f, c.turn, 0.2f, 0.0f};
        part.buildTouchBox();
        EXPECT_TRUE(part.hasTouchBox);
        // The x and z half extents are 0.85 x 2 and 0.85 x 4, and y keeps its 3.
        const float half[4] = {1.7f, 3.0f, 3.4f, 0.0f};
        const float centre[4] = {0.0f, 3.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(part.touchBox.halfExtents.data()[k], half[k]);
            EXPECT_FLOAT_EQ(part.touchBox.centre.data()[k], centre[k] + c.position[k]);
        }
        // Only the turn about y counts.
        const Matrix4 turn = matrixRotationXYZ(0.0f, c.turn, 0.0f);
        for (int row = 0; row < 3; ++row) {
            for (int k = 0; k < 4; ++k)
                EXPECT_FLOAT_EQ(part.touchBox.axes[row].data()[k], turn(row, k));
        }
    }
}

TEST_F(MapPartsTest, AnimatedPartsLoopMotionZeroAndTheSetAdvancesAndMovesThem) {
    VNResourceHandle* run = loaded("objs/mill_run.v9a", motion(10.0f));
    // The motion is entry 1, between the two models, so the second group has to name model 2.
    objects({modelHandle("objs/mill_xAM_"), run, modelHandle("objs/still")});
    PlacementGroup mill = mapPartsGroup(0, {mapPartsInstance("mill", 1.0f, 0.0f, 0.0f)});
    mill.words[z64test::kPlacementMotionWord] = 1;
    plan.objects.push_back(mill);
    plan.objects.push_back(mapPartsGroup(2, {mapPartsInstance("still", 5.0f, 0.0f, 0.0f)}));
    build();

    ASSERT_EQ(parts.parts().size(), 2u);
    VNFieldObject* animated = parts.parts()[0];
    VNFieldObject* still = parts.parts()[1];
    EXPECT_TRUE(animated->animated);
    EXPECT_FALSE(still->animated);
    ASSERT_EQ(animated->motionController.motions().size(), 1u);
    EXPECT_EQ(animated->motionController.current().motion, 0);
    EXPECT_TRUE(animated->motionController.current().loop);
    EXPECT_FLOAT_EQ(animated->motionController.current().speed, 1.0f);
    // A part without a motion has -1 as its current motion.
    EXPECT_EQ(still->motionController.current().motion, -1);

    parts.update(0.5f);
    // Speed 1 x 0.5 moves the frame from 0 to 0.5, well inside the duration of 10, so looping
    // plays no part yet.
    EXPECT_FLOAT_EQ(animated->motionController.current().frame, 0.5f);

    const float centreBefore = still->bounds.centre.x;
    // Cleared first, so a set flag afterwards can only come from the offset.
    animated->moved = false;
    still->moved = false;
    // The w is added like the other components: the translation's w goes from 0 to 0.5.
    parts.offsetPositions({10.0f, 1.0f, -2.0f, 0.5f});
    mapPartsExpectVector(animated->transforms[0].translation, 11.0f, 1.0f, -2.0f, 0.5f);
    mapPartsExpectVector(still->transforms[0].translation, 15.0f, 1.0f, -2.0f, 0.5f);
    EXPECT_TRUE(animated->moved);
    EXPECT_TRUE(still->moved);
    // The bounds have to follow the move, which offsetPosition does by updating them after it
    // changes the translation.
    EXPECT_FLOAT_EQ(still->bounds.centre.x, centreBefore + 10.0f);
}

TEST_F(MapPartsTest, LocatorsTakeTheirGroupsEffectNumber) {
    z64test::EffectPackPlan effects;
    // The group name "torch" is to find the first effect and take its number, 12. No effect name
    // contains "waterfall", so that group's locator gets -1.
    effects.effects = {"012_torch_fire", "040_smoke"};
    writeResource("Effect/000_map.vantor", z64test::effectPack(effects));
    const std::string index = z64test::effectPackIndex({{"Effect/000_map.vantor", {12, 40}}});
    writeHost("Saves/effect/eff_pack_list.xml", files_test::bytesOf(index));
    ASSERT_TRUE(VNNumberedResourceTable::create("Saves/effect/eff_pack_list.xml"));
    // The package has no entries, as locators come from the plan's effect groups and need no
    // model.
    objects({});

    PlacementGroup torches;
    torches.name = "torch";
    PlacementInstance a = mapPartsInstance("TorchA", 1.0f, 2.0f, 3.0f);
    // Word 5 is the turn about y. The 9s in words 7 and 11 would show up as w values if they were
    // copied, but rotation and scale are expected with w 0.
    a.words[5] = z64test::placementFloatWord(0.5f);   // rotation y
    a.words[7] = z64test::placementFloatWord(9.0f);   // not read
    a.words[11] = z64test::placementFloatWord(9.0f);  // not read
    torches.instances = {a, mapPartsInstance("torchB")};
    PlacementGroup unknown;
    unknown.name = "waterfall";
    unknown.instances = {mapPartsInstance("fall")};
    plan.effects = {torches, unknown};
    build();

    EXPECT_TRUE(parts.parts().empty());
    ASSERT_EQ(parts.locators().size(), 3u);
    const VNLocator& first = parts.locators()[0];
    EXPECT_EQ(first.present, 1);
    EXPECT_EQ(first.effectNumber, 12);
    EXPECT_EQ(first.name, "TorchA");
    mapPartsExpectVector(first.position, 1.0f, 2.0f, 3.0f, 0.0f);
    mapPartsExpectVector(first.rotation, 0.0f, 0.5f, 0.0f, 0.0f);
    mapPartsExpectVector(first.scale, 1.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(parts.locators()[1].effectNumber, 12);
    EXPECT_EQ(parts.locators()[2].effectNumber, -1);

    std::vector<VNLocator*> found;
    parts.collectLocators("Torch", found);
    EXPECT_EQ(found.size(), 1u);  // "TorchA" only: the pattern is case-sensitive
    found.clear();
    // Ignores case but compares the whole name, so "TORCHB" finds one locator and "torch" none.
    parts.collectLocatorsByName("TORCHB", found);
    parts.collectLocatorsByName("torch", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name, "torchB");

    // A locator added directly takes its effect number as given and goes behind the ones built
    // from the plan.
    parts.addLocator(40, {1, 1, 1, 1}, {}, {}, "extra");
    ASSERT_EQ(parts.locators().size(), 4u);
    EXPECT_EQ(parts.locators()[3].effectNumber, 40);
}

TEST_F(MapPartsTest, NearestTwoPointLightsBecomeEachPartsParameters) {
    chara_test::CharaModelSpec spec;
    const char* names[6] = {"g_lightPos0", "g_lightAtt0", "g_lightCol0",
                            "g_lightPos1", "g_lightAtt1", "g_lightCol1"};
    spec.params.resize(1);
    for (const char* name : names) {
        z64test::TestParam p;
        p.name = name;
        p.valueType = 0;
        // Starts at -1, a value no light here provides, so components that were not written can be
        // recognised.
        p.value = {-1.0f, -1.0f, -1.0f, -1.0f};
        spec.params[0].push_back(p);
    }
    objects({modelHandle("objs/lit_a", spec), modelHandle("objs/lit_b", spec)});
    plan.objects.push_back(mapPartsGroup(0, {mapPartsInstance("a", 0.0f, 0.0f, 0.0f)}));
    plan.objects.push_back(mapPartsGroup(1, {mapPartsInstance("b", 100.0f, 0.0f, 0.0f)}));
    build();
    ASSERT_EQ(parts.parts().size(), 2u);

    auto light = [](float x, float colour) {
        VNPointLight l{};
        l.position = {x, 0.0f, 0.0f, 1.0f};
        l.color = {colour, colour, colour, 1.0f};
        // The second colour differs from the first, so a mix-up of the two would show in the
        // colour parameter.
        l.color2 = {9.0f, 9.0f, 9.0f, 9.0f};
        l.attenuation = {1.0f, 0.5f, 0.25f, 4.0f};
        return l;
    };
    // Part a: lights at 10 and 30 are nearest; part b: 90 then 30.
    manager.lightList.setPointLight(light(30.0f, 0.3f), -1);
    manager.lightList.setPointLight(light(90.0f, 0.9f), -1);
    manager.lightList.setPointLight(light(10.0f, 0.1f), -1);
    parts.applyNearestPointLights(&manager);

    using Values = std::vector<float>;
    const VNFieldObject* a = parts.parts()[0];
    EXPECT_EQ(parameter(a, 0), (Values{10.0f, 0.0f, 0.0f, -1.0f}));  // 12 bytes written
    EXPECT_EQ(parameter(a, 1), (Values{1.0f, 0.5f, 0.25f, 4.0f}));
    EXPECT_EQ(parameter(a, 2), (Values{0.1f, 0.1f, 0.1f, 1.0f}));
    EXPECT_EQ(parameter(a, 3), (Values{30.0f, 0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(parameter(a, 5), (Values{0.3f, 0.3f, 0.3f, 1.0f}));
    const VNFieldObject* b = parts.parts()[1];
    EXPECT_EQ(parameter(b, 0), (Values{90.0f, 0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(parameter(b, 5), (Values{0.3f, 0.3f, 0.3f, 1.0f}));

    // With one light the second set stays as it was.
    VNSceneManager single;
    single.lightList.setPointLight(light(50.0f, 0.5f), -1);
    parts.applyNearestPointLights(&single);
    EXPECT_EQ(parameter(a, 0), (Values{50.0f, 0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(parameter(a, 2), (Values{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(parameter(a, 3), (Values{30.0f, 0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(parameter(a, 5), (Values{0.3f, 0.3f, 0.3f, 1.0f}));
}

// Entry indices past the package (or negative), or no package at all, leave the resource out.
TEST_F(MapPartsTest, MissingEntriesLeaveThePartWithoutThem) {
    VNResourceHandle* shared = keep(textureSetHandle("m01/shared.v9t"));
    // The package has one entry, so index 1 in the group below is just past its end, and
    // kPlacementNoEntry covers an index that names nothing.
    objects({modelHandle("objs/only")});
    PlacementGroup group = mapPartsGroup(1, {mapPartsInstance("ghost")});
    group.words[1] = z64test::kPlacementNoEntry;
    group.words[z64test::kPlacementMotionWord] = 1;
    group.words[z64test::kPlacementCollisionWord] = 1;
    group.words[z64test::kPlacementLightMapWord] = 1;
    plan.objects.push_back(group);
    plan.objects.push_back(mapPartsGroup(0, {mapPartsInstance("real")}));
    // Taken before the build, to show that both parts, even the one without a model, hold the
    // shared texture set.
    const int sharedRefs = shared->references();
    build(shared);

    ASSERT_EQ(parts.parts().size(), 2u);
    const VNFieldObject* ghost = parts.parts()[0];
    EXPECT_EQ(ghost->resources.models[0], nullptr);
    EXPECT_EQ(ghost->resources.textureSet, shared);
    EXPECT_EQ(ghost->lightMap, nullptr);
    EXPECT_TRUE(ghost->motionController.motions().empty());
    // A part without a model is inactive, but it is still created, named and put in a render list.
    EXPECT_FALSE(ghost->active);
    // The light-map entry doesn't exist, so the part is handled as one without a light map: list 0
    // and kind 0 + 5.
    EXPECT_EQ(ghost->coordinatorKind, 5);
    EXPECT_EQ(parts.findPartByName("ghost"), ghost);
    EXPECT_TRUE(parts.parts()[1]->active);
    EXPECT_EQ(shared->references(), sharedRefs + 2);
    EXPECT_EQ(manager.renderLists[0].size(), 2u);
    parts.release();
    EXPECT_EQ(shared->references(), sharedRefs);
    EXPECT_TRUE(parts.parts().empty());
    EXPECT_TRUE(parts.nameIndex().empty());

    // Nothing without placement data; a package nobody can load gives parts without models.
    parts.build(nullptr, kMapPartsObjPath, nullptr, nullptr, &manager, nullptr);
    // The set was released just before, so this also shows that the call leaves nothing behind.
    EXPECT_TRUE(parts.parts().empty());
    parts.build(placementData(), "Field/none/none_Obj.vantor.gz", nullptr, nullptr, nullptr,
                nullptr);
    ASSERT_EQ(parts.parts().size(), 2u);
    EXPECT_EQ(parts.parts()[1]->resources.models[0], nullptr);
}

TEST_F(MapPartsTest, ReleaseGivesBackEveryPartAndReference) {
    VNResourceHandle* model = modelHandle("objs/crate_xCT_");
    objects({model});
    plan.objects.push_back(
        mapPartsGroup(0, {mapPartsInstance("c1"), mapPartsInstance("c2"), mapPartsInstance("c3")}));
    // An effect group, so it adds a locator and no part; the model index of -1 names no entry.
    plan.effects.push_back(mapPartsGroup(-1, {mapPartsInstance("spot")}));
    // Reads the placement now, so its cost lies before the heap measurement and the comparison
    // covers only what build itself allocates.
    placementData();
    const int modelRefs = model->references();
    const std::size_t heapBefore = heaps->defaultHeap().getExactUsedSize();
    build();
    EXPECT_EQ(parts.parts().size(), 3u);
    // One reference for each of the three instances.
    EXPECT_EQ(model->references(), modelRefs + 3);
    EXPECT_GT(heaps->defaultHeap().getExactUsedSize(), heapBefore);

    parts.release();
    EXPECT_TRUE(parts.parts().empty());
    EXPECT_TRUE(parts.nameIndex().empty());
    EXPECT_TRUE(parts.locators().empty());
    EXPECT_EQ(model->references(), modelRefs);
    // Compared exactly, so one block left behind by the parts, the index or the locators would be
    // noticed.
    EXPECT_EQ(heaps->defaultHeap().getExactUsedSize(), heapBefore);
}

TEST(MapPartsLightUtilities, LightsComeIntoModelSpaceAndOverlapBoxes) {
    // World: turned a quarter about y, then moved to (10, 0, 0).
    Matrix4 world = matrixRotationXYZ(0.0f, 1.5707964f, 0.0f);
    // Element 12 is the x translation, set after the rotation matrix was made.
    world.m[12] = 10.0f;
    const VNModelSpaceLight point =
        pointLightInModelSpace({10.0f, 0.0f, 5.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 16.0f}, world);
    // Takes the model-space centre back through the world matrix, which has to give the light's
    // position again. This tests the inverse without writing down its values; w is 1 so that the
    // translation counts.
    const Vector4 back = world.transform({point.centre.x, point.centre.y, point.centre.z, 1.0f});
    EXPECT_NEAR(back.x, 10.0f, 1e-5f);
    EXPECT_NEAR(back.z, 5.0f, 1e-5f);
    // The radius is the root of the attenuation's w, 16.
    EXPECT_FLOAT_EQ(point.radius, 4.0f);
    EXPECT_EQ(pointLightInModelSpace({}, {0, 0, 0, -1.0f}, world).radius, -1.0f);

    const VNModelSpaceLight spot = spotLightInModelSpace(
        {10.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, 1.5707964f, 9.0f, world);
    // The spot stands exactly at the part's origin, so its model-space centre is 0.
    EXPECT_NEAR(spot.centre.x, 0.0f, 1e-5f);
    // Turning the direction back must give the world's z axis again; translation has no effect on
    // it.
    const Vector4 dir = world.rotateVector(spot.direction);
    EXPECT_NEAR(dir.z, 1.0f, 1e-5f);
    EXPECT_NEAR(spot.radius, 3.0f, 1e-5f);  // tan(45 degrees) x 3

    struct Case {
        Vector4 centre;
        float radius;
        bool overlaps;
    };
    const Vector4 box{0.0f, 0.0f, 0.0f, 0.0f};
    const Vector4 half{1.0f, 2.0f, 3.0f, 0.0f};
    // At x 2 the distance equals 1 + 1 and at z 4 it equals 3 + 1, and contact is no overlap.
    // Radius 0 still finds a centre inside the box, whereas -0.5 fails even at the box centre. The
    // last row passes on every axis, 1.5 < 1.6, 2.5 < 2.6 and 3.5 < 3.6, although a round sphere
    // would not reach the corner.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.0f, true},          {{1.9f, 0, 0, 0}, 1.0f, true},
        {{2.0f, 0, 0, 0}, 1.0f, false},      {{0, -2.5f, 0, 0}, 0.6f, true},
        {{0, 0, 4.0f, 0}, 1.0f, false},      {{0, 0, 0, 0}, -0.5f, false},
        {{1.5f, 2.5f, 3.5f, 0}, 0.6f, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lightSphereOverlapsBox(c.centre, c.radius, box, half), c.overlaps)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z << " r " << c.radius;
    }
}

}  // namespace
}  // namespace vantor
