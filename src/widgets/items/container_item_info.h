// The container screen's small detail panel: the picture and name of the item type under the
// menu cursor. It answers the detail windows' interface, most of whose operations do nothing
// here. A hidden panel keeps its item; setItem (null) stops its drawing and animation but leaves
// its texts and picture. A layout that cannot be read leaves the panel without nodes: it then
// writes and draws nothing. Game thread only.
#pragma once

#include <cstdint>

#include "widgets/items/item_info.h"

namespace mgfx {
class IMemoryAllocator;
}

class ContainerItemInfo : public ItemInfoI {
public:
    static constexpr const char* kLayoutPath =
        "Saves/ui/z64_item_info/uil_z64_container_item01.xml";

    // item: shown at once when not null (the container screen passes null).
    explicit ContainerItemInfo(const vantor::ItemInstance* item = nullptr);
    ~ContainerItemInfo() override;
    ContainerItemInfo(const ContainerItemInfo&) = delete;
    ContainerItemInfo& operator=(const ContainerItemInfo&) = delete;

    // 0.
    std::int32_t getState() override { return 0; }
    // True.
    bool updateInput() override { return true; }
    // Animates the layout while an item is set. True.
    bool update(float dt) override;
    // Null: no item (the texts and picture stay); otherwise showItem (its id).
    void setItem(const vantor::ItemInstance* item) override;
    void setMode(std::uint8_t) override {}

    // The item's picture and name, for an id other than -1.
    void showItem(std::int32_t itemId);
    // Renders the layout while an item is set. True.
    bool draw();
    // Shows or hides "top".
    void setVisible(bool visible);
    // "fade_in" forwards (fadeIn) or backwards (fadeOut) from its start, unless the panel is
    // already that way.
    void fadeIn();
    void fadeOut();

    std::int32_t itemId() const { return m_itemId; }
    bool isShown() const { return m_shown; }
    vantor::UIDataBase* layout() const { return m_layout; }

private:
    void startFade(bool backwards);

    vantor::UIDataBase* m_layout = nullptr;  // owned
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
    vantor::UIAnimCtrl* m_fade = nullptr;
    std::int32_t m_itemId = -1;
    bool m_shown = false;
};
