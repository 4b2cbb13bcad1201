// The field minimap over a small layout: the hidden maps, the symbols by gimmick action type and
// talk kind, the projection and rotations, visibility while characters and gimmicks change,
// setMap's bound, symbol removal, the gathering-level parts, and missing nodes.
#include "field/hud/fm_minimap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/ez_effect_player.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_npc_xml.h"
#include "field/gimmick/gimmick_core_test_support.h"
#include "field/script/fm_brain.h"
#include "field/world/field_mode_link.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "sound/calls/sound_calls.h"
#include "testing/ez_effect_timeline_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"

namespace fm_minimap_test {
namespace {

using gimmick_core_test_support::GimmickMap;
using gimmick_core_test_support::kMap;

// Runs a real FMMinimap over an XML layout built in memory, from which a test can leave out one
// named node. The fixture writes the layout and an effect timeline to the paths the minimap loads
// from, and fills a character core and a gimmick map for buildSymbols to read. The tests then
// change characters, gimmicks or the map, call update, and check the layout nodes, the symbol
// list, the running effects and the recorded sound lines. Order matters: the files must be written
// before the minimap is made, and the minimap has to go before the characters and gimmicks its
// symbols point to.
constexpr const char* kTemplates[] = {"icon_player",  "icon_monster",   "icon_npc",
                                      "icon_shop",    "icon_fm_change", "icon_wm_change",
                                      "icon_collect", "icon_box"};
constexpr const char* kGroups[] = {"part_off", "part_on", "part_on_light"};

// The sound hook is a plain function pointer without a context argument, so the running fixture's
// list is reached through this global. It is null outside a test, and the hook then drops the
// line.
std::vector<std::string>* g_minimapSounds = nullptr;
void keepMinimapSound(const char* line) {
    if (g_minimapSounds != nullptr) g_minimapSounds->emplace_back(line);
}

// The layout text without the named node (empty: all of them).
std::string layoutText(const std::string& without = "") {
    auto keep = [&](const std::string& name) { return name != without; };
    std::string t =
        std::string("<root><node name=\"") + (keep("minimap") ? "minimap" : "panel") + "\">";
    if (keep("map_bg")) t += "<image name=\"map_bg\" size_wh=\"300,200\"/>";
    // Without "terrain" the picture moves up to the panel itself, so the case loses only that one
    // node and not its child as well.
    if (keep("terrain")) {
        t += "<node name=\"terrain\">";
        if (keep("terrain_img")) t += "<image name=\"terrain_img\" size_wh=\"400,240\"/>";
        t += "</node>";
    } else if (keep("terrain_img")) {
        t += "<image name=\"terrain_img\" size_wh=\"400,240\"/>";
    }
    // Each template is two nodes, a holder and a 20 by 10 picture. The node counts (two per
    // symbol) and the centred picture position (-10, -5) checked further down come from this
    // shape.
    for (const char* name : kTemplates) {
        if (keep(name))
            t += std::string("<node name=\"") + name +
                 "\" visible=\"FALSE\"><image name=\"pic\" size_wh=\"20,10\"/></node>";
    }
    // The three groups hold the same five part names, so a part is only unique by its path, such
    // as "part_on/part03". Leaving out "part03" drops it from all three groups at once.
    for (const char* group : kGroups) {
        if (!keep(group)) continue;
        t += std::string("<node name=\"") + group + "\">";
        for (int i = 1; i <= 5; ++i) {
            const std::string part = "part0" + std::to_string(i);
            if (!keep(part)) continue;
            t += "<image name=\"" + part + "\" visible=\"FALSE\" size_wh=\"8,8\">";
            if (keep("anim_ctrl")) t += "<anim_ctrl name=\"anim_ctrl\"/>";
            t += "</image>";
        }
        // The effect position exists in this one group only, so leaving out "part_on_light" takes
        // it away too.
        if (std::string(group) == "part_on_light" && keep("eff_pos"))
            t += "<node name=\"eff_pos\" pos=\"40,30,0\"/>";
        t += "</node>";
    }
    t += "</node></root>";
    return t;
}

class MinimapTest : public camera_effect_test::CameraEffectTest, public GimmickMap {
protected:
    void SetUp() override {
        CameraEffectTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so this one has to
        // stop by itself before it uses the device.
        if (HasFatalFailure()) return;
        shaders = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(shaders, nullptr);
        vantor::createPrim2DVertexPool();
        // The gimmick map's own setUp, spelled in lower case; the base fixture's SetUp has already
        // run above.
        setUp();
        z64test::EzTimelineEff entry;
        entry.effNo = camera_effect_test::kPlainEffect;
        entry.emitLife = 10.0f;
        z64test::EzTimelineGroup group;
        group.entries.push_back(entry);
        z64test::EzTimelineFile file;
        file.groups.push_back(group);
        const std::string timeline = z64test::ezEffectTimelineXml(file);
        // loadEffects reads this path, so the timeline has to be there before the first make().
        writeHost(FMMinimap::kEffectPath,
                  std::vector<std::uint8_t>(timeline.begin(), timeline.end()));
        g_minimapSounds = &sounds;
        setSoundCallHook(keepMinimapSound);
    }
    void TearDown() override {
        // The hook goes first, so no sound call made during the teardown reaches the list.
        setSoundCallHook(nullptr);
        g_minimapSounds = nullptr;
        // Symbols hold unowned pointers to characters and gimmicks, so the minimap is deleted
        // while both still exist.
        delete minimap;
        minimap = nullptr;
        delete characters;
        characters = nullptr;
        tearDown();
        CameraEffectTest::TearDown();
    }
    void releaseServices() override {
        // The reverse of SetUp: the vertex pool was made after the shader manager was fetched, so
        // it goes before the manager is released.
        vantor::destroyPrim2DVertexPool();
        if (shaders != nullptr) {
            // A count of 0 shows that this was the last reference; anything still holding the
            // manager makes every test of the fixture fail here.
            EXPECT_EQ(shaders->release(), 0);
        }
        shaders = nullptr;
        CameraEffectTest::releaseServices();
    }
    // Replaces the minimap with one built from a fresh layout. The text is written first because
    // the constructor loads it. References, nodes and symbols taken from the former minimap are
    // dead after this call.
    FMMinimap& make(const std::string& without = "") {
        const std::string text = layoutText(without);
        writeHost(FMMinimap::kLayoutPath, std::vector<std::uint8_t>(text.begin(), text.end()));
        delete minimap;
        minimap = new FMMinimap();
        minimap->loadEffects();
        return *minimap;
    }
    // Looks a node up from the layout's root by name or by a path with slashes. The callers use
    // the result directly, so they ask only for nodes the layout has.
    vantor::UINode* node(const char* path) const {
        return minimap->getLayout()->getRoot()->findNode(path);
    }
    // The template each symbol was cloned from, in list order.
    std::vector<std::string> symbolKinds() const {
        std::vector<std::string> out;
        for (const FMMapSymbol* s : minimap->getSymbols()) out.push_back(s->node->getName());
        return out;
    }
    // Made on first use, so a test without characters runs with no character core at all.
    FMCharacterCore& core() {
        if (characters == nullptr) characters = new FMCharacterCore();
        return *characters;
    }
    FMNpc* person(std::int32_t id, const FieldNpcData* record) {
        FMNpc* p = vantor::newObject<FMNpc>(id, -1, kBrainKindNpc, 0, -1, record);
        p->active = 1;
        // A character's symbol needs both flags to be visible, so both start at 1 and a test
        // clears the one it is about.
        p->mapSymbolShown = 1;
        core().addPerson(p);
        return p;
    }
    FMEnemy* enemy(std::int32_t symbol) {
        // The argument also shifts the two other ids, so enemies made with different numbers
        // differ in all three: enemy(3) gets 3, 503 and 503.
        FMEnemy* e = vantor::newObject<FMEnemy>(symbol, 500 + symbol, 500 + symbol);
        e->active = 1;
        e->mapSymbolShown = 1;
        core().addEnemy(e);
        return e;
    }
    FMPlayer* player() {
        FMPlayer* p = vantor::newObject<FMPlayer>();
        p->active = 1;
        // The arrow test turns the player through its brain, so the player needs one before that.
        p->adoptBrain(vantor::newObject<FMBrainEvent>(p));
        core().player = p;
        return p;
    }

