// The character status panel: a party member's name, level and parameters, the marks that
// preview how an item or a growth step would change them, the member's skills as up to five
// icons and, by page, the member's battle items ("large", page 0) or the friendship and
// experience block ("small", page 1). It works on its own layout or on a node of its owner's
// layout. A member slot without a party record leaves every node as it was. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "widgets/items/ui_gauge.h"

namespace mgfx {
class IMemoryAllocator;
}

namespace vantor {
class PartyMember;
class UIAnimCtrl;
class UIDataBase;
class UINode;
class UIText;
struct GrowEntry;
struct ItemInstance;
}  // namespace vantor

class StatusWindow {
public:
    static constexpr const char* kLayoutPath =
        "Saves/ui/z64_main_menu/uil_z64_menu_chara_status.xml";
    static constexpr std::int32_t kParamTexts = 12;
    static constexpr std::int32_t kMarks = 9;
    static constexpr std::int32_t kSkillIcons = 5;
    static constexpr std::int32_t kItemNodes = 5;
    // Growth experience toward one growth point.
    static constexpr std::int32_t kGrowthExpSpan = 2500;
    // Colour words of the friendship value: at its cap, and otherwise.
    static constexpr std::uint32_t kFriendCappedColor = 0xFF5050FFu;
    static constexpr std::uint32_t kFriendColor = 0xFF001335u;

    // A change mark: "up" and "down" under the mark's "updown_node", each with a text "value".
    struct ChangeMark {
        vantor::UINode* up = nullptr;
        vantor::UINode* down = nullptr;
        vantor::UIText* upValue = nullptr;
        vantor::UIText* downValue = nullptr;
        void hide();
        // d above 0 shows "up" with d, below 0 "down" with -d, 0 nothing.
        void show(std::int32_t d);
    };
    // The node "res" and the five children of its "icon", in reverse child order.
    struct SkillIcons {
        vantor::UINode* res = nullptr;
        vantor::UINode* icons[kSkillIcons] = {};
    };

    // On the owner's node (null: nothing is found until a root is given through a subclass).
    explicit StatusWindow(vantor::UINode* root);
    // On its own layout, loaded from kLayoutPath.
    StatusWindow();
    virtual ~StatusWindow();
    StatusWindow(const StatusWindow&) = delete;
    StatusWindow& operator=(const StatusWindow&) = delete;

    virtual void setup() {}
    virtual void idleHook(std::int32_t) {}
    virtual void update(float dt);
    virtual void draw();
    virtual void setMember(std::int32_t slot);
    virtual void setComparison(vantor::ItemInstance* item, std::int32_t itemSlot);
    virtual void showGrowthPreview(const vantor::GrowEntry* entry);
    virtual void refresh();
    virtual void setPage(std::int32_t page);
    virtual vantor::UINode* getLayout();
    virtual void buildNodeTable();
    virtual void setTextFloat(std::int32_t index, float value);
    virtual void setTextInt(std::int32_t index, std::int32_t value);
    virtual void fillMember();
    virtual void fillComparison();
    // Shows the node, puts imageNo on its image "att_image" (resizing) and starts its
    // "blink_anim", or stops that animation at its start.
    virtual void showAttribute(vantor::UINode* node, std::int32_t imageNo, bool blink);

    vantor::UIDataBase* layout() const { return m_layout; }
    std::int32_t page() const { return m_page; }
    std::int32_t memberSlot() const { return m_memberSlot; }
    const ChangeMark* mark(std::int32_t i) const;
    const SkillIcons* skillIcons() const { return m_skillIcons; }
    const UIGauge* gauge() const { return m_gauge; }

protected:
    // The party record of memberSlot, or null.
    vantor::PartyMember* memberRecord() const;
    void hideAllMarks();
    void deleteMarks();
    // Icon i shows skill i of the list (at most five), the others are hidden; fresh[i] plays
    // icon i's first-child animation, the others stop at their end.
    void showSkills(const std::vector<std::int32_t>& skills, const std::vector<bool>& fresh);

    vantor::UIDataBase* m_layout = nullptr;  // owned
    mgfx::IMemoryAllocator* m_layoutHeap = nullptr;
    vantor::UINode* m_root = nullptr;
    std::int32_t m_page = 0;
    vantor::UIText* m_nameText = nullptr;
    vantor::UIText* m_paramTexts[kParamTexts] = {};
    ChangeMark* m_marks[kMarks] = {};  // owned
    mgfx::IMemoryAllocator* m_markHeaps[kMarks] = {};
    SkillIcons* m_skillIcons = nullptr;  // owned
    mgfx::IMemoryAllocator* m_skillIconsHeap = nullptr;
    vantor::UINode* m_items[kItemNodes] = {};
    vantor::UINode* m_friendNode = nullptr;
    vantor::UINode* m_expNext = nullptr;
    vantor::UINode* m_expAdv = nullptr;
    vantor::UIText* m_expValue = nullptr;
    UIGauge* m_gauge = nullptr;  // owned
    mgfx::IMemoryAllocator* m_gaugeHeap = nullptr;
    std::int32_t m_memberSlot = -1;
    vantor::ItemInstance* m_compareItem = nullptr;
    std::int32_t m_compareSlot = -1;
};
