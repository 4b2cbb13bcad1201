// The battle mode: construction, set-up, the per-frame passes, the release and the destruction.
#include "battle/modes/game_mode_battle.h"

#include <algorithm>
#include <cmath>

#include "app/framework/active_object_registry.h"
#include "app/framework/battle_return.h"
#include "app/framework/framework.h"
#include "app/framework/locks.h"
#include "app/framework/now_loading.h"
#include "app/input/input.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"
#include "battle/btl_camera.h"
#include "battle/btl_field.h"
#include "battle/btl_music.h"
#include "battle/btl_placement.h"
#include "battle/btl_presentation.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/damage/encounter.h"
#include "battle/hud/btl_hud_burst.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_party.h"
#include "camera/camera/camera.h"
#include "camera/effect/effect_manager.h"
#include "camera/camera/event_exec_camera.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "camera/time/time_effect.h"
#include "data/party/monster_data.h"
#include "data/party/party_member.h"
#include "data/party/party_roster.h"
#include "data/party/party_services.h"
#include "event/chara/chara.h"
#include "event/script/event_runner.h"
#include "event/services/event_area_services.h"
#include "field/world/field_trace.h"
#include "save/state/battle_outcome.h"
#include "sound/calls/sound_calls.h"
#include "system/files/resource_requests.h"
#include "widgets/screen/contrast.h"
#include "widgets/screen/ipu.h"

namespace {

constexpr std::uint32_t kPadSkip = 11;
constexpr std::int32_t kBossFieldKind = 5;
constexpr std::int32_t kBossField = 17;

// The pointer is taken by reference, so the member itself ends up null and a second call on it
// does nothing. The teardown relies on this, because release and freeSceneObjects both run from
// the destructor and name several of the same members.
template <class T>
void deleteAndClear(T*& object) {
    if (object != nullptr) vantor::deleteObject(object);
    object = nullptr;
}

}  // namespace

// Wires the parts together but makes no scene, camera or field; those wait for onPushed and
// setUpField. Both encounter and result may be null. The mode takes over the encounter and gives
// it back through Encounter::release, in startBattle or in the destructor, while the result record
// is only written and read here.
GameModeBattle::GameModeBattle(GameModeManager* manager, Encounter* encounter, BtlReturn* result)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_BATTLE),
      m_states(this),
      m_hud(this),
      m_encounter(encounter),
      m_result(result),
      m_storage(&activeObjectRegistry().battleStorage()) {
    // The character manager comes first because m_parts and m_fieldActs keep copies of this
    // pointer. It lives until the last line of the destructor, and most methods use it without a
    // null test.
    m_charas = vantor::newObject<BtlCharaMgr>(this);
    m_parts.charas = m_charas;
    m_parts.damage = &m_damage;
    m_damage.bind(this);
    m_parts.hud = &m_hud;
    m_parts.timeline = &m_timeline;
    m_parts.targets = &m_targets;
    m_parts.fieldActs = &m_fieldActs;
    m_parts.help = &m_help;
    m_parts.boss = &m_boss;
    m_parts.treasure = &m_treasure;
    m_fieldActs.bind(m_charas);
    activeObjectRegistry().push(kSlotBattle, this);
    // The reset has to come before the encounter's words are written below, or it would wipe them.
    resetBattleStateBlock();
    if (m_encounter != nullptr) {
        battleStateBlock[kBattleWordEncounterFlag] = m_encounter->flagBytes[1] != 0 ? 1 : 0;
        battleStateBlock[kBattleWordEncounterKey] = m_encounter->key;
        battleStateBlock[kBattleWordNextWave] = m_encounter->nextWaveKey;
        m_presetIndex = m_encounter->presetIndex;
    }
    if (m_result != nullptr) m_result->reset();
}

// The order matters. release returns at once unless startBattle has completed, and
// freeSceneObjects then frees what onPushed and setUpField made. After a full release it finds the
// object pointers null and the resource list empty. The character manager goes last because
// freeStage, reached from both calls, still uses it.
GameModeBattle::~GameModeBattle() {
    if (vantor::VNFramework* framework = vantor::getFramework()) {
        if (vantor::VNNowLoading* loading = framework->getNowLoading()) loading->setRequested(true);
    }
    if (battleScriptVars[kBattleWordScripted] == 1 && m_result != nullptr) {
        scriptedBattleResult = m_result->result;
        setLastBattleOutcome(m_result->result);
    }
    release();
    // A battle ended before its start completed: what the set-up made goes too.
    freeSceneObjects();
    eventWorldMapServices().onBattleEnd();
    activeObjectRegistry().remove(kSlotBattle, this);
    m_useCounter.clear();
    m_lastSeen.clear();
    m_resources.clear();
    // Still set only when startBattle has not run, since that method releases the encounter and
    // nulls the pointer.
    if (m_encounter != nullptr) Encounter::release(m_encounter);
    m_encounter = nullptr;
    deleteAndClear(m_charas);
}

// ---- Set-up -------------------------------------------------------------------------------------

