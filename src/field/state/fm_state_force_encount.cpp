// The forced encounter: the player stopped, the pre-battle scene, the battle, the field put back.
#include "field/state/fm_state_force_encount.h"

#include <numbers>
#include <string>

#include "app/framework/battle_request.h"
#include "app/framework/framework_services.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "camera/camera/camera_controller.h"
#include "data/items/item_box.h"
#include "event/chara/chara_data_table.h"
#include "event/script/event.h"
#include "event/services/event_area_services.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_event.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/state/fm_state_encount.h"
#include "field/state/fm_state_gimmick_idioms.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/current_field_map.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/state/event_state.h"
#include "sound/calls/sound_calls.h"

namespace fm_force_encount {
constexpr std::int32_t kCommandEnd = 0x7f000000;  // ECT_END
constexpr std::int32_t kDefaultBrain = 5;         // BRAIN_MODE_DEFAULT
constexpr std::int32_t kStopBlendFrames = 30;
constexpr std::int32_t kWhiteIn = 1;
constexpr std::int32_t kVoiceSlot = 1;
constexpr std::int32_t kRemoveReason = 2;
// A gimmick's record gives its position in metres, while characters are placed in units a hundred
// times smaller, so a record's 1.5 becomes 150.0 before setPosition.
constexpr float kReturnScale = 100.0f;

FMForceEncountLink g_defaultForceLink;
// Borrowed, not owned. Null means that g_defaultForceLink answers, so the accessor can return a
// reference in both cases.
FMForceEncountLink* g_forceLink = nullptr;

// Looks a character up by its chara tag, not by its symbol id. The result is null both without a
// character core and for a tag it does not find, so callers have to test it.
FMICharacter* enemyByTag(std::int32_t charaTag) {
    FMCharacterCore* characters = FMCharacterCore::instance();
    return characters != nullptr ? characters->findCharacter(charaTag) : nullptr;
}

// The chest faces away from the player.
float chestFacing() {
    // The half turn is taken towards zero, which keeps an angle between -180 and 180 inside that
    // range: 30 gives -150, -90 gives 90 and 0 gives 180. Adding 180 to a positive angle would
    // leave the range.
    const float facing = fmEncountLink().playerFacing();
    return facing <= 0.0f ? facing + 180.0f : facing - 180.0f;
}
}  // namespace fm_force_encount

// ---- The provisional link ----------------------------------------------------------------------

bool FMForceEncountLink::playerBodyReady() { return FMPlayer::instance() != nullptr; }

void FMForceEncountLink::updatePlayerCanAct() { fieldTrace("field player updateCanAct"); }

// A missing character needs no test of its own: dynamic_cast of a null pointer gives null, so an
// unknown tag and a character that is not an FMEnemy both end as -1. sceneFunctionOf turns that -1
// into the common scene.
std::int32_t FMForceEncountLink::baseTagOf(std::int32_t charaTag) {
    // The base tag is the model row the enemy's character row names.
    const auto* enemy = dynamic_cast<const FMEnemy*>(fm_force_encount::enemyByTag(charaTag));
    return enemy != nullptr ? charaModelIdOf(enemy->getModelChara()) : -1;
}

// Read in begin and handed to restoreFieldCamera after the battle. Without a camera or a
// controller it is 0, and that 0 is then the yaw the restore applies.
float FMForceEncountLink::cameraValue() {
    const FMCamera* camera = FMCamera::instance();
    const CameraC* controller = camera != nullptr ? camera->getController() : nullptr;
    return controller != nullptr ? controller->getYaw() : 0.0f;
}

void FMForceEncountLink::restoreFieldCamera(std::int32_t map, std::int32_t followTag, float value) {
    if (FMCamera* camera = FMCamera::instance()) {
        // The kind is set before the controller is fetched, so that map, target and yaw go to the
        // field-map controller and not to the one in use before.
        camera->setControllerKind(FMCamera::kFieldMapController);
        if (CameraC* controller = camera->getController()) {
            controller->setupForMap(map);
            controller->setTargetId(followTag);
            controller->setYaw(value);
            controller->setUserFlag(true);
        }
    }
    fieldTrace("field camera back to kind 8 follow " + std::to_string(followTag));
    // Stands outside the camera test, so the field mode is asked for another pass even when there
    // is no camera or controller to restore.
    fieldModeLink().setRepeatPass(true);
}

