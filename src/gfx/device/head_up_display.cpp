// The debug head-up display: the singleton, its pages and input objects, and its draw.
#include "gfx/device/head_up_display.h"

#include <new>

#include "gfx/device/debug_overlay_access.h"
#include "gfx/device/debug_text_printer.h"
#include "gfx/device/graphics_device.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Keeps one process-wide HUD in g_hud and runs its operations under the graphics system lock,
// taken through HudLock. Pages form a singly linked list through their own m_next, join and leave
// it in their constructor and destructor, and are not reference counted by the HUD, while input
// objects are. createHeadUpDisplay installs drawHeadUpDisplay as the draw function, which handles
// the keys, prints the status line and then calls the current page. Calls nest, since the release
// in attachHeadUpDisplay can reach onFinalRelease, so one thread must be able to take the lock
// again.
CHeadUpDisplay* g_hud = nullptr;

constexpr S_ALLOCATION_INFO kHudAllocation{5, 0};
constexpr std::uint32_t kHudFrameColor = 0xAF2FAF2Fu;
constexpr std::uint32_t kHudValueColor = 0xAF5FAFAFu;

// Holds the graphics system lock for a scope (when a system exists).
class HudLock {
public:
    // The system is looked up once and kept, so the unlock goes to the same system that was
    // locked.
    HudLock() : m_system(getSystem()) {
        if (m_system) m_system->lockSystem();
    }
    ~HudLock() {
        if (m_system) m_system->unlockSystem();
    }
    // A copy would unlock a second time.
    HudLock(const HudLock&) = delete;
    HudLock& operator=(const HudLock&) = delete;

private:
    CDX9System* m_system;
};

bool hudHasPage(const CHeadUpDisplay* hud, const CHeadUpDisplayResource* page) {
    for (const CHeadUpDisplayResource* p = hud->m_first; p; p = p->m_next) {
        if (p == page) return true;
    }
    return false;
}

// Appends the page; false when it is already registered.
bool hudAppendPage(CHeadUpDisplay* hud, CHeadUpDisplayResource* page) {
    // The duplicate check protects the list: appending a linked page again would clear its m_next
    // and cut off the pages behind it.
    if (!page || hudHasPage(hud, page)) return false;
    page->m_next = nullptr;
    // Walks the pointers rather than the pages, so an empty list needs no special case: link then
    // stays at m_first.
    CHeadUpDisplayResource** link = &hud->m_first;
    while (*link) link = &(*link)->m_next;
    *link = page;
    ++hud->m_pageCount;
    if (!hud->m_current) hud->m_current = page;
    return true;
}

void hudUnlinkPage(CHeadUpDisplay* hud, CHeadUpDisplayResource* page) {
    CHeadUpDisplayResource** link = &hud->m_first;
    while (*link && *link != page) link = &(*link)->m_next;
    // A page that is not in the list changes nothing, so the count stays right when a page is
    // removed by hand and later destroyed.
    if (!*link) return;
    *link = page->m_next;
    --hud->m_pageCount;
    if (hud->m_current == page) {
        // The list is already relinked here, but page->m_next still holds the successor. With
        // pages A, B, C, removing current C selects A; removing the sole page leaves null.
        hud->m_current = page->m_next ? page->m_next : hud->m_first;
        hud->m_enabled = 0;
    }
    page->m_next = nullptr;
}

// The page before the current one; from the first page, the last one.
CHeadUpDisplayResource* hudPreviousPage(const CHeadUpDisplay* hud) {
    CHeadUpDisplayResource* before = nullptr;
    CHeadUpDisplayResource* last = nullptr;
    for (CHeadUpDisplayResource* p = hud->m_first; p; p = p->m_next) {
        if (p->m_next == hud->m_current) before = p;
        last = p;
    }
    // With pages A, B, C, current B gives A and current A gives C. A single page gives itself, an
    // empty list null.
    return hud->m_current == hud->m_first || !before ? last : before;
}

