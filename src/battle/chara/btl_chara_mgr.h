// The battle characters of one battle: it creates and numbers them (ids 0..91, the smallest free
// one, at most 92), keeps the battle's roles (actor 10000, target 10001, third 10002, the
// actor's first child 10003, the 60 slots 10004..10063 shifted by the battle's slot offset),
// finds characters by id, character number and formation slot, builds the 23 target sets,
// applies the group operations, offers them the event commands and removes them.
//
// It owns every character; a character's scene character is registered with the battle scene
// (the context's) while it lives. For the cameras it answers the battle-scene view: side 0 the
// party member of slot 0, side 1 the first monster, groups 5, 6, 7 and 20 the target types of
// those numbers without flags. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "battle/chara/btl_chara.h"
#include "camera/camera/camera_battle_scene.h"

class BtlContext;
class EventQueryResult;

namespace vantor {
struct ItemInstance;
}

struct BtlPartyEntry {
    std::int32_t member = 0;  // party index 0..8
    std::int32_t slot = 0;    // formation slot 0..3
};

// A monster of the battle's set-up with the home the placement gave it.
struct BtlMonsterEntry {
    std::int32_t row = -1;
    Vector4 home{0.0f, 0.0f, 0.0f, 0.0f};
};

class BtlCharaMgr : public CameraBattleScene {
public:
    static constexpr std::int32_t kMaxCharas = 92;
    static constexpr std::int32_t kMemberCount = 9;
    static constexpr std::int32_t kSlotCount = 4;
    static constexpr std::int32_t kEventSlotCount = 60;
    static constexpr std::int32_t kMonsterRows = 177;
    // Special ids.
    static constexpr std::int32_t kActorId = 10000;
    static constexpr std::int32_t kTargetId = 10001;
    static constexpr std::int32_t kThirdId = 10002;
    static constexpr std::int32_t kLaunchedId = 10003;
    static constexpr std::int32_t kFirstEventSlotId = 10004;
    static constexpr std::int32_t kLastEventSlotId = 10063;

    explicit BtlCharaMgr(BtlContext* battle);
    // Removes every character and marker.
    ~BtlCharaMgr() override;
    BtlCharaMgr(const BtlCharaMgr&) = delete;
    BtlCharaMgr& operator=(const BtlCharaMgr&) = delete;

    // ---- Creation: the new id, or -1 when refused ---------------------------------------------
    std::int32_t createParty(std::int32_t member, std::int32_t slot);
    // Refused without room on the timeline.
    std::int32_t createMonster(std::int32_t monsterRow);
    // Refused when the battle has no place for the summon; the place becomes its home.
    std::int32_t createSummonedMonster(std::int32_t monsterRow);
    std::int32_t createEffect(std::int32_t charaNo, const Vector4& position);
    std::int32_t createRefractionEffect(std::int32_t source, const Vector4& position);
    std::int32_t createRemoteWeapon(std::int32_t charaNo, const Vector4& position,
                                    const BtlHitRecord& launcher);
    // A character made elsewhere (tests, fuzzing) joins the list with the next free id.
    std::int32_t adopt(std::unique_ptr<BtlChara> chara) { return add(std::move(chara)); }
    // The battle's set-up: the party, then the monsters at their homes; the first member
    // becomes the actor, the first monster the target.
    void createParticipants(const std::vector<BtlPartyEntry>& party,
                            const std::vector<BtlMonsterEntry>& monsters);
    bool setupFinished() const { return m_setupFinished; }