// Goes from gimmick to placement to map-change target and gives up at the first null. On false
// neither output is written, so the caller's values stay. Position and angle are passed on in the
// record's own units; applyResult converts both.
bool FMForceEncountLink::gimmickReturnPoint(std::int32_t gimmickId, Vector4& position,
                                            float& degrees) {
    const FMGimmickCore* gimmicks = FMGimmickCore::instance();
    const FMGimmick* gimmick = gimmicks != nullptr ? gimmicks->findGimmick(gimmickId) : nullptr;
    if (gimmick == nullptr || gimmick->placement == nullptr ||
        gimmick->placement->target == nullptr)
        return false;
    const FMMapChangeTarget& back = *gimmick->placement->target;
    position = Vector4{back.position[0], back.position[1], back.position[2], 0.0f};
    degrees = back.rotation;
    return true;
}

void FMForceEncountLink::enemyMovesAgain(std::int32_t charaTag) {
    FMICharacter* enemy = fm_force_encount::enemyByTag(charaTag);
    if (enemy == nullptr) return;
    // The icon call takes the character as well as its tag, hence the early return above when the
    // lookup fails.
    if (FMAdvertiseCore* hud = FMAdvertiseCore::instance())
        hud->setCharacterEmotion(charaTag, -1, enemy);
    fieldTrace("field enemy moves again " + std::to_string(charaTag));
}

// Takes the symbol id, whereas enemyMovesAgain takes the chara tag. Both are plain 32-bit
// integers, so the compiler does not notice when they are swapped.
void FMForceEncountLink::removeEnemy(std::int32_t enemyId) {
    if (FMCharacterCore* characters = FMCharacterCore::instance())
        static_cast<void>(characters->removeEnemySymbol(enemyId, fm_force_encount::kRemoveReason));
}

void FMForceEncountLink::appearBattleTreasure(std::int32_t map, const Vector4& at, float facing,
                                              const std::vector<vantor::ItemInstance>& items) {
    fieldTrace("field battle treasure map " + std::to_string(map) + " items " +
               std::to_string(items.size()) + " at " + std::to_string(at.x) + " " +
               std::to_string(at.z) + " facing " + std::to_string(facing));
    if (FMWorld* world = FMWorld::instance()) world->updateMinimapSymbols();
}

FMForceEncountLink& fmForceEncountLink() {
    using namespace fm_force_encount;
    // Looked up afresh on each call, so a newly installed link takes effect from the next call of
    // this accessor, even while a state is running.
    return g_forceLink != nullptr ? *g_forceLink : g_defaultForceLink;
}

void setFMForceEncountLink(FMForceEncountLink* link) { fm_force_encount::g_forceLink = link; }

// ---- The state ---------------------------------------------------------------------------------

FMStateGimmickForceEncount::FMStateGimmickForceEncount(std::int32_t gimmickId,
                                                       std::int32_t enemyTag, std::int32_t enemyId,
                                                       std::int32_t encounterId,
                                                       std::int32_t firstStrike)
    : FMIState("FMStateGimmickForceEncount"),
      m_gimmickId(gimmickId),
      m_enemyTag(enemyTag),
      m_enemyId(enemyId),
      m_encounterId(encounterId),
      m_firstStrike(firstStrike) {
    using Self = FMStateGimmickForceEncount;
    // The same m_heap goes to the destroy call in the destructor. If the allocation fails, the
    // state stays without steps: begin skips the step change and step() gives -1.
    m_mode = vantor::defaultHeapNew<UtilMode<Self>>(m_heap, this);
    if (m_mode == nullptr) return;
    m_mode->drawHook = &Self::drawWorld;
    // Added in the order of the Step enum, because changeStep and step() work with those numbers:
    // the third one added has to be kBattle, 2. A new step in the middle means renumbering the
    // enum too.
    m_mode->addStep(&Self::enterStop, &Self::updateStop, nullptr);
    m_mode->addStep(&Self::enterScene, &Self::updateScene, nullptr);
    m_mode->addStep(&Self::enterBattle, &Self::updateBattle, nullptr);
    m_mode->addStep(&Self::enterAfter, &Self::updateAfter, nullptr);
    m_mode->addStep(&Self::enterAfterVictory, &Self::updateAfterVictory, nullptr);
}

