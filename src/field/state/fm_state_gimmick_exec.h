// Provisional: the least gimmick-use envelope (type 21), pushed for the gimmick the player
// triggered. Its begin reports the gimmick's access; its first update runs the gimmick through
// the gimmick core (which may push the gimmick's own state on top) and the field world's frame;
// it finishes at its next update, which comes only once every state it caused has left the
// stack. There are no before- or after-access events and no remark yet. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

class FMStateGimmickExec : public FMIState {
public:
    explicit FMStateGimmickExec(std::int32_t gimmickId);

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t gimmickId() const { return m_gimmickId; }
    // Whether the gimmick has been run.
    bool executed() const { return m_executed; }

private:
    std::int32_t m_gimmickId;
    bool m_executed = false;
};
