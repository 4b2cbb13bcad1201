// The battle character manager: creation and ids, special ids, the target sets, removal, the
// update order, event commands, the per-action reset, group operations, markers and the
// camera's view.
#include "battle/chara/btl_chara_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/memory/random.h"
#include "app/modes/core/object_heap.h"
#include "battle/btl_camera.h"
#include "battle/btl_globals.h"
#include "battle/btl_test_context.h"
#include "battle/chara/btl_chara_kinds.h"
#include "battle/chara/btl_test_chara.h"
#include "battle/damage/btl_chara_action.h"
#include "battle/damage/event_exec_btl_chara.h"
#include "camera/camera/camera_c_preset.h"
#include "data/items/item_data.h"
#include "data/party/monster_data.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_registry.h"
#include "event/chara/chara_services.h"
#include "event/chara/chara_test_support.h"
#include "event/chara/event_exec_chara.h"
#include "platform/win32/win32.h"
#include "scene/manager/scene_manager.h"

namespace btl_chara_mgr_test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr Vector4 kNowhere{0.0f, 0.0f, 0.0f, 0.0f};

// A character counts as in the scene when its scene character stands in the first render list. One
// without a scene character answers false, so refraction effects never count.
bool inScene(const vantor::VNSceneManager& scene, const BtlChara* chara) {
    const auto& list = scene.renderLists[0];
    return chara->sceneChara != nullptr &&
           std::find(list.begin(), list.end(), chara->sceneChara) != list.end();
}

// A scene character that notes when it is stepped.
class LoggedChara : public Chara {
public:
    // The log is borrowed, not owned: the vector belongs to the test and must live for as long as
    // the character may still be stepped.
    LoggedChara(std::vector<std::string>* log, std::string tag)
        : Chara(-1), m_log(log), m_tag(std::move(tag)) {}
    void advance(float dt) override {
        // The tag is written before the base class steps, so the log shows the order in which the
        // steps begin.
        m_log->push_back(m_tag);
        Chara::advance(dt);
    }

private:
    std::vector<std::string>* m_log;
    std::string m_tag;
};

// Receivers that note what they are offered and take it when told to.
template <class Receiver, class Owner>
class Logged : public Receiver {
public:
    Logged(Owner* owner, std::vector<std::string>* log, std::string tag, bool takes)
        : Receiver(owner), m_log(log), m_tag(std::move(tag)), m_takes(takes) {}
    bool acceptsCommand(const EventCommand& cmd) override {
        // An entry joins the tag and word 1, such as M0.r0:21, with -1 for a command of a single
        // word. Refused offers are noted as well, which lets a test compare the complete order of
        // asking and see how word 1 had been rewritten by then.
        m_log->push_back(m_tag + ":" + std::to_string(cmd.size() > 1 ? cmd[1] : -1));
        return m_takes;
    }

private:
    std::vector<std::string>* m_log;
    std::string m_tag;
    bool m_takes;
};
using LoggedReceiver = Logged<EventExecBtlChara, BtlChara>;
using LoggedSceneReceiver = Logged<EventExecChara, Chara>;

// Each test gets a battle context of its own, whose manager owns the characters it creates. The
// helpers return plain pointers into that manager, which are good until the character is removed
// or the battle is torn down.
class BtlCharaMgrTest : public chara_event_test::CharaEventTest {
protected:
    void SetUp() override {
        CharaEventTest::SetUp();
        // A failed assertion in the base class ends only the base's own function, so it has to be
        // asked about here before the battle is built on top of it.
        if (HasFatalFailure()) return;
        resetBattleStateBlock();
        battle = std::make_unique<TestBtlContext>();
        mgr = battle->charas.get();
    }
    void TearDown() override {
        // The manager gives back its characters and markers while the services still run.
        battle.reset();
        // The manager may hold pointers to these characters, so they go after the battle is
        // destroyed and not before.
        logged.clear();
        // This is the leak check for each test: whatever the manager or a test acquired must have
        // been released by now. It comes before the registries are emptied, since that could hide
        // a character left over.
        EXPECT_EQ(liveCharaCount(), 0u);
        emptyAllCharaRegistries();
        resetBattleStateBlock();
        CharaEventTest::TearDown();
    }

    BtlChara* party(std::int32_t member, std::int32_t slot) {
        return mgr->findById(mgr->createParty(member, slot));
    }
    BtlChara* monster(std::int32_t row) { return mgr->findById(mgr->createMonster(row)); }
    BtlChara* effect(std::int32_t charaNo, const Vector4& at = kNowhere) {
        return mgr->findById(mgr->createEffect(charaNo, at));
    }
    BtlChara* weapon(std::int32_t charaNo) {
        return mgr->findById(mgr->createRemoteWeapon(charaNo, kNowhere, BtlHitRecord{}));
    }
    std::vector<BtlChara*> targets(std::int32_t type, std::uint32_t flags = 0) const {
        std::vector<BtlChara*> out;
        mgr->collectTargets(type, flags, out);
        return out;
    }

    // The character's row draws model m from "chr/m<m>/m<m>_model.vantor.gz".
    static std::string useModel(std::int32_t charaNo, std::int32_t model) {
        // The row is pointed at the model and the model's base row gets its names; the returned
        // path is what the package has to be stored under. For character 80 and model 42 it is
        // "chr/m42/m42_model.vantor.gz".
        CharaDataTable* table = CharaDataTable::instance();
        table->rows[static_cast<std::size_t>(charaNo)].modelId = model;
        CharaBaseRow& base = table->baseRows[static_cast<std::size_t>(model)];
        base.directory = "chr/m" + std::to_string(model);
        base.model = "m" + std::to_string(model) + "_model";
        return base.directory + "/" + base.model + ".vantor.gz";
    }

    // Declared before the battle, so the scene is destroyed after it and the manager can still
    // take its characters out of the render lists.
    vantor::VNSceneManager scene;
    std::unique_ptr<TestBtlContext> battle;
    // Borrowed from the battle, and dangling once TearDown has reset it.
    BtlCharaMgr* mgr = nullptr;
    // Scene characters and markers a test hands over; they outlive the manager.
    std::deque<LoggedChara> logged;
};

// ---- Creation and ids -------------------------------------------------------------------------

TEST_F(BtlCharaMgrTest, NumbersAtMost92AndReusesFreedIds) {
    // The loop takes ids 0 to 90, each creation returning the next number, so the effect after it
    // gets 91 and fills the list.
    for (std::int32_t i = 0; i < 91; ++i) ASSERT_EQ(mgr->createRefractionEffect(i, kNowhere), i);
    // With 91 a creation succeeds; with 92 every kind is refused.
    EXPECT_EQ(mgr->createEffect(400, kNowhere), 91);
    EXPECT_EQ(mgr->count(), 92u);
    // With a place for a summon available, the refusal of the summoned monster below can come only
    // from the full list.
    battle->summonPlace = true;
    EXPECT_EQ(mgr->createParty(0, 0), -1);
    EXPECT_EQ(mgr->createMonster(0), -1);
    EXPECT_EQ(mgr->createSummonedMonster(0), -1);
    EXPECT_EQ(mgr->createEffect(400, kNowhere), -1);
    EXPECT_EQ(mgr->createRefractionEffect(0, kNowhere), -1);
    EXPECT_EQ(mgr->createRemoteWeapon(400, kNowhere, BtlHitRecord{}), -1);
    EXPECT_EQ(mgr->count(), 92u);

    // Without a scene character there is no number to find them by.
    mgr->removeById(-1);
    EXPECT_EQ(mgr->idOf(-1), -1);
    EXPECT_EQ(mgr->count(), 92u);

    // The smallest free id goes to the next one, which joins the end of the list.
    mgr->remove(mgr->findById(3));
    mgr->remove(mgr->findById(7));
    EXPECT_EQ(mgr->count(), 90u);
    EXPECT_EQ(mgr->findById(3), nullptr);
    EXPECT_EQ(mgr->createMonster(5), 3);
    EXPECT_EQ(mgr->at(90)->id, 3);
    EXPECT_EQ(mgr->createEffect(401, kNowhere), 7);
    // Filling id 7 brought the count back to 92, so the next creation is refused again.
    EXPECT_EQ(mgr->createEffect(402, kNowhere), -1);
    std::size_t index = 0;
    EXPECT_EQ(mgr->findById(3, &index), mgr->at(90));
    EXPECT_EQ(index, 90u);
    // For an id nobody has, the index is set as well, to one past the last character, so a caller
    // must look at the pointer before using the index.
    EXPECT_EQ(mgr->findById(200, &index), nullptr);
    EXPECT_EQ(index, mgr->count());
}

