// The battle as the parts below its game mode see it: the mode implements this, and the battle's
// tests implement it with a recording context. The states reach the mode only through it.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/model/gfx_math.h"

struct BtlReturn;
class BtlBoss;
class BtlChara;
class BtlCharaMgr;
class BtlDamageMgr;
class BtlFieldActMgr;
class BtlHelpMgr;
class BtlHudMgr;
class BtlTargetSelect;
class BtlTimeline;
class BtlTreasure;
class Camera;
class EventRunner;

namespace vantor {
class VNSceneManager;
struct ItemInstance;
}

// The battle-wide values the characters, the damage layer and the actions share. The battle puts
// them back to these at every battle start.
struct BtlBattleValues {
    std::int32_t forcedTargetId = -1;
    std::int32_t extraTargetIds[2] = {-1, -1};
    std::int32_t mpSufficiency = 100;
    // Two per-action flags the per-action reset clears.
    std::int32_t actionFlags[2] = {0, 0};
    bool hitSound = false;
    std::int32_t itemReactionLock = 0;
    bool itemReaction = false;
    bool reactionLock = false;
    bool burst = false;
    std::int32_t lastDefeatedKind = -1;
    // +1 whenever the player character starts a turn.
    std::int32_t turnCount = 0;
    // The party maxima of parameters 39, 38 and 37.
    std::int32_t dropRateBonus = 0;
    std::int32_t partyBonus38 = 0;
    std::int32_t partyBonus37 = 0;
    bool specialEncounter = false;
    // The offset of the special ids 10004..10063 into the manager's slots.
    std::int32_t slotOffset = 0;
    // The start record's strength level.
    std::int32_t strengthLevel = 0;
    // Characters are made without a scene and placed once loaded.
    bool deferredLoading = false;

    // ---- The damage layer's battle-wide values ----
    // The absorb-and-reflect store: its percent (-1 none) and the damage it collected.
    std::int32_t absorbReflectPercent = -1;
    std::int32_t absorbReflectTotal = 0;
    // Two items used together (-1 none), and the re-aim flag of the skills that aim every hit
    // anew (1 set, 2 after its first target).
    std::int32_t secondItemMarker = -1;
    std::int32_t reaimFlag = 0;
    // The targets the absorb-charge kind took in this battle.
    std::int32_t absorbChargeCount = 0;
    std::int32_t summonCount = 0;
    // The assisting character and the two assist-evader slots (-1 empty).
    std::int32_t assistActorId = -1;
    std::int32_t assistEvaders[2] = {-1, -1};
    // The battle's phase (2 while the results are worked out: hits then keep their trackers).
    std::int32_t phase = 0;
    // The kind and the party attacker of the last character an opponent knocked out (-1 none).
    std::int32_t lastKnockOutAttackerId = -1;
};

// The parts of one battle, owned by whoever implements the context; any may be null in a test.
struct BtlParts {
    BtlCharaMgr* charas = nullptr;
    BtlDamageMgr* damage = nullptr;
    BtlTimeline* timeline = nullptr;
    BtlTargetSelect* targets = nullptr;
    BtlFieldActMgr* fieldActs = nullptr;
    BtlHelpMgr* help = nullptr;
    BtlBoss* boss = nullptr;
    BtlTreasure* treasure = nullptr;
    BtlHudMgr* hud = nullptr;
    vantor::VNSceneManager* scene = nullptr;
};

class BtlContext {
public:
    virtual ~BtlContext() = default;

    // Asks the game-mode manager for another update pass in this frame.
    virtual void setRepeat(bool repeat) = 0;
    // 0 victory, 2 defeat, 3 escape, -1 the battle goes on.
    virtual std::int32_t getOutcome() = 0;
    // The requester's result record; may be null.
    virtual BtlReturn* battleReturn() = 0;

    // The opening: the field's set-up, whether the field, every character and the resources are
    // ready, the start proper and the music.
    virtual void setUpField() = 0;
    virtual bool sceneReady() = 0;
    virtual void startBattle() = 0;
    virtual void playBattleMusic() = 0;
    virtual void setSceneHidden(bool hidden) = 0;
    virtual void setSkipAllowed(bool allowed) = 0;
    // The field act whose action has not been waited for.
    virtual bool fieldActRunning() = 0;
    // The music to resume after the battle and whether a requested battle runs without its
    // opening and results.
    virtual std::int32_t fieldMusic() = 0;
    virtual bool noOpening() = 0;
    virtual void requestPopBattleGroup() = 0;
    // What a key-log run's outcome asks of the characters.
    virtual void knockOutParty() = 0;
    virtual void setEscapeFlag() = 0;
    // The framework's clamp of the frame time.
    virtual void setFrameTimeLimit(float seconds) = 0;

