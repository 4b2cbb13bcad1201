// The surfaces that want a copy of the last finished picture: owners add a render surface and
// remove it before they release it; the next drawn frame (of the game thread or of the
// now-loading thread) copies render-target texture 2 into every listed surface once and empties
// the list.
//
// The list holds no references. It exists between create and destroy (the application's
// initialise and finalise); add, remove and draw do nothing outside that span. Any thread may
// add or remove; a lock of the list's own keeps them apart from a draw.
#pragma once

namespace mgfx {
class CDX9GraphicsDevice;
class CDX9Surface;
}  // namespace mgfx

class ScreenOverlayList {
public:
    static void create();
    static void destroy();
    static bool exists();

    // A null surface is not listed; a surface listed twice receives two copies.
    static void add(mgfx::CDX9Surface* surface);
    // Removes the first entry equal to the surface; nothing when none is.
    static void remove(mgfx::CDX9Surface* surface);
    static unsigned count();

    // Inside a scene: when the list is not empty, pushes render-target texture 2 as the colour
    // target without clearing; if that works, copies the whole target into every listed
    // surface, empties the list and pops the target. A list whose target cannot be pushed is
    // kept for the next frame.
    static void draw(mgfx::CDX9GraphicsDevice* device);
};
