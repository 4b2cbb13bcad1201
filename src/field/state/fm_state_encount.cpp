// The encounter state: the wand test and its pause, the battle hand-over, the result applied to
// the field, and the instant win's vanish, drops and clock.
#include "field/state/fm_state_encount.h"

#include <cmath>
#include <string>

#include "app/framework/battle_request.h"
#include "app/memory/memory_allocator.h"
#include "app/memory/random.h"
#include "app/modes/core/util_mode.h"
#include "data/party/monster_data.h"
#include "data/party/party_member.h"
#include "data/party/party_roster.h"
#include "event/chara/chara.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/collect_level.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_infomation.h"
#include "field/script/fm_brain.h"
#include "field/script/script_core.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"

namespace fm_state_encount {

// Carries one enemy contact from the hit to its end through a seven-step sequencer. The wand step
// chooses between a real battle and an instant win. A battle goes on to its result, an instant win
// to the vanish, the pickups and the clock, and both meet in the after-victory step while m_goOn
// holds. Most effects on the game outside go through a replaceable link object, and the destructor
// does the clean-up shared by all ways out.
constexpr std::int32_t kFadeWhiteIn = 1;
constexpr std::int32_t kStopEventFlag = 8;
constexpr std::int32_t kClockReason = 1;
constexpr std::int32_t kAliasFirst = 421;
constexpr std::int32_t kAliasLast = 430;
constexpr std::int32_t kDropColumns = 3;
constexpr std::size_t kDropReserve = 32;
// The vanish effect's commands, addressed to the wand alias, and the list's end.
constexpr std::int32_t kVanishCommands[] = {0x73000026, 0x73000005, 0x73000010, 0x73000011,
                                            0x73000023};
constexpr std::int32_t kEncountCommandEnd = 0x7f000000;

FMEncountLink g_defaultEncountLink;
FMEncountLink* g_encountLink = &g_defaultEncountLink;

}  // namespace fm_state_encount

using namespace fm_state_encount;

// ---- The default link ------------------------------------------------------------------------

FMEncountLink& fmEncountLink() { return *g_encountLink; }
// Null puts the default link back, so the pointer is never null and fmEncountLink can dereference
// it unchecked. The link is not owned and has to live for as long as it is set.
void setFMEncountLink(FMEncountLink* link) { g_encountLink = link != nullptr ? link : &g_defaultEncountLink; }

// Integer average of the roster's levels: 10, 11 and 13 give 34 / 3 = 11. An empty roster gives
// -1, which makes enterWand skip the instant-win test.
std::int32_t FMEncountLink::averagePartyLevel() {
    std::vector<vantor::PartyMember*> members;
    vantor::collectRosterMembers(members);
    if (members.empty()) return -1;
    std::int32_t sum = 0;
    for (const vantor::PartyMember* member : members) sum += member->level;
    return sum / static_cast<std::int32_t>(members.size());
}

std::int32_t FMEncountLink::monsterLevel(std::int32_t monster) {
    return vantor::MonsterDataManager::monsterStat(monster, 0);
}

std::int32_t FMEncountLink::playerActionState() {
    // 1 while the wand swings.
    const FMPlayer* player = FMPlayer::instance();
    // A missing player or brain also gives 0, so the wand test then fails.
    return player != nullptr && player->brain != nullptr && player->brain->isSwinging() ? 1 : 0;
}

float FMEncountLink::playerFacing() {
    const FMPlayer* player = FMPlayer::instance();
    // The yaw is in radians and the result in degrees; without a player it is 0.
    return player != nullptr ? player->yaw() * 180.0f / 3.14159265f : 0.0f;
}

void FMEncountLink::callScript2(const std::string& name, std::int32_t a, std::int32_t b) {
    if (nspSQ::ScriptCore* scripts = nspSQ::ScriptCore::instance())
        static_cast<void>(scripts->callFunction2(name, a, b));
}

void FMEncountLink::reportWandHit() {
    AchievementEvent event;
    event.setFirstAttack();
    AchievementManager::instance().dispatchEvent(event);
}