    mgfx::CShaderStateManager* shaders = nullptr;
    std::vector<std::string> sounds;
    FMCharacterCore* characters = nullptr;
    FMMinimap* minimap = nullptr;
};

TEST_F(MinimapTest, NeverShownOnMapZeroAndMapsTenToFifteen) {
    FMMinimap& m = make();
    struct Case {
        std::int32_t map;
        bool asked;
        bool shown;
    };
    // 10 and 15 are the ends of the hidden range, 9 and 16 the maps just outside it. The last row
    // shows that an allowed map still follows the argument. One minimap serves all rows, so each
    // call also has to undo what the row before left.
    const Case cases[] = {{0, true, false}, {10, true, false}, {15, true, false}, {9, true, true},
                          {16, true, true}, {21, true, true},  {21, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        // setShown judges by the current field map and not by an argument, so the map is set
        // first.
        setCurrentFieldMap(c.map, information.getAreaKind(c.map));
        m.setShown(c.asked);
        EXPECT_EQ(m.isShown(), c.shown);
    }
}

TEST_F(MinimapTest, SymbolsByActionTypeAndTalkKindThenEnemiesAndThePlayerLast) {
    using namespace gimmick_core_test_support;
    add(kExitWithFlag, 1.0f, 1.0f);       // 41
    add(kWorldExitWithFlag, 2.0f, 2.0f);  // 42
    add(kMix, 3.0f, 3.0f);                // 10: none
    add(kWell, 5.0f, 5.0f);               // 26
    add(kBox, 6.0f, 6.0f);                // 1: none
    commit();
    enter();
    FieldNpcData talkKinds[4];
    // 8 and 9 are the two sides of the boundary: the expected list gives kinds 0, 7 and 8 the shop
    // symbol and 9 the person symbol.
    const std::int32_t kinds[4] = {0, 7, 8, 9};
    for (int i = 0; i < 4; ++i) {
        talkKinds[i].eCallTag = kinds[i];
        talkKinds[i].isTalk = 1;
    }
    // The player and the enemy are added before the people on purpose: the list below still has
    // people, then the enemy, then the player, so the order comes from buildSymbols and not from
    // the order of adding.
    player();
    enemy(3);
    for (int i = 0; i < 4; ++i) person(100 + i, &talkKinds[i]);
    person(110, nullptr);  // no record: no symbol
    FMMinimap& m = make();
    m.setMap(kMap);
    m.buildSymbols();
    // Five gimmicks give three symbols, five people give four, and the enemy and the player one
    // each, nine in all.
    EXPECT_EQ(symbolKinds(),
              (std::vector<std::string>{"icon_fm_change", "icon_wm_change", "icon_collect",
                                        "icon_shop", "icon_shop", "icon_shop", "icon_npc",
                                        "icon_monster", "icon_player"}));
    for (const FMMapSymbol* s : m.getSymbols()) {
        EXPECT_EQ(s->node->getParent(), node("terrain"));
        const vantor::UINode* picture = s->node->getFirstChild();
        ASSERT_NE(picture, nullptr);
        EXPECT_FLOAT_EQ(picture->position.x, -10.0f) << "centred";
        EXPECT_FLOAT_EQ(picture->position.y, -5.0f);
        // The sign bit also catches minus zero, which a plain comparison with 0 would not tell
        // from plus zero.
        EXPECT_TRUE(std::signbit(picture->position.z));
    }
    // Building again after a clear gives the same list; the old clones are gone.
    const std::size_t nodes = m.getLayout()->nodeCount();
    m.clearSymbols();
    EXPECT_TRUE(m.getSymbols().empty());
    // Nine symbols of two nodes each, the clone and its picture.
    EXPECT_EQ(m.getLayout()->nodeCount(), nodes - 18);
    m.buildSymbols();
    EXPECT_EQ(m.getSymbols().size(), 9u);
}

TEST_F(MinimapTest, TheProjectionScalesOffsetsAndCentres) {
    FMMinimap& m = make();
    FMPlayer* p = player();
    m.buildSymbols();
    ASSERT_EQ(m.getSymbols().size(), 1u);
    struct Case {
        float originX, originZ, scale, halfW, halfH;
        Vector4 world;
        Vector4 expected;
    };
    // The panel scale of 2/3 as a float.
    const float k = 0.6666667f;
    // Each row changes one term, and the last one all of them. There x is -40 * 0.25 = -10, less
    // the origin 6 gives -16, times 2/3, less 50; z is 100 * 0.25 = 25, less 3 gives 22, times
    // 2/3, less 40. The map scale comes before the origin is taken off, so the origin is in scaled
    // units. The world's y is ignored, its z becomes the node's y, and w is scaled but never
    // shifted.
    const Case cases[] = {
        {0, 0, 1, 0, 0, {30, 99, 60, 3}, {30 * k, 60 * k, 0, 3 * k}},
        {10, -20, 1, 0, 0, {30, 0, 60, 0}, {20 * k, 80 * k, 0, 0}},
        {0, 0, 0.5f, 0, 0, {30, 0, 60, 2}, {15 * k, 30 * k, 0, 1 * k}},
        {0, 0, 1, 200, 120, {30, 0, 60, 0}, {30 * k - 200, 60 * k - 120, 0, 0}},
        {6, 3, 0.25f, 50, 40, {-40, 7, 100, 1}, {-16 * k - 50, 22 * k - 40, 0, 0.25f * k}},
    };
    m.setShown(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.originX);
        m.originX = c.originX;
        m.originZ = c.originZ;
        m.minimapScale = c.scale;
        m.halfWidth = c.halfW;
        m.halfHeight = c.halfH;
        // Written straight to the field so that w reaches the projection as given.
        p->position = c.world;
        m.update(0.016f);
        const Vector4 got = m.getSymbols()[0]->node->position;
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f);
        EXPECT_EQ(got.z, 0.0f);
        EXPECT_NEAR(got.w, c.expected.w, 1e-5f);
    }
}

TEST_F(MinimapTest, SetMapPlacesTheTerrainFromTheMapsRowAndIgnoresMapsPastTheTable) {
    FMMinimap& m = make();
    const FMMapEntryRow* row = information.getMapEntry(kMap);
    ASSERT_NE(row, nullptr);
    m.setMap(kMap);
    EXPECT_EQ(m.mapIndex, kMap);
    EXPECT_EQ(node("terrain_img")->asImage()->getImageNo(), kMap);
    // Half of the 400 by 240 picture.
    EXPECT_FLOAT_EQ(m.halfWidth, 200.0f);
    EXPECT_FLOAT_EQ(m.halfHeight, 120.0f);
    EXPECT_FLOAT_EQ(node("terrain")->position.x, 150.0f) << "the middle of map_bg";
    EXPECT_FLOAT_EQ(node("terrain")->position.y, 100.0f);
    // Minus half the picture puts its middle on the terrain node's own origin, so the map's
    // rotation turns it about its centre.
    EXPECT_FLOAT_EQ(node("terrain_img")->position.x, -200.0f);
    EXPECT_FLOAT_EQ(node("terrain_img")->position.y, -120.0f);
    EXPECT_FLOAT_EQ(m.originX, row->minimapOffset[0]);
    EXPECT_FLOAT_EQ(m.originZ, row->minimapOffset[1]);
    // The row holds the scale in percent and the rotation in degrees; the minimap keeps a factor,
    // and the node takes radians.
    EXPECT_FLOAT_EQ(m.minimapScale, row->minimapScale * 0.01f);
    EXPECT_FLOAT_EQ(node("terrain")->rotation.z, row->minimapRotation * 0.017453292f);

    // A marker value: a call that got through would overwrite it with the row's offset, so an
    // unchanged 7 shows that setMap returned before touching anything.
    m.originX = 7.0f;
    // 336 is the first index past the table, whose last map is 335; -1 checks the lower end.
    for (const std::int32_t index : {336, 400, -1}) {
        m.setMap(index);
        EXPECT_EQ(m.mapIndex, kMap);
        EXPECT_EQ(node("terrain_img")->asImage()->getImageNo(), kMap);
        EXPECT_FLOAT_EQ(m.originX, 7.0f);
    }
    // Nor while the application is quitting.
    struct QuittingLink : FieldModeLink {
        bool isQuitting() override { return true; }
    } quitting;
    setFieldModeLink(&quitting);
    m.setMap(kMap + 1);
    // The link is a local object, so the pointer to it is taken back before the test ends.
    setFieldModeLink(nullptr);
    EXPECT_EQ(m.mapIndex, kMap);
    EXPECT_FLOAT_EQ(m.originX, 7.0f);
}

TEST_F(MinimapTest, CharactersHideWhileInactiveOrUntalkableAndTheArrowTurnsWithThePlayer) {
    FieldNpcData record;
    record.eCallTag = 20;
    record.isTalk = 1;
    FMNpc* p = person(100, &record);
    FMEnemy* e = enemy(4);
    FMPlayer* hero = player();
    FMMinimap& m = make();
    m.buildSymbols();
    ASSERT_EQ(m.getSymbols().size(), 3u);
    setCurrentFieldMap(kMap, information.getAreaKind(kMap));
    m.setShown(true);
    // With no gimmicks the list is the person, the enemy and the player, at indexes 0, 1 and 2.
    vantor::UINode* personNode = m.getSymbols()[0]->node;
    vantor::UINode* enemyNode = m.getSymbols()[1]->node;
    m.update(0.016f);
    EXPECT_TRUE(personNode->isVisible());
    EXPECT_TRUE(enemyNode->isVisible());
    // One flag is cleared on each, so the person covers "not talkable" and the enemy "not active".
    p->mapSymbolShown = 0;
    e->active = 0;
    p->setPosition({50, 0, 50, 0});
    m.update(0.016f);
    EXPECT_FALSE(personNode->isVisible());
    EXPECT_FALSE(enemyNode->isVisible());
    EXPECT_FLOAT_EQ(personNode->position.x, 0.0f) << "not placed while hidden";
    p->mapSymbolShown = 1;
    e->active = 1;
    m.update(0.016f);
    EXPECT_TRUE(personNode->isVisible());
    EXPECT_TRUE(enemyNode->isVisible());
    // Once visible again it is placed at the position set while hidden. setMap was never called,
    // so the origin and half sizes are 0 and the scale 1, which leaves 50 * 2/3 = 33.33.
    EXPECT_NEAR(personNode->position.x, 50 * 0.6666667f, 1e-4f);

    hero->brain->setRotationAtOnce({0.0f, 0.75f, 0.0f, 0.0f});
    m.update(0.016f);
    // The arrow's angle is pi less the player's yaw, here about 2.39, so the arrow turns against
    // the sign of the yaw.
    EXPECT_FLOAT_EQ(m.getSymbols()[2]->node->rotation.z, 3.14159265f - 0.75f);
    // Not shown: nothing moves.
    m.setShown(false);
    hero->brain->setRotationAtOnce({0.0f, 0.25f, 0.0f, 0.0f});
    m.update(0.016f);
    // Still the angle for 0.75 and not for 0.25: update does nothing while the panel is not shown.
    EXPECT_FLOAT_EQ(m.getSymbols()[2]->node->rotation.z, 3.14159265f - 0.75f);
}

TEST_F(MinimapTest, GimmicksArePlacedOnceAndShownExactlyWhileActive) {
    using namespace gimmick_core_test_support;
    FMGimmickPlacement& exit = add(kExitWithFlag, 3.0f, 6.0f);
    exit.rotation = 90.0f;
    commit();
    enter();
    FMMinimap& m = make();
    m.buildSymbols();
    ASSERT_EQ(m.getSymbols().size(), 1u);
    FMGimmick* g = built(0);
    ASSERT_NE(g, nullptr);
    vantor::UINode* n = m.getSymbols()[0]->node;
    EXPECT_NEAR(n->position.x, g->position.x * 0.6666667f, 1e-3f);
    EXPECT_NEAR(n->position.y, g->position.z * 0.6666667f, 1e-3f);
    // The placement's degrees arrive on the node as radians, 90 as about 1.571.
    EXPECT_FLOAT_EQ(n->rotation.z, 90.0f * 0.017453292f);
    setCurrentFieldMap(kMap, information.getAreaKind(kMap));
    m.setShown(true);
    for (const bool on : {true, false, true}) {
        g->active = on;
        m.update(0.016f);
        // Compared with isActive() and not with the flag just written, as that is the answer the
        // symbol has to follow.
        EXPECT_EQ(n->isVisible(), g->isActive());
    }
    // The position is projected when the symbol is made, so a gimmick that moves later leaves its
    // symbol behind. A moving gimmick would need a placement in its update.
    g->position.x += 100.0f;
    const float x = n->position.x;
    m.update(0.016f);
    EXPECT_FLOAT_EQ(n->position.x, x) << "placed once";
}

TEST_F(MinimapTest, RemovingASymbolDeletesItsNodeAndClosesTheGap) {
    FieldNpcData record;
    record.isTalk = 1;
    FMNpc* a = person(100, &record);
    FMNpc* b = person(101, &record);
    FMEnemy* e = enemy(2);
    FMMinimap& m = make();
    m.buildSymbols();
    ASSERT_EQ(m.getSymbols().size(), 3u);
    const std::size_t nodes = m.getLayout()->nodeCount();
    const std::int32_t children = node("terrain")->getChildCount();
    // The middle one of three, so the checks below show that the later symbol moves up and keeps
    // its order.
    m.removeSymbolOf(b);
    ASSERT_EQ(m.getSymbols().size(), 2u);
    EXPECT_EQ(m.getSymbols()[0]->getTarget(), a);
    EXPECT_EQ(m.getSymbols()[1]->getTarget(), e);
    // Two nodes fewer in the layout, the clone and its picture, but one child fewer under
    // "terrain", where only the clone hangs directly.
    EXPECT_EQ(m.getLayout()->nodeCount(), nodes - 2);
    EXPECT_EQ(node("terrain")->getChildCount(), children - 1);
    m.removeSymbolOf(b);
    m.removeSymbolOf(nullptr);
    EXPECT_EQ(m.getSymbols().size(), 2u) << "no second symbol of the same target";
}

TEST_F(MinimapTest, LightingAPartShowsItAndPlaysTheEffectAndSoundOnlyForward) {
    struct Case {
        std::int32_t index;
        bool reverse;
        bool effect;
        bool sound;
    };
    // Forward lighting starts the effect for each part tried but the sound only from index 1 on;
    // reverse lighting gives neither.
    const Case cases[] = {
        {0, false, true, false}, {1, false, true, true},  {4, false, true, true},
        {0, true, false, false}, {3, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + (c.reverse ? " reverse" : ""));
        // A new minimap for each row, so the instance count below belongs to this call alone.
        FMMinimap& m = make();
        m.updateTransforms();
        const std::string part = "part0" + std::to_string(c.index + 1);
        for (const char* group : kGroups) {
            vantor::UIAnimCtrl* control =
                node((std::string(group) + "/" + part + "/anim_ctrl").c_str())->asAnimCtrl();
            // Both values are set to the opposite of what is expected, so the checks cannot pass
            // on a control that was never touched.
            control->time = 5.0f;
            control->reverse = !c.reverse;
        }
        // The hook keeps every sound line, so the earlier ones are dropped before the call under
        // test.
        sounds.clear();
        m.lightCollectPart(c.index, c.reverse);
        for (const char* group : kGroups) {
            SCOPED_TRACE(group);
            EXPECT_TRUE(node((std::string(group) + "/" + part).c_str())->isVisible());
            vantor::UIAnimCtrl* control =
                node((std::string(group) + "/" + part + "/anim_ctrl").c_str())->asAnimCtrl();
            EXPECT_EQ(control->reverse, c.reverse);
            EXPECT_EQ(control->time, 0.0f) << "rewound";
            EXPECT_TRUE(control->isPlaying());
        }
        // Part 2 when the first was lit, otherwise part 1, so it is never the one asked for.
        const std::string other = std::string("part_off/part0") + (c.index == 0 ? "2" : "1");
        EXPECT_FALSE(node(other.c_str())->isVisible()) << "only the part asked";
        const EzEffectPlayer* effects = m.getEffectPlayer();
        EXPECT_EQ(effects->instances().size(), c.effect ? 1u : 0u);
        if (c.effect) {
            // The groups and the panel have no position of their own, so the node's 40, 30 is also
            // its place on the screen.
            EXPECT_FLOAT_EQ(effects->instances()[0].position.x, 40.0f) << "at eff_pos";
            EXPECT_FLOAT_EQ(effects->instances()[0].position.y, 30.0f);
        }
        const bool played = !sounds.empty() && sounds.back() == "playSe 291";
        EXPECT_EQ(played, c.sound);
    }
}

TEST_F(MinimapTest, EachMissingNodeLeavesItsPartInert) {
    using namespace gimmick_core_test_support;
    add(kExitWithFlag, 1.0f, 1.0f);
    add(kWell, 2.0f, 2.0f);
    commit();
    enter();
    FieldNpcData shop;
    shop.eCallTag = 2;
    shop.isTalk = 1;
    FieldNpcData talk;
    talk.eCallTag = 30;
    talk.isTalk = 1;
    person(100, &shop);
    person(101, &talk);
    enemy(1);
    player();
    setCurrentFieldMap(kMap, information.getAreaKind(kMap));
    struct Case {
        const char* missing;
        std::size_t symbols;
    };
    // The complete layout gives six symbols: two gimmicks, two people, the enemy and the player. A
    // missing template costs the one symbol that uses it; "icon_wm_change" and "icon_box" cost
    // none, as nothing placed here needs them. Without "terrain" no clone has a parent, so there
    // are none.
    const Case cases[] = {
        {"terrain", 0},        {"terrain_img", 6},   {"map_bg", 6},    {"icon_player", 5},
        {"icon_monster", 5},   {"icon_npc", 5},      {"icon_shop", 5}, {"icon_fm_change", 5},
        {"icon_wm_change", 6}, {"icon_collect", 5},  {"icon_box", 6},  {"part_off", 6},
        {"part_on", 6},        {"part_on_light", 6}, {"part01", 6},    {"part03", 6},
        {"anim_ctrl", 6},      {"eff_pos", 6},       {"minimap", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        FMMinimap& m = make(c.missing);
        m.setShown(true);
        m.setMap(kMap);
        // Clearing a list that was never built has to be harmless, as a map entry clears before it
        // builds.
        m.clearSymbols();
        m.buildSymbols();
        EXPECT_EQ(m.getSymbols().size(), c.symbols);
        for (int i = 0; i < 3; ++i) {
            m.update(0.016f);
            m.updateTransforms();
            m.draw();
        }
        // Even parts are lit in reverse and odd ones forward, so any effect found below comes from
        // parts 1 and 3.
        for (std::int32_t part = 0; part < FMMinimap::kPartCount; ++part)
            m.lightCollectPart(part, part % 2 == 0);
        // One past each end of 0..4.
        m.lightCollectPart(5, false);
        m.lightCollectPart(-1, false);
        // The effect needs "eff_pos", which sits in "part_on_light" and is not found without
        // "minimap" either. A missing part image or animation does not stop it.
        const bool effects = std::string(c.missing) != "minimap" &&
                             std::string(c.missing) != "part_on_light" &&
                             std::string(c.missing) != "eff_pos";
        EXPECT_EQ(m.getEffectPlayer()->instances().empty(), !effects);
        if (!m.getSymbols().empty()) m.removeSymbolOf(m.getSymbols().front()->getTarget());
        EXPECT_EQ(m.getSymbols().size(), c.symbols == 0 ? 0 : c.symbols - 1);
    }
}

}  // namespace
}  // namespace fm_minimap_test