TEST_F(BtlCharaMgrTest, CreatesEveryKindWhereItWasAsked) {
    battle->setScene(&scene);
    const Vector4 at{30.0f, 5.0f, -40.0f, 0.0f};
    BtlHitRecord launcher;
    // Three declared hits go in and one is expected in the thrown weapon, while the action id
    // arrives unchanged. The record is therefore not taken over word for word.
    launcher.actionId = 55;
    launcher.hitsDeclared = 3;

    BtlChara* member = party(2, 1);
    BtlChara* fx = effect(400, at);
    BtlChara* refraction = mgr->findById(mgr->createRefractionEffect(9, at));
    BtlChara* thrown = mgr->findById(mgr->createRemoteWeapon(410, at, launcher));
    ASSERT_TRUE(member && fx && refraction && thrown);

    EXPECT_EQ(member->getKind(), kBtlCharaParty);
    EXPECT_EQ(member->slotNo, 1);
    EXPECT_EQ(member->charaNo(), 2);
    EXPECT_FLOAT_EQ(member->homeYaw, kPi);
    EXPECT_EQ(mgr->findBySlot(1), member);
    EXPECT_EQ(mgr->findBySlot(0), nullptr);

    struct Case {
        BtlChara* chara;
        std::int32_t kind, charaNo;
        bool hasScene;
    };
    // The refraction effect has no scene character, and its character number is -1 for that
    // reason. It has a home all the same, so the home is checked for each case and the scene only
    // for the other two.
    const Case cases[] = {{fx, 2, 400, true}, {refraction, 2, -1, false}, {thrown, 3, 410, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charaNo);
        EXPECT_EQ(c.chara->getKind(), c.kind);
        EXPECT_EQ(c.chara->charaNo(), c.charaNo);
        EXPECT_FLOAT_EQ(c.chara->home.x, 30.0f);
        EXPECT_FLOAT_EQ(c.chara->home.z, -40.0f);
        ASSERT_EQ(c.chara->sceneChara != nullptr, c.hasScene);
        if (!c.hasScene) continue;
        EXPECT_EQ(c.chara->sceneChara->charaId, c.charaNo);
        EXPECT_TRUE(inScene(scene, c.chara));
        EXPECT_FLOAT_EQ(c.chara->sceneChara->position().x, 30.0f);
    }
    EXPECT_EQ(thrown->hitRecord.actionId, 55);
    EXPECT_EQ(thrown->hitRecord.hitsDeclared, 1) << "one hit of its own script";
    // The member, the effect and the weapon are in the scene; the refraction effect adds nothing,
    // which makes three out of four characters.
    EXPECT_EQ(scene.renderLists[0].size(), 3u);
    EXPECT_EQ(mgr->findByCharaNo(410), thrown);

    // Out of range: refused, nothing made.
    EXPECT_EQ(mgr->createParty(9, 0), -1);
    EXPECT_EQ(mgr->createParty(0, 4), -1);
    EXPECT_EQ(mgr->createParty(-1, 0), -1);
    EXPECT_EQ(mgr->createMonster(-1), -1);
    EXPECT_EQ(mgr->createMonster(177), -1);
    // The count is still the four made above, so a refused creation leaves no entry behind in the
    // list.
    EXPECT_EQ(mgr->count(), 4u);
}

TEST_F(BtlCharaMgrTest, MonstersNeedTimelineRoomAndSummonsAPlace) {
    // A fallen monster holding eight cards: no living monster leaves room for eight.
    auto fallen = std::make_unique<TestActChara>(battle.get(), kBtlCharaMonster);
    BtlChara* holder = fallen.get();
    mgr->adopt(std::move(fallen));
    // The build gives the holder its first card and the loop adds seven more, which makes the
    // eight.
    battle->timeline.build(*mgr, nullptr);
    for (std::int32_t i = 1; i < 8; ++i) battle->timeline.insertCharaTurn(holder, 100 * i);
    EXPECT_EQ(mgr->createMonster(5), -1);
    // With a place for the summon there, only the full timeline is left to refuse it. The next
    // block turns this round: an empty timeline but no place, so each condition is seen to refuse
    // on its own.
    battle->summonPlace = true;
    EXPECT_EQ(mgr->createSummonedMonster(5), -1);
    EXPECT_EQ(mgr->count(), 1u);

    battle->timeline.clear();
    battle->summonPlace = false;
    EXPECT_EQ(mgr->createSummonedMonster(5), -1);
    EXPECT_EQ(mgr->count(), 1u);

    // The place the battle gives becomes the summon's home.
    battle->summonPlace = true;
    battle->summonPosition = {120.0f, 0.0f, -260.0f, 0.0f};
    BtlChara* summoned = mgr->findById(mgr->createSummonedMonster(64));
    ASSERT_NE(summoned, nullptr);
    EXPECT_EQ(summoned->getKind(), kBtlCharaMonster);
    EXPECT_EQ(summoned->kindId, 64);
    // Monster rows and character numbers differ by a fixed offset: row 64 is character 80 and row
    // 5 is character 21, the numbers that later tests search by.
    EXPECT_EQ(summoned->charaNo(), 64 + BtlChara::kMonsterCharaOffset);
    EXPECT_EQ(summoned->getTurnIconNo(), 77);
    EXPECT_FLOAT_EQ(summoned->home.x, 120.0f);
    EXPECT_FLOAT_EQ(summoned->home.z, -260.0f);
    EXPECT_FLOAT_EQ(summoned->sceneChara->position().x, 120.0f);
}