void GameModeBattle::onPushed() {
    eventWorldMapServices().onBattleStart();
    PostEffectManager* postEffects = getPostEffectManager();
    if (postEffects != nullptr) {
        postEffects->setHdrMode(0);
        if (PostEffectGlow* glow = postEffects->glow()) {
            glow->setHdrThreshold(0.5f);
            glow->setGlowAddRate(1.0f);
        }
    }
    // The camera is made before the scene because the scene's setup takes it. Each allocation is
    // tested on its own, so a failed one leaves a null member that the per-frame passes skip.
    m_camera = vantor::newObject<BtlCamera>(m_charas);
    if (m_camera != nullptr) {
        setupScreenCamera(*m_camera);
        m_camera->setControllerKind(4);
    }
    m_scene = vantor::newObject<vantor::VNSceneManager>();
    if (m_scene != nullptr) {
        m_scene->setup(m_camera, kSceneCapacity);
        if (postEffects != nullptr) {
            m_scene->setPostEffectManager(postEffects);
            postEffects->setEnabled(true);
        }
        m_scene->listener = this;
    }
    m_parts.scene = m_scene;
    m_fieldMusic = getBgmNumber(0);
    // The music kind is copied out now because startBattle releases the encounter, while
    // playBattleMusic reads the kind from this word. With no encounter the kind is 0.
    battleScriptVars[kBattleWordMusicKind] = m_encounter != nullptr ? m_encounter->musicKind : 0;
    m_sceneEffects = vantor::newObject<EffectManager>();
    if (m_sceneEffects != nullptr) {
        m_sceneEffects->claimDefaultGroups();
        if (m_scene != nullptr) m_scene->effectManager = m_sceneEffects;
    }
    m_screenEffects = vantor::newObject<EffectManager>();
    if (m_screenEffects != nullptr) m_screenEffects->claimSpareGroup();
    m_overlay = vantor::newObject<Contrast>(kOverlayId);
    m_picture = vantor::newObject<Ipu>(kPictureShader);
    // Marks the battle as scripted for the rest of its life. The word set here keeps
    // playBattleMusic silent, lets one running event pass in queryWait, makes onEventFinished
    // clear the top state's busy mark, and has the destructor publish the result.
    if (scriptedBattleActive) {
        battleScriptPhase = 0;
        battleScriptVars[kBattleWordScripted] = 1;
        battleScriptVars[kBattleWordShowResults] = scriptedBattleShowResults ? 1 : 0;
    }
    fieldTrace("battle pushed");
    m_states.pushState(kGmStateEnter);
}

// ---- Per frame ----------------------------------------------------------------------------------

bool GameModeBattle::preUpdate(float dt) {
    if (m_camera != nullptr) m_camera->handleInput(dt);
    m_states.inputTop(dt);
    return true;
}

// One frame in a fixed order: state requests, then field, characters and timeline, the HUD, the
// top state, the camera, the overlay and picture, the traces, and the scene last, after everything
// it shows has moved.
bool GameModeBattle::postUpdate(float dt) {
    if (m_skipAllowed) {
        if (vantor::isPadButton(kPadSkip, vantor::PAD_QUERY_PRESSED,
                                battleFastForward ? "Skip OFF" : "Skip ON")) {
            battleFastForward = !battleFastForward;
        }
        // Only this local copy of dt is scaled, so everything below runs faster together: a frame
        // of 0.02 s counts as 0.03 s. continueCommand gets its own dt from its caller and scales
        // that separately.
        if (battleFastForward) dt *= 1.5f;
    }
    m_states.processRequests();
    // Taken after processRequests, so a scene released or hidden by a state request is already
    // left out of this frame's updates.
    const bool sceneLive = !m_sceneReleased && !m_sceneHidden;
    if (sceneLive) {
        if (m_field != nullptr) m_field->update(dt);
        // Characters run on time scale 1 and the camera below on time scale 2, so a time effect
        // can slow one without the other. The field, timeline and HUD take the plain dt.
        m_charas->update(dt * TimeEffect::getScale(1));
        m_timeline.update(dt);
    }
    if (!m_sceneHidden) m_hud.update(dt);
    const bool running = m_states.updateTop(dt);
    // sceneLive was computed before the top state ran. If that state called releaseScene, the flag
    // is out of date, but freeStage has nulled m_camera, so the null test is what keeps this line
    // from using a deleted camera.
    if (sceneLive && m_camera != nullptr) m_camera->update(dt * TimeEffect::getScale(2));
    if (m_overlay != nullptr) m_overlay->update(dt);
    if (m_picture != nullptr) m_picture->update(dt);
    // endBattle only asks for the pop and deletes none of this mode's objects, so the traces and
    // the scene update below can still use them in this frame.
    if (!running) endBattle();
    traceChanges();
    if (m_field != nullptr && m_scene != nullptr) m_scene->update(dt);
    if (m_screenEffects != nullptr && !m_screenEffects->isIdle()) m_screenEffects->update(dt, nullptr);
    return true;
}

// The first three calls are the ones releaseScene makes too, so a battle that released its scene
// for the results runs them twice. The one-HP step changes nothing the second time, as the members
// it raised are no longer at 0.
void GameModeBattle::endBattle() {
    m_charas->showAllParts();
    m_charas->endBattleWork();
    giveFallenMembersOneHp();
    if (manager != nullptr) manager->setUpdateDuringEvents(false);
    requestPopGroup(0);
}

