// The party status panel: the formation's members with portrait and LP.
#include "field/hud/fm_squad_status.h"

#include "app/memory/memory_allocator.h"
#include "data/party/party_member.h"
#include "data/party/party_roster.h"
#include "event/services/event_area_services.h"
#include "save/state/user_data_party.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

// Shows the active formation in up to four panels, each a heap record that ties a group of layout
// nodes to a member id. Building walks the list's child nodes in order, makes the records and then
// refreshes; a refresh hides the panels, fills them from the front with the valid members and
// sizes the background to their number. One routine paints a panel from its stored id, whether
// that id came from the formation or was set by hand. Records exist even where nodes are missing,
// so the ids stay right without a layout.
struct FMSquadStatus::Panel {
    vantor::UINode* root = nullptr;
    vantor::UIImage* picture = nullptr;
    vantor::UIText* lifePoints = nullptr;
    vantor::UIText* label = nullptr;
    std::int32_t memberId = -1;
    mgfx::IMemoryAllocator* heap = nullptr;
};

namespace {

constexpr std::int32_t kSquadLpParam = 2;
constexpr std::int32_t kSquadLpMaxParam = 75;
// The portrait of member 0 out of its default costume.
constexpr std::int32_t kSquadCostumePicture = 16;

struct SquadLpColors {
    vantor::UIColor node;
    vantor::UIColor outline;
};

// Red at 10 % or less, yellow up to 25 %, else white (also without a maximum).
SquadLpColors squadLpColors(std::int32_t lp, std::int32_t maxLp) {
    if (maxLp > 0) {
        // Multiplied before dividing, and the fraction is dropped: 1 of 11 gives 9 and is red, 2
        // of 11 gives 18 and is yellow.
        const std::int32_t percent = lp * 100 / maxLp;
        if (percent <= 10) return {{227, 72, 41, 255}, {149, 0, 0, 255}};
        if (percent <= 25) return {{248, 255, 45, 255}, {145, 124, 5, 255}};
    }
    return {{255, 255, 255, 255}, {111, 111, 111, 255}};
}

// The fill colour sits on the node and the outline on its JText, so both are written; a text
// without a JText gets only the first.
void squadPaintText(vantor::UIText* text, const SquadLpColors& colors) {
    if (text == nullptr) return;
    text->color = colors.node;
    if (vantor::JText* jtext = text->getJText()) jtext->setBoldColor(colors.outline.word());
}

vantor::UIImage* squadFindImage(vantor::UINode* start, const char* path) {
    vantor::UINode* node =
        start != nullptr ? start->findNode(path, vantor::UI_KIND_IMAGE) : nullptr;
    return node != nullptr ? node->asImage() : nullptr;
}

}  // namespace

// Only stores the root. Until build runs there are no records, so refresh finds nothing to fill
// and panelMember answers -1.
FMSquadStatus::FMSquadStatus(vantor::UINode* root) : m_root(root) {}

FMSquadStatus::~FMSquadStatus() { releasePanels(); }

void FMSquadStatus::setEnabled(bool on, bool /*force*/) {
    if (m_root != nullptr) m_root->setVisible(on);
}

// Can be called again: the old records are released before new ones are made.
void FMSquadStatus::build() {
    releasePanels();
    m_background = squadFindImage(m_root, "lpbg");
    vantor::UINode* list = m_root != nullptr ? m_root->findNode("top/lp_list") : nullptr;
    vantor::UINode* node = list != nullptr ? list->getFirstChild() : nullptr;
    for (Panel*& slot : m_panels) {
        mgfx::IMemoryAllocator* heap = nullptr;
        Panel* panel = vantor::defaultHeapNew<Panel>(heap);
        if (panel != nullptr) {
            // Kept in the record because releasePanels needs the same heap to destroy it.
            panel->heap = heap;
            panel->root = node;
            panel->picture = squadFindImage(node, "image");
            panel->lifePoints = vantor::UINode::findText(node, "count");
            panel->label = vantor::UINode::findText(node, "lp_label");
            panel->memberId = -1;
            refreshPanel(*panel);
        }
        // A failed allocation leaves a null slot, which the other methods skip. The node still
        // advances, so later panels keep their own nodes.
        slot = panel;
        node = node != nullptr ? node->getNextSibling() : nullptr;
    }
    refresh();
}

void FMSquadStatus::refresh() {
    // Clearing first hides panels left over from a larger formation.
    for (Panel* panel : m_panels) {
        if (panel == nullptr) continue;
        panel->memberId = -1;
        refreshPanel(*panel);
    }
    std::int32_t formation[vantor::kFormationSlots];
    vantor::getActiveFormation(formation);
    std::int32_t n = 0;
    for (std::int32_t word : formation) {
        // Skipped words do not advance n, so the panels close up: 3, -1, 0 puts member 0 in the
        // second panel.
        if (word < 0 || word >= vantor::kPartyMembers || n >= kPanels) continue;
        if (Panel* panel = m_panels[static_cast<std::size_t>(n)]) {
            panel->memberId = word;
            refreshPanel(*panel);
        }
        ++n;
    }
    // 60 more per member: 210 for one, 390 for four, and 150 for an empty formation, where n - 1
    // is -1.
    if (m_background != nullptr) m_background->setHeight(static_cast<float>((n - 1) * 60 + 210));
}

void FMSquadStatus::setPanelMember(int panel, std::int32_t memberId) {
    if (panel < 0 || panel >= kPanels) return;
    Panel* record = m_panels[static_cast<std::size_t>(panel)];
    if (record == nullptr) return;
    // Stored unchecked: refreshPanel hides the panel for an id out of range, and panelMember
    // reports it as -1. The next refresh replaces it from the formation.
    record->memberId = memberId;
    refreshPanel(*record);
}

std::int32_t FMSquadStatus::panelMember(int panel) const {
    if (panel < 0 || panel >= kPanels) return -1;
    const Panel* record = m_panels[static_cast<std::size_t>(panel)];
    if (record == nullptr || record->memberId < 0 || record->memberId >= vantor::kPartyMembers)
        return -1;
    return record->memberId;
}

void FMSquadStatus::refreshPanel(Panel& panel) {
    if (panel.memberId < 0 || panel.memberId >= vantor::kPartyMembers) {
        if (panel.root != nullptr) panel.root->setVisible(false);
        return;
    }
    if (panel.root != nullptr) panel.root->setVisible(true);
    const vantor::PartyMember* member = getPartyData(panel.memberId);
    const std::int32_t lp = member != nullptr ? member->getParam(kSquadLpParam) : 0;
    // Without member data both values are 0, which shows LP 0 in white.
    const std::int32_t maxLp = member != nullptr ? member->getParam(kSquadLpMaxParam) : 0;
    if (panel.lifePoints != nullptr) panel.lifePoints->setNumber(lp);
    std::int32_t picture = panel.memberId;
    // The id is tested first, so the costume service is asked about member 0 only.
    if (panel.memberId == 0 && !eventDollMakeServices().isWearingDefaultCostume(0))
        picture = kSquadCostumePicture;
    if (panel.picture != nullptr) panel.picture->setImageNo(picture, false);
    const SquadLpColors colors = squadLpColors(lp, maxLp);
    squadPaintText(panel.lifePoints, colors);
    squadPaintText(panel.label, colors);
}

void FMSquadStatus::releasePanels() {
    for (Panel*& panel : m_panels) {
        if (panel != nullptr) vantor::defaultHeapDestroy(panel, panel->heap);
        // Cleared so that a later build or the destructor does not destroy the record twice.
        panel = nullptr;
    }
}