void FMEncountLink::reportAllEnemiesGone() {
    AchievementEvent event;
    event.setAllSymbolsDefeated();
    AchievementManager::instance().dispatchEvent(event);
}

EventStartParam FMEncountLink::checkTrigger(Trigger trigger, std::int32_t encounterId) {
    switch (trigger) {
        case Trigger::kBattleLose:
            return checkEventTriggerBattleLose(encounterId, false);
        case Trigger::kBattleDraw:
            return checkEventTriggerBattleDraw(encounterId, false);
        case Trigger::kEnemyKill:
            return checkEventTriggerEnemyKill(encounterId, false);
        // This check takes no encounter id, so the argument is ignored for it.
        case Trigger::kFieldEnemy:
            return checkEventTriggerFieldEnemy(false);
    }
    return {};
}

// The leading colons are needed: without them the name would find this member function instead of
// the global one.
void FMEncountLink::advanceClock(std::int32_t hours) { ::advanceClock(0, hours, 0, kClockReason); }

void FMEncountLink::startBattleGrace(float seconds) {
    if (FMPlayer* player = FMPlayer::instance()) player->startBattleGrace(seconds);
    fieldTrace("field player battle grace " + std::to_string(seconds));
}

// The result pointer is passed on as it is. The state gives the address of its own m_result, so it
// has to stay on the stack until the battle has closed.
void FMEncountLink::requestBattle(void* encounter, BtlReturn* result) {
    FieldModeRequest request;
    request.type = 1;
    request.layer = 0;
    request.form = FieldModeRequest::kSetBattle;
    request.encounter = encounter;
    request.battleReturn = result;
    request.battleFlags[0] = request.battleFlags[1] = request.battleFlags[2] = true;
    request.ownGroup = true;  // the field waits below it, neither updated nor drawn
    openFieldScreen(request);
    fieldTrace("field sound 79");
}

void FMEncountLink::countDefeatedMonster(std::int32_t monster) {
    fieldTrace("field quest board defeated " + std::to_string(monster));
}

void FMEncountLink::addBattleGatherPoint(std::int32_t map) {
    fieldTrace("field gimmick battle gather point " + std::to_string(map));
}

void FMEncountLink::dropItemBag(const std::vector<vantor::ItemInstance>& items, const Vector4& at,
                                float facing) {
    fieldTrace("field gimmick item bag " + std::to_string(items.size()) + " at " +
               std::to_string(at.x) + " " + std::to_string(at.z) + " facing " +
               std::to_string(facing));
}

void FMEncountLink::takeObtainedItems(std::vector<vantor::ItemInstance>& /*out*/) {}

void FMEncountLink::runEventCommands(const std::vector<std::int32_t>& commands) {
    fieldModeLink().executeCommand(commands);
}

bool FMEncountLink::enemyCommandsPending(std::int32_t alias, std::int32_t key) {
    FMCharacterCore* characters = FMCharacterCore::instance();
    FMICharacter* enemy = characters != nullptr ? characters->findCharacter(alias, key) : nullptr;
    // A missing enemy counts as not pending. Otherwise the vanish step would wait forever for a
    // character that is already gone.
    return enemy != nullptr && enemy->eventExec().queue.state == 1;
}

void FMEncountLink::resetEnemyAfterBattle(std::int32_t alias) {
    fieldTrace("field enemy reset after battle " + std::to_string(alias));
}

void FMEncountLink::removeEnemy(std::int32_t key) {
    if (FMCharacterCore* characters = FMCharacterCore::instance())
        static_cast<void>(characters->removeEnemySymbol(key, 2));
}

bool FMEncountLink::mapEnemiesAllGone() {
    const FMCharacterCore* characters = FMCharacterCore::instance();
    if (characters == nullptr) return false;
    const auto found = characters->enemyStates.find(getCurrentFieldMapId());
    // A map with no recorded symbols is not "all gone": it gives false, so a map that never had
    // enemies cannot count as cleared.
    if (found == characters->enemyStates.end() || found->second.empty()) return false;
    for (const auto& [symbol, state] : found->second) {
        // A single symbol in state 1 is enough for false; with states 2 and 1 the map still has an
        // enemy, with 2 and 2 it has none.
        if (state == 1) return false;
    }
    return true;
}