// Resumes the characters that begin paused and sets the default brain mode for player and enemy.
// Doing this here covers each way the state ends: step 2 without an encounter, step 3 after a
// defeat or a draw, step 4, or destruction in the middle of a step.
FMStateGimmickForceEncount::~FMStateGimmickForceEncount() {
    using namespace fm_force_encount;
    gimmickPauseCharacters(false);
    gimmickImmediateCommand(
        {kEctFieldmapCharaSetBrainMode, getPlayerCharaId(), kDefaultBrain, kCommandEnd});
    gimmickImmediateCommand(
        {kEctFieldmapCharaSetBrainMode, m_enemyTag, kDefaultBrain, kCommandEnd});
    // One side frees the encounter. Once requestBattle has it, the battle deletes it and
    // m_encounter is no more than a non-null mark, so releasing it here as well would free it
    // twice.
    if (m_encounter != nullptr && !m_encounterHandedOver)
        eventBattleServices().releaseEncounter(m_encounter);
    vantor::defaultHeapDestroy(m_mode, m_heap);
    m_mode = nullptr;
}

void FMStateGimmickForceEncount::begin() {
    gimmickPauseCharacters(true);
    // The place is kept before the scene and the battle can move or remove the enemy: a draw puts
    // it back there, and the chest appears there. An enemy that is not found leaves the origin.
    if (FMCharacterCore* characters = FMCharacterCore::instance()) {
        if (const FMEnemy* enemy = characters->findEnemyBySymbolId(m_enemyId))
            m_enemyPosition = enemy->getPosition();
    }
    stopVoice(fm_force_encount::kVoiceSlot);
    if (m_mode != nullptr) m_mode->changeStep(kStop);
    stateType = FMStateCore::kTypeGimmickForceEncount;
    m_cameraValue = fmForceEncountLink().cameraValue();
    fieldTrace("field forced encounter gimmick " + std::to_string(m_gimmickId) + " chara " +
               std::to_string(m_enemyTag) + " symbol " + std::to_string(m_enemyId) + " row " +
               std::to_string(m_encounterId));
}

bool FMStateGimmickForceEncount::update(float dt) { return updateWorldAndSteps(*this, m_mode, dt); }

bool FMStateGimmickForceEncount::draw() { return drawSteps(m_mode); }

std::int32_t FMStateGimmickForceEncount::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateGimmickForceEncount::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

// The name with SkySlug covers the closed range 57 to 61, so 56 and 62 get the common scene, as
// does the -1 of a missing enemy. The results are string literals, so the pointer stays valid for
// the whole run.
const char* FMStateGimmickForceEncount::sceneFunctionOf(std::int32_t baseTag) {
    if (baseTag >= 57 && baseTag <= 61) return "forceEncountSkySlug";
    switch (baseTag) {
        case 92:
            return "forceEncountRuler";
        case 125:
        case 126:
            return "forceEncountDragon";
        case 127:
        case 128:
            return "forceEncountBossElemental";
        case 129:
            return "forceEncountTheDevilKing";
        default:
            return "forceEncount";
    }
}

// Tests m_encounter for null and does not follow it: the triggers are asked after the battle has
// deleted the encounter, so the number comes from the copy made in enterBattle. -1 means that
// there was no encounter.
std::int32_t FMStateGimmickForceEncount::entryWord() const {
    return m_encounter != nullptr ? m_entryWord : -1;
}

// Step 0: the player stopped in event mode, then its body and its commands waited for.
void FMStateGimmickForceEncount::enterStop() {
    using namespace fm_force_encount;
    const std::int32_t player = getPlayerCharaId();
    // No step of this state takes event mode back; the player's brain-mode command is sent in the
    // destructor, after the scene and the battle.
    gimmickImmediateCommand({kEctFieldmapCharaSetEventMode, player, kCommandEnd});
    gimmickImmediateCommand(
        {kEctCharaMotionSet, player, kMotionFWait, 0, kStopBlendFrames, kCommandEnd});
}

std::int32_t FMStateGimmickForceEncount::updateStop(float) {
    FMForceEncountLink& link = fmForceEncountLink();
    link.updatePlayerCanAct();
    // Asked ahead of the test, not inside it: as the right side of the && it would be skipped in
    // frames where the body is not ready. The step ends in the first frame in which both hold.
    const bool waited = gimmickWaitDone({kEctMacroCharaWait, getPlayerCharaId()});
    if (link.playerBodyReady() && waited) m_mode->changeStep(kScene);
    return 0;
}

