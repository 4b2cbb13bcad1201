// The item detail window: an item's picture, name, colour, level, shape, size, quality, uses and
// rarity in an upper block, and below them one of the pages its base kind gives (effects and
// traits, categories, equipment values, a recipe book's items) or the combined page of doll
// making. ItemInfoI is the interface owners drive detail windows through.
//
// The owner constructs the window, enables it, hands it items, and each frame calls updateInput
// (when the window has the focus), update (dt) and, in its draw pass, draw. The window keeps a
// copy of the item; the pages are rebuilt at the next update after a change. A layout that
// cannot be read leaves the window without nodes: it then writes and draws nothing. Game thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/items/item_instance.h"

namespace mgfx {
class IMemoryAllocator;
}

namespace vantor {
class UIDataBase;
class UIAnimCtrl;
class UINode;
}  // namespace vantor

template <class T>
class UtilMode;

class ItemInfoI {
public:
    virtual ~ItemInfoI() = default;
    virtual std::int32_t getState() = 0;
    virtual bool updateInput() = 0;
    virtual bool update(float dt) = 0;
    virtual void setItem(const vantor::ItemInstance* item) = 0;
    virtual void setMode(std::uint8_t mode) = 0;
};

class ItemInfo : public ItemInfoI {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/z64_item_info/uil_z64_item_info01.xml";
    static constexpr std::int32_t kTopX = 465;
    static constexpr std::int32_t kTopY = 61;
    static constexpr std::int32_t kPageTurnSe = 267;
    // Its presence in the workshop container shows qualities as numbers.
    static constexpr std::int32_t kQualityNumberItem = 522;
    // The picture's colour word while the player does not know the item yet.
    static constexpr std::uint32_t kUnknownTint = 0xFF58718Bu;
    static constexpr std::uint32_t kPlainTint = 0xFFFFFFFFu;
    // Four full-width question marks (code page 932).
    static constexpr const char* kMaskedText = "\x81\x48\x81\x48\x81\x48\x81\x48";
    static constexpr int kRaiseCount = 7;

    // item: shown at once when not null. playFadeIn starts the fade-in animation.
    ItemInfo(const vantor::ItemInstance* item, std::int32_t variant, bool playFadeIn,
             const char* layoutPath);
    ~ItemInfo() override;
    ItemInfo(const ItemInfo&) = delete;
    ItemInfo& operator=(const ItemInfo&) = delete;

    // The current step's id (0 for the window's whole life), -1 when none.
    std::int32_t getState() override;
    // Page turning with "Change Page" in mode 1: false when the item has a single page, true
    // otherwise (and when disabled or without an item).
    bool updateInput() override;
    // Runs the step and the rebuild (with an item) and animates the layout; nothing while
    // disabled. True.
    bool update(float dt) override;
    // Null or an equal item changes nothing; otherwise the item is copied and rebuilt at the next
    // update, on the same page as far as its kind allows.
    void setItem(const vantor::ItemInstance* item) override;
    void setMode(std::uint8_t mode) override { m_mode = mode; }

    // Renders the layout while enabled and showing an item. True.
    bool draw(std::int32_t unused = 0);

    // "fade_in" forwards (fadeIn) or backwards (fadeOut) from its start, unless the window is
    // already that way; 1 when a controller was started, else 0.
    std::int32_t fadeIn();
    std::int32_t fadeOut();
    bool isFadePlaying();
    vantor::UIAnimCtrl* getAnimCtrl(const char* name);
    bool isAnimPlaying(const char* name);
    // Starts the controller from where it stands.
    void playAnim(const char* name);

    // Places the node "top".
    void setPosition(std::int32_t x, std::int32_t y);
    void applyPosition();
    void setVariant(std::int32_t variant);
    void markDirty() { m_dirty = true; }
    // Shows or hides the page counter "page".
    void setPageVisible(bool visible);
    // The equipment page's raise marks, in the order hp, mp, lp, atk, def, spd, dmg: a mark shows
    // its number when it is 1 or more and is hidden otherwise.
    void showParamRaises(const std::int32_t raises[kRaiseCount]);
    void hideParamRaises();

    bool isShown() const { return m_shown; }
    const vantor::ItemInstance& item() const { return m_item; }
    bool hasItem() const { return m_item.itemId >= 0; }
    std::uint8_t mode() const { return m_mode; }
    std::int32_t page() const { return m_page; }
    std::int32_t pageCount() const { return m_pageCount; }
    std::int32_t variant() const { return m_variant; }
    std::int32_t x() const { return m_x; }
    std::int32_t y() const { return m_y; }
    bool isDirty() const { return m_dirty; }
    const std::string& layoutPath() const { return m_layoutPath; }
    vantor::UIDataBase* layout() const { return m_layout; }

    // Owners write these directly.
    bool enabled = false;
    // Tints the picture while the player's knowledge of the item is below 10.
    bool tintUnknown = false;
    // 1: the single combined page of categories and traits.
    std::int32_t combinedPage = 0;

private:
    void reset(bool playFadeIn);
    void placeTop();
    vantor::UINode* root() const;
    vantor::UIAnimCtrl* fadeCtrl();
    std::int32_t startFade(bool backwards);
    void rebuild();

    // The pages (item_info_pages.cpp).
    void fillHeader();
    void fillNameLines(vantor::UINode* upside);
    void fillPicture(vantor::UINode* upside);
    void fillEffectsPage();
    void fillCategoryPage();
    void fillCategoryList(vantor::UINode* downside3);
    void fillEquipPage();
    void fillRecipePage();
    void fillCombinedPage();
    void showDownside(std::int32_t shown);

    void stepEnter() {}
    std::int32_t stepUpdate(float) { return 0; }

    bool m_shown = false;
    vantor::ItemInstance m_item;
    std::uint8_t m_mode = 0;
    vantor::UIDataBase* m_layout = nullptr;  // owned
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
    std::unique_ptr<UtilMode<ItemInfo>> m_steps;
    bool m_dirty = false;
    std::int32_t m_page = 0;
    std::int32_t m_pageCount = 1;
    std::int32_t m_variant = 0;
    std::int32_t m_x = kTopX;
    std::int32_t m_y = kTopY;
    std::string m_layoutPath;
};