void FMEncountLink::setBrainsPaused(bool on) {
    if (FMCharacterCore* characters = FMCharacterCore::instance()) characters->setBrainsPaused(on);
}

void FMEncountLink::clearLoadingRequest() { fieldTrace("field now-loading request cleared"); }

void FMEncountLink::evaluateRecipeIdeas() { static_cast<void>(::evaluateRecipeIdeas()); }

std::int32_t FMEncountLink::collectLevel() {
    const FMCollectLevelManager* level = FMCollectLevelManager::instance();
    return level != nullptr ? level->level() : 0;
}

void FMEncountLink::addBattleProgress() {
    if (FMCollectLevelManager* level = FMCollectLevelManager::instance()) level->addPoints(1.0f);
}

std::int32_t FMEncountLink::stage() { return 0; }
// The battle field the current map's row names (-1 keeps the encounter's own).
std::int32_t FMEncountLink::battleField() {
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapInfoRow* row = table != nullptr ? table->getMapInfo(getCurrentFieldMapId()) : nullptr;
    return row != nullptr ? row->battleStage : -1;
}
std::int32_t FMEncountLink::areaKind() { return 0; }

void FMEncountLink::refreshMinimap() {}

// ---- The state -------------------------------------------------------------------------------

FMStateEncount::FMStateEncount(std::int32_t alias, std::int32_t replacementAlias, std::int32_t key,
                               std::int32_t encounterRow, std::int32_t firstStrike,
                               std::int32_t noWandWin)
    : FMIState("FMStateEncount"),
      m_alias(alias),
      m_replacementAlias(replacementAlias),
      m_key(key),
      m_row(encounterRow),
      m_firstStrike(firstStrike),
      m_noWandWin(noWandWin) {
    m_drops.reserve(kDropReserve);
    // The heap is kept in m_heap for the destructor. If no sequencer could be made, the steps are
    // not added and begin does not start one.
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateEncount>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &FMStateEncount::drawWorld;
    // The order of these calls gives the step ids: 0 wand, 1 battle, 2 result, 3 after victory, 4
    // collect, 5 after the instant win, 6 vanish. Moving a line would make changeStep enter a
    // different step.
    m_mode->addStep(&FMStateEncount::enterWand, &FMStateEncount::updateWand, nullptr);
    m_mode->addStep(&FMStateEncount::enterBattle, &FMStateEncount::updateBattle, nullptr);
    m_mode->addStep(&FMStateEncount::enterResult, &FMStateEncount::updateResult, nullptr);
    m_mode->addStep(&FMStateEncount::enterAfterVictory, &FMStateEncount::updateAfterVictory,
                    nullptr);
    m_mode->addStep(&FMStateEncount::enterCollect, &FMStateEncount::updateCollect, nullptr);
    m_mode->addStep(&FMStateEncount::enterAfterInstantWin, &FMStateEncount::updateAfterInstantWin,
                    nullptr);
    m_mode->addStep(&FMStateEncount::enterVanish, &FMStateEncount::updateVanish, nullptr);
}

