// The debug head-up display (HUD): one per process, attached to a device, listing registered
// debug pages and letting the current one draw itself through the debug overlay.
//
// Keys: with the chord held (input flags bits 0 and 2, Control and Shift), H toggles the HUD and,
// while it is enabled, Page Down and Page Up step to the next and previous page (wrapping);
// while the chord is held the HUD keeps the input to itself. Every operation here, the HUD's
// fields and its draw run under the graphics system lock; pages may be built on any thread.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class IMemoryAllocator;
class CDX9GraphicsDevice;
class CDebugTextPrinter;
class CHeadUpDisplay;
class CHeadUpDisplayResource;

// Input flag bits that make the HUD chord, and its keys (keyboard scan codes).
constexpr std::uint32_t kHudChordFlags = 0x5;
constexpr std::uint32_t kHudToggleKey = 0x23;    // H
constexpr std::uint32_t kHudNextKey = 0xD1;      // Page Down
constexpr std::uint32_t kHudPreviousKey = 0xC9;  // Page Up

// An input object the HUD reads (the first) or passes on to pages (all three).
class CHudInput : public CSafeResource {
public:
    virtual bool isActive() const = 0;
    // Held modifiers and buttons; the HUD tests kHudChordFlags.
    virtual std::uint32_t getFlags() const = 0;
    // Whether the key went down since the previous frame.
    virtual bool isPressed(std::uint32_t key) const = 0;
};

// page, printer, input (or null), second input (or null), third input (or null).
using HudPageDrawFunction = void (*)(CHeadUpDisplayResource* page, CDebugTextPrinter* printer,
                                     CHudInput* input, CHudInput* second, CHudInput* third);
using HudDrawFunction = void (*)(CHeadUpDisplay* hud, CDebugTextPrinter* printer, CHudInput* input,
                                 CHudInput* second, CHudInput* third);

// A debug page. Registers itself with the HUD when built while one exists, and unregisters
// when destroyed.
class CHeadUpDisplayResource : public CSafeResource {
public:
    explicit CHeadUpDisplayResource(HudPageDrawFunction draw = nullptr);
    ~CHeadUpDisplayResource() override;

    virtual const char* name() const = 0;
    virtual CDX9GraphicsDevice* device() const = 0;
    virtual bool wantsInput() const { return false; }
    virtual bool wantsSecondInput() const { return false; }
    virtual bool wantsThirdInput() const { return false; }

    CHeadUpDisplayResource* m_next = nullptr;
    HudPageDrawFunction m_draw = nullptr;
};

class CHeadUpDisplay : public CSafeResource {
public:
    CHeadUpDisplay() = default;
    ~CHeadUpDisplay() override;
    // destroyHeadUpDisplay: releases the inputs, unlinks every page, clears the singleton and
    // gives the memory back to its allocator.
    void onFinalRelease() override;

    IMemoryAllocator* m_allocator = nullptr;
    CHeadUpDisplayResource* m_first = nullptr;
    CHeadUpDisplayResource* m_current = nullptr;
    std::uint16_t m_pageCount = 0;
    std::uint8_t m_enabled = 0;
    CHudInput* m_inputs[3] = {};  // one reference each
    CDX9GraphicsDevice* m_device = nullptr;
    HudDrawFunction m_draw = nullptr;
};

// The HUD with one more reference, made on first use from the allocator (the system's when
// null); null when the memory cannot be had.
CHeadUpDisplay* createHeadUpDisplay(IMemoryAllocator* allocator);
// Moves the HUD from its previous device to this one (null: to none).
void attachHeadUpDisplay(CDX9GraphicsDevice* device);
void setHudEnabled(bool enabled);
bool isHudEnabled();
// Appends a page not yet registered; the first page becomes current.
void addHudPage(CHeadUpDisplayResource* page);
void addHudPageAndSelect(CHeadUpDisplayResource* page);
// The next (or the first) page becomes current when the current one goes, and the HUD is
// disabled.
void removeHudPage(CHeadUpDisplayResource* page);
void setHudInput(CHudInput* input);
void setHudSecondInput(CHudInput* input);
void setHudThirdInput(CHudInput* input);
// The current page's queries while the HUD is enabled, else false.
bool hudWantsInput();
bool hudWantsSecondInput();
bool hudWantsThirdInput();
// The stock draw function: keys, the HUD line and the current page.
void drawHeadUpDisplay(CHeadUpDisplay* hud, CDebugTextPrinter* printer, CHudInput* input,
                       CHudInput* second, CHudInput* third);

}  // namespace mgfx
