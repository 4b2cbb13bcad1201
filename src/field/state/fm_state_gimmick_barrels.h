// The barrel state (type 15): a system message over the field. Its begin pauses the field
// characters, shows the message in a talk message and puts the player at rest; its input goes to
// the talk message, and it finishes in the update in which the talk message reports the balloon
// closed. The destructor lets the characters run again. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;
class TalkMessage;

class FMStateGimmickBarrels : public FMIState {
public:
    FMStateGimmickBarrels();
    ~FMStateGimmickBarrels() override;
    FMStateGimmickBarrels(const FMStateGimmickBarrels&) = delete;
    FMStateGimmickBarrels& operator=(const FMStateGimmickBarrels&) = delete;

    void begin() override;
    bool input(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    // Stored by the request before begin.
    std::int32_t gimmickId = -1;
    std::int32_t messageId = -1;  // an index into the system message table

    // Null before begin (or without memory).
    TalkMessage* talk() const { return m_talk; }

private:
    std::int32_t updateShow(float dt);
    void drawAll();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickBarrels>* m_mode = nullptr;  // owned; default heap, object tag
    TalkMessage* m_talk = nullptr;                      // owned
    bool m_begun = false;
};
