// The item detail window: its life, fades, page turning and the choice of pages.
#include "widgets/items/item_info.h"

#include <cstdio>

#include "app/input/input.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "data/items/item_data.h"
#include "sound/calls/sound_calls.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace {

constexpr std::uint32_t kChangePageButton = 0;
constexpr std::uint32_t kPadPressed = 1;

// Base kinds that choose the pages.
enum ItemInfoKind : std::int32_t {
    kKindEquipment = 6,
    kKindImportant = 7,
    kKindBook = 8,
    kKindTool = 9,
    kKindWeapon = 10,
    kKindArmor = 11,
    kKindAccessory = 12,
    kKindMachine = 13,
};

// page wrapped into 0..count-1, from the start past the end and from the end below 0.
std::int32_t wrapPage(std::int32_t page, std::int32_t count) {
    // A count of 0 would make the remainder below divide by zero, so it gives page 0.
    if (count <= 0) return 0;
    // The C++ remainder takes the sign of page: page 2 of 2 gives 0 at once, while -1 of 2 gives
    // -1 and needs count added to become 1.
    const std::int32_t r = page % count;
    return r < 0 ? r + count : r;
}

}  // namespace

ItemInfo::ItemInfo(const vantor::ItemInstance* item, std::int32_t variant, bool playFadeIn,
                   const char* layoutPath)
    : m_steps(std::make_unique<UtilMode<ItemInfo>>(this)),
      m_layoutPath(layoutPath != nullptr ? layoutPath : "") {
    m_item.clear();
    m_layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    if (m_layout != nullptr) m_layout->load(m_layoutPath.c_str());
    // reset() starts the fade-in only while this is false.
    m_shown = false;
    m_x = kTopX;
    m_y = kTopY;
    placeTop();
    reset(playFadeIn);
    m_variant = variant;
    placeTop();
    m_dirty = true;
    // Has to come after reset(), which clears m_item and would drop the item handed in here. A
    // null item leaves the window empty.
    setItem(item);
    combinedPage = 0;
}

ItemInfo::~ItemInfo() {
    // The layout goes back with the same heap pointer that was passed when it was created, so the
    // two members belong together.
    vantor::defaultHeapDestroy(m_layout, m_layoutHeap);
    m_layout = nullptr;
}

// Puts the window back to disabled, empty and on the first of one page. Position, variant and
// layout stay as they are, and m_shown changes only through the fade.
void ItemInfo::reset(bool playFadeIn) {
    enabled = false;
    m_mode = 0;
    tintUnknown = false;
    m_item.clear();
    if (playFadeIn && !m_shown) fadeIn();
    m_page = 0;
    m_pageCount = 1;
    // This is the only step and its id is 0, the value updateInput() and update() compare
    // getState() with.
    m_steps->addStep(&ItemInfo::stepEnter, &ItemInfo::stepUpdate, nullptr);
    m_steps->changeStep(0);
}

vantor::UINode* ItemInfo::root() const {
    return m_layout != nullptr ? m_layout->getRoot() : nullptr;
}

void ItemInfo::placeTop() {
    vantor::UINode* r = root();
    vantor::UINode* top = r != nullptr ? r->findNode("top") : nullptr;
    if (top != nullptr)
        top->position = Vector4{static_cast<float>(m_x), static_cast<float>(m_y), 0.0f, 0.0f};
}

std::int32_t ItemInfo::getState() {
    const auto* step = m_steps->findCurrentState();
    return step != nullptr ? step->id : -1;
}

bool ItemInfo::updateInput() {
    if (!enabled) return true;
    if (getState() != 0 || m_mode != 1 || !hasItem()) return true;
    if (m_pageCount <= 1) return false;
    // The press counts only when no other button is held, so a button combination does not turn
    // the page.
    if (!vantor::isPadButton(kChangePageButton, kPadPressed, "Change Page") ||
        !vantor::isNoPadButtonHeldExcept(kChangePageButton)) {
        return true;
    }
    // Going on from the last page returns to the first: on page 1 of 2, wrapPage(2, 2) gives 0.
    m_page = wrapPage(m_page + 1, m_pageCount);
    playSe(kPageTurnSe);
    // The new page is not written here; rebuild() fills it at the next update().
    m_dirty = true;
    return true;
}

bool ItemInfo::update(float dt) {
    if (!enabled) return true;
    if (!hasItem()) {
        // Without an item the step is not run, only brought back to 0. The layout below is
        // animated all the same, so a fade goes on in an empty window.
        if (getState() != 0) m_steps->changeStep(0);
    } else {
        m_steps->run(dt);
        rebuild();
    }
    if (m_layout != nullptr) m_layout->animate(dt);
    return true;
}

