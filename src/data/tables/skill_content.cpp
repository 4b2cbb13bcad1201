// Our content for the skill tables, made by fixed rules: every party member holds 40 skills of
// the same shapes (basic attacks, commands with stronger variants, abilities, passives of the
// party parameters, extra moves), the monsters cycle through eight kinds of move, and the last
// monster rows are the system skills that attack items perform.
#include "data/tables/skill_content.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace vantor {

namespace {

constexpr std::int32_t kSkillContentMembers = 9;
constexpr std::int32_t kSkillContentPerMember = 40;
// Ids 0 and 1 are the two common attacks and the members take the next 9 * 40 = 360 ids, so the
// monsters start at 362. Changing either count moves this start, while the two starts below are
// fixed numbers.
constexpr std::int32_t kSkillContentFirstMonster =
    2 + kSkillContentMembers * kSkillContentPerMember;
// The monsters hold ids 362 to 691, which is 330 rows, and the system skills hold 692 to 722,
// which is 31 rows.
constexpr std::int32_t kSkillContentFirstSystem = 692;
constexpr std::int32_t kSkillContentFirstUnnamed = 723;
// A number of skills, not an id: buildTexts stops giving out descriptions once this many skills
// have one, the two common attacks included.
constexpr std::int32_t kSkillContentDescribed = kSkills - 450;
// Also a number of skills: the most script paths buildTexts gives out over the party, system and
// monster skills together.
constexpr std::int32_t kSkillContentScripted = kSkills - 326;
constexpr std::int32_t kSkillContentItemFollowUps = 20;

// Action numbers the content uses.
constexpr std::int32_t kSkActDamageHp = 0;
constexpr std::int32_t kSkActConsumeHp = 6;
constexpr std::int32_t kSkActHealHp = 23;
constexpr std::int32_t kSkActHealMp = 24;
constexpr std::int32_t kSkActBadFirst = 33;
// The first of nine consecutive action numbers, 33 to 41, that the monsters' fourth kind of move
// steps through.
constexpr std::int32_t kSkActCureAll = 52;
constexpr std::int32_t kSkActPlusAtk = 55;
constexpr std::int32_t kSkActPlusDef = 56;
constexpr std::int32_t kSkActPlusSpd = 57;
constexpr std::int32_t kSkActMinusAtk = 60;
constexpr std::int32_t kSkActMinusDef = 61;
constexpr std::int32_t kSkActAssistAttack = 79;
constexpr std::int32_t kSkActAssistGuard = 80;
constexpr std::int32_t kSkActAssistReduceDamage = 81;
constexpr std::int32_t kSkActAssistCounter = 85;
constexpr std::int32_t kSkActCureRevive = 103;
constexpr std::int32_t kSkActStunResist = 128;
constexpr std::int32_t kSkActStunHeal = 129;
// The first of ten consecutive action numbers, 148 to 157, that the monsters' passives step
// through.
constexpr std::int32_t kSkActAutoResistFirst = 148;
constexpr std::int32_t kSkActParamProportion = 164;
constexpr std::int32_t kSkActAddAttribute = 165;
constexpr std::int32_t kSkActAddParamHp = 171;
constexpr std::int32_t kSkActAddParamMp = 172;
constexpr std::int32_t kSkActAddParamLp = 173;
constexpr std::int32_t kSkActAddParamAtk = 174;
constexpr std::int32_t kSkActAddParamDef = 175;
constexpr std::int32_t kSkActAddParamSpd = 176;
constexpr std::int32_t kSkActReduceWtSkill = 185;
constexpr std::int32_t kSkActLevelProportion = 196;
constexpr std::int32_t kSkActFieldEffectAdd = 200;
constexpr std::int32_t kSkActMultiTimeCard = 217;
constexpr std::int32_t kSkActDamageBonus = 288;

// Fills an effect slot that a skill or field effect leaves empty. Its values are the defaults of
// ItemEffectEntry.
constexpr ItemEffectEntry kSkNone{};

// Keeps the table rows below short. Damage entries in this content pass attribute 0, 1 or 4 to 6;
// nearly all other entries pass -1. A fixed amount is written as an equal min and max, as in 80,
// 80, and a spread as in 160, 180.
constexpr ItemEffectEntry skEntry(std::int32_t action, std::int32_t attribute, std::int32_t min,
                                  std::int32_t max, std::int32_t min2, std::int32_t max2) {
    return ItemEffectEntry{action, attribute, min, max, min2, max2};
}

// One shape of the party members' skills, by position 0..39 among the member's own: the basic
// attack, a follow-up, four commands each with its stronger variant, four story abilities,
// sixteen support passives (support attacks and guards carrying a parameter gain, in the
// positions a member's battle reactions name), four abilities and six extra moves.
struct SkillContentShape {
    const char* name;
    // 0 is a passive, 1 acts on allies, 2 on enemies and 3 on the user. Zero matters most to the
    // builders: such a skill gets no sound id and no script.
    std::int32_t type;
    // 0 is a single target, 1 the surroundings of the target, 2 a wide area, 3 the whole side and
    // 4 a line. Any value but 0 sets the summary flag of a skill that is not a passive.
    std::int32_t range;
    std::int32_t waitTime;
    // Non-zero just for the shapes that attack enemies; healing, raising and passive shapes keep
    // 0.
    std::int32_t actionValue;
    // Always two slots, copied as they are into the record; a shape with one effect puts kSkNone
    // in the second.
    ItemEffectEntry effects[2];
    // Null when the shape has no description. The null never reaches a record, because buildTexts
    // skips it and the record keeps its empty string.
    const char* description;
};

// clang-format off
const SkillContentShape kSkillPartyShapes[kSkillContentPerMember] = {
    {"Attack", 2, 0, 500, 100, {skEntry(kSkActDamageHp, 0, 100, 100, 0, 0), kSkNone}, "Strikes one enemy."},
    {"Follow-up Attack", 2, 0, 0, 80, {skEntry(kSkActDamageHp, 0, 80, 80, 0, 0), kSkNone}, "Strikes again after an ally's attack."},
    {"Power Strike", 2, 0, 550, 160, {skEntry(kSkActDamageHp, 0, 160, 180, 0, 0), kSkNone}, "A heavy blow against one enemy."},
    {"Power Strike+", 2, 0, 600, 220, {skEntry(kSkActDamageHp, 0, 220, 250, 0, 0), skEntry(kSkActMinusAtk, -1, 10, 10, 3, 3)}, "A crushing blow that also<CR>lowers the enemy's attack."},
    {"First Aid", 1, 0, 450, 0, {skEntry(kSkActHealHp, -1, 80, 100, 0, 0), kSkNone}, "Restores one ally's HP."},
    {"First Aid+", 1, 3, 500, 0, {skEntry(kSkActHealHp, -1, 80, 100, 0, 0), skEntry(kSkActCureAll, -1, 0, 0, 0, 0)}, "Restores every ally's HP and<CR>cures their ailments."},
    {"Sweeping Blow", 2, 1, 600, 120, {skEntry(kSkActDamageHp, 0, 110, 130, 0, 0), kSkNone}, "Strikes the enemies around the target."},
    {"Sweeping Blow+", 2, 2, 650, 150, {skEntry(kSkActDamageHp, 0, 140, 160, 0, 0), skEntry(kSkActMinusDef, -1, 10, 10, 3, 3)}, "Strikes a wide area and<CR>lowers the enemies' defence."},
    {"Focus", 3, 0, 300, 0, {skEntry(kSkActPlusAtk, -1, 20, 20, 3, 3), kSkNone}, "Raises the user's attack."},
    {"Focus+", 3, 0, 300, 0, {skEntry(kSkActPlusAtk, -1, 30, 30, 3, 3), skEntry(kSkActPlusSpd, -1, 20, 20, 3, 3)}, "Raises the user's attack and speed."},
    {"Rally", 1, 3, 500, 0, {skEntry(kSkActPlusAtk, -1, 15, 15, 3, 3), kSkNone}, "Raises every ally's attack."},
    {"Shelter", 1, 3, 500, 0, {skEntry(kSkActPlusDef, -1, 15, 15, 3, 3), kSkNone}, "Raises every ally's defence."},
    {"Battle Cry", 1, 3, 500, 0, {skEntry(kSkActFieldEffectAdd, -1, 29, 29, 3, 3), kSkNone}, "Fills the battlefield with resolve."},
    {"Second Wind", 3, 0, 400, 0, {skEntry(kSkActHealHp, -1, 50, 50, 0, 0), skEntry(kSkActHealMp, -1, 20, 20, 0, 0)}, "Restores the user's HP and MP."},
    {"Support Attack", 0, 0, 0, 0, {skEntry(kSkActAssistAttack, -1, 50, 50, 0, 0), skEntry(kSkActAddParamAtk, -1, 5, 5, 0, 0)}, "Sometimes joins an ally's attack.<CR>Raises attack."},
    {"Rush Support", 0, 0, 0, 0, {skEntry(kSkActAssistAttack, -1, 50, 50, 0, 0), skEntry(kSkActAddParamHp, -1, 20, 20, 0, 0)}, "Sometimes joins an ally's attack.<CR>Raises maximum HP."},
    {"Cover", 0, 0, 0, 0, {skEntry(kSkActAssistGuard, -1, 30, 30, 0, 0), skEntry(kSkActAddParamDef, -1, 5, 5, 0, 0)}, "Sometimes guards an ally.<CR>Raises defence."},
    {"Shield Wall", 0, 0, 0, 0, {skEntry(kSkActAssistGuard, -1, 30, 30, 0, 0), skEntry(kSkActAddParamHp, -1, 20, 20, 0, 0)}, "Sometimes guards an ally.<CR>Raises maximum HP."},
    {"Twin Strike", 0, 0, 0, 0, {skEntry(kSkActAssistAttack, -1, 50, 50, 0, 0), skEntry(kSkActAddParamDef, -1, 5, 5, 0, 0)}, "Sometimes joins an ally's attack.<CR>Raises defence."},
    {"Follow Through", 0, 0, 0, 0, {skEntry(kSkActAssistAttack, -1, 50, 50, 0, 0), skEntry(kSkActAddParamSpd, -1, 5, 5, 0, 0)}, "Sometimes joins an ally's attack.<CR>Raises speed."},
    {"Might", 0, 0, 0, 0, {skEntry(kSkActAddParamAtk, -1, 5, 5, 0, 0), kSkNone}, "Raises attack."},
    {"Blessed Arms", 0, 0, 0, 0, {skEntry(kSkActAddAttribute, -1, 3, 3, 0, 0), kSkNone}, "Attacks carry a blessing."},
    {"Insight", 0, 0, 0, 0, {skEntry(kSkActAssistAttack, -1, 50, 50, 0, 0), skEntry(kSkActAddParamMp, -1, 10, 10, 0, 0)}, "Sometimes joins an ally's attack.<CR>Raises maximum MP."},
    {"Stamina", 0, 0, 0, 0, {skEntry(kSkActAssistAttack, -1, 50, 50, 0, 0), skEntry(kSkActAddParamLp, -1, 10, 10, 0, 0)}, "Sometimes joins an ally's attack.<CR>Raises maximum LP."},
    {"Fierce Blows", 0, 0, 0, 0, {skEntry(kSkActAssistAttack, -1, 100, 100, 0, 0), skEntry(kSkActDamageBonus, -1, 5, 5, 10, 10)}, "Often joins an ally's attack.<CR>Raises the damage dealt."},
    {"Keen Sense", 0, 0, 0, 0, {skEntry(kSkActAssistAttack, -1, 100, 100, 0, 0), skEntry(kSkActParamProportion, -1, 6, 6, 10, 10)}, "Often joins an ally's attack.<CR>Adds a share of base attack."},
    {"Veteran", 0, 0, 0, 0, {skEntry(kSkActAssistReduceDamage, -1, 20, 20, 0, 0), skEntry(kSkActLevelProportion, -1, 1, 1, 0, 0)}, "Softens the blows an ally takes.<CR>Stats grow with the level."},
    {"Counter Stance", 0, 0, 0, 0, {skEntry(kSkActAssistCounter, -1, 30, 30, 0, 0), skEntry(kSkActStunHeal, -1, 10, 10, 0, 0)}, "Sometimes strikes back."},
    {"Steady Footing", 0, 0, 0, 0, {skEntry(kSkActAssistGuard, -1, 30, 30, 0, 0), skEntry(kSkActStunResist, -1, 20, 20, 0, 0)}, "Sometimes guards an ally.<CR>Harder to break."},
    {"Quick Hands", 0, 0, 0, 0, {skEntry(kSkActAssistReduceDamage, -1, 20, 20, 0, 0), skEntry(kSkActReduceWtSkill, -1, 10, 10, 0, 0)}, "Softens the blows an ally takes.<CR>Skills cost less wait time."},
    {"Charge", 2, 4, 650, 200, {skEntry(kSkActDamageHp, 0, 180, 200, 0, 0), kSkNone}, "Charges through a line of enemies."},
    {"Guard Break", 2, 0, 550, 150, {skEntry(kSkActDamageHp, 0, 140, 150, 0, 0), skEntry(kSkActMinusDef, -1, 20, 20, 3, 3)}, "Strikes and breaks the guard."},
    {"Mending Light", 1, 0, 500, 0, {skEntry(kSkActCureRevive, -1, 30, 30, 0, 0), kSkNone}, "Revives a fallen ally."},
    {"Wild Field", 1, 3, 500, 0, {skEntry(kSkActFieldEffectAdd, -1, 22, 22, 3, 3), kSkNone}, "Sharpens the air for allies."},
    {"Final Blow", 2, 0, 700, 300, {skEntry(kSkActDamageHp, 0, 280, 300, 0, 0), kSkNone}, nullptr},
    {"Crushing Wave", 2, 3, 750, 250, {skEntry(kSkActDamageHp, 1, 200, 220, 0, 0), kSkNone}, nullptr},
    {"Flurry", 2, 0, 600, 180, {skEntry(kSkActDamageHp, 0, 60, 60, 0, 0), skEntry(kSkActDamageHp, 0, 60, 60, 0, 0)}, nullptr},
    {"Piercing Thrust", 2, 4, 600, 170, {skEntry(kSkActDamageHp, 0, 170, 170, 0, 0), kSkNone}, nullptr},
    {"Whirlwind", 2, 1, 650, 160, {skEntry(kSkActDamageHp, 0, 150, 160, 0, 0), kSkNone}, nullptr},
    {"Last Stand", 3, 0, 400, 0, {skEntry(kSkActPlusDef, -1, 40, 40, 3, 3), skEntry(kSkActPlusAtk, -1, 40, 40, 3, 3)}, nullptr},
};

// The first player character's two time-card skills (skill ids 34 and 35).
const SkillContentShape kSkillTimeCardShapes[2] = {
    {"Time Split", 1, 3, 500, 0, {skEntry(kSkActMultiTimeCard, -1, 227, 229, 1, 1), kSkNone}, "Splits time for the party."},
    {"Time Weave", 1, 3, 550, 0, {skEntry(kSkActMultiTimeCard, -1, 230, 232, 1, 1), kSkNone}, "Weaves time for the party."},
};

// The position in this table is the number a skill passes with kSkActFieldEffectAdd. Battle Cry's
// 29 is Guts and Wild Field's 22 is Sharp Air, counting from 0, so inserting or reordering rows
// changes what those skills and the monsters' Domain moves call up.
const FieldEffectRecord kSkillFieldEffects[kFieldEffects] = {
    {"Powerless", 0, 1, {1, 0}, {skEntry(205, -1, 0, 0, 3, 3), kSkNone}, 0, "Can't grow stronger!", "", -1},
    {"No Revive", 0, 1, {1, 0}, {skEntry(206, -1, 0, 0, 3, 3), kSkNone}, 0, "Can't be revived!", "", -1},
    {"No Heal", 0, 1, {1, 0}, {skEntry(207, -1, 0, 0, 3, 3), kSkNone}, 0, "Healing has no effect!", "", -1},
    {"Bloodlust", 0, 1, {1, 0}, {skEntry(202, -1, 10, 10, 3, 3), kSkNone}, 0, "Wounds keep deepening!", "", -1},
    {"Withering", 0, 1, {1, 0}, {skEntry(203, -1, 10, 10, 3, 3), kSkNone}, 0, "Strength keeps draining!", "", -1},
    {"Spring", 0, 1, {0, 0}, {skEntry(204, -1, 10, 10, 3, 3), kSkNone}, 0, "Healing keeps growing!", "", -1},
    {"Wild Domain", 0, 1, {0, 0}, {skEntry(201, 8, 20, 20, 3, 3), kSkNone}, 0, "Beasts grow stronger!", "", -1},
    {"Narrow Field", 0, 1, {1, 0}, {skEntry(300, -1, 1, 1, 3, 3), kSkNone}, 0, "Attacks reach less far!", "", -1},
    {"Burst Storm", 0, 1, {0, 0}, {skEntry(301, -1, 0, 0, 3, 3), kSkNone}, 0, "Bursts never end!", "", -1},
    {"Avenger", 0, 1, {0, 0}, {skEntry(302, -1, 20, 20, 3, 3), kSkNone}, 0, "The fallen are avenged!", "", -1},
    {"Absorbing Ground", 0, 1, {1, 0}, {skEntry(303, -1, 50, 50, 3, 3), kSkNone}, 0, "Healing is absorbed!", "", -1},
    {"Fire Field", 0, 1, {1, 0}, {skEntry(kSkActDamageHp, 4, 20, 20, 3, 3), kSkNone}, 0, "Flames burn everyone!", "", -1},
    {"Ice Field", 0, 1, {1, 0}, {skEntry(kSkActDamageHp, 5, 20, 20, 3, 3), kSkNone}, 0, "Frost bites everyone!", "", -1},
    {"Thunder Field", 0, 1, {1, 0}, {skEntry(kSkActDamageHp, 6, 20, 20, 3, 3), kSkNone}, 0, "Lightning strikes everyone!", "", -1},
    {"Poison Mist", 0, 1, {1, 0}, {skEntry(34, -1, 30, 30, 3, 3), kSkNone}, 0, "A poisonous mist spreads!", "", -1},
    {"Sleep Mist", 0, 1, {1, 0}, {skEntry(33, -1, 30, 30, 2, 2), kSkNone}, 0, "A drowsy mist spreads!", "", -1},
    {"Slow Mist", 0, 1, {1, 0}, {skEntry(35, -1, 30, 30, 3, 3), kSkNone}, 0, "Movements grow heavy!", "", -1},
    {"Curse Ground", 0, 1, {1, 0}, {skEntry(36, -1, 30, 30, 3, 3), kSkNone}, 0, "A curse hangs in the air!", "", -1},
    {"Dark Veil", 0, 1, {1, 0}, {skEntry(37, -1, 30, 30, 3, 3), kSkNone}, 0, "Darkness falls!", "", -1},
    {"Weakening Mist", 0, 1, {1, 0}, {skEntry(39, -1, 30, 30, 3, 3), kSkNone}, 0, "Strength fades!", "", -1},
    {"Sealing Mist", 0, 1, {1, 0}, {skEntry(41, -1, 30, 30, 3, 3), kSkNone}, 0, "Skills are sealed!", "", -1},
    {"Iron Wall", 0, 1, {0, 0}, {skEntry(kSkActPlusDef, -1, 20, 20, 3, 3), kSkNone}, 0, "Defences harden!", "", -1},
    {"Sharp Air", 0, 1, {0, 0}, {skEntry(kSkActPlusAtk, -1, 20, 20, 3, 3), kSkNone}, 0, "Attacks sharpen!", "", -1},
    {"Quick Wind", 0, 1, {0, 0}, {skEntry(kSkActPlusSpd, -1, 20, 20, 3, 3), kSkNone}, 0, "A quick wind blows!", "", -1},
    {"Heavy Air", 0, 1, {1, 0}, {skEntry(kSkActMinusAtk, -1, 20, 20, 3, 3), kSkNone}, 0, "Attacks grow dull!", "", -1},
    {"Brittle Air", 0, 1, {1, 0}, {skEntry(kSkActMinusDef, -1, 20, 20, 3, 3), kSkNone}, 0, "Defences crumble!", "", -1},
    {"Sluggish Air", 0, 1, {1, 0}, {skEntry(62, -1, 20, 20, 3, 3), kSkNone}, 0, "Everyone slows down!", "", -1},
    {"Healing Rain", 0, 1, {0, 0}, {skEntry(65, -1, 10, 10, 3, 3), kSkNone}, 0, "A gentle rain heals!", "", -1},
    {"Mana Rain", 0, 1, {0, 0}, {skEntry(289, -1, 5, 5, 3, 3), kSkNone}, 0, "Mana flows freely!", "", -1},
    {"Guts", 0, 1, {0, 0}, {skEntry(242, -1, 1, 1, 3, 3), kSkNone}, 0, "Nobody gives up!", "", -1},
    {"Fortune", 0, 1, {0, 0}, {skEntry(108, -1, 20, 20, 3, 3), kSkNone}, 0, "Treasure is near!", "", -1},
    {"Lucky Ground", 0, 1, {0, 0}, {skEntry(246, -1, 10, 10, 3, 3), kSkNone}, 0, "Luck is on your side!", "", -1},
    {"Chain Field", 0, 1, {0, 0}, {skEntry(256, -1, 1, 1, 3, 3), kSkNone}, 0, "Attacks chain together!", "", -1},
    {"Barrier", 0, 1, {0, 0}, {skEntry(92, -1, 30, 30, 3, 3), kSkNone}, 0, "A barrier rises!", "", -1},
    {"Mirror", 0, 1, {0, 0}, {skEntry(244, -1, 20, 20, 3, 3), kSkNone}, 0, "Damage is reflected!", "", -1},
    {"Sacrifice", 0, 1, {0, 1}, {skEntry(72, -1, 50, 50, 3, 3), skEntry(kSkActConsumeHp, -1, 10, 10, 0, 0)}, 0, "Power at the cost of life!", "", -1},
};
// clang-format on

// The monsters' eight kinds of move, in the order they cycle.
const char* const kSkillMonsterKinds[8] = {"Claw", "Bolt", "Blast",  "Sting",
                                           "Mend", "Roar", "Domain", "Hide"};

// Families of the common script names, with their sizes (388 in all).
struct SkillContentScriptFamily {
    const char* stem;
    // Members are numbered from 1 to count, so a count of 12 ends at _12.
    std::int32_t count;
};
// Order and sizes fix the index of each name: the craft bombs take 0 to 39, so fire starts at 40,
// magic at 270 and breath at 300. buildTexts and buildFollowUps pick names by such indexes, so a
// family that grows or moves gives other skills its scripts.
const SkillContentScriptFamily kSkillScriptFamilies[] = {
    {"ITEM_AT_CRAFT_BOMB", 40}, {"ITEM_AT_FIRE", 30}, {"ITEM_AT_ICE", 30},  {"ITEM_AT_THUNDER", 30},
    {"ITEM_AT_WIND", 20},       {"ITEM_HEAL", 30},    {"ITEM_SUPPORT", 30}, {"ITEM_CURE", 20},
    {"MON_ATTACK", 40},         {"MON_MAGIC", 30},    {"MON_BREATH", 20},   {"MON_STATUS", 20},
    {"FIELD_EFFECT", 36},       {"BURST", 12},
};

// The names the battle starts by index; the families fill every other index.
struct SkillContentFixedScript {
    // Used as a direct index into scriptNames, so it must be from 0 to kSkillScriptNames - 1.
    std::int32_t index;
    const char* name;
};
// Indexes 46 to 49 fall inside the fire family and replace its names 07 to 10. Index 387 replaces
// the last family name, BURST_12. The names are literals and outlive the store, so they do not go
// through keep.
const SkillContentFixedScript kSkillFixedScripts[] = {
    {46, "SKILL_COMMON_SYSTEM_BATTLE_START_01_A"},    {47, "SKILL_COMMON_SYSTEM_BATTLE_START_01_B"},
    {48, "SKILL_COMMON_SYSTEM_BATTLE_START_02_A"},    {49, "SKILL_COMMON_SYSTEM_BATTLE_START_03_A"},
    {215, "SKILL_COMMON_SYSTEM_GOHOME_RUN"},          {218, "SKILL_COMMON_SYSTEM_ESCAPE"},
    {220, "SKILL_COMMON_SYSTEM_ANNIHILATED"},         {221, "SKILL_COMMON_SYSTEM_GOHOME_RUN_01"},
    {387, "SKILL_COMMON_SYSTEM_CHAIN_ATTACK_P3_CAM"},
};

// Lets buildFollowUps step over indexes whose family name was replaced, so that no attack item is
// given a battle system script.
bool skillContentFixedScript(std::int32_t index) {
    for (const SkillContentFixedScript& fixed : kSkillFixedScripts)
        if (fixed.index == index) return true;
    return false;
}

// Owns everything the public view points to. The view holds addresses of this object's own arrays,
// so a store must stay where it was built: a copy's view would still point into the original.
struct SkillContentStore {
    // A deque, because adding at its end leaves the existing strings in place. In a vector, growth
    // could move short strings together with their characters and break pointers already handed
    // out by keep.
    std::deque<std::string> texts;
    std::array<SkillRecord, kSkills> skills{};
    // One name per skill id, from which buildTexts forms script paths. The view does not expose
    // it.
    std::array<const char*, kSkills> tags{};
    std::array<FieldEffectRecord, kFieldEffects> fieldEffects{};
    // One row more than kSkillFollowUpRows; the rows left over after the real ones get key -1.
    std::array<SkillFollowUp, kSkillFollowUpRows + 1> followUps{};
    std::array<const char*, kSkillScriptNames> scriptNames{};
    SkillContentView view{};