    // ---- Lookup -------------------------------------------------------------------------------
    std::size_t count() const { return m_charas.size(); }
    // In creation order; null past the end.
    BtlChara* at(std::size_t index) const;
    // Null (index the list length) when absent.
    BtlChara* findById(std::int32_t id, std::size_t* index = nullptr) const;
    BtlChara* findByCharaNo(std::int32_t charaNo) const;
    // The first party member of the formation slot.
    BtlChara* findBySlot(std::int32_t slot) const;
    // Ids up to 9999, unassigned ones and characters no longer listed give null. A slot index
    // outside 0..59 after the offset names nobody.
    BtlChara* resolveSpecialId(std::int32_t id) const;
    // Registers the character (null clears) under a slot id 10004..10063 through the offset;
    // false, and nothing written, for any other id or an index outside 0..59.
    bool setSlotById(std::int32_t specialId, BtlChara* chara);
    // The special id naming the character, else its character number.
    std::int32_t specialIdOf(const BtlChara* chara) const;
    // The id of the character a special id (else a character number) names; -1 when none.
    std::int32_t idOf(std::int32_t specialIdOrCharaNo) const;
    void countAlive(std::int32_t& party, std::int32_t& monsters) const;
    std::int32_t countAlive(std::int32_t kind) const;
    std::int32_t countPartyChoosing(std::int32_t choice) const;
    // Over the characters of the kind; the average of none is 0.
    std::int32_t maxBattleParam(std::int32_t kind, std::int32_t index) const;
    std::int32_t averageBattleParam(std::int32_t kind, std::int32_t index) const;

    // ---- Target sets --------------------------------------------------------------------------
    // Appends the characters of the type (0..22; others nobody) that pass the flags, in list
    // order, skipping the excluded one.
    void collectTargets(std::int32_t targetType, std::uint32_t flags,
                        std::vector<BtlChara*>& out) const;
    // One of the set drawn uniformly (vantor::randomIntRange); null for an empty set.
    BtlChara* pickRandomTarget(std::int32_t targetType, std::uint32_t flags) const;

    // ---- Group operations ---------------------------------------------------------------------
    void setColour(const Vector4& colour, float time, std::int32_t mode, std::int32_t targetType);
    void resetColours();
    void fadeOut(float time);
    // Showing leaves a monster that is gone or down hidden.
    void setVisible(bool visible, std::int32_t targetType = 8);
    void playMotion(std::int32_t motion, std::int32_t subMotion, float blend,
                    std::int32_t targetType);
    // Transform 0 position, 1 rotation, 2 scale of node a, from (b as) the given vector.
    void setNodeTransform(std::int32_t transform, const Vector4& value, std::int32_t node,
                          std::int32_t targetType);
    void setStateFlag(std::int32_t index, bool value, std::int32_t targetType);
    void returnAllToIdle(std::int32_t targetType);
    void restoreHomePositions(std::int32_t targetType);
    void killAll(std::int32_t targetType);
    void refreshIdle(std::int32_t targetType);
    bool isAnyBusy(std::int32_t targetType) const;
    bool isAnyEffectBusy(std::int32_t targetType) const;

    // ---- Other operations ---------------------------------------------------------------------
    // Removals, characters, markers. True.
    bool update(float dt);
    // Every character is asked; true when each is placed.
    bool allPlaced();
    // The command to the character its special id names first (0x70000003, 0x70000004 and the
    // character group 0x73000000..0x73000092: word 1 becomes its character number); 0x78000008 to
    // the actor first (word 1 of 10000 its number, word 4 of 10001 the target's id); then to
    // every character in order: its active receiver, then its scene character's. True when one
    // took it. The waits name their character the same way; the 0x76 queries the manager answers
    // itself, other queries go to every character's receivers.
    bool dispatchEventCommand(EventCommand& command);
    // The value into both event-wait flags of every active character's scene character.
    void notifyReceivers(std::int32_t value);
    void showAllAndWriteBack();
    void resetForAction();
    void collectPartyBonuses();
    // A random monster's drop of slot 0; false when there is no monster.
    bool takeRandomMonsterDrop(vantor::ItemInstance& out);
    void forgetChoices();
    void clearAllActionQueues();
    // The first character with a queued action of the script number loses it (a monster
    // returns to idle first); true then.
    bool cancelQueuedAction(std::int32_t scriptNo);
    // Kind 0 stops at the first character whose reaction ran; others ask everyone.
    bool runReactions(std::int32_t kind, BtlChara* actor, BtlChara* target, std::int32_t extra);
    // The marker of the character's formation slot at its head; nothing without one.
    void showMarker(BtlChara* chara);
    // One selection marker per formation slot, filled by the battle; owned, given back through
    // releaseChara when replaced or when the manager goes; one for a slot outside 0..3 at once.
    void setMarker(std::int32_t slot, Chara* marker);