TEST_F(BtlCharaMgrTest, PlacesDeferredCharactersOnceTheyHaveLoaded) {
    // Member 0 and monster 64 have model packages; monster 5's model file is missing.
    vantor::VNResourceHandle* memberModel = standardPackage(useModel(0, 40), 3);
    vantor::VNResourceHandle* monsterModel = standardPackage(useModel(80, 42), 3);
    // Character 21, which is monster 5, gets a model name but no package to go with it, so its
    // load cannot succeed.
    useModel(21, 41);
    ASSERT_NE(memberModel, nullptr);
    ASSERT_NE(monsterModel, nullptr);
    battle->setScene(&scene);
    // Deferred loading has to be on before the participants are created; they then exist in the
    // list but are neither placed nor in the scene until allPlaced is asked.
    battle->values().deferredLoading = true;
    mgr->createParticipants(
        {{0, 0}}, {{64, {100.0f, 0.0f, -300.0f, 0.0f}}, {5, {-100.0f, 0.0f, -300.0f, 0.0f}}});
    ASSERT_EQ(mgr->count(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(mgr->at(i)->placed) << i;
        EXPECT_FALSE(inScene(scene, mgr->at(i))) << i;
    }

    // One still loading holds the battle; every other one is asked and placed meanwhile, those
    // after it included.
    setState(monsterModel, vantor::RESOURCE_LOADING);
    // The character still loading stands in the middle of the list. That the one behind it is
    // placed all the same shows that the question does not stop at the first character that is not
    // ready.
    EXPECT_FALSE(mgr->allPlaced());
    EXPECT_TRUE(inScene(scene, mgr->at(0)));
    EXPECT_FALSE(inScene(scene, mgr->at(1)));
    // This is the character whose model file does not exist: it is placed too and does not hold up
    // the battle.
    EXPECT_TRUE(inScene(scene, mgr->at(2)));
    setState(monsterModel, vantor::RESOURCE_LOADED);
    EXPECT_TRUE(mgr->allPlaced());
    EXPECT_TRUE(inScene(scene, mgr->at(1)));
    // Asked again, nobody is added twice.
    EXPECT_TRUE(mgr->allPlaced());
    EXPECT_EQ(scene.renderLists[0].size(), 3u);

    // The characters are removed while the test still holds its two model handles, and those are
    // given up last.
    mgr->removeAll();
    EXPECT_TRUE(scene.renderLists[0].empty());
    memberModel->release();
    monsterModel->release();
}

// ---- Special ids --------------------------------------------------------------------------------

TEST_F(BtlCharaMgrTest, ResolvesSpecialIdsBothWays) {
    BtlChara* p0 = party(0, 0);
    BtlChara* p1 = party(2, 1);
    BtlChara* m0 = monster(5);
    BtlChara* m1 = monster(64);
    BtlChara* fx = effect(400);
    mgr->actor = p0;
    mgr->target = m0;
    // The roles and slots overlap on purpose: m1 is both the third character and slot 2, and m0
    // both the target and slot 59, so the way back has to choose between two possible ids.
    mgr->third = m1;
    p0->children.push_back(fx);
    fx->owner = p0;
    mgr->slots = {};
    mgr->slots[0] = p1;
    mgr->slots[2] = m1;
    mgr->slots[59] = m0;

    struct Case {
        std::int32_t offset, id;
        BtlChara* expected;
    };
    // Ids from 10004 on name a slot: the id minus 10004 plus the offset. At offset 0, 10006 is
    // slot 2; at offset 2, 10061 is 57 + 2 = 59, the last one. 10003 is the character the actor
    // launched, 10005 an empty slot, and 9999 and 10064 lie just outside the range.
    const Case cases[] = {
        {0, 10000, p0},   {0, 10001, m0}, {0, 10002, m1},     {0, 10003, fx},
        {0, 10004, p1},   {0, 10006, m1}, {0, 10063, m0},     {0, 10005, nullptr},
        {2, 10004, m1},   {2, 10061, m0}, {0, 9999, nullptr}, {0, 10064, nullptr},
        {0, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        battle->values().slotOffset = c.offset;
        EXPECT_EQ(mgr->resolveSpecialId(c.id), c.expected);
        EXPECT_EQ(mgr->idOf(c.id), c.expected != nullptr ? c.expected->id : -1);
    }

    // Back: the role's id first, the slot the offset reaches, else the character number.
    battle->values().slotOffset = 2;
    // Several characters qualify twice here and the role wins: m1 stands in slot 2, which offset 2
    // reaches as 10004, but as the third character it answers 10002.
    EXPECT_EQ(mgr->specialIdOf(p0), 10000);
    EXPECT_EQ(mgr->specialIdOf(m0), 10001);
    EXPECT_EQ(mgr->specialIdOf(m1), 10002);
    EXPECT_EQ(mgr->specialIdOf(fx), 10003);
    EXPECT_EQ(mgr->specialIdOf(p1), 2) << "slot 0 lies below what offset 2 reaches";
    EXPECT_EQ(mgr->specialIdOf(nullptr), -1);
    // Without its role m1 falls back to its slot: 2 less the offset 2 is position 0, hence 10004,
    // which resolves to the same character again.
    mgr->third = nullptr;
    EXPECT_EQ(mgr->specialIdOf(m1), 10004);
    EXPECT_EQ(mgr->resolveSpecialId(mgr->specialIdOf(m1)), m1);
    EXPECT_EQ(mgr->resolveSpecialId(10002), nullptr);
    // Character numbers: members 0 and 2, monsters 21 and 80.
    EXPECT_EQ(mgr->idOf(2), p1->id);
    EXPECT_EQ(mgr->idOf(80), m1->id);
    EXPECT_EQ(mgr->idOf(1), -1);

    // A character that is not listed names nobody; a removed one is cleared from its roles.
    BtlCharaEffect stranger(battle.get(), 400);
    // At offset 2, id 10005 reads slot 1 + 2 = 3. The character found there was never handed to
    // the manager, so it must not be returned although the pointer is valid.
    mgr->slots[3] = &stranger;
    EXPECT_EQ(mgr->resolveSpecialId(10005), nullptr);
    // The slot is emptied at once, so the table does not keep the address of a local object.
    mgr->slots[3] = nullptr;
    mgr->remove(m0);
    EXPECT_EQ(mgr->resolveSpecialId(10001), nullptr);
    // Slot 59 held the removed monster. Its being empty shows that removal searches the slot table
    // as well as the roles.
    EXPECT_EQ(mgr->resolveSpecialId(10061), nullptr);
    EXPECT_EQ(mgr->idOf(21), -1);
}

TEST_F(BtlCharaMgrTest, SlotIndicesOffTheTableNameNobodyAndWriteNothing) {
    std::vector<BtlChara*> all;
    for (std::int32_t i = 0; i < 4; ++i) all.push_back(effect(400 + i));
    // No slot is left empty, so a read from the wrong place inside the table would return a
    // character and fail the test, and a stray write would differ from the copy taken next.
    for (std::size_t i = 0; i < mgr->slots.size(); ++i) mgr->slots[i] = all[i % all.size()];
    const auto before = mgr->slots;

    struct Case {
        std::int32_t offset, id;
    };
    // 10007 + 57 and 10063 + 1 lie past slot 59; 10004 - 1 before slot 0.
    const Case cases[] = {{57, 10007}, {1, 10063}, {-1, 10004}, {-100, 10030}, {1000, 10004}};
    // Each case goes through resolving, the id lookup, writing and removal, because each of these
    // turns the id into a slot index. The removal must find nobody, so all four characters are
    // still there afterwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        battle->values().slotOffset = c.offset;
        EXPECT_EQ(mgr->resolveSpecialId(c.id), nullptr);
        EXPECT_EQ(mgr->idOf(c.id), -1);
        EXPECT_FALSE(mgr->setSlotById(c.id, all[0]));
        mgr->removeById(c.id);
        EXPECT_EQ(mgr->count(), 4u);
        EXPECT_EQ(mgr->slots, before);
    }
    // The edges still hold.
    battle->values().slotOffset = 57;
    // Position 2 plus offset 57 is 59, the last slot, so the largest index still works for reading
    // and writing.
    EXPECT_EQ(mgr->resolveSpecialId(10006), mgr->slots[59]);
    EXPECT_TRUE(mgr->setSlotById(10006, nullptr));
    EXPECT_EQ(mgr->slots[59], nullptr);
    // 10002 names a role and not a slot, so it is refused as a place to write to.
    EXPECT_FALSE(mgr->setSlotById(10002, all[0]));
    battle->values().slotOffset = 0;
    EXPECT_TRUE(mgr->setSlotById(10004, all[3]));
    EXPECT_EQ(mgr->resolveSpecialId(10004), all[3]);
}

// ---- Target sets --------------------------------------------------------------------------------

class BtlCharaMgrTargetTest : public BtlCharaMgrTest {
protected:
    // Seven characters cover the inputs the sets are built from: the actor, the third, the target
    // list, the kinds and one who is down. Both target tests rely on this arrangement.
    void SetUp() override {
        BtlCharaMgrTest::SetUp();
        if (HasFatalFailure()) return;
        // P0 the actor, P1 in the list, M0 in the list, M1 the third, M2 down, E in the list,
        // W a launched weapon.
        c = {party(0, 0), party(2, 1), monster(5), monster(64),
             monster(65), effect(400), weapon(410)};
        for (BtlChara* chara : c) ASSERT_NE(chara, nullptr);
        c[4]->stateFlags[kBtlFlagAlive] = 0;
        mgr->actor = c[0];
        mgr->third = c[3];
        // The list is given as E, M0, P1, the reverse of the order of creation, so a set built by
        // copying it would come out in the wrong order.
        battle->targets.list = {c[5], c[2], c[1]};
    }
    // Turns positions in the creation order into the pointers the manager returns, so the expected
    // sets can be written with short names.
    std::vector<BtlChara*> pick(std::initializer_list<std::size_t> indices) const {
        std::vector<BtlChara*> out;
        for (std::size_t i : indices) out.push_back(c[i]);
        return out;
    }
    std::vector<BtlChara*> c;
};

TEST_F(BtlCharaMgrTargetTest, BuildsTheTwentyThreeSetsInListOrder) {
    // The names must stay in the order in which SetUp fills the vector, since they are used as its
    // indices.
    enum { P0, P1, M0, M1, M2, E, W };
    // The position in the table is the target type. Type 13 is everyone but the actor P0 and the
    // third M1, which leaves P1, M0, M2, E and W. The down monster M2 appears because no flag
    // filters by life here.
    const std::vector<std::vector<BtlChara*>> expected = {
        pick({P0, P1, M0, E}),             // 0
        pick({P1, M0, M1, M2, E, W}),      // 1
        pick({P0, M1, M2, W}),             // 2
        pick({M1, M2, W}),                 // 3
        pick({P0}),                        // 4
        pick({P1, M0, E}),                 // 5
        pick({P0, P1}),                    // 6
        pick({M0, M1, M2}),                // 7
        pick({P0, P1, M0, M1, M2, E, W}),  // 8
        pick({M1}),                        // 9
        pick({P0, M1}),                    // 10
        pick({P1, M0, M1, E}),             // 11
        pick({P0, P1, M0, M2, E, W}),      // 12
        pick({P1, M0, M2, E, W}),          // 13
        pick({P0, M2, W}),                 // 14
        {},                                // 15
        {},                                // 16
        {},                                // 17
        pick({M2, W}),                     // 18
        pick({P0, M1, M2}),                // 19
        pick({P0, P1, M0, M1, M2}),        // 20
        pick({M0, M1, M2, E, W}),          // 21
        pick({P1, E, W}),                  // 22
    };
    for (std::int32_t type = 0; type < 23; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(targets(type), expected[static_cast<std::size_t>(type)]);
    }

    // The alive flag: exactly the living, or exactly the down one.
    EXPECT_EQ(targets(8, kBtlTargetAlive), pick({P0, P1, M0, M1, E, W}));
    EXPECT_EQ(targets(8, kBtlTargetDown), pick({M2}));
    EXPECT_EQ(targets(7, kBtlTargetAlive), pick({M0, M1}));
    // Nobody for 15 to 17 and unknown types, whatever the flags.
    for (std::int32_t type : {15, 16, 17, 23, 100, -1}) {
        for (std::uint32_t flags : {0u, 1u, 2u}) EXPECT_TRUE(targets(type, flags).empty()) << type;
    }
    // The excluded one is skipped; without an actor or third those inputs count nobody.
    mgr->excluded = c[M0];
    EXPECT_EQ(targets(7), pick({M1, M2}));
    // The exclusion is lifted before the next checks; left in place it would take M0 out of the
    // set for type 13 as well.
    mgr->excluded = nullptr;
    mgr->actor = nullptr;
    mgr->third = nullptr;
    EXPECT_TRUE(targets(4).empty());
    EXPECT_TRUE(targets(9).empty());
    // With neither an actor nor a third there is nobody to leave out, so type 13 grows to the same
    // seven characters as type 8.
    EXPECT_EQ(targets(13), expected[8]);
}

TEST_F(BtlCharaMgrTargetTest, PicksARandomTargetWithThePlatformGenerator) {
    for (unsigned seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        // The generator is seeded twice with the same number: the first run tells the test which
        // index comes out, the second lets the manager make the same draw. Six characters are
        // alive, hence the range 0 to 5.
        win32::srand(seed);
        const std::int32_t index = vantor::randomIntRange(0, 5);
        win32::srand(seed);
        EXPECT_EQ(mgr->pickRandomTarget(8, kBtlTargetAlive),
                  targets(8, kBtlTargetAlive)[static_cast<std::size_t>(index)]);
        win32::srand(seed);
        // Without the alive flag the fallen monster takes part, so there are three to choose from
        // and the range is 0 to 2.
        const std::int32_t monsterIndex = vantor::randomIntRange(0, 2);
        win32::srand(seed);
        EXPECT_EQ(mgr->pickRandomTarget(7, 0), targets(7)[static_cast<std::size_t>(monsterIndex)]);
    }
    // A set of one takes no draw; an empty one answers null without a draw either.
    win32::srand(3);
    // The first number after the seed is remembered. If it still comes out first after the two
    // picks, neither of them used the generator.
    const int first = win32::rand();
    win32::srand(3);
    EXPECT_EQ(mgr->pickRandomTarget(4, 0), c[0]);
    EXPECT_EQ(mgr->pickRandomTarget(15, 0), nullptr);
    EXPECT_EQ(win32::rand(), first);
}

// ---- Removal ------------------------------------------------------------------------------------

TEST_F(BtlCharaMgrTest, RemovalClearsRolesSlotsOwnersAndTheScene) {
    battle->setScene(&scene);
    BtlChara* p0 = party(0, 0);
    BtlChara* m0 = monster(5);
    BtlChara* m1 = monster(64);
    BtlChara* fx = effect(400);
    p0->children.push_back(fx);
    fx->owner = p0;

    // Removing the actor clears all three roles, removing the target clears the target and the
    // third, and removing the third clears itself alone, although the characters in the other
    // roles are still listed.
    struct Case {
        const char* removed;
        bool actor, target, third;
    };
    // Which roles stay when one of the three goes.
    const Case cases[] = {{"actor", false, false, false},
                          {"target", true, false, false},
                          {"third", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        BtlChara* doomed = monster(65);
        mgr->actor = p0;
        mgr->target = m0;
        mgr->third = m1;
        const std::string which = c.removed;
        // A reference to the manager's own pointer, so the assignment after it changes the role
        // itself and not a copy.
        BtlChara*& role = which == "actor"    ? mgr->actor
                          : which == "target" ? mgr->target
                                              : mgr->third;
        role = doomed;
        // These pointers are set again on each pass, because the removal at the end of the pass
        // before cleared them.
        mgr->activeChara = mgr->secondaryTarget = mgr->lastActiveParty = mgr->excluded = doomed;
        mgr->slots[5] = mgr->slots[40] = doomed;
        // A slot with a different character, to show that only the slots of the removed one are
        // emptied.
        mgr->slots[6] = m0;
        const std::size_t before = scene.renderLists[0].size();
        const std::int32_t id = doomed->id;
        ASSERT_TRUE(inScene(scene, doomed));
        mgr->remove(doomed);
        EXPECT_EQ(mgr->findById(id), nullptr);
        EXPECT_EQ(mgr->actor != nullptr, c.actor);
        EXPECT_EQ(mgr->target != nullptr, c.target);
        EXPECT_EQ(mgr->third != nullptr, c.third);
        EXPECT_EQ(mgr->activeChara, nullptr);
        EXPECT_EQ(mgr->secondaryTarget, nullptr);
        EXPECT_EQ(mgr->lastActiveParty, nullptr);
        EXPECT_EQ(mgr->excluded, nullptr);
        EXPECT_EQ(mgr->slots[5], nullptr);
        EXPECT_EQ(mgr->slots[40], nullptr);
        EXPECT_EQ(mgr->slots[6], m0);
        EXPECT_EQ(scene.renderLists[0].size(), before - 1);
        // The four made at the start remain after each pass; the fifth lived for that pass alone.
        EXPECT_EQ(mgr->count(), 4u);
    }

    // A launched child leaves its owner's list; a removed owner leaves its children unowned.
    mgr->remove(fx);
    EXPECT_TRUE(p0->children.empty());
    BtlChara* thrown = weapon(410);
    p0->children.push_back(thrown);
    thrown->owner = p0;
    // The owner goes first this time. The child must forget it, because its own removal right
    // after would otherwise reach for a character that no longer exists.
    mgr->remove(p0);
    EXPECT_EQ(thrown->owner, nullptr);
    mgr->remove(thrown);  // no owner left to touch
    EXPECT_EQ(mgr->count(), 2u);

    // By special id, by character number; nothing for what names nobody or an unlisted one.
    mgr->target = m1;
    mgr->removeById(10001);
    EXPECT_EQ(mgr->findByCharaNo(80), nullptr);
    // The first removal by 10001 also cleared the target role, so the same id now names nobody and
    // the last monster is spared.
    mgr->removeById(10001);
    mgr->removeById(10000);
    mgr->removeById(999);
    // A character that the manager does not own: the removal must leave it alone, since it is
    // destroyed at the end of the test.
    BtlCharaEffect stranger(battle.get(), 400);
    mgr->remove(&stranger);
    mgr->remove(nullptr);
    EXPECT_EQ(mgr->count(), 1u);
    mgr->removeById(21);
    EXPECT_EQ(mgr->count(), 0u);
    EXPECT_TRUE(scene.renderLists[0].empty());
}

TEST_F(BtlCharaMgrTest, RemovesMonstersFinishedEffectsAndEveryone) {
    battle->setScene(&scene);
    BtlChara* p0 = party(0, 0);
    monster(5);
    BtlChara* busy = effect(400);
    effect(401);
    mgr->createRefractionEffect(3, kNowhere);
    BtlChara* thrown = weapon(410);
    monster(64);
    // The other two effects count as finished without being touched, so this one has to be marked
    // as running to survive. The cast to a reference throws if the character is not an effect.
    dynamic_cast<BtlCharaEffect&>(*busy).finished = false;
    for (BtlChara*& slot : mgr->slots) slot = p0;

    mgr->removeFinishedEffects();
    std::vector<std::int32_t> kinds;
    for (std::size_t i = 0; i < mgr->count(); ++i) kinds.push_back(mgr->at(i)->getKind());
    // The two finished effects are gone while the running one, of kind 2, and the weapon, of kind
    // 3, keep their places in the list.
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{0, 1, 2, 3, 1}));
    EXPECT_EQ(mgr->at(2), busy);
    // The slots all held the party member, who is still there. They are empty nevertheless, so
    // this call clears the table as a whole and not just the entries of those removed.
    for (BtlChara* slot : mgr->slots) EXPECT_EQ(slot, nullptr);

    mgr->removeMonsters();
    EXPECT_EQ(mgr->count(), 3u);
    EXPECT_EQ(mgr->countAlive(kBtlCharaMonster), 0);
    EXPECT_EQ(scene.renderLists[0].size(), 3u);

    mgr->actor = p0;
    mgr->excluded = thrown;
    // A removal is left pending on purpose. removeAll has to drop it along with the characters, or
    // the update below would work on a pointer to a destroyed one.
    mgr->queueRemoval(busy);
    mgr->removeAll();
    EXPECT_EQ(mgr->count(), 0u);
    EXPECT_EQ(mgr->excluded, nullptr);
    EXPECT_EQ(mgr->actor, nullptr);
    EXPECT_EQ(liveCharaCount(), 0u);
    EXPECT_TRUE(scene.renderLists[0].empty());
    // The removal queued before is gone with the list.
    EXPECT_TRUE(mgr->update(0.1f));
}