    SkillContentStore();
    // Copies the text, so callers can reuse one local buffer for the next name. The returned
    // pointer lasts as long as the store.
    const char* keep(const char* text) {
        texts.emplace_back(text);
        return texts.back().c_str();
    }
    void buildScriptNames();
    void buildSkills();
    void buildTexts();
    void buildFollowUps();
};

// Builds a complete record except for description and script, which buildTexts fills in later. The
// name pointers refer to the literals in the shape table, so nothing is copied into texts.
SkillRecord skillContentFromShape(const SkillContentShape& shape, std::int32_t seId) {
    SkillRecord r{};
    r.name = shape.name;
    r.label = shape.name;
    r.type = shape.type;
    // This flag marks passives; skillContentMonster sets it by the same rule.
    r.reserved = shape.type == 0 ? 1 : 0;
    r.waitTime = shape.waitTime;
    r.actionValue = shape.actionValue;
    r.range = shape.range;
    // Passives are never performed, so they get -1 whatever sound id the caller passes.
    r.seId = shape.type == 0 ? -1 : seId;
    // Sweeping Blow, type 2 with range 1, gets 1; Power Strike with range 0 gets 0, and so does a
    // passive.
    r.summaryFlag = shape.type != 0 && shape.range != 0 ? 1 : 0;
    r.systemSkill = 0;
    r.effects[0] = shape.effects[0];
    r.effects[1] = shape.effects[1];
    // Empty strings rather than null, so a skill that gets no text in buildTexts still has a
    // readable pointer.
    r.description = "";
    r.script = "";
    return r;
}

// Makes monster move j, counted from 0, without its name. The remainder by 8 picks the kind and
// the quotient the round, which sets the strength. For j = 10 the kind is 2 and the round 1: a
// blast of power 65, range 2, sound 202, wait time 420 and summary flag 1.
SkillRecord skillContentMonster(std::int32_t j) {
    const std::int32_t kind = j % 8;
    const std::int32_t round = j / 8;
    SkillRecord r{};
    r.reserved = 0;
    r.range = 0;
    r.seId = 200 + kind;
    r.effects[0] = kSkNone;
    r.effects[1] = kSkNone;
    r.description = "";
    r.script = "";
    // Grows by 5 every eight moves, from 60 in round 0 to 265 in round 41, the last one the
    // monster rows reach.
    const std::int32_t power = 60 + 5 * round;
    switch (kind) {
        case 0:
            r.type = 2;
            r.effects[0] = skEntry(kSkActDamageHp, 0, power, power, 0, 0);
            break;
        case 1:
            r.type = 2;
            // The attribute cycles through 4, 5 and 6, the ones the fire, ice and thunder fields
            // use; round 4 gives 5.
            r.effects[0] = skEntry(kSkActDamageHp, 4 + round % 3, power, power + 20, 0, 0);
            break;
        case 2:
            r.type = 2;
            r.range = 2;
            r.effects[0] = skEntry(kSkActDamageHp, 1, power, power, 0, 0);
            break;
        case 3:
            r.type = 2;
            // The remainder keeps the action within 33 to 41: round 8 gives 41 and round 9 starts
            // again at 33.
            r.effects[0] = skEntry(kSkActBadFirst + round % 9, -1, 30, 30, 3, 3);
            break;
        case 4:
            r.type = 1;
            r.effects[0] = skEntry(kSkActHealHp, -1, power, power, 0, 0);
            break;
        case 5:
            r.type = 3;
            r.effects[0] = skEntry(kSkActPlusAtk, -1, 20, 20, 3, 3);
            break;
        case 6:
            r.type = 1;
            r.range = 3;
            // Each round calls up the next row of the field effect table; the remainder keeps the
            // number inside it.
            r.effects[0] = skEntry(kSkActFieldEffectAdd, -1, round % kFieldEffects,
                                   round % kFieldEffects, 3, 3);
            break;
        default:
            r.type = 0;
            r.seId = -1;
            r.reserved = 1;
            r.effects[0] = skEntry(kSkActAutoResistFirst + round % 10, -1, 50, 50, 0, 0);
            // The attack gain is the round itself, so the first passive, in round 0, adds 0.
            r.effects[1] = skEntry(kSkActAddParamAtk, -1, round, round, 0, 0);
            break;
    }
    // These lines follow the switch because they depend on the type and range it sets. Wait times
    // run from 400 for kind 0 to 460 for kind 6.
    r.waitTime = r.type == 0 ? 0 : 400 + 10 * kind;
    // Kind 3 has the attack type but deals no damage, so it is left out and keeps 0.
    r.actionValue = r.type == 2 && kind != 3 ? power : 0;
    r.summaryFlag = r.type != 0 && r.range != 0 ? 1 : 0;
    return r;
}

SkillContentStore::SkillContentStore() {
    // The order matters. Script names and skill types and tags must exist before buildTexts reads
    // them, and buildFollowUps reads the scripts buildTexts stored. buildSkills assigns whole
    // records, so running it after buildTexts would wipe the texts.
    buildScriptNames();
    buildSkills();
    buildTexts();
    buildFollowUps();
    for (std::int32_t f = 0; f < kFieldEffects; ++f)
        fieldEffects[static_cast<std::size_t>(f)] = kSkillFieldEffects[f];
    // The arrays are members of fixed size, so these addresses hold for the life of the store.
    view = {skills.data(), fieldEffects.data(), followUps.data(), scriptNames.data()};
}

// Fills the list in three passes: the families in order, empty strings for indexes they do not
// reach, then the fixed names over whatever stands at their index.
void SkillContentStore::buildScriptNames() {
    std::size_t i = 0;
    char text[64];
    for (const SkillContentScriptFamily& family : kSkillScriptFamilies) {
        // The second condition stops the families at the end of the array when their sizes add up
        // to more than it holds.
        for (std::int32_t n = 1; n <= family.count && i < scriptNames.size(); ++n) {
            std::snprintf(text, sizeof text, "SKILL_COMMON_%s_%02d", family.stem, n);
            // The index moves on with every name, so ITEM_AT_FIRE_01 lands at 40, right after the
            // forty craft bombs.
            scriptNames[i++] = keep(text);
        }
    }
    while (i < scriptNames.size()) scriptNames[i++] = "";
    // A fixed name takes its index from the family member that would stand there.
    for (const SkillContentFixedScript& fixed : kSkillFixedScripts)
        scriptNames[static_cast<std::size_t>(fixed.index)] = fixed.name;
}

// Fills records and tags for all ids in ascending blocks: the two common attacks, the members,
// then the monster, system and spare rows. The tag buffer is shared, so each tag goes through keep
// before the next one is printed.
void SkillContentStore::buildSkills() {
    char text[64];
    SkillRecord& partyAttack = skills[0];
    partyAttack = skillContentFromShape(kSkillPartyShapes[0], 100);
    partyAttack.label = "Normal Attack";
    tags[0] = "SKILL_ATTACK_PT";
    SkillRecord& enemyAttack = skills[1];
    // The same shape as the party's attack, but with sound id 200, which the monsters' first kind
    // of move also uses.
    enemyAttack = skillContentFromShape(kSkillPartyShapes[0], 200);
    enemyAttack.label = "Normal Attack (Enemy)";
    tags[1] = "SKILL_ATTACK_ENEMY";

    for (std::int32_t m = 0; m < kSkillContentMembers; ++m) {
        for (std::int32_t j = 0; j < kSkillContentPerMember; ++j) {
            // Members lie one after another: member 1's basic attack is 2 + 1 * 40 + 0 = 42.
            const std::int32_t s = 2 + m * kSkillContentPerMember + j;
            // Positions 32 and 33 of member 0 are ids 34 and 35. The other members keep Mending
            // Light and Wild Field there. buildTexts repeats this test and must agree with it, or
            // the descriptions would belong to other skills.
            const bool timeCard = m == 0 && (j == 32 || j == 33);
            const SkillContentShape& shape =
                timeCard ? kSkillTimeCardShapes[j - 32] : kSkillPartyShapes[j];
            SkillRecord& r = skills[static_cast<std::size_t>(s)];
            // The sound id depends on the position alone, so all members share it: 100 for the
            // basic attack, 130 for Charge.
            r = skillContentFromShape(shape, 100 + j);
            if (j == 0) r.label = "Normal Attack";
            std::snprintf(text, sizeof text, "SKILL_PC%02d_%02d", m, j + 1);
            tags[static_cast<std::size_t>(s)] = keep(text);
        }
    }

    for (std::int32_t s = kSkillContentFirstMonster; s < kSkills; ++s) {
        const std::int32_t j = s - kSkillContentFirstMonster;
        SkillRecord& r = skills[static_cast<std::size_t>(s)];
        // Numbered from the first monster row across all remaining rows, so the first system
        // skill, id 692, is tagged SKILL_MON_331.
        std::snprintf(text, sizeof text, "SKILL_MON_%03d", j + 1);
        tags[static_cast<std::size_t>(s)] = keep(text);
        // Tested before the system range, because these ids also pass the next test and would
        // otherwise become Item Blast rows.
        if (s >= kSkillContentFirstUnnamed) {
            // Spare rows: no name, no move.
            r = SkillRecord{"", "", 3, 0, 0, 0, 0, -1, 0, 0, {kSkNone, kSkNone}, "", ""};
            continue;
        }
        if (s >= kSkillContentFirstSystem) {
            // Counts system skills from 0 and drives their values: n = 4 gives sound 304,
            // attribute 5 and damage from 120 to 140.
            const std::int32_t n = s - kSkillContentFirstSystem;
            r = SkillRecord{
                nullptr,
                nullptr,
                2,
                0,
                0,
                120,
                2,
                300 + n % 10,
                1,
                1,
                {skEntry(kSkActDamageHp, 4 + n % 3, 100 + 5 * n, 120 + 5 * n, 0, 0), kSkNone},
                "",
                ""};
            std::snprintf(text, sizeof text, "Item Blast %02d", n + 1);
            // The record starts with null names because the text has to be printed and kept first;
            // the label shares the same kept string.
            r.name = keep(text);
            r.label = r.name;
            continue;
        }
        r = skillContentMonster(j);
        // The number is the round plus one, so j = 10 becomes Blast 02 and the last monster row, j
        // = 329, becomes Bolt 42.
        std::snprintf(text, sizeof text, "%s %02d", kSkillMonsterKinds[j % 8], j / 8 + 1);
        r.name = keep(text);
        // Claw moves are the monsters' basic attack and share the label of skill 1; the other
        // kinds show their own name.
        r.label = j % 8 == 0 ? "Normal Attack (Enemy)" : r.name;
    }
}

// Descriptions go to the party's skills, position by position over the nine members, until
// their number is reached; scripts to every move that is not a passive, the party's first,
// then the system skills, then the monsters' in id order.
void SkillContentStore::buildTexts() {
    char text[96];
    std::int32_t described = 0;
    skills[0].description = kSkillPartyShapes[0].description;
    skills[1].description = "An enemy's plain attack.";
    // The two common attacks above already count towards the limit.
    described = 2;
    // The position is the outer loop, so a limit reached early costs the late positions their
    // text, rather than leaving the last members without any.
    for (std::int32_t j = 0; j < kSkillContentPerMember; ++j) {
        for (std::int32_t m = 0; m < kSkillContentMembers; ++m) {
            const std::int32_t s = 2 + m * kSkillContentPerMember + j;
            const bool timeCard = m == 0 && (j == 32 || j == 33);
            const char* d = timeCard ? kSkillTimeCardShapes[j - 32].description
                                     : kSkillPartyShapes[j].description;
            // A shape without a description is passed over and does not use up the limit.
            // Positions 34 to 39 have none, so at most 34 * 9 + 2 = 308 skills are described here.
            if (d == nullptr || described >= kSkillContentDescribed) continue;
            skills[static_cast<std::size_t>(s)].description = d;
            ++described;
        }
    }

    std::int32_t scripted = 0;
    // Turns a name into a script path, so tag SKILL_PC00_01 becomes skill/SKILL_PC00_01.ebd. Once
    // the limit is reached it does nothing, and later skills keep their empty script.
    const auto giveScript = [&](std::int32_t s, const char* name) {
        if (scripted >= kSkillContentScripted) return;
        std::snprintf(text, sizeof text, "skill/%s.ebd", name);
        skills[static_cast<std::size_t>(s)].script = keep(text);
        ++scripted;
    };
    // Covers the common attacks and all members. Sixteen of each member's forty skills are
    // passives, so this uses 2 + 9 * 24 = 218 of the limit.
    for (std::int32_t s = 0; s < kSkillContentFirstMonster; ++s) {
        if (skills[static_cast<std::size_t>(s)].type != 0)
            giveScript(s, tags[static_cast<std::size_t>(s)]);
    }
    // System skills take common script names instead of their tags: 692 to 722 map to indexes 0 to
    // 30, all craft bombs. The loop ends before the spare rows, whose type 3 would otherwise pass
    // for a move.
    for (std::int32_t s = kSkillContentFirstSystem; s < kSkillContentFirstUnnamed; ++s)
        giveScript(s, scriptNames[static_cast<std::size_t>(s - kSkillContentFirstSystem)]);
    // The monsters come last, so they are the ones left without a script, from the highest ids
    // down, when the limit is too small for all.
    for (std::int32_t s = kSkillContentFirstMonster; s < kSkillContentFirstSystem; ++s) {
        if (skills[static_cast<std::size_t>(s)].type != 0)
            giveScript(s, tags[static_cast<std::size_t>(s)]);
    }
}

// Twenty attack items, then pairs of skills whose move continues in a second one: each
// member's attack and follow-up attack, and eight monster blasts followed by their bolts.
void SkillContentStore::buildFollowUps() {
    char first[96];
    char second[96];
    std::size_t row = 0;
    // Appends one row and stores the two script pointers as given, so they must be literals or
    // kept strings. It does not check for room: the 20 + 18 + 16 = 54 rows added below have to fit
    // in followUps.
    const auto add = [&](std::uint8_t forSkill, std::int32_t key, const char* script,
                         const char* follow) {
        // Taken before row advances, so the four numbers depend on the row's own position: row 4
        // gets 1, 34, 0 and 198, row 5 gets 2, 35, 0 and -1.
        const std::int32_t i = static_cast<std::int32_t>(row);
        followUps[row++] = SkillFollowUp{
            forSkill, key, script, follow, {i % 3, 30 + i, 0, i % 2 == 0 ? 194 + i % 34 : -1}};
    };
    // The attack items' scripts from index 40 on, past the battle's own names.
    std::int32_t next = 40;
    // Items 0 to 5 take names 40 to 45; item 6 finds 46 to 49 fixed and moves on to 50, so the
    // last item takes 63. The keys rise by 5, from 143 to 238.
    for (std::int32_t i = 0; i < kSkillContentItemFollowUps; ++i, ++next) {
        while (skillContentFixedScript(next)) ++next;
        std::snprintf(first, sizeof first, "skill/%s.ebd",
                      scriptNames[static_cast<std::size_t>(next)]);
        add(0, 143 + 5 * i, keep(first), "");
    }
    for (std::int32_t m = 0; m < kSkillContentMembers; ++m) {
        const std::int32_t attack = 2 + m * kSkillContentPerMember;
        // Reuses the script pointer stored in the skill, so both tables name the same file; this
        // is why buildTexts must have run.
        add(1, attack, skills[static_cast<std::size_t>(attack)].script, "");
        // The second half of the pair: the script goes in the follow column and the first one
        // stays empty, the reverse of the attack's row.
        add(1, attack + 1, "", skills[static_cast<std::size_t>(attack + 1)].script);
    }
    for (std::int32_t k = 0; k < 8; ++k) {
        // Kind 2 of round k, so the blast for k = 0 is id 364 and its bolt, kind 1, is the id just
        // before it.
        const std::int32_t blast = kSkillContentFirstMonster + 8 * k + 2;
        std::snprintf(first, sizeof first, "skill/%s.ebd",
                      scriptNames[static_cast<std::size_t>(308 + k)]);
        std::snprintf(second, sizeof second, "skill/%s.ebd",
                      scriptNames[static_cast<std::size_t>(288 + k)]);
        // Names 308 to 315 are MON_BREATH_09 to 16, and 288 to 295 for the bolts are MON_MAGIC_19
        // to 26. These rows use common scripts, not the tag-based scripts of the two skills.
        add(1, blast, keep(first), "");
        add(1, blast - 1, "", keep(second));
    }
    while (row < followUps.size()) followUps[row++] = SkillFollowUp{0, -1, "", "", {0, 0, 0, -1}};
}

}  // namespace