bool GameModeBattle::draw() {
    if (!m_sceneReleased) {
        if (m_picture != nullptr) m_picture->draw();
        // While the picture reports 0 it stands in for the scene, which is then not drawn. With no
        // picture object the scene is drawn as usual. The HUD, the top state, the screen effects
        // and the overlay follow in that order, so the later ones land on top.
        const bool captured = m_picture != nullptr && m_picture->getPicture() == 0;
        if (!captured && m_scene != nullptr) m_scene->draw(vantor::getGraphicsDevice());
    }
    if (!m_sceneHidden) m_hud.draw();
    m_states.drawTop();
    if (m_screenEffects != nullptr && !m_screenEffects->isIdle()) m_screenEffects->draw(vantor::getGraphicsDevice());
    if (m_overlay != nullptr) m_overlay->draw();
    return true;
}

// ---- Event commands -----------------------------------------------------------------------------

namespace {

// The word of each command that names an actor (the command code is word 0).
struct ActorWord {
    std::int32_t code;
    std::size_t word;
};
// A code may have more than one row when its command names more than one actor: 0x74000009 has
// word 2 and word 8. The loop in translateActorIds therefore goes through the whole table and does
// not stop at the first match.
constexpr ActorWord kActorWords[] = {
    {0x72000005, 1}, {0x72000010, 3}, {0x73000004, 3}, {0x73000012, 3}, {0x73000014, 3},
    {0x73000018, 3}, {0x73000019, 3}, {0x7300001b, 3}, {0x7300001c, 3}, {0x73000034, 3},
    {0x73000036, 3}, {0x73000038, 3}, {0x73000044, 3}, {0x73000054, 3}, {0x73000055, 3},
    {0x73000056, 3}, {0x73000057, 3}, {0x73000061, 3}, {0x73000026, 6}, {0x73000028, 6},
    {0x73000029, 4}, {0x73000045, 2}, {0x73000049, 2}, {0x7300004b, 2}, {0x73000068, 2},
    {0x74000003, 2}, {0x74000004, 2}, {0x74000006, 2}, {0x74000007, 2}, {0x74000011, 2},
    {0x74000009, 2}, {0x74000009, 8},
};
constexpr std::int32_t kCameraSetup = 0x74000001;

}  // namespace

// Rewrites actor words in place through the character manager's idOf. It must run once on a given
// copy, since a second pass would put ids that are already translated through idOf again. That is
// why the callers translate a fresh copy and leave the script's own command untouched.
void GameModeBattle::translateActorIds(EventCommand& cmd) const {
    if (cmd.empty()) return;
    const std::int32_t code = cmd[0];
    auto translate = [&](std::size_t word) {
        // A command shorter than the table expects keeps its words as they are; without the test
        // the access would run past its end.
        if (word < cmd.size()) cmd[word] = m_charas->idOf(cmd[word]);
    };
    if (code == kCameraSetup) {
        // For this command, word 3 is an actor only when word 1 is 2 or 3. With {0x74000001, 2, 0,
        // 5} the 5 is translated; with 1 in word 1 it stays 5.
        if (cmd.size() > 1 && (cmd[1] == 2 || cmd[1] == 3)) translate(3);
        return;
    }
    for (const ActorWord& entry : kActorWords) {
        if (entry.code == code) translate(entry.word);
    }
}

// Offers the command to the camera, then the characters, then the overlay, and stops at the first
// that takes it. Once the scene is released only the overlay is asked, because freeStage has
// deleted the camera and removed the characters.
bool GameModeBattle::offerStart(const EventCommand& cmd) {
    if (m_camera != nullptr && !m_sceneReleased && m_camera->eventExec() != nullptr &&
        m_camera->eventExec()->dispatchStart(cmd)) {
        return true;
    }
    if (!m_sceneReleased && m_charas->dispatchStart(cmd)) return true;
    return m_overlay != nullptr && m_overlay->dispatchStart(cmd);
}

// Asks in the same order as offerStart. Keep the two alike, so that a command is continued by the
// receiver that accepted its start.
bool GameModeBattle::offerContinue(float dt, const EventCommand& cmd) {
    if (m_camera != nullptr && !m_sceneReleased && m_camera->eventExec() != nullptr &&
        m_camera->eventExec()->dispatchContinue(dt, cmd)) {
        return true;
    }
    if (!m_sceneReleased && m_charas->dispatchContinue(dt, cmd)) return true;
    return m_overlay != nullptr && m_overlay->dispatchContinue(dt, cmd);
}

bool GameModeBattle::dispatchCommand(const EventCommand& cmd) {
    EventCommand translated = cmd;
    translateActorIds(translated);
    return offerStart(translated);
}

bool GameModeBattle::continueCommand(float dt, const EventCommand& cmd) {
    if (battleFastForward) dt *= 1.5f;
    EventCommand translated = cmd;
    translateActorIds(translated);
    return offerContinue(dt, translated);
}

void GameModeBattle::runCommandQueue(float dt) {
    if (!m_sceneReleased) {
        if (m_camera != nullptr && m_camera->eventExec() != nullptr) m_camera->eventExec()->runQueue(dt);
        m_charas->runQueue(dt);
    }
    if (m_overlay != nullptr) m_overlay->runQueue(dt);
}

namespace {

// Script commands vary in length, so a word that is absent reads as the given default instead of
// past the end: word 3 of a three-word command yields missing.
std::int32_t argument(const EventCommand& cmd, std::size_t word, std::int32_t missing) {
    return word < cmd.size() ? cmd[word] : missing;
}

}  // namespace