// ---- Update -------------------------------------------------------------------------------------

TEST_F(BtlCharaMgrTest, UpdatesRemovalsThenCharactersThenMarkers) {
    std::vector<std::string> log;
    const char* tags[] = {"a", "b", "gone"};
    std::vector<BtlChara*> charas = {party(0, 0), monster(5), effect(400)};
    for (std::size_t i = 0; i < charas.size(); ++i) {
        // The scene character made at creation is released before the pointer is replaced;
        // otherwise it would still be alive at the count in TearDown.
        releaseChara(charas[i]->sceneChara);
        // Adding to the end of a deque does not move what it already holds, so the addresses given
        // to the battle characters stay valid as more are added.
        charas[i]->sceneChara = &logged.emplace_back(&log, tags[i]);
    }
    mgr->setMarker(1, &logged.emplace_back(&log, "marker"));

    // The marker is stepped after the characters; the queued one is gone before them.
    mgr->queueRemoval(charas[2]);
    // The same character is queued twice, and it must still be removed just once, leaving two in
    // the list.
    mgr->queueRemoval(charas[2]);
    EXPECT_TRUE(mgr->update(0.1f));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "marker"}));
    EXPECT_EQ(mgr->count(), 2u);
    log.clear();
    // The second update finds no removal left and steps the same three in the same order.
    EXPECT_TRUE(mgr->update(0.1f));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "marker"}));
}

