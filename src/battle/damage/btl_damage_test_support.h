// Test support of the damage layer: characters that answer the strong, gauge, race and support
// queries a test sets, a battle that can hand out a gathered item, and a fixture that builds an
// entry of a kind and dispatches it, with the least parts' call log and the HUD's output to read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/btl_globals.h"
#include "battle/btl_test_context.h"
#include "battle/chara/btl_test_chara.h"
#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_mgr.h"
#include "data/items/item_instance.h"
#include "save/achievement/achievement_manager.h"

namespace btl_damage_test_support {

class KindChara : public TestActChara {
public:
    KindChara(BtlContext* battle, std::int32_t kind, std::int32_t id) : TestActChara(battle, kind) {
        this->id = id;
        stateFlags[kBtlFlagAlive] = 1;
        set(BtlChara::kLevel, 10);
        set(BtlChara::kMaxHp, 100);
        setParam(BtlChara::kHp, 100);
        set(BtlChara::kMaxMp, 50);
        setParam(BtlChara::kMp, 50);
        set(BtlChara::kMaxLp, 100);
        setParam(BtlChara::kLp, 50);
        set(BtlChara::kAttack, 40);
        set(BtlChara::kDefence, 30);
        set(BtlChara::kSpeed, 20);
        set(BtlChara::kMaxStun, 10);
        setParam(BtlChara::kStun, 10);
    }
    bool isStrong() const override { return strong; }
    bool isGaugeFull() const override { return gaugeFull; }
    std::int32_t getRace() const override { return race; }
    void addGauge(std::int32_t amount) override { gauge += amount; }
    void showGauge() override { ++gaugeShown; }
    void changeSupportGauge(std::int32_t amount) override { support += amount; }
    // Down: no hit points, alive flag clear.
    void down() {
        setParam(BtlChara::kHp, 0);
        stateFlags[kBtlFlagAlive] = 0;
    }
    std::int32_t hp() const { return getParam(BtlChara::kHp); }
    std::int32_t mp() const { return getParam(BtlChara::kMp); }

    bool strong = false;
    bool gaugeFull = false;
    std::int32_t race = -1;
    std::int32_t gauge = 0;
    std::int32_t gaugeShown = 0;
    std::int32_t support = 0;
};

// Hands out the item a test put there as the field's gathering.
class GatherBtlContext : public TestBtlContext {
public:
    bool gatherFieldItem(vantor::ItemInstance& out) override {
        if (gathered < 0) return false;
        out.itemId = static_cast<std::int16_t>(gathered);
        return true;
    }
    std::int32_t gathered = -1;
};

class DamageTest : public ::testing::Test {
protected:
    DamageTest() {
        resetBattleStateBlock();
        btlLeastCallLog = &log;
        AchievementManager& achievements = AchievementManager::instance();
        wasSuppressed = achievements.suppressed;
        achievements.suppressed = true;  // counted and kept, no achievement runs
        achievements.clearEvents();
    }
    ~DamageTest() override {
        btlLeastCallLog = nullptr;
        AchievementManager::instance().suppressed = wasSuppressed;
        AchievementManager::instance().clearEvents();
        resetBattleStateBlock();
    }

    // Dispatches an entry of the kind with the rolled values.
    void dispatch(std::int32_t kind, std::int32_t main, std::int32_t sec, BtlChara* from,
                  BtlChara* to, float rate = 1.0f) {
        entry = ItemEffectEntry{};
        entry.action = kind;
        entry.attribute = 3;
        entry.rate = rate;
        BtlEntryContext ctx;
        ctx.attacker = from;
        ctx.target = to;
        ctx.record = &record;
        ctx.entry = &entry;
        ctx.main = main;
        ctx.sec = sec;
        ctx.lastHit = true;
        battle.damage.dispatch(ctx);
    }
    void dispatch(std::int32_t kind, std::int32_t main, std::int32_t sec = 0) {
        dispatch(kind, main, sec, &attacker, &target);
    }

    // The tags and the numbers (value, type) shown over the character.
    std::vector<std::int32_t> tags(const BtlChara& chara) const {
        std::vector<std::int32_t> out;
        for (const BtlHudShown& s : battle.hud.damage()->shown) {
            if (s.type == -1 && s.charaId == chara.id) out.push_back(s.value);
        }
        return out;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> numbers(const BtlChara& chara) const {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (const BtlHudShown& s : battle.hud.damage()->shown) {
            if (s.type != -1 && s.charaId == chara.id) out.emplace_back(s.value, s.type);
        }
        return out;
    }
    bool shownNothing() const { return battle.hud.damage()->shown.empty(); }

    std::vector<std::string> log;
    GatherBtlContext battle;
    KindChara attacker{&battle, kBtlCharaParty, 1};
    KindChara target{&battle, kBtlCharaMonster, 2};
    ItemEffectEntry entry;
    BtlHitRecord record;
    bool wasSuppressed = false;
};

}  // namespace btl_damage_test_support
