// The battle screen (game mode 1): it owns one battle's state machine, characters, field, camera,
// scene, effect managers, colour overlay and picture, drives them once per update pass in a fixed
// order, routes event commands and queries to them, and ends itself when the state machine says
// the battle is over. The result goes back through the requester's result record.
// Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/modes/game_mode.h"
#include "battle/btl_context.h"
#include "battle/btl_field.h"
#include "battle/btl_field_act_mgr.h"
#include "battle/btl_globals.h"
#include "battle/btl_least_parts.h"
#include "battle/btl_timeline.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/hud/btl_hud_mgr.h"
#include "battle/states/gm_state.h"
#include "camera/camera/camera_battle_scene.h"
#include "scene/manager/scene_manager.h"

class BtlCamera;
class BtlCharaMgr;
class Contrast;
class EffectManager;
class Encounter;
class Ipu;
struct BtlReturn;
struct BattleStorage;

class GameModeBattle : public GameModeBase, public BtlContext, public vantor::IVNSceneManagerListener {
public:
    static constexpr std::int32_t kSceneCapacity = 1024;
    static constexpr std::int32_t kOverlayId = 2;
    static constexpr std::int32_t kPictureShader = 53;
    static constexpr float kFrameTimeLimit = 0.05005005f;

    // The encounter becomes the mode's; the result record stays the requester's and may be null.
    GameModeBattle(GameModeManager* manager, Encounter* encounter, BtlReturn* result);
    ~GameModeBattle() override;

    // The game mode.
    bool preUpdate(float dt) override;
    bool postUpdate(float dt) override;
    bool draw() override;
    bool dispatchCommand(const EventCommand& cmd) override;
    bool continueCommand(float dt, const EventCommand& cmd) override;
    void runCommandQueue(float dt) override;
    bool queryWait(const EventCommand& cmd, bool& done) override;
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override;
    void onEventsEnd() override;
    void onEventFinished(std::int32_t kind) override;
    void onPushed() override;
    Camera* getCamera() override;
    Camera* hudCamera() override { return getCamera(); }

    // The context the states see.
    void setRepeat(bool repeat) override { GameModeBase::setRepeat(repeat); }
    std::int32_t getOutcome() override;
    BtlReturn* battleReturn() override { return m_result; }
    void setUpField() override;
    bool sceneReady() override;
    void startBattle() override;
    void playBattleMusic() override;
    void setSceneHidden(bool hidden) override { m_sceneHidden = hidden; }
    void setSkipAllowed(bool allowed) override { m_skipAllowed = allowed; }
    bool fieldActRunning() override { return m_fieldActs.running(); }
    std::int32_t fieldMusic() override { return m_fieldMusic; }
    bool noOpening() override { return battleNoOpening; }
    void requestPopBattleGroup() override { requestPopGroup(0); }
    void setFrameTimeLimit(float seconds) override;
    void knockOutParty() override;
    void setEscapeFlag() override;
    EventRunner* eventRunner() override;
    void runEventsUntilSettled(float dt) override;
    bool battleModeActive() override;
    void runCommandListNow(const std::vector<std::int32_t>& words, float dt,
                           bool immediate) override;
    bool tryEventScript(std::int32_t charaNo, std::int32_t column, std::int32_t value,
                        const char* name) override;
    // Provisional, until the battle flow lands: the deaths and revivals are traced, the battle
    // carries on.
    void onExit(BtlChara& chara) override;
    void onDeath(BtlChara& chara) override;
    void onPartyDeath(BtlChara& chara) override;
    void onRevive(BtlChara& chara) override;
    std::int32_t itemUseCount(std::int32_t itemId) override;
    // The timeline's link between two party members: effect 901 from one to the other, its
    // length scaled; the handle, or -1.
    std::int32_t spawnLinkEffect(const Vector4& from, const Vector4& to, std::int32_t group,
                                 float lengthScale) override;
    void removeLinkEffect(std::int32_t handle) override;

    // The command's word that names an actor, replaced by the characters' battle id.
    void translateActorIds(EventCommand& cmd) const;
    // Scene objects torn down, the globals reset; only once the set-up has completed.
    void release();
    // The 3D part torn down while the result lists are still shown.
    void releaseScene();
    // The field of the number anew, with the preset index and without background loading.
    void replaceField(std::int32_t number);
    // True when every resource request has ended (loaded or failed).
    bool resourcesLoaded() const;