// Step 1: the enemy's pre-battle scene, by its base tag.
void FMStateGimmickForceEncount::enterScene() {
    // Without the enemy no event is started, so updateScene finds none running and goes on to the
    // battle, which does not need the character.
    if (fm_force_encount::enemyByTag(m_enemyTag) == nullptr) return;
    // Raised before callScript2, so it is already set when the scene's event starts.
    if (FMStateCore* states = FMStateCore::instance()) states->eventHandledByState = true;
    const char* function = sceneFunctionOf(fmForceEncountLink().baseTagOf(m_enemyTag));
    fmEncountLink().callScript2(function, getPlayerCharaId(), m_enemyTag);
}

std::int32_t FMStateGimmickForceEncount::updateScene(float) {
    // A step's first update runs in the frame that entered it, so the script's event has to be
    // running by the time callScript2 returns. Otherwise the scene counts as over at once.
    if (!isFieldEventRunning()) m_mode->changeStep(kBattle);
    return 0;
}

// Step 2: the battle, or nothing for a row outside the table.
void FMStateGimmickForceEncount::enterBattle() {
    EventBattleServices& battles = eventBattleServices();
    m_encounter = battles.createEncounter(m_encounterId);
    if (m_encounter == nullptr) {
        vantor::debugPrint("z64: forced encounter row %d is outside the table; no battle\n",
                           static_cast<int>(m_encounterId));
        fieldTrace("field forced encounter no encounter row " + std::to_string(m_encounterId));
        return;
    }
    FMEncountLink& link = fmEncountLink();
    // Read, changed and written back as a whole, so words not named here keep what the row gave
    // them. A battle field of -1 from the map also leaves the row's own: a row with 77 keeps 77,
    // while a map with 33 replaces it.
    EventBattleServices::EncounterWords words = battles.encounterWords(m_encounter);
    words.firstStrike = m_firstStrike;
    words.gatherLevel = link.collectLevel();
    words.stage = link.stage();
    if (const std::int32_t field = link.battleField(); field != -1) words.battleField = field;
    battles.setEncounterWords(m_encounter, words);
    // Copied before the request, because afterwards the encounter belongs to the battle and is
    // gone when the triggers need this number.
    m_entryWord = words.entryFirst;
    // The battle gets the address of m_result and writes its code there, so this state has to stay
    // alive and in place until the battle is over. enterAfter then reads the code.
    link.requestBattle(m_encounter, &m_result);
    m_encounterHandedOver = true;
}

std::int32_t FMStateGimmickForceEncount::updateBattle(float) {
    // Reached in the same frame as enterBattle when the row gave no encounter. Finishing here
    // skips enterAfter, so the camera, the motions and the fade are left alone.
    if (m_encounter == nullptr) {
        finished = true;
        return 0;
    }
    // The field is put back once the battle has closed.
    if (isFieldScreenOpen(1)) return 0;
    m_mode->changeStep(kAfter);
    return 0;
}

// Step 3: the field put back after the battle.
void FMStateGimmickForceEncount::enterAfter() {
    // Cleared first, so that the test after applyResult reacts to a flag raised during this step
    // and not to an old one.
    setEventFlag(kGameOverFlag, 0);
    FMForceEncountLink& link = fmForceEncountLink();
    link.restoreFieldCamera(getCurrentFieldMapId(), getPlayerCharaId(), m_cameraValue);
    if (FMPlayer* player = FMPlayer::instance())
        static_cast<void>(player->changeMotion(kMotionFWait, 0, 0.0f, true, true));
    if (FMICharacter* enemy = fm_force_encount::enemyByTag(m_enemyTag))
        static_cast<void>(enemy->changeMotion(kMotionFWait, 0, 0.0f, true, true));
    // Has to run before m_goOn is tested below: that member starts as true, and a defeat or a draw
    // clears it in here.
    applyResult();
    // The fade belongs to the world, so it runs on after this state has finished.
    if (FMWorld* world = FMWorld::instance())
        world->startFade(fm_force_encount::kWhiteIn, kFadeSeconds);
    // A victory or an escape leaves here and has its triggers asked in step 4. What follows
    // therefore serves a defeat or a draw.
    if (getEventFlag(kGameOverFlag) != 0 || m_goOn) return;
    EventStartParam chosen;
    if (m_result.result == BtlReturn::kDefeat) {
        chosen = fmEncountLink().checkTrigger(FMEncountLink::Trigger::kBattleLose, entryWord());
    } else if (m_result.result == BtlReturn::kDraw) {
        chosen = fmEncountLink().checkTrigger(FMEncountLink::Trigger::kBattleDraw, entryWord());
    }
    static_cast<void>(runHandOverTrigger(*this, chosen, false));
}