void ItemInfo::setItem(const vantor::ItemInstance* item) {
    // Owners may hand over the same item every frame: an equal one does not set m_dirty, so
    // nothing is rebuilt.
    if (item == nullptr || item->equals(m_item)) return;
    m_item = *item;
    m_dirty = true;
}

bool ItemInfo::draw(std::int32_t) {
    if (enabled && hasItem() && m_layout != nullptr) m_layout->render(false);
    return true;
}

void ItemInfo::rebuild() {
    if (!m_dirty) return;
    // Cleared before filling, so one change leads to one rebuild.
    m_dirty = false;
    fillHeader();
    if (combinedPage == 1) {
        m_pageCount = 1;
        // A page turned before the combined page was chosen would count past the only page.
        m_page = 0;
        fillCombinedPage();
    } else {
        // -1: nothing to fill.
        std::int32_t page0 = -1;
        // Both hold codes for the second switch: 0 effects, 1 equipment values, 2 categories, 3
        // recipes. page1 is read only while m_page is 1, so kinds with one page leave it at -1.
        std::int32_t page1 = -1;
        switch (vantor::ItemData::getItemBase(m_item.itemId)) {
            case kKindEquipment:
            case kKindWeapon:
            case kKindArmor:
            case kKindAccessory:
                m_pageCount = 2;
                page0 = 0;
                page1 = 1;
                break;
            case kKindImportant:
            case kKindMachine:
                m_pageCount = 1;
                page0 = 0;
                break;
            case kKindBook:
                m_pageCount = 1;
                page0 = 3;
                break;
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case kKindTool:
                m_pageCount = 2;
                page0 = 0;
                page1 = 2;
                break;
            // Other kinds get the upper block and a counter of 1/1.
            default:
                m_pageCount = 1;
                break;
        }
        // m_page survives a change of item. Page 1 stays 1 when the new item also has two pages,
        // and becomes 0 when it has one.
        m_page = wrapPage(m_page, m_pageCount);
        switch (m_page == 0 ? page0 : page1) {
            case 0:
                fillEffectsPage();
                break;
            case 1:
                fillEquipPage();
                break;
            case 2:
                fillCategoryPage();
                break;
            case 3:
                fillRecipePage();
                break;
            default:
                break;
        }
    }
    vantor::UINode* r = root();
    if (vantor::UIText* counter =
            r != nullptr ? vantor::UINode::findText(r, "page_text") : nullptr) {
        char text[32];
        // m_page counts from 0 and the display from 1, so the first of two pages reads 1/2.
        std::snprintf(text, sizeof text, "%d/%d", m_page + 1, m_pageCount);
        counter->setText(text);
    }
}

// ---- fades and animations ----

vantor::UIAnimCtrl* ItemInfo::getAnimCtrl(const char* name) {
    return m_layout != nullptr && name != nullptr ? m_layout->findAnimCtrl(name) : nullptr;
}

vantor::UIAnimCtrl* ItemInfo::fadeCtrl() { return getAnimCtrl("fade_in"); }

std::int32_t ItemInfo::startFade(bool backwards) {
    vantor::UIAnimCtrl* ctrl = fadeCtrl();
    // Set before the controller is looked up, so isShown() follows the last fade asked for even in
    // a layout without "fade_in".
    m_shown = !backwards;
    if (ctrl == nullptr) return 0;
    // One controller serves both directions; fadeOut() plays the same animation in reverse.
    ctrl->reverse = backwards;
    ctrl->rewind();
    ctrl->play(true);
    return 1;
}

// While already shown this neither rewinds nor restarts the animation; fadeOut() has the opposite
// guard.
std::int32_t ItemInfo::fadeIn() { return m_shown ? 0 : startFade(false); }

std::int32_t ItemInfo::fadeOut() { return m_shown ? startFade(true) : 0; }

bool ItemInfo::isFadePlaying() { return isAnimPlaying("fade_in"); }

bool ItemInfo::isAnimPlaying(const char* name) {
    const vantor::UIAnimCtrl* ctrl = getAnimCtrl(name);
    return ctrl != nullptr && ctrl->isPlaying();
}

void ItemInfo::playAnim(const char* name) {
    if (vantor::UIAnimCtrl* ctrl = getAnimCtrl(name)) ctrl->play(true);
}

// ---- placement ----

void ItemInfo::setPosition(std::int32_t x, std::int32_t y) {
    m_x = x;
    m_y = y;
    placeTop();
}

void ItemInfo::applyPosition() { placeTop(); }

void ItemInfo::setVariant(std::int32_t variant) {
    m_variant = variant;
    placeTop();
}

void ItemInfo::setPageVisible(bool visible) {
    vantor::UINode* r = root();
    if (vantor::UINode* page = r != nullptr ? r->findNode("page") : nullptr)
        page->setVisible(visible);
}