// ---- Event commands -----------------------------------------------------------------------------

class BtlCharaMgrEventTest : public BtlCharaMgrTest {
protected:
    void SetUp() override {
        BtlCharaMgrTest::SetUp();
        if (HasFatalFailure()) return;
        // Character numbers 0, 2, 21; the actor P0, the target M0.
        c = {party(0, 0), party(2, 1), monster(5)};
        for (BtlChara* chara : c) ASSERT_NE(chara, nullptr);
        mgr->actor = c[0];
        mgr->target = c[2];
    }
    // Every receiver notes what it is offered; the named one takes it.
    void logReceivers(const std::string& taker = "") {
        const char* names[] = {"P0", "P1", "M0"};
        for (std::size_t i = 0; i < c.size(); ++i) {
            BtlChara* chara = c[i];
            for (int r = 0; r < 2; ++r) {
                const std::string tag = std::string(names[i]) + ".r" + std::to_string(r);
                // The character owns its receivers, so the old one is deleted before the logging
                // one takes its place, and the new one is deleted along with the character.
                delete chara->eventReceivers[r];
                chara->eventReceivers[r] = new LoggedReceiver(chara, &log, tag, tag == taker);
            }
            Chara* scene = chara->sceneChara;
            // A fatal assertion inside a helper leaves the helper only; the calling test goes on
            // and fails at its later comparisons.
            ASSERT_NE(scene, nullptr);
            for (int r = 0; r < 2; ++r) {
                const std::string tag = std::string(names[i]) + ".s" + std::to_string(r);
                // The receivers of a scene character are made and freed with newObject and
                // deleteObject, unlike those of the battle character, which use plain new and
                // delete. Mixing the two pairs would free memory the wrong way.
                vantor::deleteObject(scene->eventExecs[r]);
                scene->eventExecs[r] =
                    vantor::newObject<LoggedSceneReceiver>(scene, &log, tag, tag == taker);
            }
        }
    }
    std::vector<BtlChara*> c;
    std::vector<std::string> log;
};

TEST_F(BtlCharaMgrEventTest, OffersTheNamedCharacterFirst) {
    using Log = std::vector<std::string>;
    struct Case {
        std::int32_t code, word1;
        std::string taker;
        bool second;  // M0 takes commands with its second receiver
        bool taken;
        std::int32_t word1After;
        Log offered;
    };
    // A row gives the full list of offers up to the one that is accepted. For 0x73000049 the id
    // 10000 becomes P0's number 0, P0 refuses with both receivers, is asked again as first in the
    // list and refuses again, and then P1 accepts.
    const Case cases[] = {
        // The target by special id: word 1 its number, M0 first, then everyone in order.
        {0x70000003,
         10001,
         "",
         false,
         false,
         21,
         {"M0.r0:21", "M0.s0:21", "P0.r0:21", "P0.s0:21", "P1.r0:21", "P1.s0:21", "M0.r0:21",
          "M0.s0:21"}},
        {0x70000004, 10001, "M0.s0", false, true, 21, {"M0.r0:21", "M0.s0:21"}},
        {0x70000004, 10001, "M0.r1", true, true, 21, {"M0.r1:21"}},
        {0x73000049,
         10000,
         "P1.r0",
         false,
         true,
         0,
         {"P0.r0:0", "P0.s0:0", "P0.r0:0", "P0.s0:0", "P1.r0:0"}},
        // Nobody named: word 1 stays, everyone in order.
        {0x70000003,
         10002,
         "P1.s0",
         false,
         true,
         10002,
         {"P0.r0:10002", "P0.s0:10002", "P1.r0:10002", "P1.s0:10002"}},
        // Every character command names its character the same way.
        {0x73000010,
         10001,
         "P1.r0",
         false,
         true,
         21,
         {"M0.r0:21", "M0.s0:21", "P0.r0:21", "P0.s0:21", "P1.r0:21"}},
        // Any other code goes in list order with word 1 as it is.
        {0x72000010,
         10001,
         "P1.r0",
         false,
         true,
         10001,
         {"P0.r0:10001", "P0.s0:10001", "P1.r0:10001"}},
        // The hit record: the actor's number for 10000, the actor first.
        {0x78000008,
         10000,
         "P1.r0",
         false,
         true,
         0,
         {"P0.r0:0", "P0.s0:0", "P0.r0:0", "P0.s0:0", "P1.r0:0"}},
        {0x78000008,
         10001,
         "",
         false,
         false,
         10001,
         {"P0.r0:10001", "P0.s0:10001", "P0.r0:10001", "P0.s0:10001", "P1.r0:10001",
          "P1.s0:10001", "M0.r0:10001", "M0.s0:10001"}},
        {0x73000010,
         21,
         "",
         false,
         false,
         21,
         {"P0.r0:21", "P0.s0:21", "P1.r0:21", "P1.s0:21", "M0.r0:21", "M0.s0:21"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.taker + " " + std::to_string(k.code));
        log.clear();
        // Whether a receiver accepts is fixed when it is made, so the receivers are made afresh
        // for each row.
        logReceivers(k.taker);
        // Written for each row, also when false, so that the choice of one row does not carry over
        // to the next.
        c[2]->useSecondReceiver = k.second;
        EventCommand command{k.code, k.word1, 7};
        EXPECT_EQ(mgr->dispatchEventCommand(command), k.taken);
        EXPECT_EQ(command[1], k.word1After);
        // Word 2 has to come through untouched. The commands here have three words, so the hit
        // record's fifth word does not come into play.
        EXPECT_EQ(command[2], 7);
        EXPECT_EQ(log, k.offered);
    }
}

TEST_F(BtlCharaMgrEventTest, TheBattleModesStartIsTheDispatchOnACopy) {
    // The scene characters' own receivers take character commands addressed to them.
    const EventCommand addressed{0x73000010, 21, 0};
    // Word 1 already holds M0's character number, so its scene receiver accepts the command and
    // queues it, while P0's queue stays empty.
    EXPECT_TRUE(mgr->dispatchStart(addressed));
    EXPECT_EQ(c[2]->sceneChara->currentEventExec()->rootQueue().size(), 1u);
    EXPECT_EQ(c[0]->sceneChara->currentEventExec()->rootQueue().size(), 0u);

    logReceivers();
    const EventCommand named{0x70000003, 10001};
    EXPECT_FALSE(mgr->dispatchStart(named));
    // The caller still sees 10001 although the first receiver was offered 21, so the replacement
    // happened in a copy.
    EXPECT_EQ(named[1], 10001);
    EXPECT_EQ(log.front(), "M0.r0:21");
    // Nobody takes it on the way on; the wait asks the named character's scene receiver, whose
    // queue is empty.
    bool done = false;
    EXPECT_FALSE(mgr->dispatchContinue(0.1f, named));
    EXPECT_TRUE(mgr->queryWait(named, done));
    EXPECT_TRUE(done);
    EXPECT_EQ(named[1], 10001);
    // This call has nowhere to put an answer and must return false rather than write through the
    // null pointer.
    EXPECT_FALSE(mgr->queryValue(named, nullptr));
}

TEST_F(BtlCharaMgrEventTest, NotifiesTheActiveCharactersReceivers) {
    // One character is made inactive, so its waits have to keep their 0 while the other two get
    // the value in both receivers.
    c[1]->stateFlags[kBtlFlagActive] = 0;
    mgr->notifyReceivers(1);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(c[0]->sceneChara->getEventWait(r), 1);
        EXPECT_EQ(c[1]->sceneChara->getEventWait(r), 0);
        EXPECT_EQ(c[2]->sceneChara->getEventWait(r), 1);
    }
    mgr->notifyReceivers(0);
    EXPECT_EQ(c[2]->sceneChara->getEventWait(1), 0);
}

