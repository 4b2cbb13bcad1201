// The forced encounter (type 22): a battle the field forces on the player, by a gimmick (action
// 27) or a behaviour script, with a boss or guardian character. Steps: the player stopped (0),
// the character's pre-battle scene by its base tag (1), the battle handed over with the state's
// result record (2), the field put back after the battle (3: camera, motions, the result table,
// the white fade-in over 0.5 s, the lose and draw triggers) and, after a victory or an escape, the
// kill or field-enemy trigger and a chest of the battle items that did not fit (4). A row outside
// the encounter table gives no encounter: no battle, and the state ends in step 2.
//
// The battle request, the triggers, the clock, the grace and the map's words go through the
// encounter state's link (FMEncountLink); what the field world does not offer yet goes through
// FMForceEncountLink. Tests replace both. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/framework/battle_return.h"
#include "data/items/item_instance.h"
#include "field/state/fm_state_core.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

// Provisional: the forced encounter's calls that the field world, its characters, camera and
// gimmicks do not offer yet. The default forwards to what exists and traces the rest.
class FMForceEncountLink {
public:
    virtual ~FMForceEncountLink() = default;
    // The player's collision body is ready; the flag canAct reports refreshed.
    virtual bool playerBodyReady();
    virtual void updatePlayerCanAct();
    // The character's base tag (its model's character base); -1 when it is missing.
    virtual std::int32_t baseTagOf(std::int32_t charaTag);
    // The field camera controller's value, and the controller back to the field-map kind for the
    // map, following the chara tag, given the value back with its flag raised; the camera at its
    // target; the field mode asked for another pass.
    virtual float cameraValue();
    virtual void restoreFieldCamera(std::int32_t map, std::int32_t followTag, float value);
    // The gimmick's return record: position (metres) and angle (degrees); false without one.
    virtual bool gimmickReturnPoint(std::int32_t gimmickId, Vector4& position, float& degrees);
    // The enemy moves again and its emotion icon is cleared.
    virtual void enemyMovesAgain(std::int32_t charaTag);
    // The enemy leaves the map (reason 2).
    virtual void removeEnemy(std::int32_t enemyId);
    // A chest holding the items at the place, facing in degrees, on the map; then the minimap's
    // symbols refreshed.
    virtual void appearBattleTreasure(std::int32_t map, const Vector4& at, float facing,
                                      const std::vector<vantor::ItemInstance>& items);
};
FMForceEncountLink& fmForceEncountLink();
// Null installs the default; the link must outlive its install.
void setFMForceEncountLink(FMForceEncountLink* link);

class FMStateGimmickForceEncount : public FMIState {
public:
    enum Step : std::int32_t { kStop = 0, kScene = 1, kBattle = 2, kAfter = 3, kAfterVictory = 4 };
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kGraceSeconds = 3.0f;
    static constexpr std::int32_t kGameOverFlag = 8;

    // enemyTag: the enemy's chara tag; enemyId: its field character (symbol) id; gimmickId -1
    // when a script forced the battle.
    FMStateGimmickForceEncount(std::int32_t gimmickId, std::int32_t enemyTag, std::int32_t enemyId,
                               std::int32_t encounterId, std::int32_t firstStrike);
    ~FMStateGimmickForceEncount() override;
    FMStateGimmickForceEncount(const FMStateGimmickForceEncount&) = delete;
    FMStateGimmickForceEncount& operator=(const FMStateGimmickForceEncount&) = delete;

    // The characters paused, the enemy's place kept, voice slot 1 stopped, step 0, type 22, the
    // camera controller's value saved.
    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    // The pre-battle script function of a base tag.
    static const char* sceneFunctionOf(std::int32_t baseTag);

    std::int32_t step() const;
    std::int32_t gimmickId() const { return m_gimmickId; }
    std::int32_t enemyTag() const { return m_enemyTag; }
    std::int32_t enemyId() const { return m_enemyId; }
    std::int32_t encounterId() const { return m_encounterId; }
    const Vector4& enemyPosition() const { return m_enemyPosition; }
    BtlReturn& battleResult() { return m_result; }
    bool goOn() const { return m_goOn; }
    float savedCameraValue() const { return m_cameraValue; }
    // Whether the battle was requested (false for a row outside the table).
    bool battleRequested() const { return m_encounter != nullptr; }

private:
    void enterStop();
    std::int32_t updateStop(float dt);
    void enterScene();
    std::int32_t updateScene(float dt);
    void enterBattle();
    std::int32_t updateBattle(float dt);
    void enterAfter();
    std::int32_t updateAfter(float dt);
    void enterAfterVictory();
    std::int32_t updateAfterVictory(float dt);
    void drawWorld();
    void applyResult();
    std::int32_t entryWord() const;

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickForceEncount>* m_mode = nullptr;  // owned; default heap, object tag
    std::int32_t m_gimmickId;
    std::int32_t m_enemyTag;
    std::int32_t m_enemyId;
    std::int32_t m_encounterId;
    std::int32_t m_firstStrike;
    BtlReturn m_result;
    // The battle services'; the battle takes it with the request, else it goes with the state.
    void* m_encounter = nullptr;
    bool m_encounterHandedOver = false;
    std::int32_t m_entryWord = -1;  // the encounter's, kept past the battle that deletes it
    Vector4 m_enemyPosition{0.0f, 0.0f, 0.0f, 0.0f};
    float m_cameraValue = 0.0f;
    bool m_goOn = true;
};
