// Writes the sample battles' action and common scripts from the party, monster and skill tables.
#include "testing/gen/battle_script_writer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/party/monster_data.h"
#include "data/party/party_data.h"
#include "data/tables/skill_data.h"
#include "testing/event_script_writer.h"

namespace z64test {

namespace {

constexpr std::int32_t kTimedWait = 0x70000001;       // hundredths
constexpr std::int32_t kCharaSetMarker = 0x73000001;  // character, sub, hit effect, value, share
constexpr std::int32_t kBattleMotion = 0x73000002;    // character, motion, rate in hundredths
constexpr std::int32_t kActor = 10000;
constexpr std::int32_t kDefendingChara = 10002;
constexpr std::int32_t kAttackMotion = 13;  // MOTION_ATTACK00, the sample models' "attack" clip
constexpr std::int32_t kMotionRate = 100;
constexpr std::int32_t kScriptWait = 10;
constexpr std::int32_t kMarkerHit = 0;
constexpr std::int32_t kMarkerFinished = 1;
constexpr std::int32_t kMarkerHitDone = 2;
constexpr std::int32_t kHitShare = 100;
constexpr std::int32_t kDamageAction = 0;

// The party members of the character tables.
constexpr std::int32_t kSampleMembers = 4;
// Victory, level-up and escape; the normal attack's presentation: 60 steps in, 61, 62 and 65
// strike, 63 ends the strikes, 64 steps back.
constexpr std::int32_t kPartyStrikeNumbers[] = {61, 62, 65};
constexpr std::int32_t kPartyQuietNumbers[] = {50, 51, 52, 60, 63, 64};
// The monsters the sample battles name: the sample enemy's, then the battle simulation's.
constexpr std::int32_t kSampleMonsters[] = {33, 0, 5, 64, 65, 74, 75};
// A monster's normal attack: 0 or 10 without a hit count, 30 or 32 for one hit, 31 or 33 for
// more; 60 to 65 as the party's.
constexpr std::int32_t kMonsterAttackNumbers[] = {0, 10, 30, 31, 32, 33, 60, 61, 62, 63, 64, 65};
// The help manager's chain-attack scripts (each member's and the ranked ones); the script after
// each is its finisher.
constexpr std::int32_t kChainScripts[] = {133, 137, 142, 145, 148, 153,
                                          156, 159, 165, 169, 172, 176};

// The first monster of the family whose attack scripts a monster's normal attack plays.
std::int32_t attackFamilyOf(std::int32_t monster) {
    constexpr std::int32_t kFamilyStarts[] = {0,  8,  14, 20, 26, 32, 38, 44,
                                              50, 56, 62, 66, 69, 71, 73, 75};
    if (monster < 0 || monster >= kFamilyStarts[std::size(kFamilyStarts) - 1]) return monster;
    std::int32_t base = 0;
    for (std::int32_t start : kFamilyStarts)
        if (monster >= start) base = start;
    return base;
}

// The hits a skill's script carries: one per damage entry, at least one.
std::int32_t skillHits(std::int32_t skill) {
    const vantor::SkillRecord* record = vantor::skillRecord(skill);
    if (record == nullptr) return 1;
    std::int32_t hits = 0;
    for (const vantor::ItemEffectEntry& entry : record->effects)
        if (entry.kind == kDamageAction) ++hits;
    return std::max(hits, 1);
}

std::vector<std::int32_t> hitMarker(std::int32_t chara) {
    return eventCommand(kCharaSetMarker, {chara, kMarkerHit, 0, 0, kHitShare});
}

struct ScriptPlan {
    bool action = true;
    std::int32_t hits = 0;
};

// Paths under the data folder to what each file holds. A path met twice keeps its first plan,
// so a skill's own hits win over a presentation number of the same file.
class ScriptPlans {
public:
    void action(const std::string& eventPath, std::int32_t hits) {
        m_plans.emplace("Event/" + eventPath, ScriptPlan{true, hits});
    }
    void common(const std::string& eventPath, std::int32_t hits) {
        m_plans.emplace("Event/" + eventPath, ScriptPlan{false, hits});
    }
    void numbered(const char* tag, std::int32_t number, std::int32_t hits) {
        char path[160];
        std::snprintf(path, sizeof path, "skill/Skill_%s_%d.ebd", tag, number);
        action(path, hits);
    }
    const std::map<std::string, ScriptPlan>& plans() const { return m_plans; }

private:
    std::map<std::string, ScriptPlan> m_plans;
};

void planParty(ScriptPlans& plans) {
    using PDM = vantor::PartyDataManager;
    for (std::int32_t m = 0; m < kSampleMembers; ++m) {
        const char* tag = PDM::partyTag(m);
        if (tag == nullptr || std::string(tag).rfind("PARTY_", 0) != 0)
            throw std::runtime_error("no party tag for member " + std::to_string(m));
        for (std::int32_t r = 0; r < PDM::skillRowCount(m); ++r) {
            const vantor::PartySkillRow* row = PDM::skillRow(m, r);
            plans.numbered(tag, row->slot, skillHits(row->skill));
            const char* script = vantor::skillScript(row->skill);
            if (script != nullptr && *script != '\0') plans.action(script, skillHits(row->skill));
        }
        for (std::int32_t n : kPartyStrikeNumbers) plans.numbered(tag, n, 1);
        for (std::int32_t n : kPartyQuietNumbers) plans.numbered(tag, n, 0);
    }
}

void planMonsters(ScriptPlans& plans) {
    using MDM = vantor::MonsterDataManager;
    std::set<std::int32_t> families;
    for (std::int32_t monster : kSampleMonsters) {
        const char* tag = MDM::monsterTag(monster);
        if (!MDM::isMonsterIndex(monster) || std::string(tag).rfind("MONSTER_", 0) != 0)
            throw std::runtime_error("no monster tag for monster " + std::to_string(monster));
        for (std::int32_t v = 0; MDM::hasMonsterVariant(monster, v); ++v) {
            for (std::int32_t c = 0; c < vantor::kMonsterSkillPlaces; ++c) {
                const std::int32_t skill = MDM::monsterSkillAt(monster, v, c);
                plans.numbered(tag, c, skillHits(skill));
                const char* script = MDM::monsterSkillScriptAt(monster, v, c);
                if (script != nullptr && *script != '\0') plans.action(script, skillHits(skill));
            }
        }
        const char* own = MDM::monsterSkillScript(monster);
        if (own != nullptr && *own != '\0') plans.action(own, 1);
        families.insert(monster);
        families.insert(attackFamilyOf(monster));
    }
    for (std::int32_t monster : families) {
        const char* tag = MDM::monsterTag(monster);
        for (std::int32_t n : kMonsterAttackNumbers) {
            const bool quiet = n == 60 || n == 63 || n == 64;
            plans.numbered(tag, n, quiet ? 0 : (n == 31 || n == 33 ? 2 : 1));
        }
    }
}

void planCommon(ScriptPlans& plans) {
    std::set<std::int32_t> chain;
    for (std::int32_t s : kChainScripts) {
        chain.insert(s);
        chain.insert(s + 1);
    }
    for (std::int32_t i = 0; i < vantor::kSkillScriptNames; ++i) {
        const std::string name = vantor::skillScriptName(i);
        if (name.empty()) throw std::runtime_error("no common script name " + std::to_string(i));
        plans.common("skill/" + name + ".ebd", chain.count(i) != 0 ? 1 : 0);
    }
}

}  // namespace

EventScript battleActionScript(std::int32_t hits) {
    EventScriptSequence sequence;
    sequence.commands =
        eventWords({eventCommand(kBattleMotion, {kActor, kAttackMotion, kMotionRate}),
                    eventCommand(kTimedWait, {kScriptWait})});
    for (std::int32_t h = 0; h < hits; ++h) {
        const std::vector<std::int32_t> hit = hitMarker(kActor);
        sequence.commands.insert(sequence.commands.end(), hit.begin(), hit.end());
    }
    const std::vector<std::int32_t> close =
        eventWords({eventCommand(kCharaSetMarker, {kActor, kMarkerHitDone}),
                    eventCommand(kCharaSetMarker, {kActor, kMarkerFinished}), eventEnd()});
    sequence.commands.insert(sequence.commands.end(), close.begin(), close.end());
    EventScript script;
    script.sequences.push_back(sequence);
    return script;
}

EventScript battleCommonScript(std::int32_t hits) {
    EventScriptSequence sequence;
    sequence.commands = eventCommand(kTimedWait, {kScriptWait});
    for (std::int32_t h = 0; h < hits; ++h) {
        const std::vector<std::int32_t> hit = hitMarker(kDefendingChara);
        sequence.commands.insert(sequence.commands.end(), hit.begin(), hit.end());
    }
    const std::vector<std::int32_t> end = eventEnd();
    sequence.commands.insert(sequence.commands.end(), end.begin(), end.end());
    EventScript script;
    script.sequences.push_back(sequence);
    return script;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> battleScriptSampleFiles() {
    ScriptPlans plans;
    planParty(plans);
    planMonsters(plans);
    planCommon(plans);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const auto& [path, plan] : plans.plans()) {
        files.push_back({path, eventScriptFile(plan.action ? battleActionScript(plan.hits)
                                                           : battleCommonScript(plan.hits))});
    }
    return files;
}

std::vector<FieldMapCorpusFile> battleScriptCorpusFiles() {
    const auto text = [](const std::string& payload) {
        return std::vector<std::uint8_t>(payload.begin(), payload.end());
    };
    const EventScript action = battleActionScript(2);
    const EventScript chain = battleCommonScript(1);
    return {
        {"event_script", "sample_battle_action", eventScriptFile(action), true,
         text(eventScriptPayload(action))},
        {"event_script", "sample_battle_chain", eventScriptFile(chain), true,
         text(eventScriptPayload(chain))},
    };
}

}  // namespace z64test
