// The desktop window layer: a real window that shows what the Direct3D stand-in presents and
// feeds the keyboard and game controllers into the DirectInput stand-in.
//
// Contract, in brief:
// - Off unless start() is called (the program does so for Z64_WINDOW=1); nothing opens a window
//   otherwise. start() installs the win32 window host and the d3d9 present hook; stop() removes
//   them.
// - The window is made on the thread that owns the first top-level window (the game thread),
//   when that window is shown, at its client size and with its title; it follows that client
//   size, and a size the user gives it only rescales the picture. All window and event calls
//   stay on that thread, at the end of each of its pump passes: the newest presented frame is
//   shown there, events are read there (close posts WM_CLOSE, focus loss takes the acquisition
//   of the input devices away, keys become DirectInput key events, game controllers become pads
//   with the XInput identity). Presents on other threads only copy their bytes under a lock.
// - Pacing: when the display offers vsync and the real clock runs, the window thread's presents
//   are paced by the display instead of the stand-in's retrace; under any other clock nothing
//   waits.
// - Without a display (no DISPLAY or WAYLAND_DISPLAY), or when the window cannot be made, it says
//   so once on standard error and the run stays headless.
// - Memory of its own comes from the C runtime (platform/crt/crt_alloc.h).
#pragma once

namespace desktop {

// True when the layer is installed (a display is named); false, with one line on standard
// error, when there is none. Call before the program makes its window.
bool start();
// Removes the hooks; call once no thread of the program uses windows or devices.
void stop();

// Chooses what draws the program's devices, from Z64_RENDERER: "gl", the OpenGL back end (the
// default with a window), or "soft", the software rasteriser (the default without one). When
// OpenGL cannot be had it says so once on standard error and the software draws. Call before
// any device is made; the back end then lives to the end of the process (surfaces may outlive
// the window). True when OpenGL draws.
bool startRenderer(bool windowed);

}  // namespace desktop