void hudReplaceInput(CHudInput*& slot, CHudInput* input) {
    // Taking the new reference first keeps the count above zero when the same input is set again.
    // Null empties the slot.
    if (input) input->addRef();
    CHudInput* old = slot;
    slot = input;
    if (old) old->release();
}

void hudSetInput(std::uint32_t index, CHudInput* input) {
    HudLock lock;
    // Without a HUD the input is dropped and no reference is taken. The index is not checked and
    // must be 0 to 2.
    if (g_hud) hudReplaceInput(g_hud->m_inputs[index], input);
}

template <class Query>
bool hudAskCurrentPage(Query query) {
    // The lock stays held while the page answers, so another thread cannot unlink it midway.
    HudLock lock;
    if (!g_hud || !g_hud->m_enabled || !g_hud->m_current) return false;
    return query(g_hud->m_current);
}

}  // namespace

// ---- Pages ------------------------------------------------------------------------------------

CHeadUpDisplayResource::CHeadUpDisplayResource(HudPageDrawFunction draw) : m_draw(draw) {
    HudLock lock;
    // Stores the pointer and calls no virtual function, which matters because the derived part is
    // not built yet. A page built before the HUD exists must be added with addHudPage.
    if (g_hud) hudAppendPage(g_hud, this);
}

CHeadUpDisplayResource::~CHeadUpDisplayResource() {
    HudLock lock;
    if (g_hud) hudUnlinkPage(g_hud, this);
}

// ---- The HUD ----------------------------------------------------------------------------------

CHeadUpDisplay::~CHeadUpDisplay() = default;

void CHeadUpDisplay::onFinalRelease() {
    HudLock lock;
    for (CHudInput*& input : m_inputs) safeRelease(input);
    CHeadUpDisplayResource* page = m_first;
    // Pages outlive the HUD, so their links are cleared and not their memory.
    while (page) {
        CHeadUpDisplayResource* next = page->m_next;
        page->m_next = nullptr;
        page = next;
    }
    m_first = nullptr;
    m_current = nullptr;
    m_pageCount = 0;
    // createHeadUpDisplay may already have put a new HUD in g_hud while this one was at zero
    // references; that one must stay.
    if (g_hud == this) g_hud = nullptr;
    // Copied out first, because members cannot be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CHeadUpDisplay();
    if (allocator) allocator->free(this);
}

CHeadUpDisplay* createHeadUpDisplay(IMemoryAllocator* allocator) {
    HudLock lock;
    // A HUD whose last reference has gone is on its way out: make a new one.
    if (g_hud && g_hud->getRefCount() > 0) {
        g_hud->addRef();
        return g_hud;
    }
    if (!allocator) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (!allocator) return nullptr;
    void* memory = allocator->allocate(sizeof(CHeadUpDisplay), &kHudAllocation);
    if (!memory) return nullptr;
    auto* hud = new (memory) CHeadUpDisplay();
    hud->m_allocator = allocator;
    hud->m_draw = &drawHeadUpDisplay;
    hud->addRef();
    // Published after the allocator, draw function and first reference are set.
    g_hud = hud;
    return hud;
}

void attachHeadUpDisplay(CDX9GraphicsDevice* device) {
    HudLock lock;
    CHeadUpDisplay* hud = g_hud;
    if (!hud) return;
    // The new device's reference first, so that moving never lets the count reach zero.
    hud->addRef();
    CDX9GraphicsDevice* previous = hud->m_device;
    hud->m_device = device;
    // A device that went away has already let go of the HUD.
    if (previous && previous != device && previous == CDX9GraphicsDevice::instance() &&
        DebugOverlayAccess::headUpDisplay(*previous) == hud) {
        previous->setHeadUpDisplay(nullptr);
    }
    if (device) device->setHeadUpDisplay(hud);
    // Drops the guard reference; when no device or caller holds another, the HUD ends here.
    hud->release();
}

void setHudEnabled(bool enabled) {
    HudLock lock;
    if (g_hud) g_hud->m_enabled = enabled ? 1 : 0;
}

