// Provisional: the least turn timeline, target selection, field acts, help skills, boss and
// treasure of a battle, until their own parts land. Each counts the calls the battle makes of it
// and answers neutral values: no field act runs, no boss, empty totals. Game thread only.
#pragma once

#include <cstdint>

class BtlCharaMgr;
class BtlHudMgr;
class Encounter;

namespace vantor {
class VNSceneManager;
}

class BtlTimeline {
public:
    void takeHud(BtlHudMgr* hud) { m_hud = hud; }
    void build(BtlCharaMgr& /*charas*/, const Encounter& /*encounter*/) { ++builds; }
    bool isRoundOver() const { return true; }
    void update(float /*dt*/) {}
    BtlHudMgr* hud() const { return m_hud; }
    std::int32_t builds = 0;

private:
    BtlHudMgr* m_hud = nullptr;
};

class BtlTargetSelect {
public:
    void createModels(vantor::VNSceneManager* /*scene*/) { ++modelsCreated; }
    void releaseModels() { ++modelsReleased; }
    std::int32_t modelsCreated = 0;
    std::int32_t modelsReleased = 0;
};

class BtlFieldActMgr {
public:
    // The field act whose action has not been waited for.
    bool running() const { return false; }
};

class BtlDamageMgr {};

class BtlHelpMgr {
public:
    void takeHud(BtlHudMgr* hud) { m_hud = hud; }
    void clear() { ++clears; }
    BtlHudMgr* hud() const { return m_hud; }
    std::int32_t clears = 0;

private:
    BtlHudMgr* m_hud = nullptr;
};

class BtlBoss {
public:
    // Each monster of the encounter is offered with its character number; the first one a test
    // named a boss (setBossChara) gives the kind, otherwise there is none.
    void classify(std::int32_t charaNo) {
        ++classified;
        if (m_kind == -1 && charaNo == s_bossChara) m_kind = s_bossKind;
    }
    static void setBossChara(std::int32_t charaNo, std::int32_t kind) {
        s_bossChara = charaNo;
        s_bossKind = kind;
    }
    // -1 no boss; kind 5 fights on battle field 17.
    std::int32_t kind() const { return m_kind; }
    // Whether the boss chose the camera, and played its own music.
    bool applyCamera() const { return false; }
    bool playMusic() const { return false; }
    std::int32_t classified = 0;

private:
    static inline std::int32_t s_bossChara = -1;
    static inline std::int32_t s_bossKind = -1;
    std::int32_t m_kind = -1;
};

class BtlTreasure {
public:
    void rollEncounterTreasure(std::int32_t /*levelA*/, std::int32_t /*levelB*/) { ++rolls; }
    std::int32_t experience() const { return 0; }
    std::int32_t bonusExperience() const { return 0; }
    std::int32_t money() const { return 0; }
    std::int32_t rolls = 0;
};