    // The absorb-and-reflect collection: started, each party target noted, and finished (the
    // noted targets given up).
    void startReflect() { reflecting = true; reflectTargets.clear(); }
    void recordReflectTarget(BtlChara* chara) { reflectTargets.push_back(chara); }
    void finishReflect() { reflecting = false; reflectTargets.clear(); ++reflectsFinished; }
    bool reflecting = false;
    std::vector<BtlChara*> reflectTargets;
    std::int32_t reflectsFinished = 0;

    // ---- Removal ------------------------------------------------------------------------------
    // Removed at the next update.
    void queueRemoval(BtlChara* chara);
    // A special id first, else a character number; nothing when neither names one.
    void removeById(std::int32_t idOrCharaNo);
    // Out of the list, its owner's children, its roles (an actor takes target and third with
    // it, a target third) and the slots, then deleted; its children lose their owner. A
    // character not listed is left alone.
    void remove(BtlChara* chara);
    void removeMonsters();
    // Every finished effect character, then all 60 slots cleared.
    void removeFinishedEffects();
    // Every character, the roles, the slots and the removal list.
    void removeAll();

    // ---- Roles --------------------------------------------------------------------------------
    BtlChara* actor = nullptr;
    BtlChara* target = nullptr;
    BtlChara* third = nullptr;
    BtlChara* activeChara = nullptr;
    BtlChara* secondaryTarget = nullptr;
    BtlChara* lastActiveParty = nullptr;
    BtlChara* excluded = nullptr;
    // The character the area-evade assist leaves out of the assist-evader slots.
    BtlChara* partner = nullptr;
    std::array<BtlChara*, kEventSlotCount> slots{};

    // ---- The battle's own calls ---------------------------------------------------------------
    // The escape flag is battle state word 29.
    bool escapeFlag() const;
    void setEscapeFlag(bool set);
    // Every party member down (a key-log run's outcome).
    void knockOutParty();
    void showAllParts();
    void endBattleWork();
    // The event commands and queries of the battle mode. A start is dispatchEventCommand on a
    // copy; the others take nothing yet.
    bool dispatchStart(const EventCommand& command);
    bool dispatchContinue(float dt, const EventCommand& command);
    bool queryWait(const EventCommand& command, bool& done);
    bool queryValue(const EventCommand& command, EventQueryResult* result);
    void runQueue(float dt);

    // The scene-info record the camera reads; none until set.
    void setSceneInfo(const CameraBattleSceneInfo& info);
    CameraChara* firstActor(std::int32_t side) const override;
    std::int32_t groupSize(std::int32_t group) const override;
    CameraChara* groupActor(std::int32_t group, std::int32_t index) const override;
    std::int32_t sideGroup(std::int32_t side) const override;
    const CameraBattleSceneInfo* sceneInfo() const override {
        return m_hasSceneInfo ? &m_sceneInfo : nullptr;
    }

    BtlContext* battle() const { return m_battle; }

private:
    std::int32_t add(std::unique_ptr<BtlChara> chara);
    std::int32_t freeId() const;
    bool listed(const BtlChara* chara) const;
    void clearRoles(const BtlChara* chara);
    std::vector<BtlChara*> targetsOf(std::int32_t targetType, std::uint32_t flags) const;
    // Its active receiver, then its scene character's; true when one took the command.
    // Start (dt null) or continue with dt.
    static bool offerCommand(BtlChara& chara, const EventCommand& command, const float* dt);
    bool dispatchTo(EventCommand& command, const float* dt);

    BtlContext* m_battle;  // not owned
    std::vector<std::unique_ptr<BtlChara>> m_charas;
    std::vector<BtlChara*> m_removals;
    std::array<Chara*, kSlotCount> m_markers{};
    bool m_setupFinished = false;
    CameraBattleSceneInfo m_sceneInfo;
    bool m_hasSceneInfo = false;
};