// The return value says whether anyone answered the command, and done carries the answer, so done
// means nothing when this returns false. The cases in the switch are answered even after the scene
// is released; other codes go to the camera, the characters and the overlay in turn.
bool GameModeBattle::queryWait(const EventCommand& cmd, bool& done) {
    if (cmd.empty()) return false;
    switch (cmd[0]) {
        case 0x7200000f:
            done = m_field == nullptr || !m_field->isFading();
            return true;
        case 0x72000013:
            // No character runs a colour fade or a scale curve yet.
            done = true;
            return true;
        case 0x72000017:
            done = true;
            return true;
        case 0x7200001a: {
            const EventRunner* runner = getEventRunner();
            // A scripted battle is allowed one running event and an ordinary battle none. With one
            // event running, the scripted battle goes on and the ordinary one waits; with two,
            // both wait.
            const std::size_t allowed = battleScriptVars[kBattleWordScripted] != 0 ? 1 : 0;
            if (runner != nullptr && runner->eventCount() > allowed) {
                done = false;
                return true;
            }
            // Reached only on the poll that finds no event left beyond the allowed number. The
            // clean-up happens inside the query itself, in the same call that reports done, so the
            // script goes on with the characters' colours and places already restored.
            std::vector<BtlChara*> everyone;
            m_charas->collectTargets(8, 0, everyone);
            for (BtlChara* chara : everyone) {
                if (chara->sceneChara != nullptr)
                    chara->sceneChara->fadeColor({1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, 0);
            }
            // The fade to white over 0.25 s and the stage's effects placed again.
            if (m_field != nullptr) m_field->brighten(0.25f);
            for (BtlChara* chara : everyone) chara->setHome(chara->home, chara->homeYaw);
            done = true;
            return true;
        }
        case 0x7500006e:
            done = battleScriptPhase == 1;
            return true;
        case 0x75000070:
            done = battleScriptPhase == 7;
            return true;
        case 0x75000079:
        case 0x7500007a: {
            // The condition is looked at only in phase 4. If it does not hold yet, the phase goes
            // back to 3, and the polls that follow answer not done until something sets it to 4
            // again. A character id that is not found ends the wait.
            if (battleScriptPhase != 4) {
                done = false;
                return true;
            }
            const std::int32_t chara = argument(cmd, 1, -1);
            bool keepWaiting = false;
            if (m_charas->findById(chara) != nullptr) {
                // No action is counted and no parameter kept yet: both read 0.
                if (cmd[0] == 0x75000079) {
                    keepWaiting = 0 < argument(cmd, 2, 0);
                } else {
                    const std::int32_t value = 0;
                    const std::int32_t limit = argument(cmd, 3, 0);
                    keepWaiting = argument(cmd, 4, 0) == 0 ? value > limit : value < limit;
                }
            }
            if (keepWaiting) battleScriptPhase = 3;
            done = !keepWaiting;
            return true;
        }
        default:
            break;
    }
    if (!m_sceneReleased) {
        if (m_camera != nullptr && m_camera->eventExec() != nullptr &&
            m_camera->eventExec()->queryWait(cmd, done)) {
            return true;
        }
        if (m_charas->queryWait(cmd, done)) return true;
    }
    return m_overlay != nullptr && m_overlay->queryWait(cmd, done);
}

// Returns whether the query was answered. After the scene is released only the codes in the switch
// still answer, and the effect manager handed out for 0x76000001 is then null because freeStage
// deleted it.
bool GameModeBattle::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    if (cmd.empty() || result == nullptr) return false;
    switch (cmd[0]) {
        case 0x76000001:
            result->object = m_sceneEffects;
            return true;
        case 0x76000010:
            // No result record: -1 rather than a read through it.
            result->words[EventQueryResult::kKindWord] = m_result != nullptr ? m_result->result : -1;
            return true;
        case 0x76000019:
            return true;
        case 0x7600001d: {
            const bool target = argument(cmd, 1, 0) != 0;
            // No script flag is set yet: the flag asked is clear.
            (void)target;
            result->setValue(1);
            return true;
        }
        default:
            break;
    }
    if (m_sceneReleased) return false;
    if (m_camera != nullptr && m_camera->eventExec() != nullptr &&
        m_camera->eventExec()->queryValue(cmd, result)) {
        return true;
    }
    return m_charas->queryValue(cmd, result);
}

void GameModeBattle::onEventsEnd() { m_states.clearTopBusy(); }

void GameModeBattle::onEventFinished(std::int32_t kind) {
    if (kind == 1 && battleScriptVars[kBattleWordScripted] != 0) m_states.clearTopBusy();
}

Camera* GameModeBattle::getCamera() { return m_camera; }

// ---- Outcome ------------------------------------------------------------------------------------

std::int32_t GameModeBattle::getOutcome() {
    // The order of the tests decides ties. A requested end beats everything, an escape beats the
    // head counts, and side 0 is counted before side 1, so if both sides fall together the result
    // is a defeat. The value -1 means the battle goes on.
    if (battleEndRequested) return BtlReturn::kVictory;
    if (m_charas->escapeFlag()) return BtlReturn::kDraw;
    if (m_charas->countAlive(0) == 0) return BtlReturn::kDefeat;
    if (m_charas->countAlive(1) == 0) return BtlReturn::kVictory;
    return -1;
}

