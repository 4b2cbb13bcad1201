// Test support: a battle context that owns its own characters and least parts, answers neutral
// values and notes what the characters ask of it. No scene unless a test gives one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/btl_context.h"
#include "battle/btl_field_act_mgr.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/hud/btl_hud_burst.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_message.h"
#include "battle/hud/btl_hud_mgr.h"

class TestBtlContext : public BtlContext {
public:
    // The members are already built when this body runs; it only creates the character manager and
    // points m_parts at them. The manager has to come first, since both m_parts and the field acts
    // take its raw pointer.
    TestBtlContext() {
        charas = std::make_unique<BtlCharaMgr>(this);
        m_parts.charas = charas.get();
        m_parts.damage = &damage;
        damage.bind(this);
        m_parts.hud = &hud;
        // Parts without layouts: every part rootless, the damage part handed to the manager.
        hud.createParts();
        m_parts.timeline = &timeline;
        m_parts.targets = &targets;
        m_parts.fieldActs = &fieldActs;
        m_parts.help = &help;
        m_parts.boss = &boss;
        m_parts.treasure = &treasure;
        fieldActs.bind(charas.get());
    }
    // Removes the characters while every other part still exists: members are destroyed only after
    // this body, and the manager, declared first, would otherwise go last, after the HUD and the
    // damage manager.
    ~TestBtlContext() override { charas->removeAll(); }

    // Keeps the bare pointer without owning it, so the test's scene has to outlive its use here.
    void setScene(vantor::VNSceneManager* scene) { m_parts.scene = scene; }
    // The camera the HUD projects with; none unless a test gives one.
    Camera* hudCamera() override { return camera; }
    Camera* camera = nullptr;

    // From here to setFrameTimeLimit() the answers are fixed: -1 or null for nothing there, and a
    // scene that is always ready. None of these calls is noted in calls.
    void setRepeat(bool) override {}
    std::int32_t getOutcome() override { return -1; }
    BtlReturn* battleReturn() override { return nullptr; }
    void setUpField() override {}
    bool sceneReady() override { return true; }
    void startBattle() override {}
    void playBattleMusic() override {}
    void setSceneHidden(bool) override {}
    void setSkipAllowed(bool) override {}
    bool fieldActRunning() override { return false; }
    std::int32_t fieldMusic() override { return -1; }
    bool noOpening() override { return false; }
    void requestPopBattleGroup() override {}
    void knockOutParty() override {}
    void setEscapeFlag() override {}
    void setFrameTimeLimit(float) override {}

    // The same speed for whichever character asks; a test changes it through defendSpeedValue.
    float defendSpeed(BtlChara&) override { return defendSpeedValue; }
    void runSlotSequence(BtlChara&) override { calls.push_back("runSlotSequence"); }
    // Noted before answering, so a refused script appears in calls too. The text argument isn't
    // noted.
    bool tryEventScript(std::int32_t charaNo, std::int32_t column, std::int32_t value,
                        const char*) override {
        calls.push_back("tryEventScript " + std::to_string(charaNo) + " " +
                        std::to_string(column) + " " + std::to_string(value));
        return takesEventScript;
    }
    // Position is written only on success; without summonPlace the caller's value stays as it was.
    bool placeSummon(std::int32_t, const std::vector<BtlChara*>&, Vector4& position) override {
        if (!summonPlace) return false;
        position = summonPosition;
        return true;
    }

    // std::to_string writes a float with six decimals and a bool as 0 or 1, so an expected entry
    // reads "onFlinch 3 0.500000 1".
    void onFlinch(BtlChara& chara, float ratio, bool stunned) override {
        calls.push_back("onFlinch " + std::to_string(chara.id) + " " + std::to_string(ratio) +
                        " " + std::to_string(stunned));
    }
    void onExit(BtlChara& chara) override { note("onExit", chara); }
    void onDeath(BtlChara& chara) override { note("onDeath", chara); }
    void onPartyDeath(BtlChara& chara) override { note("onPartyDeath", chara); }
    void onRevival(BtlChara& chara) override { note("onRevival", chara); }
    void onRevive(BtlChara& chara) override { note("onRevive", chara); }
    void onPartyRevive(BtlChara& chara) override { note("onPartyRevive", chara); }
    // The order in the entry is number, value, then the target's id.
    void playHitEffect(std::int32_t number, std::int32_t value, BtlChara& target) override {
        calls.push_back("playHitEffect " + std::to_string(number) + " " + std::to_string(value) +
                        " " + std::to_string(target.id));
    }
    void runBattleEvent(std::int32_t eventNo, BtlChara& chara) override {
        calls.push_back("runBattleEvent " + std::to_string(eventNo) + " " +
                        std::to_string(chara.id));
    }
    void playHitReaction(BtlChara& target, bool last) override {
        calls.push_back("playHitReaction " + std::to_string(target.id) + " " +
                        std::to_string(last));
    }
    // Hands out rising handles, 100 and then 101, so that each removal can be matched to its link.
    // The two end positions aren't noted.
    std::int32_t spawnLinkEffect(const Vector4&, const Vector4&, std::int32_t group,
                                 float lengthScale) override {
        calls.push_back("spawnLinkEffect " + std::to_string(group) + " " +
                        std::to_string(lengthScale));
        return nextLinkEffect++;
    }
    // Only notes the handle; whether it was ever handed out isn't checked.
    void removeLinkEffect(std::int32_t handle) override {
        calls.push_back("removeLinkEffect " + std::to_string(handle));
    }
    // One count for every item number.
    std::int32_t itemUseCount(std::int32_t) override { return itemUses; }
    // Notes that a drop came, not which item it was.
    void addBattleDrop(const vantor::ItemInstance&) override { calls.push_back("addBattleDrop"); }
    void characterSignal(BtlChara& chara, std::int32_t a, std::int32_t b) override {
        calls.push_back("characterSignal " + std::to_string(chara.id) + " " + std::to_string(a) +
                        " " + std::to_string(b));
    }

    // Declared first, so it is destroyed after all the parts below.
    std::unique_ptr<BtlCharaMgr> charas;
    BtlDamageMgr damage;
    // Receives this before the constructor body has filled m_parts, as does the timeline below, so
    // neither can find the parts through the context while being built.
    BtlHudMgr hud{this};
    BtlTimeline timeline{this};
    BtlTargetSelect targets;
    BtlFieldActMgr fieldActs;
    BtlHelpMgr help;
    BtlBoss boss;
    BtlTreasure treasure;
    float defendSpeedValue = 0.5f;
    bool takesEventScript = false;
    bool summonPlace = false;
    Vector4 summonPosition{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t itemUses = 0;
    std::int32_t nextLinkEffect = 100;
    // The noted calls in the order they came, as text that tests compare exactly: changing a
    // format above changes what they must expect. Nothing in this class empties it, so a test with
    // several phases clears it itself.
    std::vector<std::string> calls;

private:
    // Gives the event's name and the character's id, as in "onDeath 3".
    void note(const char* what, const BtlChara& chara) {
        calls.push_back(std::string(what) + " " + std::to_string(chara.id));
    }
};
