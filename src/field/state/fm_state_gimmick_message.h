// The message gimmicks (both type 24): a system message in a talk balloon over the paused field,
// then one thing. The message item hands one item made from the item templates to the
// multi-item hand-over (kind 4) and, once that has gone, puts its gimmick in state 3 (hidden and
// disabled); its request pushes nothing when the template group gives no item. The message flag
// marks its event executed (none for -1) and hides and disables its gimmick when it leaves.
// Both put the player at rest at begin; the balloon's input is read in the message step.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "field/data/fm_data_collect.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;
class TalkMessage;

// The steps both share: the message (0) and the action (1).
class FMStateGimmickMessage : public FMIState {
public:
    enum Step : std::int32_t { kStepMessage = 0, kStepAction = 1 };

    // Characters released, the talk message deleted.
    ~FMStateGimmickMessage() override;
    FMStateGimmickMessage(const FMStateGimmickMessage&) = delete;
    FMStateGimmickMessage& operator=(const FMStateGimmickMessage&) = delete;

    // The talk message made, the player at rest, the characters paused, step 0, type 24.
    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t step() const;
    // Null before begin (or without memory).
    TalkMessage* talk() const { return m_talk; }
    bool begun() const { return m_begun; }

    std::int32_t gimmickId = -1;
    std::int32_t messageId = -1;  // an index into the system message table

protected:
    explicit FMStateGimmickMessage(const char* className);
    virtual void enterAction() = 0;
    virtual std::int32_t updateAction(float dt) = 0;

private:
    void enterMessage();
    std::int32_t updateMessage(float dt);
    void enterActionStep() { enterAction(); }
    std::int32_t updateActionStep(float dt) { return updateAction(dt); }
    void drawAll();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickMessage>* m_mode = nullptr;  // owned; default heap, object tag
    TalkMessage* m_talk = nullptr;                      // owned
    bool m_begun = false;
};

class FMStateGimmickMessageItem : public FMStateGimmickMessage {
public:
    static constexpr std::int32_t kCollectKind = 4;
    static constexpr std::int32_t kUsedState = 3;

    FMStateGimmickMessageItem() : FMStateGimmickMessage("FMStateGimmickMessageItem") {}

    // One item of the template group appended to entries (drawn among the group's rows); false,
    // nothing appended, when the group is outside 0..77 or has no row with an item.
    bool rollItem(std::int32_t itemGroup);

    std::vector<TreasureItem> entries;

protected:
    void enterAction() override;
    std::int32_t updateAction(float dt) override;
};

class FMStateGimmickMessageFlag : public FMStateGimmickMessage {
public:
    FMStateGimmickMessageFlag() : FMStateGimmickMessage("FMStateGimmickMessageFlag") {}
    // The gimmick hidden and disabled (once begun), then the shared tear-down.
    ~FMStateGimmickMessageFlag() override;
    FMStateGimmickMessageFlag(const FMStateGimmickMessageFlag&) = delete;
    FMStateGimmickMessageFlag& operator=(const FMStateGimmickMessageFlag&) = delete;

    std::int32_t eventIndex = -1;  // the event marked executed; -1 none

protected:
    void enterAction() override;
    std::int32_t updateAction(float dt) override;
};