BtlFieldLinks GameModeBattle::fieldLinks() const {
    return BtlFieldLinks{m_scene, m_camera, m_sceneEffects, getPostEffectManager()};
}

// ---- The start ----------------------------------------------------------------------------------

namespace {

constexpr Vector4 kMonsterFadeColour{1.0f, 1.0f, 1.0f, 0.0f};
constexpr float kMonsterFadeTime = 0.5f;

const char* const kDamageLetterTextures[] = {
    "ui/z64_battle_damagelette01.v9t",
    "ui/z64_battle_damagelette02.v9t",
    "ui/z64_battle_damagelette03.v9t",
};

}  // namespace

void GameModeBattle::setUpField() {
    // Once: the opening asks for it when it is entered.
    if (m_encounter == nullptr || m_field != nullptr) return;
    // Every monster is classified before a field is made, because the boss kind that comes out of
    // it chooses the field.
    for (const EncounterMonster& monster : m_encounter->monsterList) {
        m_boss.classify(monster.monsterId + BtlChara::kMonsterCharaOffset);
    }
    // A boss of kind 5 fights on field 17; without that field, on the encounter's own.
    if (m_boss.kind() == kBossFieldKind) {
        m_field = BtlField::create(fieldLinks(), kBossField, m_presetIndex);
    }
    // Serves two cases: an ordinary battle, which has not tried a field yet, and a boss battle
    // whose special field could not be created. If this fails as well the battle runs without a
    // field, which is why m_field is tested wherever it is used.
    if (m_field == nullptr) {
        m_field = BtlField::create(fieldLinks(), m_encounter->battleFieldNumber, m_presetIndex);
    }
    if (m_field != nullptr && m_scene != nullptr) m_scene->fieldStage = m_field->stage();
    const std::int32_t level = m_encounter->gatheringLevel;
    // A gathering level outside 0 to kLevelValues - 1 stores 0 and never indexes the table.
    battleStateBlock[kBattleWordLevelValue] =
        level >= 0 && level < Encounter::kLevelValues ? m_encounter->levelValues[level] : 0;
    createParticipants();
    m_targets.createModels(m_scene);
    // The field's default camera is used only when the boss has not applied one of its own;
    // otherwise this would overwrite it.
    if (m_field != nullptr && !m_boss.applyCamera()) {
        m_field->resetCamera();
        m_charas->setSceneInfo(fieldSceneInfo(*m_field));
    }
    if (m_camera != nullptr) m_camera->setField(m_field);
    // The handles are kept because resourcesLoaded polls them and release or freeSceneObjects has
    // to give them back.
    for (const char* name : kDamageLetterTextures) m_resources.push_back(vantor::requestTexture(name, 0));
    traceParticipants();
}

// The tests stop at the first that fails, so the field is polled on each call while the characters
// and textures are not asked until it has loaded. A battle with no field counts as having it
// loaded.
bool GameModeBattle::sceneReady() {
    return (m_field == nullptr || m_field->pollLoaded()) && m_charas->allPlaced() &&
           resourcesLoaded();
}

// Call it once sceneReady holds. The HUD is created first because the help and the timeline take
// parts of it. The timeline and the treasure read the encounter, so it is released only after
// them.
void GameModeBattle::startBattle() {
    m_hud.create();
    if (BtlHudParamPartyS* party = m_hud.party()) party->open();
    if (BtlHudDamage* damage = m_hud.damage()) damage->open();
    if (BtlHudChain* chain = m_hud.chain()) chain->open();
    m_help.takeHud(&m_hud);
    m_timeline.takeView(m_hud.turn());
    if (m_encounter != nullptr) {
        m_timeline.build(*m_charas, m_encounter);
        m_treasure.rollEncounterTreasure(m_encounter->levelValues[5], m_encounter->levelValues[6]);
        battleStateBlock[kBattleWordStartFlag] = m_encounter->flagBytes[0];
        Encounter::release(m_encounter);
        m_encounter = nullptr;
    }
    // Set last, since this flag is what lets release do its work. Until then the destructor
    // depends on freeSceneObjects alone.
    m_setUpComplete = true;
}

void GameModeBattle::createParticipants() {
    // Has to be set before the characters are created further down, so that the setting is in
    // place when their loading starts.
    m_values.deferredLoading = backgroundLoad;
    std::vector<BtlPartyEntry> party;
    for (const auto& [member, slot] : m_encounter->partyList) party.push_back({member, slot});
    // Writes the chosen positions into the encounter's own list, so it must run before the loop
    // below copies them. A negative second coordinate is its mark for a monster without a cell.
    placeMonsters(m_encounter->monsterList);
    std::vector<BtlMonsterEntry> monsters;
    for (const EncounterMonster& monster : m_encounter->monsterList) {
        // A monster the grid had no room for stays out of the battle.
        if (monster.position[1] < 0.0f) continue;
        monsters.push_back({monster.monsterId,
                            {monster.position[0], monster.position[1], monster.position[2], 0.0f}});
    }
    m_charas->createParticipants(party, monsters);
}

