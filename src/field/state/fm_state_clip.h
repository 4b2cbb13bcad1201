// The encyclopedia's clip (bookmark) list over the field (type 54), opened by the clip button.
// The window is the encyclopedia's (the library services); without them the state ends at once.
// While an event runs the window takes no input and is not drawn, but the field world runs on.
// A chosen bookmark queues the encyclopedia (mode 7) at its page on layer 0, and the next update
// closes the window; the state ends when the window reports it has closed. The characters' brains
// are paused meanwhile; the destructor resumes them and sets the player's model attachments up
// again. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

class FMStateClip : public FMIState {
public:
    static constexpr std::int32_t kLibraryMode = 7;

    FMStateClip();
    ~FMStateClip() override;

    // Type 54; the player stands, the brains pause, sound 260, the window opened.
    void begin() override;
    // Unless an event runs: the window's input, its end and a chosen bookmark's request.
    bool input(float dt) override;
    // The window closed after a request; the field world; the window (unless an event runs).
    bool update(float dt) override;
    bool draw() override;

    bool pageRequested() const { return m_pageRequested; }

private:
    bool m_windowOpen = false;
    bool m_pageRequested = false;
};
