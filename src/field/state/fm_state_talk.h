// The talk state (type 41): the player talks to a person. Six steps: the talk-before event
// (one that ends the talk removes the state once it has run), the facing of the two, a small or
// a large turn of the person by the angle between them (commands sent to the person), the
// person's pages in a balloon, and the after-talk check (an event, else the person's delivery).
// The shop and quest counters (fm_state_shop.h) replace the balloon by their screen.
//
// begin makes the balloon, puts the player in its waiting motion, pauses every brain, ends the
// people's look-at, turns the person's brain into the event brain (unless it keeps its pose or
// its model forbids turning) and puts the prompt icon and the guide away. The destructor gives
// the person its restore commands and its talked byte and resumes the brains.
//
// Traces "field talk <id> begin", "field talk <id> turn small|large|none" at the choice,
// "field talk <id> page <index>" for each page shown, "field talk <id> end" when the after-talk
// check runs and "field talk <id> restore" when the restore commands are sent. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"
#include "gfx/model/gfx_math.h"

class Balloon;
class FMNpc;
struct FieldNpcData;
struct FieldNpcMessage;
namespace mgfx {
class IMemoryAllocator;
}

class FMStateTalk : public FMIState {
public:
    // Step ids (the order of registration).
    enum Step : std::int32_t {
        kStepTalkBefore = 0,
        kStepFacing = 1,
        kStepSmallTurn = 2,
        kStepLargeTurn = 3,
        kStepSpeech = 4,
        kStepAfter = 5,
    };

    // The largest yaw of the small turn, the pitch limit (radians).
    static constexpr float kSmallTurnLimit = 0.95993109f;  // 55 degrees
    static constexpr float kPitchLimit = 0.61086524f;      // 35 degrees
    static constexpr float kRadiansToDegrees = 57.29578f;
    static constexpr std::int32_t kMotionSitDown = 51;
    static constexpr std::int32_t kMotionTalk = 52;

    explicit FMStateTalk(std::int32_t npcId);
    ~FMStateTalk() override;

    void begin() override;
    // The field world's frame, then the sequencer.
    bool update(float dt) override;
    // The field world, and the balloon while the speech step was the last run.
    bool draw() override;

    std::int32_t npcId() const { return m_npcId; }
    // The step last run (-1 before the first run).
    std::int32_t step() const { return m_mode != nullptr ? m_mode->currentId : -1; }
    // The step the sequencer runs next.
    std::int32_t pendingStep() const;
    // Null before begin (or without memory).
    const Balloon* balloon() const { return m_balloon; }
    // The draw shows the balloon: the speech step was the last run.
    bool drawsBalloon() const { return m_balloon != nullptr && step() == kStepSpeech; }
    bool eventStarted() const { return m_eventStarted; }
    bool noTurn() const { return m_noTurn; }
    bool turnAllowed() const { return m_turnAllowed; }
    bool deliveryAllowed() const { return m_deliveryAllowed; }
    float turnYaw() const { return m_turnYaw; }
    float turnPitch() const { return m_turnPitch; }
    // The key the page builder was given for the heard-page report (-1: the person's own).
    std::int32_t pageKey() const { return m_pageKey; }

    // ---- the turn, for the facing step and tests
    // Signed yaw from the person's facing (radians about the vertical axis) to the player, 0
    // when they stand at one place.
    static float yawToward(const Vector4& person, float personFacing, const Vector4& player);
    // Signed pitch from the player's head to the person's, limited to 35 degrees.
    static float pitchToward(float personHeadY, float playerHeadY);
    // 2 the small turn up to 55 degrees, else 4 (no turn) with the entry's turn flag, else 3.
    static std::int32_t turnStepFor(float yaw, bool entryTurnFlag);
    // The command lists sent to the person (npc) for the player (player).
    static std::vector<std::int32_t> smallTurnCommands(std::int32_t npc, std::int32_t motion,
                                                       std::int32_t f, std::int32_t pitchDegrees,
                                                       std::int32_t yawDegrees);
    static std::vector<std::int32_t> largeTurnCommands(std::int32_t npc, std::int32_t player,
                                                       std::int32_t motion, std::int32_t f);
    static std::vector<std::vector<std::int32_t>> restoreCommands(std::int32_t npc,
                                                                  std::int32_t idleMotion);
    // The person's linked people record (its delivery entry, and what the counters' screens
    // are handed); null without one.
    static const FieldNpcMessage* linkedRecordOf(const FMNpc* person);

protected:
    FMStateTalk(const char* className, std::int32_t npcId);

    // The six steps' enter and update, overridden by the counters.
    virtual void enterTalkBefore();
    virtual std::int32_t updateTalkBefore(float dt);
    virtual void enterFacing();
    virtual std::int32_t updateFacing(float dt);
    virtual void enterSmallTurn();
    virtual std::int32_t updateSmallTurn(float dt);
    virtual void enterLargeTurn();
    virtual std::int32_t updateLargeTurn(float dt);
    virtual void enterSpeech();
    virtual std::int32_t updateSpeech(float dt);
    virtual void enterAfter();
    virtual std::int32_t updateAfter(float dt);

    // The step runs next frame.
    void changeStep(std::int32_t id);
    // The person, looked up again by id (null when gone).
    FMNpc* findNpc() const;
    // The event of a talk trigger started, kept and put on top; false when none was chosen.
    bool runTalkEvent(bool after);
    void drawStep();
    void trace(const std::string& what) const;

    UtilMode<FMStateTalk>* m_mode = nullptr;
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
    std::int32_t m_npcId;
    FMNpc* m_npc = nullptr;        // not owned
    Balloon* m_balloon = nullptr;  // owned (vantor::newObject)
    float m_turnYaw = 0.0f;
    float m_turnPitch = 0.0f;
    const FieldNpcData* m_peopleEntry = nullptr;  // not owned
    bool m_noTurn = false;
    bool m_turnAllowed = true;
    bool m_deliveryAllowed = true;
    bool m_eventStarted = false;
    std::int32_t m_tracedPage = -1;
    std::int32_t m_pageKey = -1;

private:
    void tracePage();
};