bool isHudEnabled() {
    HudLock lock;
    return g_hud && g_hud->m_enabled;
}

void addHudPage(CHeadUpDisplayResource* page) {
    HudLock lock;
    if (g_hud) hudAppendPage(g_hud, page);
}

void addHudPageAndSelect(CHeadUpDisplayResource* page) {
    HudLock lock;
    if (!g_hud || !page) return;
    hudAppendPage(g_hud, page);
    // A page that was registered before is selected too, so the result of the append does not
    // matter.
    if (hudHasPage(g_hud, page)) g_hud->m_current = page;
}

void removeHudPage(CHeadUpDisplayResource* page) {
    HudLock lock;
    if (g_hud && page) hudUnlinkPage(g_hud, page);
}

void setHudInput(CHudInput* input) { hudSetInput(0, input); }
void setHudSecondInput(CHudInput* input) { hudSetInput(1, input); }
void setHudThirdInput(CHudInput* input) { hudSetInput(2, input); }

bool hudWantsInput() {
    return hudAskCurrentPage([](const CHeadUpDisplayResource* p) { return p->wantsInput(); });
}
bool hudWantsSecondInput() {
    return hudAskCurrentPage([](const CHeadUpDisplayResource* p) { return p->wantsSecondInput(); });
}
bool hudWantsThirdInput() {
    return hudAskCurrentPage([](const CHeadUpDisplayResource* p) { return p->wantsThirdInput(); });
}

void drawHeadUpDisplay(CHeadUpDisplay* hud, CDebugTextPrinter* printer, CHudInput* input,
                       CHudInput* second, CHudInput* third) {
    if (!hud || !printer) return;
    HudLock lock;

    // The chord gives the keys to the HUD alone.
    bool keysTaken = false;
    // Both bits are needed: flags 0x4 give 0x4 & 0x5 = 0x4, which is not the chord.
    if (input && input->isActive() && (input->getFlags() & kHudChordFlags) == kHudChordFlags) {
        keysTaken = true;
        if (input->isPressed(kHudToggleKey)) hud->m_enabled ^= 1;
        // Tested after the toggle, so the key press that enables the HUD can also step pages in
        // the same frame.
        if (hud->m_enabled && hud->m_current) {
            if (input->isPressed(kHudNextKey)) {
                hud->m_current = hud->m_current->m_next ? hud->m_current->m_next : hud->m_first;
            }
            if (input->isPressed(kHudPreviousKey)) hud->m_current = hudPreviousPage(hud);
        }
    }

    CHeadUpDisplayResource* page = hud->m_current;
    const bool sameDevice = page && page->device() == hud->m_device;
    // Pages of another device, or without a draw function, are named in the status line but not
    // drawn.
    const bool live = hud->m_enabled && page && page->m_draw && sameDevice;

    if (CDX9GraphicsDevice* device = printer->device()) device->setImmediatePixelMode(4, nullptr);

    printer->setColor(kHudFrameColor);
    printer->printText("-- MGFX HUD(");
    printer->setColor(kHudValueColor);
    printer->printFormat("%2d", hud->m_pageCount);
    printer->setColor(kHudFrameColor);
    printer->printText(")[");
    printer->setColor(kHudValueColor);
    if (!hud->m_enabled) {
        printer->printText("DISABLE");
    } else if (!page) {
        printer->printText("NO_ENTRY");
    } else if (live) {
        printer->printFormat("%s", page->name());
    } else {
        printer->printFormat("%s(%s)", page->name(), sameDevice ? "INVALID" : "OTHER");
    }
    printer->setColor(kHudFrameColor);
    printer->printLine("] --");

    if (!live) return;
    if (keysTaken) {
        // While the chord is held the page still draws, but sees no input.
        page->m_draw(page, printer, nullptr, nullptr, nullptr);
    } else {
        page->m_draw(page, printer, page->wantsInput() ? input : nullptr,
                     page->wantsSecondInput() ? second : nullptr,
                     page->wantsThirdInput() ? third : nullptr);
    }
}

}  // namespace mgfx
