// Provisional: the least target selection, help skills, monster decisions, boss
// and treasure of a battle, until their own parts land. Each records the calls
// the battle makes of it (on the shared call log when a test sets one) and answers neutral
// values: the first candidate of the current list, no boss, empty
// totals. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BtlChara;
class BtlCharaMgr;
class BtlHudMgr;
struct BtlHitRecord;

// Where the least parts note their calls; none by default.
inline std::vector<std::string>* btlLeastCallLog = nullptr;
inline void noteLeastCall(const std::string& call) {
    if (btlLeastCallLog != nullptr) btlLeastCallLog->push_back(call);
}

namespace vantor {
class VNSceneManager;
}

class BtlTargetSelect {
public:
    void createModels(vantor::VNSceneManager* /*scene*/) { ++modelsCreated; }
    void releaseModels() { ++modelsReleased; }
    void setTargeting(std::int32_t targetClass, std::int32_t reviveClass) {
        noteLeastCall("targets class " + std::to_string(targetClass) + " " +
                      std::to_string(reviveClass));
    }
    void setRange(std::int32_t range) { noteLeastCall("targets range " + std::to_string(range)); }
    // The current list: what the battle or a test put there.
    void currentList(std::vector<BtlChara*>& out) const {
        out.insert(out.end(), list.begin(), list.end());
    }
    // Monster decisions and the re-check of a target: the first candidate, null for none.
    BtlChara* pick(BtlChara* /*chara*/, std::int32_t /*choice*/) const {
        return list.empty() ? nullptr : list.front();
    }
    BtlChara* choose(std::int32_t /*targetId*/, std::int32_t /*range*/) const {
        return list.empty() ? nullptr : list.front();
    }
    // The secondary target shown.
    void take(BtlChara* /*chara*/) { noteLeastCall("targets take"); }
    void drop(BtlChara* /*chara*/) { noteLeastCall("targets drop"); }
    // The targets of an action at the target over the area: the list a test or the battle set
    // when it is not empty and the area is not 0, else the target alone (nobody without one).
    void collect(BtlChara* target, std::int32_t area, std::vector<BtlChara*>& out) const;
    std::vector<BtlChara*> list;
    std::int32_t modelsCreated = 0;
    std::int32_t modelsReleased = 0;
};

// A monster's decisions: column 0 at the first candidate.
class BtlThink {
public:
    explicit BtlThink(std::int32_t monsterRow) : row(monsterRow) {}
    void reload(std::int32_t monsterRow, std::int32_t levelRow) {
        row = monsterRow;
        level = levelRow;
    }
    std::int32_t decide(bool /*gaugeFull*/, std::int32_t& targetChoice) const {
        targetChoice = 0;
        return 0;
    }
    std::int32_t row;
    std::int32_t level = 0;
};

class BtlHelpMgr {
public:
    void takeHud(BtlHudMgr* hud) { m_hud = hud; }
    void clear() { ++clears; }
    BtlHudMgr* hud() const { return m_hud; }
    // A support action; recorded.
    void registerHelp(BtlChara* /*owner*/, std::int32_t supportClass, std::int32_t command,
                      std::int32_t argument, std::int32_t /*followUp*/, std::int32_t /*power*/,
                      std::int32_t /*value1*/, std::int32_t /*value2*/, std::int32_t /*targetId*/,
                      std::int32_t /*matched*/) {
        ++registered;
        noteLeastCall("help register " + std::to_string(supportClass) + " " +
                      std::to_string(command) + " " + std::to_string(argument));
    }
    std::int32_t phase = 0;
    // The command menu's assist mode (-1 none; the timeline sets a chooser's link group by it).
    std::int32_t assistMode = -1;
    std::int32_t clears = 0;
    std::int32_t registered = 0;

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
    // The character number a test named the boss's (none by default).
    bool isBoss(std::int32_t charaNo) const { return charaNo != -1 && charaNo == bossCharaNo; }
    // Whether the boss chose the camera, and played its own music.
    bool applyCamera() const { return false; }
    bool playMusic() const { return false; }
    std::int32_t classified = 0;
    std::int32_t bossCharaNo = -1;

private:
    static inline std::int32_t s_bossChara = -1;
    static inline std::int32_t s_bossKind = -1;
    std::int32_t m_kind = -1;
};

class BtlTreasure {
public:
    // The monster's defeat noted for the rewards, with the player character's battle character.
    void recordDefeat(BtlChara* monster, BtlChara* leader);
    void rollEncounterTreasure(std::int32_t /*levelA*/, std::int32_t /*levelB*/) { ++rolls; }
    std::int32_t experience() const { return 0; }
    std::int32_t bonusExperience() const { return 0; }
    std::int32_t money() const { return 0; }
    std::int32_t rolls = 0;
    std::int32_t defeats = 0;
    // The character numbers of the monsters recorded, in order.
    std::vector<std::int32_t> defeated;
};