CameraBattleSceneInfo GameModeBattle::fieldSceneInfo(const BtlField& field) {
    CameraBattleSceneInfo info;
    info.viewOffset = field.cameraOffset();
    info.rotation = field.cameraDirection();
    info.lock = field.isCameraFixed() ? 1 : 0;
    return info;
}

void GameModeBattle::traceParticipants() const {
    for (std::size_t i = 0; i < m_charas->count(); ++i) {
        const BtlChara* chara = m_charas->at(i);
        const bool member = chara->getKind() == kBtlCharaParty;
        std::string line = "battle participant " + std::to_string(chara->getKind()) + " row " +
                           std::to_string(member ? chara->slotNo : static_cast<std::int32_t>(i)) +
                           " at " + std::to_string(std::lround(chara->home.x)) + " " +
                           std::to_string(std::lround(chara->home.y)) + " " +
                           std::to_string(std::lround(chara->home.z));
        line += " hp " + std::to_string(chara->getParam(BtlChara::kHp)) + "/" +
                std::to_string(chara->getParam(BtlChara::kMaxHp)) + " mp " +
                std::to_string(chara->getParam(BtlChara::kMp)) + " atk " +
                std::to_string(chara->getParam(BtlChara::kAttack)) + " def " +
                std::to_string(chara->getParam(BtlChara::kDefence)) + " spd " +
                std::to_string(chara->getParam(BtlChara::kSpeed)) + " stun " +
                std::to_string(chara->getParam(BtlChara::kStun));
        if (!member) {
            // The grid cell the placement chose.
            const long column = std::lround(chara->home.x / kBtlCellSize) + 13;
            const long row = 20 + std::lround(chara->home.z / kBtlCellSize);
            line += " cell " + std::to_string(row) + " " + std::to_string(column);
        }
        fieldTrace(line);
    }
}

void GameModeBattle::onBeforeDraw() {
    if (m_hudTransformsOff) return;
    vantor::VNSceneWorkers& workers = m_scene->workers;
    if (workers.run == nullptr) {
        m_hud.updateTransforms();
        return;
    }
    // The worker callback is a lambda without captures, so it cannot hold this; the HUD manager
    // travels through the context pointer instead. It is asked for as a single job. With no worker
    // function set, the same update runs directly above.
    workers.run(workers.user, 1,
                [](void* context, std::uint32_t) {
                    static_cast<BtlHudMgr*>(context)->updateTransforms();
                },
                &m_hud);
}

// Each part keeps the last value it traced and writes only when the current one differs, so
// calling this every frame does not flood the trace.
void GameModeBattle::traceHud() {
    if (m_timeline.roundsStarted != m_roundsTraced) {
        m_roundsTraced = m_timeline.roundsStarted;
        std::string line = "battle round " + std::to_string(m_roundsTraced) + " column";
        for (const BtlTimelineCardInfo& card : m_timeline.cardInfo())
            line += " " + std::to_string(card.charaId) + "@" +
                    std::to_string(card.position + card.wait);
        fieldTrace(line);
    }
    if (const BtlHudDamage* damage = m_hud.damage()) {
        const std::int32_t total = damage->numbers + damage->tags;
        // The number of popups since the last call, held between 0 and what the list still
        // contains. With 7 made, 4 traced and 2 kept, fresh is 2; if the counters went back to 1,
        // it is 0 and the subtraction cannot wrap as an unsigned value.
        const std::size_t fresh = std::min<std::size_t>(
            static_cast<std::size_t>(std::max(total - m_popupsTraced, 0)), damage->shown.size());
        m_popupsTraced = total;
        // The newest popups sit at the end of the list: with 5 entries and 3 fresh ones, indices
        // 2, 3 and 4 are traced.
        for (std::size_t i = damage->shown.size() - fresh; i < damage->shown.size(); ++i) {
            const BtlHudShown& s = damage->shown[i];
            fieldTrace("battle popup " + std::to_string(s.charaId) +
                       (s.type < 0 ? " tag " + std::to_string(s.value)
                                   : " number " + std::to_string(s.value) + " type " +
                                         std::to_string(s.type)));
        }
    }
    if (const BtlHudBurst* burst = m_hud.burst(); burst != nullptr && burst->value != m_burstTraced) {
        m_burstTraced = burst->value;
        fieldTrace("battle burst " + std::to_string(burst->value));
    }
    if (const BtlHudChain* chain = m_hud.chain(); chain != nullptr && chain->count != m_chainTraced) {
        m_chainTraced = chain->count;
        fieldTrace("battle chain " + std::to_string(chain->count) + " total " +
                   std::to_string(chain->total));
    }
}

// Builds one line of text per party member or monster and compares it with the text stored for
// that id. A fall from 120 to 95 HP changes the text and is traced once. Status kinds are listed
// in list order, so a mere reordering counts as a change too.
void GameModeBattle::traceChanges() {
    traceHud();
    if (m_charas == nullptr) return;
    for (std::size_t i = 0; i < m_charas->count(); ++i) {
        const BtlChara* chara = m_charas->at(i);
        if (chara->getKind() != kBtlCharaParty && chara->getKind() != kBtlCharaMonster) continue;
        std::string state = "hp " + std::to_string(chara->getParam(BtlChara::kHp)) + " mp " +
                            std::to_string(chara->getParam(BtlChara::kMp)) + " stun " +
                            std::to_string(chara->getParam(BtlChara::kStun)) + " alive " +
                            std::to_string(chara->alive() ? 1 : 0) + " statuses";
        for (const BtlStatusList* list : {&chara->statuses, &chara->fieldStatuses}) {
            for (std::size_t k = 0; k < list->size(); ++k)
                state += " " + std::to_string(list->at(k)->kind);
        }
        // The first sight of a character only stores its state, because traceParticipants has
        // already written the starting values.
        auto [it, added] = m_lastSeen.try_emplace(chara->id, state);
        if (!added && it->second == state) continue;
        it->second = state;
        if (!added) fieldTrace("battle chara " + std::to_string(chara->id) + " " + state);
    }
}

