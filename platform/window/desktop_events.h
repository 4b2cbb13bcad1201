// The window and keyboard events of the desktop window, applied to the input stand-ins.
#pragma once

#include <SDL_events.h>

#include "platform/window/desktop_input.h"

namespace desktop {

struct EventOutcome {
    bool close = false;   // the user asked to close the window
    bool redraw = false;  // the picture must be drawn again (shown, uncovered or resized)
};

// Key presses and releases (repeats dropped) and the loss of focus go to 'input'; what the
// window must do is added to 'outcome'. Other events are left alone.
void applyEvent(const SDL_Event& event, DesktopInput& input, EventOutcome& outcome);

}  // namespace desktop
