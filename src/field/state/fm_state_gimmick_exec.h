// The gimmick-use envelope (type 21): every use of a gimmick runs inside it. Its begin reports the
// gimmick's access. Step 0 runs the before-access trigger for the gimmick's event key (-1 when no
// gimmick has the id); step 1, entered when the envelope is on top again, activates the gimmick,
// whose own state is pushed above the envelope, and runs the field world's frame; step 2, entered
// once that state and every event above have gone, runs the after-access trigger and, when none
// answered and the gimmick exists, offers the party's remark on its action type; then it
// finishes. Its update runs only its sequencer. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

class FMStateGimmickExec : public FMIState {
public:
    enum Step : std::int32_t { kStepBefore = 0, kStepActivate = 1, kStepAfter = 2 };

    explicit FMStateGimmickExec(std::int32_t gimmickId);
    ~FMStateGimmickExec() override;
    FMStateGimmickExec(const FMStateGimmickExec&) = delete;
    FMStateGimmickExec& operator=(const FMStateGimmickExec&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t gimmickId() const { return m_gimmickId; }
    // The key step 0 took (-1 before it, and for a gimmick that no longer exists).
    std::int32_t eventKey() const { return m_eventKey; }
    // The step being run; -1 without a sequencer.
    std::int32_t step() const;
    // Whether step 1 has activated the gimmick.
    bool executed() const { return m_executed; }

private:
    void enterBefore();
    std::int32_t updateBefore(float dt);
    void enterActivate();
    std::int32_t updateActivate(float dt);
    void enterAfter();
    std::int32_t updateAfter(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickExec>* m_mode = nullptr;  // owned; default heap, object tag
    std::int32_t m_gimmickId;
    std::int32_t m_eventKey = -1;
    bool m_executed = false;
};