// ---- Per action ---------------------------------------------------------------------------------

TEST_F(BtlCharaMgrTest, ResetsThePerActionFields) {
    // P0 the active member, P1 a member, M0 a monster, M1 the excluded monster.
    std::vector<BtlChara*> c = {party(0, 0), party(2, 1), monster(5), monster(64)};
    for (BtlChara* chara : c) {
        // 7 is neither 0 nor -1, so after the reset the value tells whether a counter was cleared,
        // set to -1 or left alone. The state bytes start at 1 for the same reason.
        chara->counters.fill(7);
        for (std::size_t flag = 13; flag <= 16; ++flag) chara->stateFlags[flag] = 1;
    }
    mgr->activeChara = c[0];
    mgr->excluded = c[3];
    BtlBattleValues& values = battle->values();
    values.forcedTargetId = 5;
    values.mpSufficiency = 40;
    values.actionFlags[0] = values.actionFlags[1] = 1;
    // The excluded monster must keep its counters, and the active member must lose some that the
    // other member keeps; these differences are what the columns below check.
    mgr->resetForAction();
    EXPECT_EQ(values.forcedTargetId, -1);
    EXPECT_EQ(values.mpSufficiency, 100);
    EXPECT_EQ(values.actionFlags[0], 0);
    EXPECT_EQ(values.actionFlags[1], 0);

    struct Row {
        std::int32_t first, last;
        std::array<std::int32_t, 4> expected;  // P0 (active), P1, M0, M1 (excluded)
    };
    // The rows cover counters 0 to 42 without a gap, those that stay included, so a reset that
    // reaches one counter too far fails as well. In the active column 29 becomes 0 and 30 stays 7,
    // because the first of the pair was not yet 0.
    const Row counters[] = {
        {0, 0, {-1, -1, -1, 7}}, {1, 1, {7, 7, 7, 7}},   {2, 2, {-1, -1, -1, 7}},
        {3, 3, {-1, 7, 7, 7}},   {4, 5, {7, 7, 7, 7}},   {6, 7, {-1, -1, -1, 7}},
        {8, 8, {7, 7, 7, 7}},    {9, 10, {0, 0, 0, 7}},  {11, 11, {7, 7, 7, 7}},
        {12, 14, {0, 0, 0, 7}},  {15, 16, {7, 7, 7, 7}}, {17, 28, {0, 0, 0, 7}},
        {29, 29, {0, 7, 7, 7}},  {30, 30, {7, 7, 7, 7}}, {31, 36, {0, 7, 7, 7}},
        {37, 42, {7, 7, 7, 7}},
    };
    for (const Row& row : counters) {
        for (std::int32_t i = row.first; i <= row.last; ++i) {
            for (std::size_t k = 0; k < c.size(); ++k) {
                EXPECT_EQ(c[k]->counters[static_cast<std::size_t>(i)], row.expected[k])
                    << "counter " << i << " of character " << k;
            }
        }
    }
    // The same row type is used again, but each row stands for a single byte and only its first
    // number is read. Byte 14 is there to show that nothing touches it, byte 16 that the active
    // character alone loses it.
    const Row flags[] = {
        {13, 13, {0, 0, 1, 1}},
        {14, 14, {1, 1, 1, 1}},
        {15, 15, {0, 0, 1, 1}},
        {16, 16, {0, 1, 1, 1}},
    };
    for (const Row& row : flags) {
        for (std::size_t k = 0; k < c.size(); ++k) {
            EXPECT_EQ(c[k]->stateFlags[static_cast<std::size_t>(row.first)], row.expected[k])
                << "state byte " << row.first << " of character " << k;
        }
    }

    // Of the pair the second goes when the first is 0 already; without an active one only the
    // shared group is reset.
    c[0]->counters.fill(7);
    // The first of the pair starts at 0 this time, so the reset has to turn to the second and
    // clear that one from 7.
    c[0]->counters[kBtlCountActivePair0] = 0;
    mgr->resetForAction();
    EXPECT_EQ(c[0]->counters[kBtlCountActivePair0], 0);
    EXPECT_EQ(c[0]->counters[kBtlCountActivePair1], 0);
    c[0]->counters.fill(7);
    // Without an active character the skill override and the group from 31 on keep their 7, while
    // the command kind still goes to -1 with the shared group.
    mgr->activeChara = nullptr;
    mgr->resetForAction();
    EXPECT_EQ(c[0]->counters[kBtlCountSkillOverride], 7);
    EXPECT_EQ(c[0]->counters[kBtlCountActiveFirst], 7);
    EXPECT_EQ(c[0]->counters[kBtlCountCommandKind], -1);
}

TEST_F(BtlCharaMgrTest, CollectsThePartysBonusMaxima) {
    BtlChara* p0 = party(0, 0);
    BtlChara* p1 = party(2, 1);
    BtlChara* m0 = monster(5);
    // The highest values are spread over both members, 5 and 9 with the first and 8 with the
    // second, so taking one member's set would fail. The monster's 50s are higher than any of them
    // and must not count.
    const std::int32_t values[][3] = {{5, 1, 9}, {3, 8, 2}, {50, 50, 50}};  // 39, 38, 37
    BtlChara* owners[] = {p0, p1, m0};
    for (std::size_t i = 0; i < 3; ++i) {
        owners[i]->setParam(BtlChara::kBonus39, values[i][0]);
        owners[i]->setParam(BtlChara::kBonus38, values[i][1]);
        owners[i]->setParam(BtlChara::kBonus37, values[i][2]);
    }
    mgr->collectPartyBonuses();
    EXPECT_EQ(battle->values().dropRateBonus, 5);
    EXPECT_EQ(battle->values().partyBonus38, 8);
    EXPECT_EQ(battle->values().partyBonus37, 9);

    mgr->remove(p0);
    mgr->remove(p1);
    // With the party gone the earlier results have to be replaced by 0 and not left standing.
    mgr->collectPartyBonuses();
    EXPECT_EQ(battle->values().dropRateBonus, 0);
    EXPECT_EQ(battle->values().partyBonus38, 0);
    EXPECT_EQ(battle->values().partyBonus37, 0);
}

TEST_F(BtlCharaMgrTest, CancelsTheFirstQueuedActionOfTheScript) {
    BtlChara* p0 = party(0, 0);
    BtlChara* m0 = monster(5);
    // Script 9 is queued by both characters, so the first cancellation has to choose between them,
    // and scripts 4 and 2 show that their neighbours in the queues are left alone.
    p0->queueAction(1, 0, "a", 4, 0);
    p0->queueAction(1, 0, "b", 9, 0);
    m0->queueAction(1, 0, "c", 9, 0);
    m0->queueAction(1, 0, "d", 2, 0);

    auto scripts = [](const BtlChara* chara) {
        std::vector<std::int32_t> out;
        for (const auto& action : chara->actionQueue) out.push_back(action->scriptNo());
        return out;
    };
    EXPECT_TRUE(mgr->cancelQueuedAction(9));
    EXPECT_EQ(scripts(p0), std::vector<std::int32_t>{4});
    // M0's queue lists script 2 before 9 although 9 was queued first. The first cancellation did
    // not touch it, since P0 comes earlier in the list.
    EXPECT_EQ(scripts(m0), (std::vector<std::int32_t>{2, 9}));
    EXPECT_TRUE(mgr->cancelQueuedAction(9));
    EXPECT_EQ(scripts(m0), std::vector<std::int32_t>{2});
    EXPECT_FALSE(mgr->cancelQueuedAction(9));
    EXPECT_EQ(p0->queuedActions() + m0->queuedActions(), 2u);

    mgr->clearAllActionQueues();
    EXPECT_EQ(p0->queuedActions() + m0->queuedActions(), 0u);
    // Script 4 was still queued before the clearing, so finding nothing now shows that the queues
    // were really emptied.
    EXPECT_FALSE(mgr->cancelQueuedAction(4));
}