namespace {
// Serialises building and releasing; a reader that finds the store already built does not take it.
std::mutex g_skillContentLock;
// Null until the first use and again after a release.
std::atomic<const SkillContentStore*> g_skillContent{nullptr};
}  // namespace

// Builds the store on first use and returns the same view until it is released. Callers may hold
// the reference and the pointers in it only until then.
const SkillContentView& skillContent() {
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished tables.
    if (const SkillContentStore* store = g_skillContent.load(std::memory_order_acquire))
        return store->view;
    std::lock_guard<std::mutex> guard(g_skillContentLock);
    // Checked again because another thread may have built the store while this one waited. The
    // lock already orders the two, so a relaxed load is enough.
    const SkillContentStore* store = g_skillContent.load(std::memory_order_relaxed);
    if (store == nullptr) {
        // Published only after the constructor returns. If it throws, the pointer stays null and
        // the next call tries again.
        store = new SkillContentStore();
        g_skillContent.store(store, std::memory_order_release);
    }
    return store->view;
}

// Frees the tables and all kept strings. Every reader must be done with them first, since the lock
// does not hold back a thread already using the view. A later skillContent call builds a new store
// at new addresses.
void releaseSkillContent() {
    std::lock_guard<std::mutex> guard(g_skillContentLock);
    // The pointer is cleared before the store is destroyed. With nothing built, or on a second
    // call, it deletes null, which does nothing.
    delete g_skillContent.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace vantor