    // ---- What the battle characters ask of their battle (neutral by default) ----------------
    const BtlParts& parts() const { return m_parts; }
    BtlBattleValues& values() { return m_values; }
    const BtlBattleValues& values() const { return m_values; }
    // The battle camera the HUD projects its anchors with; null when there is none.
    virtual Camera* hudCamera() { return nullptr; }
    // The event runner of the current game-mode manager; null when there is none.
    virtual EventRunner* eventRunner() { return nullptr; }
    // Drains the manager's event commands and steps its runner until it settles (dt 0 in the
    // battle); nothing without a manager.
    virtual void runEventsUntilSettled(float /*dt*/) {}
    // A battle mode is active on the manager.
    virtual bool battleModeActive() { return false; }
    // Hands each command of the list (ended by 0x7f000000) at once to the manager's receivers:
    // through their start path, or with immediate through their continue path with dt. Nothing
    // without a manager.
    virtual void runCommandListNow(const std::vector<std::int32_t>& /*words*/, float /*dt*/,
                                   bool /*immediate*/) {}
    // The speed of the defending idle motion.
    virtual float defendSpeed(BtlChara& /*chara*/) { return 1.0f; }
    // A free home for a summoned monster of the row among the characters.
    virtual bool placeSummon(std::int32_t /*monsterRow*/, const std::vector<BtlChara*>& /*charas*/,
                             Vector4& /*position*/) {
        return false;
    }
    // Binds the character to special id 10063 for a moment and runs command 0x73000006 on it.
    virtual void runSlotSequence(BtlChara& /*chara*/) {}
    // The battle's own script for an action (the normal attack's presentation); false when it
    // does not take it.
    virtual bool tryEventScript(std::int32_t /*charaNo*/, std::int32_t /*column*/,
                                std::int32_t /*value*/, const char* /*name*/) {
        return false;
    }
    // The action's script by the path rules ("skill/Skill_%s_%d.ebd"); false when nothing
    // started.
    virtual bool startSkillScript(std::int32_t kind, std::int32_t kindId, std::int32_t column,
                                  std::int32_t dataRow, const char* name);

    // ---- What the hits tell the battle (nothing by default) ----------------------------------
    // A party member hurt by a flinching hit: the damage as a part of its maximum hit points.
    virtual void onFlinch(BtlChara& /*chara*/, float /*ratio*/, bool /*stunned*/) {}
    // After a character's death: gone, fallen, or a party member.
    virtual void onExit(BtlChara& /*chara*/) {}
    virtual void onDeath(BtlChara& /*chara*/) {}
    virtual void onPartyDeath(BtlChara& /*chara*/) {}
    // A revival at the turn start, a revival by a hit, and a party member's revival.
    virtual void onRevival(BtlChara& /*chara*/) {}
    virtual void onRevive(BtlChara& /*chara*/) {}
    virtual void onPartyRevive(BtlChara& /*chara*/) {}
    // The hit command's effect number (0-based) with its value, on the target.
    virtual void playHitEffect(std::int32_t /*number*/, std::int32_t /*value*/,
                               BtlChara& /*target*/) {}
    // A battle event for the character (a summoned monster's entrance).
    virtual void runBattleEvent(std::int32_t /*eventNo*/, BtlChara& /*chara*/) {}
    // The target's hit reaction; last for the action's last hit.
    virtual void playHitReaction(BtlChara& /*target*/, bool /*last*/) {}
    // How often this battle has seen the item used.
    virtual std::int32_t itemUseCount(std::int32_t /*itemId*/) { return 0; }
    // A gathered or dropped item joins the battle's drops.
    virtual void addBattleDrop(const vantor::ItemInstance& /*item*/) {}
    // An item from the current field map's gathering tables; false without a field world.
    virtual bool gatherFieldItem(vantor::ItemInstance& /*out*/) { return false; }
    // Command 0x73000079's two values for the character.
    virtual void characterSignal(BtlChara& /*chara*/, std::int32_t /*a*/, std::int32_t /*b*/) {}

    // ---- What the timeline asks of the battle's effects (none by default) -------------------
    // Effect 901 between two linked party members; its handle, -1 when none was made.
    virtual std::int32_t spawnLinkEffect(const Vector4& /*from*/, const Vector4& /*to*/,
                                         std::int32_t /*group*/, float /*lengthScale*/) {
        return -1;
    }
    virtual void removeLinkEffect(std::int32_t /*handle*/) {}

protected:
    BtlParts m_parts;
    BtlBattleValues m_values;
};

// Called by the opening while the scene is not ready yet, before it looks again; none by default.
// The key-log runs wait there for the loading thread, so that the frame the battle starts in does
// not depend on its speed.
using BattleLoadWait = void (*)(BtlContext& battle);
void setBattleLoadWait(BattleLoadWait wait);
BattleLoadWait battleLoadWait();

