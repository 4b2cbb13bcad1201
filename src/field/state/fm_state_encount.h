// The encounter state (type 7): one battle with an enemy of the field. Step 0 decides whether the
// party wins at once with the wand hit (or strikes first) and waits the wand's short pause; step 1
// hands the encounter and the state's result record to the battle mode (or, on an instant win,
// draws the defeated monsters and their drops); step 2 applies the result when the field runs
// again (enemy removed or reset, grace, one hour, the nine last-battle flags, the white fade-in,
// the lose and draw triggers); step 3 runs the kill or field-enemy trigger and drops the bag of
// the obtained items. An instant win runs the vanish commands (6), collects the drops (4) and adds
// six hours (5). A row the wand test cannot use (no monster, no party member present) skips the
// test; a row outside the table gives no encounter and no battle: the state ends in step 1.
// The calls into the neighbours go through FMEncountLink, which tests replace. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/framework/battle_return.h"
#include "data/items/item_instance.h"
#include "event/script/event.h"
#include "field/state/fm_state_core.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

// The hours a battle (and the party's collapse) adds to the clock.
constexpr std::int32_t kBattleClockHours = 1;

// Provisional: what the encounter state asks of the party, the battle, the clock, the triggers
// and the field characters where their owners have no call yet. The default forwards to what
// exists and traces the rest through fieldTrace.
class FMEncountLink {
public:
    enum class Trigger : std::int32_t { kBattleLose, kBattleDraw, kEnemyKill, kFieldEnemy };

    virtual ~FMEncountLink() = default;
    // The average level of the roster members present; -1 when none is present.
    virtual std::int32_t averagePartyLevel();
    virtual std::int32_t monsterLevel(std::int32_t monster);
    // The player's action state (1: the wand swing) and facing in degrees.
    virtual std::int32_t playerActionState();
    virtual float playerFacing();
    virtual void callScript2(const std::string& name, std::int32_t a, std::int32_t b);
    // The achievement events of the wand hit (first attack) and of the map's last enemy gone.
    virtual void reportWandHit();
    virtual void reportAllEnemiesGone();
    virtual EventStartParam checkTrigger(Trigger trigger, std::int32_t encounterId);
    virtual void advanceClock(std::int32_t hours);
    virtual void startBattleGrace(float seconds);
    // The battle request on layer 0, carried out at once, and sound 79.
    virtual void requestBattle(void* encounter, BtlReturn* result);
    virtual void countDefeatedMonster(std::int32_t monster);
    virtual void addBattleGatherPoint(std::int32_t map);
    virtual void dropItemBag(const std::vector<vantor::ItemInstance>& items, const Vector4& at,
                             float facing);
    // Takes every item of the temporary obtained-items box.
    virtual void takeObtainedItems(std::vector<vantor::ItemInstance>& out);
    virtual void runEventCommands(const std::vector<std::int32_t>& commands);
    virtual bool enemyCommandsPending(std::int32_t alias, std::int32_t key);
    virtual void resetEnemyAfterBattle(std::int32_t alias);
    virtual void removeEnemy(std::int32_t key);
    // Whether the map has a record of enemies and none of them is present any more.
    virtual bool mapEnemiesAllGone();
    virtual void setBrainsPaused(bool on);
    virtual void clearLoadingRequest();
    virtual void evaluateRecipeIdeas();
    virtual std::int32_t collectLevel();
    virtual void addBattleProgress();
    virtual std::int32_t stage();
    // The current map's battle-field word (-1 none) and area kind.
    virtual std::int32_t battleField();
    virtual std::int32_t areaKind();
    virtual void refreshMinimap();
};
FMEncountLink& fmEncountLink();
// Null installs the default; the link must outlive its install.
void setFMEncountLink(FMEncountLink* link);

class FMStateEncount : public FMIState {
public:
    enum Step : std::int32_t {
        kWand = 0,
        kBattle = 1,
        kResult = 2,
        kAfterVictory = 3,
        kCollect = 4,
        kAfterInstantWin = 5,
        kVanish = 6,
    };
    // The alias the wand's hit and the vanish commands address the enemy under.
    static constexpr std::int32_t kWandAlias = 391;
    static constexpr std::int32_t kLevelGap = 10;
    static constexpr float kWandSeconds = 0.08f;
    static constexpr float kGraceSeconds = 3.0f;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr std::int32_t kInstantWinHours = 6;

    FMStateEncount(std::int32_t alias, std::int32_t replacementAlias, std::int32_t key,
                   std::int32_t encounterRow, std::int32_t firstStrike, std::int32_t noWandWin);
    ~FMStateEncount() override;
    FMStateEncount(const FMStateEncount&) = delete;
    FMStateEncount& operator=(const FMStateEncount&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t step() const;
    std::int32_t alias() const { return m_alias; }
    std::int32_t key() const { return m_key; }
    std::int32_t encounterRow() const { return m_row; }
    std::int32_t firstStrike() const { return m_firstStrike; }
    bool instantWin() const { return m_instantWin; }
    bool goOnAfterBattle() const { return m_goOn; }
    bool startedDuringEvent() const { return m_duringEvent; }
    float wandCurrent() const { return m_wandCurrent; }
    float wandRemaining() const { return m_wandRemaining; }
    BtlReturn& battleResult() { return m_result; }
    const std::vector<vantor::ItemInstance>& drops() const { return m_drops; }
    const std::vector<std::int32_t>& defeated() const { return m_defeated; }
    const Vector4& enemyPosition() const { return m_enemyPosition; }
    bool enemyFound() const { return m_enemyFound; }

private:
    void enterWand();
    std::int32_t updateWand(float dt);
    void enterBattle();
    std::int32_t updateBattle(float dt);
    void enterResult();
    std::int32_t updateResult(float dt);
    void enterAfterVictory();
    std::int32_t updateAfterVictory(float dt);
    void enterCollect();
    std::int32_t updateCollect(float dt);
    void enterAfterInstantWin();
    std::int32_t updateAfterInstantWin(float dt);
    void enterVanish();
    std::int32_t updateVanish(float dt);
    void drawWorld();
    void copyFlags() const;
    void drawInstantWin();
    std::int32_t encounterId() const;

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateEncount>* m_mode = nullptr;  // owned; default heap
    std::int32_t m_alias;
    std::int32_t m_replacementAlias;
    std::int32_t m_key;
    std::int32_t m_row;
    std::int32_t m_firstStrike;
    std::int32_t m_noWandWin;
    Vector4 m_enemyPosition{0.0f, 0.0f, 0.0f, 0.0f};
    BtlReturn m_result;
    // The battle services'; the battle takes it with the request, else it goes with the state.
    void* m_encounter = nullptr;
    bool m_encounterHandedOver = false;
    std::int32_t m_entryWord = -1;  // the encounter's, kept past the battle that deletes it
    float m_wandCurrent = 0.0f;
    float m_wandEnd = 0.0f;
    float m_wandRemaining = 0.0f;
    bool m_goOn = true;
    bool m_instantWin = false;
    bool m_duringEvent = false;
    bool m_enemyFound = false;
    bool m_noBattle = false;                    // a row outside the table
    std::vector<vantor::ItemInstance> m_drops;  // reserved for 32
    std::vector<std::int32_t> m_defeated;
};
