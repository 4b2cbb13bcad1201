// The window and keyboard events of the desktop window.
#include "platform/window/desktop_events.h"

namespace desktop {

// Turns one SDL event into either a call on the input or a flag for the caller. Flags are set and
// never cleared here, so one EventOutcome can be carried through a whole queue of events and acted
// on once at the end.
void applyEvent(const SDL_Event& event, DesktopInput& input, EventOutcome& outcome) {
    switch (event.type) {
        case SDL_QUIT:
            outcome.close = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    outcome.close = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input.focusLost();
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                    outcome.redraw = true;
                    break;
                default:
                    break;
            }
            break;
        // SDL's scancodes follow the USB usage numbers, which name a key by its position, so they
        // pass to key() unconverted.
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // DirectInput has no repeats: the keyboard layer makes its own.
            if (event.key.repeat == 0)
                input.key(static_cast<int>(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
            break;
        default:
            break;
    }
}

}  // namespace desktop