void GameModeBattle::onExit(BtlChara& chara) {
    fieldTrace("battle exit " + std::to_string(chara.id));
}

void GameModeBattle::onDeath(BtlChara& chara) {
    fieldTrace("battle death " + std::to_string(chara.id));
    // A fallen monster fades out; showing the characters again leaves it hidden.
    if (chara.getKind() == kBtlCharaMonster && chara.sceneChara != nullptr)
        chara.sceneChara->fadeColor(kMonsterFadeColour, kMonsterFadeTime, 0);
}

void GameModeBattle::onPartyDeath(BtlChara& chara) {
    fieldTrace("battle party death " + std::to_string(chara.id));
}

void GameModeBattle::onRevive(BtlChara& chara) {
    fieldTrace("battle revive " + std::to_string(chara.id));
}

std::int32_t GameModeBattle::spawnLinkEffect(const Vector4& from, const Vector4& to,
                                             std::int32_t /*group*/, float lengthScale) {
    if (m_sceneEffects == nullptr) return -1;
    const std::int32_t handle = m_sceneEffects->createEffect(BtlTimeline::kLinkEffect, {});
    if (handle == -1) return -1;
    m_sceneEffects->setPosition(handle, from);
    // Turns the effect about the vertical axis so that its z axis points from one place to the
    // other. A target straight along +z gives 0, and one straight along +x gives a quarter turn,
    // about 1.57. Height is ignored, and only z is stretched by lengthScale.
    m_sceneEffects->setRotation(handle, {0.0f, std::atan2(to.x - from.x, to.z - from.z), 0.0f, 0.0f});
    m_sceneEffects->setScale(handle, {1.0f, 1.0f, lengthScale, 0.0f});
    return handle;
}

void GameModeBattle::removeLinkEffect(std::int32_t handle) {
    // After freeStage the manager is null, so a handle removed late is simply ignored.
    if (m_sceneEffects != nullptr) m_sceneEffects->kill(handle);
}

std::int32_t GameModeBattle::itemUseCount(std::int32_t itemId) {
    // Uses find and not the index operator, which would add an entry for each item merely asked
    // about.
    const auto it = m_useCounter.find(itemId);
    return it != m_useCounter.end() ? it->second : 0;
}

std::int32_t GameModeBattle::partyLeaderLevel() const {
    const BtlChara* leader = m_charas->findById(0);
    if (leader == nullptr || leader->getKind() != kBtlCharaParty) return 0;
    const vantor::PartyMember* member = vantor::partySaveServices().partyData(leader->kindId);
    return member != nullptr ? member->level : 0;
}

std::int32_t GameModeBattle::highestMonsterLevel() const {
    // Starts at 0, so a battle without monsters gives 0 and playBattleMusic compares the leader's
    // full level against nothing.
    std::int32_t highest = 0;
    for (std::size_t i = 0; i < m_charas->count(); ++i) {
        const BtlChara* chara = m_charas->at(i);
        if (chara->getKind() != kBtlCharaMonster) continue;
        highest = std::max(highest, vantor::MonsterDataManager::monsterStat(chara->kindId, 0));
    }
    return highest;
}

void GameModeBattle::giveFallenMembersOneHp() {
    // Goes through every roster slot, not just the members who fought. Someone at 0 becomes 1, and
    // someone at 35 is left alone.
    for (std::int32_t slot = 0; slot < vantor::kRosterSlots; ++slot) {
        vantor::PartyMember* member = vantor::rosterMemberAt(slot);
        if (member != nullptr && member->getParam(0) <= 0) member->setParam(0, 1);
    }
}

void GameModeBattle::playBattleMusic() {
    if (!musicFlag || battleScriptVars[kBattleWordScripted] != 0) return;
    stopBgmNow(1);
    const std::int32_t kind = battleScriptVars[kBattleWordMusicKind];
    const BattleMusicChoice choice =
        chooseBattleMusic(kind, partyLeaderLevel() - highestMonsterLevel());
    // Stored before the test on the music number, so a choice can change the tension without
    // starting a track.
    if (choice.tension != 0) battleStateBlock[kBattleWordTension] = choice.tension;
    if (choice.music < 0) return;
    m_battleMusic = choice.music;
    playBgm(choice.music, 1, -1, -1, false, false);
    fieldTrace("battle music " + std::to_string(choice.music));
}

bool GameModeBattle::resourcesLoaded() const {
    // A request that has ended counts, loaded or failed: a missing texture only goes undrawn.
    for (vantor::VNResourceHandle* handle : m_resources) {
        if (handle != nullptr && !handle->isLoaded()) return false;
    }
    return true;
}

void GameModeBattle::knockOutParty() { m_charas->knockOutParty(); }

