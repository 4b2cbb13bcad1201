// Provisional: the least event state (type 8). It holds the field while events run: the field
// world keeps updating and drawing and nothing else of the field acts. With startIt its begin
// starts the event through the field mode's event runner. It never ends by itself; the field
// mode removes it when the events have ended. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

class FMStateEvent : public FMIState {
public:
    FMStateEvent(std::int32_t eventId, bool startIt, std::int32_t parameter);

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    bool startIt() const { return m_startIt; }
    std::int32_t parameter() const { return m_parameter; }

private:
    bool m_startIt;
    std::int32_t m_parameter;
};
