// The debug overlay: the end-of-scene banner, frame statistics and head-up display.
#include <cstdint>

#include "gfx/device/debug_overlay_access.h"
#include "gfx/device/debug_text_printer.h"
#include "gfx/device/graphics_device.h"
#include "gfx/device/head_up_display.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Draws the debug overlay from the device's end-scene callback, which setDebugOverlay installs or
// removes. On each run runDebugOverlay takes the time since the previous one, saves the device
// state it is about to change, sets its own, prints inside a begin2D/end2D pair and restores what
// it saved. The banner and the head-up display come with any level, the statistics only above
// level 0. Printer, level and last time stamp live in the device and are reached through
// DebugOverlayAccess.
constexpr std::uint32_t kOverlayFrameColor = 0xAF2FAF2Fu;
constexpr std::uint32_t kOverlayValueColor = 0xAF5FAFAFu;
constexpr std::uint32_t kOverlayStatsColor = 0xAFFFFFFFu;
constexpr std::uint32_t kOverlayBlend = 0x554400;
constexpr std::uint32_t kOverlayAlphaGreater = 4;
constexpr std::uint32_t kOverlayAlphaReference = 100;
constexpr std::uint32_t kOverlayPixelMode = 4;  // MODULATE2X colour and alpha

// Holds the graphics system lock while the HUD draws (when a system exists).
class OverlaySystemLock {
public:
    OverlaySystemLock() : m_system(getSystem()) {
        if (m_system) m_system->lockSystem();
    }
    ~OverlaySystemLock() {
        if (m_system) m_system->unlockSystem();
    }
    // A copy would unlock the system a second time.
    OverlaySystemLock(const OverlaySystemLock&) = delete;
    OverlaySystemLock& operator=(const OverlaySystemLock&) = delete;

private:
    // Remembered so that the unlock goes to the very system that was locked; null means nothing
    // was locked. No reference is held.
    CDX9System* m_system;
};

// The printer keeps its colour between calls, so each piece sets its own first. The pieces join
// into one line, such as "-- MGFX For DX9[R2.3.2:RTL] CS[sRGB] --"; an sRGB setting other than 1
// prints Linear.
void printOverlayBanner(CDX9GraphicsDevice& device, CDebugTextPrinter& printer) {
    printer.setColor(kOverlayFrameColor);
    printer.printText("-- MGFX For DX9[");
    printer.setColor(kOverlayValueColor);
    printer.printFormat("R%s", "2.3.2");
    printer.setColor(kOverlayFrameColor);
    printer.printText(":");
    printer.setColor(kOverlayValueColor);
    printer.printFormat("%s", "RTL");
    printer.setColor(kOverlayFrameColor);
    printer.printText("] CS[");
    printer.setColor(kOverlayValueColor);
    printer.printFormat("%s", device.getDisplaySetting().sRGB == 1 ? "sRGB" : "Linear");
    printer.setColor(kOverlayFrameColor);
    printer.printLine("] --");
}

void printOverlayStatistics(CDX9GraphicsDevice& device, CDebugTextPrinter& printer,
                            std::int64_t frameTicks) {
    const std::int64_t presentTicks = device.getLastPresentTicks();
    // Working time is the frame less the time spent in present. At 1000 ticks a second, a frame of
    // 16 with 4 in present leaves 12 and prints FPS 62.50(83.33).
    const std::int64_t cpuTicks = frameTicks - presentTicks;
    const CDX9System* system = getSystem();
    // Without a graphics system the ticks are taken as milliseconds.
    const double frequency = static_cast<double>(system ? system->getCounterFrequency() : 1000);
    // A frame or working time of 0 counts as one tick.
    const double frameRate = frequency / static_cast<double>(frameTicks != 0 ? frameTicks : 1);
    const double cpuRate = frequency / static_cast<double>(cpuTicks != 0 ? cpuTicks : 1);
    printer.setColor(kOverlayStatsColor);
    printer.printFormat("PU CLCK %6lld(%6lld)\n", static_cast<long long>(cpuTicks),
                        static_cast<long long>(frameTicks));
    printer.printFormat("V  WAIT %6lld\n", static_cast<long long>(presentTicks));
    printer.printFormat("FPS     %2.2f(%4.2f)\n", frameRate, cpuRate);
    printer.printFormat("DRAW CALL 2D[%u] 3D[%u]\n", device.getLastDrawCount2D(),
                        device.getLastDrawCount3D());
}

void drawAttachedHud(CDX9GraphicsDevice& device, CDebugTextPrinter& printer) {
    // Taken before the display is looked up, so that the lookup, the test and the draw call all
    // run under the lock; the early return gives it up too.
    OverlaySystemLock lock;
    CHeadUpDisplay* hud = DebugOverlayAccess::headUpDisplay(device);
    if (!hud || !hud->m_draw) return;
    hud->m_draw(hud, &printer, hud->m_inputs[0], hud->m_inputs[1], hud->m_inputs[2]);
}

