// The item-received window of event scenes: a small layout whose image "item_image" shows an
// item's picture. Event commands 0x75400001..3 whose first argument is the window's id place it,
// set its picture and show or hide it. A layout that cannot be read leaves the window empty (it
// still takes its commands). Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"

namespace mgfx {
class IMemoryAllocator;
}

namespace vantor {
class UIDataBase;
}

class MessageItemGp : public EventExec {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/z64_event/uil_z64_event_item_window.xml";
    static constexpr std::int32_t kCmdPosition = 0x75400001;  // id, x, y, z in hundredths
    static constexpr std::int32_t kCmdItem = 0x75400002;      // id, item [-1], group [0]
    static constexpr std::int32_t kCmdShow = 0x75400003;      // id, flag [0]
    // Item numbers of one group.
    static constexpr std::int64_t kItemGroupSize = 384;

    // Loads the layout; the window starts shown.
    explicit MessageItemGp(std::int32_t id);
    ~MessageItemGp() override;

    std::int32_t id() const { return m_id; }
    bool isShown() const { return m_shown != 0; }
    void setShown(bool shown) { m_shown = shown ? 1 : 0; }
    // Animates the layout.
    void update(float dt);
    // Renders the layout while shown.
    void draw();

    // The three window commands addressed to this id (no argument: id -1).
    bool acceptsCommand(const EventCommand& cmd) override;
    // Always true. A picture command whose item number is outside the item table leaves the
    // picture as it was.
    bool execute(const EventCommand& cmd) override;

    vantor::UIDataBase* layout() const { return m_layout; }

private:
    void showItemPicture(const EventCommand& cmd);

    std::int32_t m_id;
    vantor::UIDataBase* m_layout = nullptr;  // owned
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
    std::uint8_t m_shown = 1;
};