EventRunner* GameModeBattle::eventRunner() { return manager != nullptr ? getEventRunner() : nullptr; }

void GameModeBattle::runEventsUntilSettled(float dt) {
    if (manager != nullptr) manager->runEventsUntilSettled(dt);
}

bool GameModeBattle::battleModeActive() {
    return manager != nullptr && manager->findMode(GAME_MODE_TYPE_INFO_BATTLE, 2) != nullptr;
}

void GameModeBattle::runCommandListNow(const std::vector<std::int32_t>& words, float dt,
                                       bool immediate) {
    if (manager == nullptr) return;
    manager->runEventCommand(EventCommand(words.begin(), words.end()), dt, immediate);
}

bool GameModeBattle::tryEventScript(std::int32_t charaNo, std::int32_t /*column*/,
                                    std::int32_t /*value*/, const char* /*name*/) {
    BtlChara* chara = m_charas->findByCharaNo(charaNo);
    if (chara == nullptr || chara->frontActionKind() != 0) return false;
    presentAttack(this, 1, false);
    return true;
}
void GameModeBattle::setEscapeFlag() { m_charas->setEscapeFlag(true); }

void GameModeBattle::setFrameTimeLimit(float seconds) {
    if (vantor::VNFramework* framework = vantor::getFramework()) framework->maxFrameTime = seconds;
}



// ---- The end ------------------------------------------------------------------------------------

void GameModeBattle::replaceField(std::int32_t number) {
    deleteAndClear(m_field);
    m_field = BtlField::create(fieldLinks(), number, m_presetIndex);
    // The scene and the camera both still point at the deleted field here. Each must be given the
    // new one, or null if creation failed, before the next update or draw uses it.
    if (m_scene != nullptr) m_scene->fieldStage = m_field != nullptr ? m_field->stage() : nullptr;
    if (m_camera != nullptr) m_camera->setField(m_field);
}

// Frees the stage for the results but keeps the scene object, the states and what the HUD needs
// there. The characters' closing work has to come before freeStage, which removes them.
// m_sceneReleased then keeps updates, drawing and event commands away from what is gone.
void GameModeBattle::releaseScene() {
    m_charas->showAllParts();
    m_charas->endBattleWork();
    giveFallenMembersOneHp();
    m_sceneReleased = true;
    freeStage();
    m_hud.releaseForResult();
}

// The full teardown of a battle that has started. The flag is cleared near the end, so a later
// call, such as the one from the destructor, returns at once.
void GameModeBattle::release() {
    if (!m_setUpComplete) return;
    if (m_picture != nullptr) m_picture->setPicture(1, false);
    m_states.clearStates();
    deleteAndClear(m_overlay);
    deleteAndClear(m_picture);
    // Skipped when releaseScene has already freed the stage for the results.
    if (!m_sceneReleased) freeStage();
    // The timeline's cards and the damage manager point into the HUD's parts.
    m_timeline.clear();
    m_timeline.takeView(nullptr);
    m_damage.hud = nullptr;
    m_hud.destroy();
    for (vantor::VNResourceHandle* handle : m_resources) {
        if (handle != nullptr) handle->release();
    }
    m_resources.clear();
    resetScriptedBattleGlobals();
    // The storage belongs to the active object registry, so it is emptied here and not deleted.
    if (m_storage != nullptr) {
        m_storage->first.clear();
        m_storage->second.clear();
    }
    if (PostEffectManager* postEffects = getPostEffectManager()) postEffects->clearAll();
    freeScene();
    m_setUpComplete = false;
    // Puts the default limit back, since setFrameTimeLimit changes a setting of the whole
    // framework that outlives this battle.
    setFrameTimeLimit(kFrameTimeLimit);
}

void GameModeBattle::freeStage() {
    // The field's placed and weather effects stop while their manager still lives: the field
    // goes after it.
    if (m_field != nullptr) m_field->removeEffects();
    // The scene's pointers to the effect manager, and further down to the stage, are cleared
    // before their targets are deleted, because the scene object itself lives on after this
    // method.
    if (m_scene != nullptr) m_scene->effectManager = nullptr;
    deleteAndClear(m_camera);
    deleteAndClear(m_sceneEffects);
    deleteAndClear(m_screenEffects);
    m_charas->removeAll();
    m_targets.releaseModels();
    if (m_scene != nullptr) m_scene->fieldStage = nullptr;
    deleteAndClear(m_field);
}

void GameModeBattle::freeScene() {
    if (m_scene == nullptr) return;
    // The listener is cleared first so that the scene cannot call back into this mode while it is
    // being destroyed. The copy in m_parts is cleared afterwards, as it would otherwise dangle.
    m_scene->listener = nullptr;
    deleteAndClear(m_scene);
    m_parts.scene = nullptr;
}

// The teardown for a battle that never reached startBattle, so it leaves out the HUD, which is
// created only there. Each step accepts objects that were never made. freeStage must come before
// freeScene because it still writes to the scene.
void GameModeBattle::freeSceneObjects() {
    m_states.clearStates();
    deleteAndClear(m_overlay);
    deleteAndClear(m_picture);
    freeStage();
    for (vantor::VNResourceHandle* handle : m_resources) {
        if (handle != nullptr) handle->release();
    }
    m_resources.clear();
    freeScene();
}