void runDebugOverlay(CDX9GraphicsDevice* device) {
    CDebugTextPrinter* printer = DebugOverlayAccess::printer(*device);
    if (!printer) return;
    const std::int64_t now = getTimerTicks();
    // A reference into the device, so the assignment below stores the stamp for the next run.
    std::int64_t& last = DebugOverlayAccess::lastTicks(*device);
    const std::int64_t frameTicks = now - last;
    last = now;

    // Has to come before the first setter, or the overlay's own values would be restored into the
    // scene.
    DebugOverlayAccess::Saved saved = DebugOverlayAccess::save(*device);
    device->setImmediateVertexShader(nullptr);
    device->setStencilEnable(false);
    device->setAlphaTestEnable(true);
    device->setAlphaTest(kOverlayAlphaGreater, kOverlayAlphaReference);
    setAlphaBlendEnableCached(device, 0, true);
    device->setBlendMode(kOverlayBlend);
    device->setColorWriteEnable(0, true, true);
    device->setScissorTestEnable(false);
    DebugOverlayAccess::setOverlayFlag(*device, 0);
    device->setDepthBiasMode(0);

    // When begin2D refuses, nothing is drawn, but the restore below still has to run: the state is
    // already changed and the saved shaders hold references.
    if (device->begin2D()) {
        device->setImmediatePixelMode(kOverlayPixelMode, nullptr);
        // Every frame prints from the printer's origin.
        printer->home();
        printOverlayBanner(*device, *printer);
        if (DebugOverlayAccess::level(*device) > 0) {
            printOverlayStatistics(*device, *printer, frameTicks);
        }
        drawAttachedHud(*device, *printer);
        device->end2D();
    }
    DebugOverlayAccess::restore(*device, saved);
}

}  // namespace

DebugOverlayAccess::Saved DebugOverlayAccess::save(const CDX9GraphicsDevice& d) {
    Saved s{};
    s.stencilEnable = d.m_stencilEnable;
    s.alphaTestEnable = d.m_alphaTestEnable;
    s.alphaFunc = d.m_alphaFunc;
    s.alphaRef = d.m_alphaRef;
    s.alphaBlendEnable = d.m_alphaBlendEnable[0];
    s.blend = d.m_blend;
    s.colorWriteRGB = d.m_colorWriteRGB[0];
    s.colorWriteAlpha = d.m_colorWriteAlpha[0];
    s.scissorTestEnable = d.m_scissorTestEnable;
    s.overlayFlag = d.m_overlayFlag;
    s.depthBiasMode = d.m_depthBiasMode;
    s.pixelMode = d.m_immPixelMode;
    s.pixelShader = d.m_immPixelShader;
    s.vertexShader = d.m_immVertexShader;
    // The overlay replaces both shaders, which may drop the device's references; these keep the
    // shaders alive until restore gives them up.
    if (s.pixelShader) s.pixelShader->addRef();
    if (s.vertexShader) s.vertexShader->addRef();
    return s;
}

// Puts back what save recorded, through the device's setters except for the overlay flag. Call it
// once for each save, because it releases the shader references.
void DebugOverlayAccess::restore(CDX9GraphicsDevice& d, Saved& s) {
    d.setStencilEnable(s.stencilEnable != 0);
    d.setAlphaTestEnable(s.alphaTestEnable != 0);
    d.setAlphaTest(s.alphaFunc, s.alphaRef);
    setAlphaBlendEnableCached(&d, 0, s.alphaBlendEnable != 0);
    d.setBlendMode(s.blend);
    d.setColorWriteEnable(0, s.colorWriteRGB != 0, s.colorWriteAlpha != 0);
    d.setScissorTestEnable(s.scissorTestEnable != 0);
    d.m_overlayFlag = s.overlayFlag;
    d.setDepthBiasMode(s.depthBiasMode);
    d.setImmediateVertexShader(s.vertexShader);
    d.setImmediatePixelMode(s.pixelMode, s.pixelShader);
    // Only after the device has been given the shaders again, since this could otherwise be the
    // last reference.
    safeRelease(s.vertexShader);
    safeRelease(s.pixelShader);
}

// A null printer turns the overlay off by clearing both the callback and its enable flag. No
// reference is taken on the printer, so it must stay alive while it is set.
void CDX9GraphicsDevice::setDebugOverlay(CDebugTextPrinter* printer, std::uint32_t level) {
    m_overlayPrinter = printer;
    m_overlayLevel = level;
    // Starts the clock now, so the first frame time runs from this call and not from an old stamp.
    m_overlayLastTicks = getTimerTicks();
    m_endSceneCallback = printer ? &runDebugOverlay : nullptr;
    m_endSceneEnable = printer ? 1 : 0;
}

}  // namespace mgfx