// Turns the battle's code into what happens to the enemy, the player, the clock and m_goOn. Grace
// and clock go with a victory or a draw, not with a defeat or an escape. A defeat and a draw clear
// m_goOn, which decides between finishing in step 3 and going on to step 4.
void FMStateGimmickForceEncount::applyResult() {
    using namespace fm_force_encount;
    FMEncountLink& battle = fmEncountLink();
    FMForceEncountLink& link = fmForceEncountLink();
    fieldTrace("field forced encounter result " + std::to_string(m_result.result));
    switch (m_result.result) {
        case BtlReturn::kVictory:
            link.removeEnemy(m_enemyId);
            battle.startBattleGrace(kGraceSeconds);
            battle.advanceClock(kBattleClockHours);
            break;
        case BtlReturn::kDefeat:
            link.enemyMovesAgain(m_enemyTag);
            setBattleRequestKind(0);
            m_goOn = false;
            break;
        case BtlReturn::kDraw: {
            // Put back before it moves again, so it does not start from where the battle left it.
            // The position was read from the character itself and needs no scaling.
            if (FMICharacter* enemy = enemyByTag(m_enemyTag)) enemy->setPosition(m_enemyPosition);
            link.enemyMovesAgain(m_enemyTag);
            Vector4 back{0.0f, 0.0f, 0.0f, 0.0f};
            float degrees = 0.0f;
            FMPlayer* player = FMPlayer::instance();
            // Without a player the link is not asked. Without a return record, for instance with
            // gimmick id -1 for a battle forced by a script, the player stays where it is.
            if (player != nullptr && link.gimmickReturnPoint(m_gimmickId, back, degrees)) {
                // A record of (1, 2, 3) and 90 degrees puts the player at (100, 200, 300), turned
                // by pi / 2 radians.
                player->setPosition(Vector4{back.x * kReturnScale, back.y * kReturnScale,
                                            back.z * kReturnScale, 0.0f});
                player->setRotationY(degrees * std::numbers::pi_v<float> / 180.0f);
            }
            battle.startBattleGrace(kGraceSeconds);
            battle.advanceClock(kBattleClockHours);
            m_goOn = false;
            break;
        }
        default:  // an escape, or a code the battle does not give
            // m_goOn stays true, so an escape also gets the triggers and the chest of step 4, but
            // it starts no grace time and leaves the clock alone.
            link.removeEnemy(m_enemyId);
            break;
    }
}

std::int32_t FMStateGimmickForceEncount::updateAfter(float) {
    if (m_goOn) {
        m_mode->changeStep(kAfterVictory);
    } else {
        finished = true;
    }
    return 0;
}

// Step 4: the kill or field-enemy trigger, and a chest of what did not fit.
void FMStateGimmickForceEncount::enterAfterVictory() {
    FMEncountLink& battle = fmEncountLink();
    EventStartParam chosen = battle.checkTrigger(FMEncountLink::Trigger::kEnemyKill, entryWord());
    // The second trigger is a fallback. If the kill trigger names event 50, the field-enemy
    // trigger is not asked, so at most one event is handed over.
    if (chosen.eventIndex == -1)
        chosen = battle.checkTrigger(FMEncountLink::Trigger::kFieldEnemy, entryWord());
    static_cast<void>(runHandOverTrigger(*this, chosen, false));
    vantor::ItemBoxGhost& overflow = vantor::itemBoxGhost();
    std::vector<vantor::ItemInstance> items;
    // Copied out before the box is cleared, since the chest needs the items afterwards. The loop
    // reads the slots from 0 up to usedCount(), which relies on the used ones standing at the
    // front.
    for (std::int32_t i = 0; i < overflow.usedCount(); ++i) items.push_back(overflow.slots()[i]);
    // This return comes before the clear, so without a gimmick core the items remain in the box.
    if (items.empty() || FMGimmickCore::instance() == nullptr) return;
    overflow.clearKeepCapacity();
    // applyResult has already removed the enemy, so the place is the one kept in begin.
    fmForceEncountLink().appearBattleTreasure(getCurrentFieldMapId(), m_enemyPosition,
                                              fm_force_encount::chestFacing(), items);
}

std::int32_t FMStateGimmickForceEncount::updateAfterVictory(float) {
    // Nothing is waited for: the hand-over and the chest were both dealt with on entering the
    // step.
    finished = true;
    return 0;
}