TEST_F(BtlCharaMgrTest, AsksEveryReactionListOfTheKind) {
    std::vector<BtlChara*> c = {party(0, 0), monster(5), effect(400)};
    // No list reacts yet: kind 0 asks on until one would, the others ask everyone once.
    for (std::int32_t kind : {0, 2, 4, 5}) {
        SCOPED_TRACE(kind);
        // The counts start again for each kind, so 1 afterwards means exactly one question. Kind 0
        // would end early if a list reacted; as none does, it also reaches the last character.
        for (BtlChara* chara : c) chara->reactions.asked = 0;
        EXPECT_FALSE(mgr->runReactions(kind, c[0], c[1], 3));
        for (BtlChara* chara : c) EXPECT_EQ(chara->reactions.asked, 1);
    }
}

TEST_F(BtlCharaMgrTest, BuildsARandomMonstersFirstDrop) {
    // The item table is shared by the whole program, so the test makes a fresh one and destroys it
    // again at the end.
    vantor::ItemData::destroy();
    vantor::ItemData::create();
    vantor::itemData().items.resize(vantor::ItemData::kItems);
    // Monster 5 drops item 10 of quality 40 from slot 0; the strength level raises it.
    vantor::MonsterRow row = vantor::MonsterDataManager::monsterRow(0);
    row.drops[0] = {10, 100, 40, 40, 0, 0, 0};
    // A second slot that also holds a drop, so the test can tell that the first item made is the
    // one handed out.
    row.drops[1] = {11, 100, 40, 40, 0, 0, 0};
    vantor::setMonsterRowForTest(5, &row);
    battle->values().strengthLevel = 10;

    // Starts with item 3, so the check after the two refusals can tell that the caller's item was
    // not overwritten.
    vantor::ItemInstance out(3);
    EXPECT_FALSE(mgr->takeRandomMonsterDrop(out));
    party(0, 0);
    // With a party member present there is still no monster to draw from, so the answer must again
    // be false.
    EXPECT_FALSE(mgr->takeRandomMonsterDrop(out));
    EXPECT_EQ(out.itemId, 3);
    monster(5);
    EXPECT_TRUE(mgr->takeRandomMonsterDrop(out));
    EXPECT_EQ(out.itemId, 10);
    // Strength level 10 raises the row's quality of 40 to 60, which shows that the battle's level
    // reaches the drop.
    EXPECT_FLOAT_EQ(out.quality, 60.0f);

    // The altered row is taken back before the test ends, so monster 5 has its ordinary drops for
    // the tests that follow.
    vantor::setMonsterRowForTest(5, nullptr);
    vantor::ItemData::destroy();
}

// ---- Group operations ---------------------------------------------------------------------------

TEST_F(BtlCharaMgrTest, AppliesGroupOperationsToTheirSets) {
    BtlChara* p0 = party(0, 0);
    BtlChara* p1 = party(2, 1);
    BtlChara* m0 = monster(5);
    BtlChara* m1 = monster(64);
    m1->stateFlags[kBtlFlagAlive] = 0;
    p1->stateFlags[kBtlFlagActive] = 0;

    // An active character fades, an inactive one takes the colour at once.
    const Vector4 red{1.0f, 0.0f, 0.0f, 1.0f};
    // Type 6 is the party. Both members get the same call, yet they differ at once: the active one
    // still has its old green value because its fade has not been stepped, the inactive one
    // already has 0.
    mgr->setColour(red, 0.5f, 0, 6);
    EXPECT_TRUE(p0->sceneChara->colorCurve.isRunning());
    EXPECT_FLOAT_EQ(p0->sceneChara->color.y, 1.0f);
    EXPECT_FALSE(p1->sceneChara->colorCurve.isRunning());
    EXPECT_FLOAT_EQ(p1->sceneChara->color.y, 0.0f);
    EXPECT_FLOAT_EQ(m0->sceneChara->color.y, 1.0f);
    // Resetting passes a time of 0, which also has to stop the fade still running on the first
    // member.
    mgr->resetColours();
    for (BtlChara* chara : {p0, p1, m0, m1}) {
        EXPECT_FALSE(chara->sceneChara->colorCurve.isRunning());
        EXPECT_FLOAT_EQ(chara->sceneChara->color.y, 1.0f);
    }
    // The fade-out spares the actor and the current list.
    mgr->actor = p0;
    battle->targets.list = {m0};
    // Made active again, so the second member is treated like the others in the fade-out that
    // follows.
    p1->stateFlags[kBtlFlagActive] = 1;
    mgr->fadeOut(0.0f);
    EXPECT_FLOAT_EQ(p0->sceneChara->color.w, 1.0f);
    EXPECT_FLOAT_EQ(m0->sceneChara->color.w, 1.0f);
    EXPECT_FLOAT_EQ(p1->sceneChara->color.w, 0.0f);
    EXPECT_FLOAT_EQ(m1->sceneChara->color.w, 0.0f);

    // Homes: the living only.
    p0->sceneChara->setPosition({9.0f, 9.0f, 9.0f, 0.0f});
    m1->sceneChara->setPosition({9.0f, 9.0f, 9.0f, 0.0f});
    mgr->restoreHomePositions(8);
    // The member goes back to the party's starting line at z 550, while the fallen monster stays
    // at the 9 it was moved to.
    EXPECT_FLOAT_EQ(p0->sceneChara->position().z, 550.0f);
    EXPECT_FLOAT_EQ(m1->sceneChara->position().z, 9.0f);

    // Hidden; shown again, a monster that is down or gone stays hidden.
    mgr->setVisible(false);
    for (BtlChara* chara : {p0, p1, m0, m1}) EXPECT_FALSE(chara->sceneChara->visible);
    // The two monsters now stay hidden for different reasons: m0 is alive but gone, m1 is down.
    m0->stateFlags[kBtlFlagGone] = 1;
    // Type 20 takes the party and the monsters together, so one call meets the members who
    // reappear and the monsters who do not.
    mgr->setVisible(true, 20);
    EXPECT_TRUE(p0->sceneChara->visible);
    EXPECT_FALSE(m0->sceneChara->visible);
    EXPECT_FALSE(m1->sceneChara->visible);
    mgr->showAllAndWriteBack();
    EXPECT_TRUE(m1->sceneChara->visible);

    mgr->setStateFlag(5, true, 6);
    EXPECT_TRUE(p0->getStateFlag(5));
    EXPECT_FALSE(m0->getStateFlag(5));

    // The living monsters fall; the fallen one and the party are left.
    m0->stateFlags[kBtlFlagGone] = 0;
    m0->setParam(BtlChara::kHp, 30);
    p0->setParam(BtlChara::kHp, 40);
    mgr->killAll(7);
    EXPECT_FALSE(m0->alive());
    EXPECT_EQ(m0->getParam(BtlChara::kHp), 0);
    EXPECT_TRUE(p0->alive());
    EXPECT_EQ(p0->getParam(BtlChara::kHp), 40);
    // Both start at -1, so a count of 0 is seen to be written and not simply left over.
    std::int32_t partyUp = -1;
    std::int32_t monstersUp = -1;
    mgr->countAlive(partyUp, monstersUp);
    EXPECT_EQ(partyUp, 2);
    EXPECT_EQ(monstersUp, 0);

    // Remembered choices.
    dynamic_cast<BtlCharaParty&>(*p0).choice = 3;
    dynamic_cast<BtlCharaParty&>(*p1).choice = 3;
    EXPECT_EQ(mgr->countPartyChoosing(3), 2);
    EXPECT_EQ(mgr->countPartyChoosing(1), 0);
    mgr->forgetChoices();
    EXPECT_EQ(mgr->countPartyChoosing(3), 0);
    // Forgetting puts the choice at -1, so both members are found under that number afterwards.
    EXPECT_EQ(mgr->countPartyChoosing(-1), 2);

    // Nothing plays a motion or an effect.
    EXPECT_FALSE(mgr->isAnyBusy(8));
    EXPECT_FALSE(mgr->isAnyEffectBusy(8));
}

TEST_F(BtlCharaMgrTest, TakesTheMaximumAndAverageOfAKind) {
    struct Case {
        std::vector<std::int32_t> values;
        std::int32_t max, average;
    };
    // 10 + 25 + 4 is 39, and a third of it is 13. The pair of negative values gives a maximum of
    // -5, so the search cannot start from 0, and an average of -14 / 2 = -7. With no monster at
    // all both answers are 0.
    const Case cases[] = {{{10, 25, 4}, 25, 13}, {{-5, -9}, -5, -7}, {{7}, 7, 7}, {{}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.size());
        mgr->removeAll();
        for (std::int32_t value : c.values) monster(5)->setParam(BtlChara::kAttack, value);
        // A party member with a much higher value stands beside the monsters; if the kind were
        // ignored, it would win the maximum and spoil the average.
        party(0, 0)->setParam(BtlChara::kAttack, 500);
        EXPECT_EQ(mgr->maxBattleParam(kBtlCharaMonster, BtlChara::kAttack), c.max);
        EXPECT_EQ(mgr->averageBattleParam(kBtlCharaMonster, BtlChara::kAttack), c.average);
    }
    EXPECT_EQ(mgr->maxBattleParam(kBtlCharaEffect, BtlChara::kAttack), 0);
    EXPECT_EQ(mgr->averageBattleParam(kBtlCharaEffect, BtlChara::kAttack), 0);
}