    GmStateMgr& states() { return m_states; }
    BtlHudMgr& hud() { return m_hud; }
    BtlTimeline& timeline() { return m_timeline; }
    BtlDamageMgr& damageMgr() { return m_damage; }
    BtlTargetSelect& targets() { return m_targets; }
    BtlHelpMgr& help() { return m_help; }
    BtlBoss& boss() { return m_boss; }
    BtlTreasure& treasure() { return m_treasure; }
    BtlCharaMgr& charas() { return *m_charas; }
    BtlField* field() const { return m_field; }
    BtlCamera* camera() const { return m_camera; }
    vantor::VNSceneManager* scene() const { return m_scene; }
    EffectManager* sceneEffects() const { return m_sceneEffects; }
    EffectManager* screenEffects() const { return m_screenEffects; }
    Contrast* overlay() const { return m_overlay; }
    Ipu* picture() const { return m_picture; }
    Encounter* encounter() const { return m_encounter; }
    bool setUpComplete() const { return m_setUpComplete; }
    bool sceneReleased() const { return m_sceneReleased; }
    bool sceneHidden() const { return m_sceneHidden; }
    bool skipAllowed() const { return m_skipAllowed; }
    std::int32_t battleMusic() const { return m_battleMusic; }
    BattleStorage* storage() const { return m_storage; }

    // The request's three flags, copied by the factory in this order.
    bool backgroundLoad = false;
    bool musicFlag = false;
    bool introFlag = false;

private:
    BtlFieldLinks fieldLinks() const;
    void createParticipants();
    static CameraBattleSceneInfo fieldSceneInfo(const BtlField& field);
    void traceParticipants() const;
    // One line per character whose hit points, magic points, stun gauge, alive flag or status
    // kinds changed since the last pass.
    void traceChanges();
    // A new round's column (owner and time of every card), the pop-ups made since the last pass
    // in creation order, and the burst value and chain count when they changed.
    void traceHud();
    // The HUD's transform pass, on the scene's workers when it has them.
    void onBeforeDraw() override;
    std::int32_t partyLeaderLevel() const;
    std::int32_t highestMonsterLevel() const;
    void endBattle();
    void freeStage();
    void freeScene();
    void freeSceneObjects();
    void giveFallenMembersOneHp();
    bool offerStart(const EventCommand& cmd);
    bool offerContinue(float dt, const EventCommand& cmd);

    GmStateMgr m_states;
    BtlHudMgr m_hud;
    BtlCharaMgr* m_charas = nullptr;
    BtlTimeline m_timeline;
    BtlDamageMgr m_damage;
    BtlTargetSelect m_targets;
    BtlHelpMgr m_help;
    BtlFieldActMgr m_fieldActs;
    BtlTreasure m_treasure;
    BtlBoss m_boss;
    EffectManager* m_sceneEffects = nullptr;
    EffectManager* m_screenEffects = nullptr;
    BtlField* m_field = nullptr;
    BtlCamera* m_camera = nullptr;
    Encounter* m_encounter = nullptr;
    BtlReturn* m_result = nullptr;
    Contrast* m_overlay = nullptr;
    Ipu* m_picture = nullptr;
    std::int32_t m_battleMusic = -1;
    std::int32_t m_fieldMusic = -1;
    bool m_setUpComplete = false;
    bool m_sceneReleased = false;
    bool m_sceneHidden = false;
    bool m_skipAllowed = false;
    std::int32_t m_actorSlotBase = 0;
    std::int32_t m_presetIndex = 0;
    std::map<std::int32_t, std::int32_t> m_useCounter;
    std::map<std::int32_t, std::string> m_lastSeen;
    std::int32_t m_popupsTraced = 0;
    std::int32_t m_roundsTraced = 0;
    std::int32_t m_burstTraced = -1;
    std::int32_t m_chainTraced = 0;
    // Set, the HUD's transform pass is skipped.
    bool m_hudTransformsOff = false;
    std::vector<vantor::VNResourceHandle*> m_resources;
    vantor::VNSceneManager* m_scene = nullptr;
    BattleStorage* m_storage = nullptr;
};
