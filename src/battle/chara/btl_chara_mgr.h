// The battle characters of one battle and the battle's view of them.
//
// Provisional: the least battle character manager, until the battle characters land. It owns the
// characters in creation order, each with the smallest battle id no other one uses (at most 92);
// makes the party at the formation-slot homes facing 180 degrees and the monsters on one row
// facing them (200 apart around x 0, z -300); keeps the actor, target and defender roles and the
// 60 event actor slots (empty here); answers the target sets, the actor-id translation and the
// camera's battle-scene view (side 0 the party, side 1 the monsters). Event commands and queries
// are offered to it and taken by nobody yet. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "battle/chara/btl_chara.h"
#include "camera/camera/camera_battle_scene.h"

class EventQueryResult;

namespace vantor {
class VNSceneManager;
}

struct BtlPartyEntry {
    std::int32_t member = 0;  // party index 0..8
    std::int32_t slot = 0;    // formation slot 0..3
};

class BtlCharaMgr : public CameraBattleScene {
public:
    static constexpr std::int32_t kMaxCharas = 92;
    static constexpr std::int32_t kMemberCount = 9;
    static constexpr std::int32_t kSlotCount = 4;
    static constexpr std::int32_t kEventSlotCount = 60;
    // Event actor ids.
    static constexpr std::int32_t kActorId = 10000;
    static constexpr std::int32_t kTargetId = 10001;
    static constexpr std::int32_t kDefenderId = 10002;
    static constexpr std::int32_t kFirstEventSlotId = 10004;

    BtlCharaMgr() = default;
    // Removes every character.
    ~BtlCharaMgr() override;
    BtlCharaMgr(const BtlCharaMgr&) = delete;
    BtlCharaMgr& operator=(const BtlCharaMgr&) = delete;

    // The battle scene (not owned; it outlives the characters: removeAllCharas before it goes)
    // and the deferred-loading switch: when set, a character is made without a scene and placed
    // in it once loaded (allLoaded).
    void setScene(vantor::VNSceneManager* scene, bool deferredLoading);

    // The new character's battle id; -1 when the list is full or the member, slot or monster id
    // is out of range. A new monster re-centres the monsters' row.
    std::int32_t createParty(std::int32_t member, std::int32_t slot);
    std::int32_t createMonster(std::int32_t monsterId);
    // The party, then the monsters, in order: the first member becomes the actor, the first
    // monster the target; then finishSetup.
    void createParticipants(const std::vector<BtlPartyEntry>& party,
                            const std::vector<std::int32_t>& monsters);
    // The participants are complete.
    void finishSetup() { m_setupFinished = true; }
    bool setupFinished() const { return m_setupFinished; }

    // Places every loaded deferred character (every one is asked); true when each character's
    // model request has ended, loaded or failed.
    bool allLoaded();
    // Advances every placed character.
    void update(float dt);

    std::size_t count() const { return m_charas.size(); }
    // In creation order; null past the end.
    BtlChara* at(std::size_t index) const;
    BtlChara* findById(std::int32_t id) const;
    BtlChara* findByCharaNo(std::int32_t charaNo) const;
    // The party member of the formation slot.
    BtlChara* findBySlot(std::int32_t slot) const;
    // Standing characters of the kind.
    std::int32_t countAlive(std::int32_t kind) const;
    // Appends the characters of the target type (0..22, others nobody) that pass the flags, in
    // creation order: 5 the target selection's current list, 6 the party, 7 the monsters, 8
    // everyone, 20 the party and the monsters.
    void collectTargets(std::int32_t targetType, std::uint32_t flags,
                        std::vector<BtlChara*>& out) const;
    // 10000 the actor, 10001 the target, 10002 the defender, 10004..10063 the event actor
    // slots; null for another id, for 10003 (the actor launches nothing here) and for a role
    // nobody holds.
    BtlChara* resolveSpecialId(std::int32_t id) const;
    // The battle id of the character an event actor id or a character number names; -1 when
    // none.
    std::int32_t translateActorId(std::int32_t word) const;

    BtlChara* actor() const { return m_actor; }
    BtlChara* target() const { return m_target; }
    BtlChara* defender() const { return m_defender; }
    void setActor(BtlChara* chara) { m_actor = chara; }
    void setTarget(BtlChara* chara) { m_target = chara; }
    void setDefender(BtlChara* chara) { m_defender = chara; }
    // The target selection's current list (not owned characters of this manager).
    void setCurrentList(std::vector<BtlChara*> list) { m_currentList = std::move(list); }

    // The escape flag is battle state word 29.
    bool escapeFlag() const;
    void setEscapeFlag(bool set);
    // Every party member down.
    void knockOutParty();

    // Shows or hides the characters of the target type; a monster that is down stays hidden.
    void setVisible(bool visible, std::int32_t targetType = 8);
    // The battle's end calls, on every character.
    void showAllParts();
    void endBattleWork();
    // Removes every character from the scene, gives its scene character back and deletes it;
    // the roles, the slots and the current list are cleared.
    void removeAllCharas();

    // Event commands and queries: not taken, not handled.
    bool dispatchStart(const EventCommand& command);
    bool dispatchContinue(float dt, const EventCommand& command);
    bool queryWait(const EventCommand& command, bool& done);
    bool queryValue(const EventCommand& command, EventQueryResult* result);
    void runQueue(float dt);

    // The scene-info record the camera reads (the field's camera offset, direction and fixed
    // flag); none until set.
    void setSceneInfo(const CameraBattleSceneInfo& info);

    // The camera's view: side 0's first actor the party member of slot 0, side 1's the first
    // monster; groups 5, 6, 7 and 20 the target types of those numbers without flags.
    CameraChara* firstActor(std::int32_t side) const override;
    std::int32_t groupSize(std::int32_t group) const override;
    CameraChara* groupActor(std::int32_t group, std::int32_t index) const override;
    std::int32_t sideGroup(std::int32_t side) const override;
    const CameraBattleSceneInfo* sceneInfo() const override {
        return m_hasSceneInfo ? &m_sceneInfo : nullptr;
    }

private:
    std::int32_t add(std::unique_ptr<BtlChara> chara);
    std::int32_t freeId() const;
    void arrangeMonsters();
    std::int32_t countKind(std::int32_t kind) const;

    std::vector<std::unique_ptr<BtlChara>> m_charas;
    vantor::VNSceneManager* m_scene = nullptr;  // not owned
    bool m_deferred = false;
    bool m_setupFinished = false;
    BtlChara* m_actor = nullptr;
    BtlChara* m_target = nullptr;
    BtlChara* m_defender = nullptr;
    std::array<BtlChara*, kEventSlotCount> m_eventSlots{};
    std::vector<BtlChara*> m_currentList;
    CameraBattleSceneInfo m_sceneInfo;
    bool m_hasSceneInfo = false;
};