FMStateEncount::~FMStateEncount() {
    FMEncountLink& link = fmEncountLink();
    // Escape, defeat and draw clear m_goOn, which keeps them from reporting the map as emptied
    // even when no enemy is left.
    if (m_goOn && link.mapEnemiesAllGone()) link.reportAllEnemiesGone();
    // Lifts the pause set by enterVanish. Done here, it is lifted whichever way the state ends.
    link.setBrainsPaused(false);
    link.clearLoadingRequest();
    link.evaluateRecipeIdeas();
    // Once the encounter has been handed to the battle, this state no longer releases it; only one
    // that never got that far is given back here.
    if (m_encounter != nullptr && !m_encounterHandedOver)
        eventBattleServices().releaseEncounter(m_encounter);
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateEncount::begin() {
    stateType = FMStateCore::kTypeEncount;
    fieldTrace("field encounter " + std::to_string(m_alias) + " chara " +
               std::to_string(m_replacementAlias) + " symbol " + std::to_string(m_key) + " row " +
               std::to_string(m_row) + " first " + std::to_string(m_firstStrike) + " no-wand-win " +
               std::to_string(m_noWandWin));
    // Sampled once, ahead of the first step, because enterWand and enterResult both depend on it.
    // An event started later by this state does not change the answer.
    m_duringEvent = fieldHasCurrentEventId();
    if (m_mode != nullptr) m_mode->changeStep(kWand);
}

bool FMStateEncount::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateEncount::draw() { return drawSteps(m_mode); }

std::int32_t FMStateEncount::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateEncount::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

std::int32_t FMStateEncount::encounterId() const {
    // With an encounter created this is its first entry word, otherwise the table row. An instant
    // win creates none, so its triggers are checked with the row.
    return m_encounter != nullptr ? m_entryWord : m_row;
}

// Publishes the flags of m_result as those of the last battle. On an instant win no battle has
// written m_result, so its initial values replace the flags of an earlier battle.
void FMStateEncount::copyFlags() const {
    std::string line = "field battle flags";
    for (std::int32_t i = 0; i < kLastBattleFlagCount; ++i) {
        setLastBattleFlagOfIndex(i, m_result.flags[i] != 0);
        line += " " + std::to_string(m_result.flags[i]);
    }
    fieldTrace(line);
}

// ---- 0: the wand hit -------------------------------------------------------------------------

void FMStateEncount::enterWand() {
    FMEncountLink& link = fmEncountLink();
    bool strikeLater = false;
    EventBattleServices::EncounterMonsters monsters;
    // An unknown row leaves the monster count at 0. The test below then stops at its first
    // condition, ahead of the division by that count.
    const bool rowKnown = eventBattleServices().encounterMonsters(m_row, monsters);
    std::int32_t monsterSum = 0;
    std::int32_t monsterCount = 0;
    for (int i = 0; rowKnown && i < 3; ++i) {
        // A negative id is an empty slot and must not enter the average.
        if (monsters.ids[i] < 0) continue;
        monsterSum += link.monsterLevel(monsters.ids[i]);
        ++monsterCount;
    }
    // The party average is compared with the monsters' average, both in whole numbers. A party at
    // 20 against monsters at 5 and 8 gives 13 / 2 = 6 and a gap of 14, which has to reach
    // kLevelGap.
    const std::int32_t partyLevel = link.averagePartyLevel();
    // A row without monsters or a party without members present skips the test.
    if (monsterCount > 0 && partyLevel >= 0 && !m_duringEvent && m_noWandWin == 0 &&
        link.playerActionState() == 1 && partyLevel - monsterSum / monsterCount >= kLevelGap) {
        // Even a strong enough party wins at once only with the first strike and an alias outside
        // 421 to 430, both ends included. Failing that, the swing still earns the first strike for
        // the normal battle.
        if (m_firstStrike == 1 && (m_alias < kAliasFirst || m_alias > kAliasLast))
            m_instantWin = true;
        else
            strikeLater = true;
    }
    if (m_firstStrike == 1) {
        link.callScript2("wandHitEffect", m_alias, m_instantWin ? 1 : 0);
        link.reportWandHit();
        // Zero means no replacement: the enemy keeps its own character id.
        if (m_replacementAlias != 0) {
            if (FMCharacterCore* characters = FMCharacterCore::instance()) {
                if (FMICharacter* enemy = characters->findCharacter(m_alias, m_key);
                    enemy != nullptr && enemy->chara != nullptr)
                    enemy->chara->charaId = m_replacementAlias;
            }
        }
        // The pause is set up for a contact that came in as a first strike. One granted through
        // strikeLater gets no pause.
        m_wandCurrent = 0.0f;
        m_wandEnd = 1.0f;
        m_wandRemaining = kWandSeconds;
    }
    // Applied last on purpose of the order: set any earlier, it would also trigger the hit effect,
    // the achievement report and the pause above.
    if (strikeLater) m_firstStrike = 1;
}

std::int32_t FMStateEncount::updateWand(float dt) {
    if (m_alias == -1) fieldModeLink().setRepeatPass(true);
    if (m_wandRemaining > dt) {
        // Moves by the share of the remaining time, which gives a straight line. From 0 to 1 with
        // 1.0 s left and frames of 0.25 s: 0.25 first, then 0.25 + 0.75 * (0.25 / 0.75) = 0.5.
        m_wandCurrent += (m_wandEnd - m_wandCurrent) * (dt / m_wandRemaining);
        m_wandRemaining -= dt;
    } else {
        // The last frame, or one longer than the time left, lands exactly on the end value and
        // never divides by a remaining time of zero.
        m_wandCurrent = m_wandEnd;
        m_wandRemaining = 0.0f;
    }
    if (m_wandRemaining <= 0.0f) m_mode->changeStep(kBattle);
    return 0;
}

// ---- 1: the battle or the instant win ----------------------------------------------------------

void FMStateEncount::enterBattle() {
    if (m_instantWin) {
        // No encounter is created on this path. The defeated monsters and their drops are settled
        // now, before the vanish is shown.
        drawInstantWin();
        return;
    }
    EventBattleServices& battles = eventBattleServices();
    m_encounter = battles.createEncounter(m_row);
    if (m_encounter == nullptr) {
        // Without an encounter there is nothing to wait for; updateBattle sees the flag and ends
        // the state.
        m_noBattle = true;
        fieldTrace("field encounter row " + std::to_string(m_row) +
                   " outside the table: no battle");
        return;
    }
    FMEncountLink& link = fmEncountLink();
    // The words are read, changed and written back as a whole, so those not touched here keep what
    // createEncounter gave them.
    EventBattleServices::EncounterWords w = battles.encounterWords(m_encounter);
    w.firstStrike = m_firstStrike;
    w.gatherLevel = link.collectLevel();
    w.stage = link.stage();
    if (const std::int32_t field = link.battleField(); field != -1) w.battleField = field;
    battles.setEncounterWords(m_encounter, w);
    fieldTrace("field battle request row " + std::to_string(m_row) + " entry " +
               std::to_string(w.entryFirst) + " first " + std::to_string(w.firstStrike) +
               " level " + std::to_string(w.gatherLevel) + " stage " + std::to_string(w.stage) +
               " field " + std::to_string(w.battleField));
    // Kept in the state because the encounter is handed over next. After that m_encounter is only
    // compared with null and never read through.
    m_entryWord = w.entryFirst;
    link.requestBattle(m_encounter, &m_result);
    m_encounterHandedOver = true;
}

void FMStateEncount::drawInstantWin() {
    EventBattleServices::EncounterMonsters monsters;
    if (!eventBattleServices().encounterMonsters(m_row, monsters)) return;
    // The drawn number is a budget spent slot by slot. With 3 drawn and slot counts of 2, 2 and 1,
    // two of the first monster and one of the second are defeated. If the slots hold fewer than
    // the number drawn, the list is simply shorter.
    std::int32_t left = vantor::randomIntRange(monsters.countMin, monsters.countMax);
    for (int i = 0; i < 3 && left > 0; ++i) {
        if (monsters.ids[i] < 0) continue;
        for (std::int32_t n = 0; n < monsters.counts[i] && left > 0; ++n, --left)
            m_defeated.push_back(monsters.ids[i]);
    }
    FMEncountLink& link = fmEncountLink();
    for (const std::int32_t monster : m_defeated) {
        const std::int32_t level = link.monsterLevel(monster);
        for (std::int32_t column = 0; column < kDropColumns; ++column) {
            // Each column is rolled on its own, so one monster can give a drop from none, some or
            // all three of them.
            if (!vantor::chancePercent(
                    vantor::MonsterDataManager::monsterDropChance(monster, column)))
                continue;
            // New vectors for each column, so that nothing from an earlier drop can be appended to
            // m_drops twice.
            std::vector<vantor::ItemInstance> items;
            std::vector<vantor::ItemInstance> group;
            std::int32_t count = 0;
            if (vantor::MonsterDataManager::monsterMakeDrop(monster, column, items, group, count,
                                                            level)) {
                m_drops.insert(m_drops.end(), items.begin(), items.end());
                m_drops.insert(m_drops.end(), group.begin(), group.end());
            }
        }
        link.countDefeatedMonster(monster);
    }
}

std::int32_t FMStateEncount::updateBattle(float) {
    if (m_noBattle) {
        finished = true;
        return 0;
    }
    // The result is read once the battle has closed and the field runs again.
    if (!m_instantWin && isFieldScreenOpen(1)) return 0;
    // A real battle gets here only after its screen has closed. An instant win opened no screen
    // and passes on the step's first run.
    m_mode->changeStep(m_instantWin ? kVanish : kResult);
    return 0;
}

// ---- 2: the result -----------------------------------------------------------------------------

void FMStateEncount::enterResult() {
    FMEncountLink& link = fmEncountLink();
    FMCharacterCore* characters = FMCharacterCore::instance();
    const FMICharacter* enemy =
        characters != nullptr ? characters->findCharacter(m_alias, m_key) : nullptr;
    // Cleared here and read again before the lose and draw triggers: if a call in between sets the
    // flag, those triggers are not run.
    setEventFlag(kStopEventFlag, 0);
    const std::int32_t code = m_result.result;
    fieldTrace("field battle result " + std::to_string(code));
    // These defaults also apply to a result code the switch does not know: the enemy is removed
    // and m_goOn stays as it was, but the clock does not move and no grace time starts.
    bool remove = true;
    bool grace = false;
    bool clock = false;
    switch (code) {
        case BtlReturn::kVictory:
            grace = clock = true;
            break;
        case BtlReturn::kEscape:
            // An escape still removes the enemy, as remove stays true, but costs no hours and
            // gives no grace time.
            m_goOn = false;
            break;
        case BtlReturn::kDefeat:
            m_goOn = false;
            remove = false;
            setBattleRequestKind(0);
            break;
        case BtlReturn::kDraw:
            m_goOn = false;
            // After a draw, as after a defeat, the enemy stays on the map and is reset; unlike a
            // defeat, a draw also advances the clock and starts the grace time.
            remove = false;
            grace = clock = true;
            break;
        default:
            break;
    }
    // Done ahead of the trigger checks, so the flags of this battle are already in place when they
    // run.
    copyFlags();
    if (clock) link.advanceClock(kBattleClockHours);
    if (grace) link.startBattleGrace(kGraceSeconds);
    if (!remove) {
        link.resetEnemyAfterBattle(m_alias);
    } else {
        if (enemy != nullptr) {
            m_enemyFound = true;
            // Read before removeEnemy takes the character away; the after-victory step needs the
            // place for the item bag.
            m_enemyPosition = enemy->getPosition();
            if (!m_duringEvent) {
                link.addBattleGatherPoint(getCurrentFieldMapId());
                link.refreshMinimap();
            }
        }
        link.removeEnemy(m_key);
    }
    if (FMWorld* world = FMWorld::instance()) world->startFade(kFadeWhiteIn, kFadeSeconds);
    if (getEventFlag(kStopEventFlag) == 0 && !m_goOn) {
        // Only defeat and draw choose a trigger. An escape passes the parameter on as constructed,
        // and a victory does not come here because m_goOn is still set.
        EventStartParam chosen;
        if (code == BtlReturn::kDefeat)
            chosen = link.checkTrigger(FMEncountLink::Trigger::kBattleLose, encounterId());
        else if (code == BtlReturn::kDraw)
            chosen = link.checkTrigger(FMEncountLink::Trigger::kBattleDraw, encounterId());
        static_cast<void>(runHandOverTrigger(*this, chosen, false));
    }
}

std::int32_t FMStateEncount::updateResult(float) {
    // Victory goes on to the after-victory step; escape, defeat and draw have cleared m_goOn and
    // end the state here.
    if (m_goOn) {
        fieldModeLink().setRepeatPass(true);
        m_mode->changeStep(kAfterVictory);
    } else {
        finished = true;
    }
    return 0;
}

// ---- 3: after the victory ----------------------------------------------------------------------

void FMStateEncount::enterAfterVictory() {
    FMEncountLink& link = fmEncountLink();
    // The kill trigger has priority. The field-enemy trigger is asked only when the first finds no
    // event, so at most one of them is handed over.
    EventStartParam chosen = link.checkTrigger(FMEncountLink::Trigger::kEnemyKill, encounterId());
    if (chosen.eventIndex == -1)
        chosen = link.checkTrigger(FMEncountLink::Trigger::kFieldEnemy, encounterId());
    static_cast<void>(runHandOverTrigger(*this, chosen, false));
    std::vector<vantor::ItemInstance> items;
    link.takeObtainedItems(items);
    if (!items.empty()) {
        const float facing = link.playerFacing();
        // The bag faces half a turn away from the player, and the sign test keeps the angle within
        // -180 to 180: 90 becomes -90, -30 becomes 150 and 0 becomes 180.
        link.dropItemBag(items, m_enemyPosition,
                         facing <= 0.0f ? facing + 180.0f : facing - 180.0f);
        link.refreshMinimap();
    }
    link.addBattleProgress();
}

std::int32_t FMStateEncount::updateAfterVictory(float) {
    finished = true;
    return 0;
}

// ---- 4, 5 and 6: the instant win ---------------------------------------------------------------

void FMStateEncount::enterCollect() {
    std::vector<TreasureItem> pickups;
    pickups.reserve(m_drops.size());
    for (const vantor::ItemInstance& item : m_drops)
        pickups.push_back(TreasureItem{item, 1, 0, 1, 1});
    if (FMStateCore* states = FMStateCore::instance())
        states->requestGimmickCollectMultiItem(-1, pickups, -1, 3, nullptr);
}

std::int32_t FMStateEncount::updateCollect(float) {
    // There is no wait in this step itself. Only the top state is updated, so a state pushed over
    // this one by the pickup request holds the step back until it has left.
    m_mode->changeStep(kAfterInstantWin);
    return 0;
}

void FMStateEncount::enterAfterInstantWin() {
    copyFlags();
    const std::int32_t kind = fmEncountLink().areaKind();
    // Kinds 19 to 21, both included, leave the clock alone; elsewhere the instant win costs
    // kInstantWinHours.
    if (kind < 19 || kind > 21) fmEncountLink().advanceClock(kInstantWinHours);
}

std::int32_t FMStateEncount::updateAfterInstantWin(float) {
    // The result step is not part of this path, so none of its cases has cleared m_goOn here.
    if (m_goOn)
        m_mode->changeStep(kAfterVictory);
    else
        finished = true;
    return 0;
}

void FMStateEncount::enterVanish() {
    FMEncountLink& link = fmEncountLink();
    FMCharacterCore* characters = FMCharacterCore::instance();
    FMICharacter* enemy =
        characters != nullptr ? characters->findCharacter(m_alias, m_key) : nullptr;
    std::int32_t kept = -1;
    if (enemy != nullptr && enemy->chara != nullptr) {
        // The commands are addressed to the wand alias, so the enemy carries that id while they
        // are issued and gets its own back right after. Both places test the same pointers, so
        // kept is never written back unset.
        kept = enemy->chara->charaId;
        enemy->chara->charaId = kWandAlias;
    }
    std::vector<std::int32_t> commands;
    // Each command is followed by the alias it is meant for: five pairs and the end word make
    // eleven words.
    for (const std::int32_t code : kVanishCommands) {
        commands.push_back(code);
        commands.push_back(kWandAlias);
    }
    commands.push_back(kEncountCommandEnd);
    link.runEventCommands(commands);
    if (enemy != nullptr && enemy->chara != nullptr) enemy->chara->charaId = kept;
    // Holds the characters' brains while the effect plays; the destructor lets them go again.
    link.setBrainsPaused(true);
    playPlayerStandingMotion();
}

std::int32_t FMStateEncount::updateVanish(float) {
    FMEncountLink& link = fmEncountLink();
    // The enemy stays until its queued commands are done, since removing it earlier would take
    // away the character the effect plays on.
    if (link.enemyCommandsPending(m_alias, m_key)) return 0;
    link.removeEnemy(m_key);
    // Without drops the collect step is skipped, so no pickup request is made with an empty list.
    m_mode->changeStep(m_drops.empty() ? kAfterInstantWin : kCollect);
    return 0;
}
