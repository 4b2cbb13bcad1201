// The three windows of the event-management ledger, all found in the ledger's one layout: the
// group list with its two tabs, the entry list, and the info panel with the entry under the
// cursor and its three achievements. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

struct EventManagementEntry;

namespace vantor {
class UIAnimCtrl;
class UIDataBase;
class UIImage;
class UIMenu;
class UINode;
class UIText;
}  // namespace vantor

namespace nspEM {

class EMWinBase {
public:
    EMWinBase() = default;
    virtual ~EMWinBase() = default;
    EMWinBase(const EMWinBase&) = delete;
    EMWinBase& operator=(const EMWinBase&) = delete;

    // Finds the window's nodes in the layout.
    virtual void bind(vantor::UIDataBase* /*layout*/) {}
    virtual void input(float /*dt*/) {}
    virtual void update(float /*dt*/) {}
    virtual void draw() {}
    virtual void open() {}
    virtual void close() {}
    virtual bool isClosed() const { return true; }
    virtual void setActive(bool flag) { active = flag ? 1 : 0; }

    bool isOpen() const { return open_ != 0; }
    bool isActive() const { return active != 0; }

protected:
    std::uint8_t open_ = 0;
    std::uint8_t active = 0;
};

// One tab of the group window: "normal" shows while it is not the selected tab, "select" while
// it is.
struct EMTabButton {
    void bind(vantor::UINode* tabNode, std::int32_t tabIndex);
    void showSelected(bool selected) const;

    vantor::UINode* node = nullptr;
    vantor::UINode* normal = nullptr;
    vantor::UINode* select = nullptr;
    std::int32_t index = 0;
};

// One achievement row of the info panel.
struct EMInfoTargetRow {
    void bind(vantor::UINode* rowNode);
    // Hides the row for -1; otherwise the achievement's name, its check frame and, while it is
    // not achieved and its maximum is above 1, its progress.
    void show(std::int32_t achievementIndex);

    vantor::UINode* node = nullptr;
    vantor::UINode* progress = nullptr;
    vantor::UIText* now = nullptr;
    vantor::UIText* max = nullptr;
    vantor::UIText* desc = nullptr;
    vantor::UINode* checkOn = nullptr;
    vantor::UINode* checkOff = nullptr;
    std::int32_t achievement = -1;
};

// Reads the menu's result: the cursor moved, confirmed or cancelled (UI_MENU_RESULT_*).
class EMWinMenuBase : public EMWinBase {
public:
    void input(float dt) override;
    void setActive(bool flag) override;

    vantor::UIMenu* menu() const { return m_menu; }
    std::int32_t cursor() const;
    // The menu's result of this frame; an empty menu reports a confirm press as decided too.
    std::int32_t inputResult() const;
    void clearInputResult();

protected:
    // Empties the menu, then appends one clone of the item template per text.
    void fill(vantor::UIDataBase* layout, const std::vector<const char*>& texts);

    vantor::UIMenu* m_menu = nullptr;
    vantor::UINode* m_itemTemplate = nullptr;
    vantor::UIDataBase* m_layout = nullptr;
    bool m_emptyDecided = false;
};

class EMWinEventGroupMenu : public EMWinMenuBase {
public:
    static constexpr std::int32_t kTabs = 2;

    void bind(vantor::UIDataBase* layout) override;
    void open() override;
    void close() override;
    bool isClosed() const override;

    // One item per group, showing the group's title.
    void setGroups(const std::vector<std::int32_t>& groups);
    void setTab(std::int32_t index);
    std::int32_t selectedTab() const { return m_selectedTab; }
    const EMTabButton& tab(std::int32_t i) const { return m_tabs[i]; }
    vantor::UIAnimCtrl* inAnimation() const { return m_inAnim; }

private:
    vantor::UIAnimCtrl* m_inAnim = nullptr;
    EMTabButton m_tabs[kTabs];
    std::int32_t m_selectedTab = 0;
};

class EMWinEventMenu : public EMWinMenuBase {
public:
    void bind(vantor::UIDataBase* layout) override;
    void open() override;
    void close() override;
    bool isClosed() const override;

    // One item per entry, showing the entry's title.
    void setEntries(const std::vector<const EventManagementEntry*>& entries);
    vantor::UINode* node() const { return m_node; }

private:
    vantor::UINode* m_node = nullptr;
};

class EMWinInfo : public EMWinBase {
public:
    static constexpr std::int32_t kTargetRows = 3;

    void bind(vantor::UIDataBase* layout) override;
    void open() override;
    void close() override;
    bool isClosed() const override;

    // Title, group icon, description and the three achievement rows of the entry (null shows
    // nothing new).
    void showEntry(const EventManagementEntry* entry);
    // The title icon's picture of a group.
    static std::int32_t titleIconOf(std::int32_t group);

    const EMInfoTargetRow& row(std::int32_t i) const { return m_rows[i]; }
    vantor::UIAnimCtrl* inAnimation() const { return m_inAnim; }

private:
    vantor::UINode* m_node = nullptr;
    vantor::UIAnimCtrl* m_inAnim = nullptr;
    vantor::UIText* m_title = nullptr;
    vantor::UIText* m_desc = nullptr;
    vantor::UIImage* m_titleIcon = nullptr;
    vantor::UINode* m_failed = nullptr;
    EMInfoTargetRow m_rows[kTargetRows];
    vantor::UINode* m_caution = nullptr;
    vantor::UIText* m_cautionDesc = nullptr;
};

}  // namespace nspEM