TEST_F(BtlCharaMgrTest, ShowsTheMarkerOfTheSlotAtTheHead) {
    BtlChara* p0 = party(0, 0);
    BtlChara* p1 = party(2, 1);
    BtlChara* m0 = monster(5);
    Chara* marker = acquireChara(chara_event_test::kTestChara, nullptr);
    ASSERT_NE(marker, nullptr);
    // From here on the marker belongs to the manager, so the test must not release it itself.
    mgr->setMarker(0, marker);
    // The marker is hidden, advanced to frame 2 and put elsewhere, so that each change made by
    // showMarker can be told from the state before.
    marker->setPartVisible(false, nullptr);
    marker->motionController.current().frame = 2.0f;
    marker->setPosition({1.0f, 2.0f, 3.0f, 0.0f});

    // No marker in the member's slot, none for a monster: nothing moves.
    mgr->showMarker(p1);
    mgr->showMarker(m0);
    mgr->showMarker(nullptr);
    EXPECT_FALSE(marker->visible);
    EXPECT_FLOAT_EQ(marker->position().x, 1.0f);

    mgr->showMarker(p0);
    const Vector4 head = p0->getReferencePoint(4);
    EXPECT_TRUE(marker->visible);
    EXPECT_FLOAT_EQ(marker->position().x, head.x);
    EXPECT_FLOAT_EQ(marker->position().y, head.y - 0.3f);
    EXPECT_FLOAT_EQ(marker->position().z, head.z);
    for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(marker->transforms[0].scale[axis], 2.0f);
    // The motion goes back from frame 2 to its start, so a marker shown again begins its motion
    // anew.
    EXPECT_FLOAT_EQ(marker->motionController.current().frame, 0.0f);
    EXPECT_FLOAT_EQ(marker->motionController.current().speed, 1.5f);
    // The manager gives the marker back when it goes (the fixture counts the characters).
}

// ---- The camera's view --------------------------------------------------------------------------

TEST_F(BtlCharaMgrTest, AnswersTheCamerasBattleSceneView) {
    battle->setScene(&scene);
    // Slot 0's member comes second; the first monster is the side's first actor.
    mgr->createParticipants({{3, 2}, {1, 0}}, {{5, {-200.0f, 0.0f, -300.0f, 0.0f}},
                                               {64, {0.0f, 0.0f, -300.0f, 0.0f}},
                                               {65, {200.0f, 0.0f, -300.0f, 0.0f}}});
    ASSERT_EQ(mgr->count(), 5u);
    EXPECT_TRUE(mgr->setupFinished());
    BtlChara* members[] = {mgr->at(0), mgr->at(1)};
    BtlChara* monsters[] = {mgr->at(2), mgr->at(3), mgr->at(4)};
    // The actor is the first member of the list, who stands in slot 2. The camera's first actor
    // below is a different one, the member in slot 0, so the two questions must not be mixed up.
    EXPECT_EQ(mgr->actor, members[0]);
    EXPECT_EQ(mgr->target, monsters[0]);
    EXPECT_EQ(mgr->firstActor(0), members[1]);
    EXPECT_EQ(mgr->firstActor(1), monsters[0]);
    EXPECT_EQ(mgr->firstActor(2), nullptr);
    EXPECT_EQ(mgr->sideGroup(0), 6);
    EXPECT_EQ(mgr->sideGroup(1), 7);
    EXPECT_EQ(mgr->sideGroup(2), 0);

    // A fallen monster stays in its group; group 5 is the target selection's current list.
    monsters[1]->stateFlags[kBtlFlagAlive] = 0;
    // The list is again given against the order of the characters, and group 5 has to come out in
    // list order. The member in it is the actor, who is not left out.
    battle->targets.list = {monsters[2], members[0]};
    struct Case {
        std::int32_t group;
        std::vector<BtlChara*> actors;
    };
    // The camera's groups share some numbers with the target types but not all: type 8 gives
    // everyone to the group operations, yet group 8 is empty for the camera.
    const Case cases[] = {
        {5, {members[0], monsters[2]}},
        {6, {members[0], members[1]}},
        {7, {monsters[0], monsters[1], monsters[2]}},
        {20, {members[0], members[1], monsters[0], monsters[1], monsters[2]}},
        {8, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        ASSERT_EQ(mgr->groupSize(c.group), static_cast<std::int32_t>(c.actors.size()));
        for (std::size_t i = 0; i < c.actors.size(); ++i)
            EXPECT_EQ(mgr->groupActor(c.group, static_cast<std::int32_t>(i)), c.actors[i]);
        // An index one past the end and a negative one both answer null, so a caller may count up
        // until nothing comes back.
        EXPECT_EQ(mgr->groupActor(c.group, static_cast<std::int32_t>(c.actors.size())), nullptr);
        EXPECT_EQ(mgr->groupActor(c.group, -1), nullptr);
    }

    // A character as the camera sees it.
    const CameraChara* view = mgr->firstActor(0);
    const Vector4 origin = view->getReferencePoint(0);
    EXPECT_FLOAT_EQ(origin.x, 0.0f);
    EXPECT_FLOAT_EQ(origin.z, 550.0f);
    EXPECT_FLOAT_EQ(origin.w, 1.0f);
    EXPECT_FLOAT_EQ(view->getHeading(), kPi);
    EXPECT_FLOAT_EQ(view->getRotation().y, kPi);
    // The camera gets the character number as its data row: member 1 answers 1 and monster 5
    // answers 21.
    EXPECT_EQ(view->getDataRow(), 1);
    EXPECT_EQ(mgr->firstActor(1)->getDataRow(), 21);

    // The battle camera's preset frames side 1's first actor through the manager.
    BtlCamera camera(mgr);
    setupBattleCamera(camera);
    camera.setControllerKind(4);
    // The cast yields null if kind 4 did not make a preset controller, and the assertion then ends
    // the test before the pointer is used.
    auto* preset = dynamic_cast<CameraCPreset*>(camera.controller());
    ASSERT_NE(preset, nullptr);
    preset->executeCommand({0x74000015, 10});
    EXPECT_TRUE(camera.update(0.1f));
    EXPECT_TRUE(preset->extents.measured);
    // A single monster is measured, so the left and the right edge fall on the same point, the x
    // of -200 where it was placed.
    EXPECT_FLOAT_EQ(preset->extents.rightPoint.x, -200.0f);
    EXPECT_FLOAT_EQ(preset->extents.leftPoint.x, -200.0f);
    EXPECT_FLOAT_EQ(preset->extents.rightPoint.z, -300.0f);

    // The scene info is the record the battle sets; a fixed view turns a new preset into 13.
    EXPECT_EQ(mgr->sceneInfo(), nullptr);
    CameraBattleSceneInfo info;
    info.viewOffset = {1.0f, 2.0f, 3.0f, 0.0f};
    info.rotation = {0.5f, 0.25f, 0.0f, 0.0f};
    info.lock = 1;
    // The record is set after the first preset has run, so the change in the next command can come
    // only from it: preset 12 is asked for and 13 is taken, with the view offset and rotation of
    // the record.
    mgr->setSceneInfo(info);
    ASSERT_NE(mgr->sceneInfo(), nullptr);
    EXPECT_EQ(mgr->sceneInfo()->lock, 1);
    preset->executeCommand({0x74000015, 12});
    EXPECT_EQ(preset->presetId, 13);
    EXPECT_FLOAT_EQ(preset->viewOffset.z, 3.0f);
    EXPECT_FLOAT_EQ(preset->rotation.y, 0.25f);

    // The escape flag is the battle's word 29; a knock-out fells the whole party.
    EXPECT_FALSE(mgr->escapeFlag());
    mgr->setEscapeFlag(true);
    // The flag is written into the shared state block of the battle, which is why the fixture
    // resets that block before and after each test.
    EXPECT_EQ(battleStateBlock[kBattleWordEscape], 1);
    EXPECT_TRUE(mgr->escapeFlag());
    mgr->knockOutParty();
    EXPECT_EQ(mgr->countAlive(kBtlCharaParty), 0);
    // One of the three monsters was brought down earlier in this test, so two are left standing;
    // knocking out the party did not touch them.
    EXPECT_EQ(mgr->countAlive(kBtlCharaMonster), 2);
}

}  // namespace
}  // namespace btl_chara_mgr_test
