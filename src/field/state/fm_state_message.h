// The message state (type 33): a ready list of balloon pages shown over the field (a sign, a
// notice board), ended in the frame the balloon starts closing. While it shows, the player stands
// in event mode in the waiting motion; with its flag every field character's brain is paused.
// The input pass hands the pad to the balloon before the update, so a page-turning press acts in
// its own frame. A list without pages ends the state at its first update. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "field/state/fm_state_core.h"
#include "widgets/balloon/balloon_message.h"

class Balloon;
namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

class FMStateMessage : public FMIState {
public:
    FMStateMessage(const std::vector<BalloonMessage>& pages, bool pauseBrains);
    // Brains resumed (with the flag), the balloon and the sequencer deleted, the player's brain
    // back to its default mode.
    ~FMStateMessage() override;

    // Brains paused (with the flag), the balloon opened on page 0, the player to event mode and
    // the waiting motion.
    void begin() override;
    bool input(float dt) override;
    bool update(float dt) override;
    bool draw() override;

    bool pausesBrains() const { return m_pauseBrains; }
    const std::vector<BalloonMessage>& pages() const { return m_pages; }
    // Null before begin (or without memory).
    const Balloon* balloon() const { return m_balloon; }

private:
    std::int32_t stepShow(float dt);
    void drawAll();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateMessage>* m_mode = nullptr;  // owned; default heap, object tag
    std::vector<BalloonMessage> m_pages;
    bool m_pauseBrains;
    Balloon* m_balloon = nullptr;  // owned (vantor::newObject)
};
