// The battle HUD manager: its layouts, its fourteen parts and their three update passes.
#include "battle/hud/btl_hud_mgr.h"

#include "app/memory/memory_allocator.h"
#include "battle/btl_context.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/hud/btl_hud.h"
#include "battle/hud/btl_hud_burst.h"
#include "battle/hud/btl_hud_command.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_message.h"
#include "battle/hud/btl_hud_monster.h"
#include "battle/hud/btl_hud_party.h"
#include "battle/hud/btl_hud_skill.h"
#include "battle/hud/btl_hud_small.h"
#include "battle/hud/btl_hud_turn.h"
#include "field/hud/fm_hud_files.h"
#include "system/files/file_faults.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style_library.h"

// Owns the battle's HUD layouts and the parts that drive nodes inside them. create loads the first
// three layouts and only then builds the parts, because each part is given a raw pointer to a node
// of a loaded layout. In a frame, update works through the parts and then the layout animations,
// updateTransforms refreshes the layouts, and draw renders the ones that have a root. m_parts and
// m_heaps run in parallel: the heap at an index is what frees the part at that index.
// releaseForResult strips the HUD down for the result screen, while destroy empties it.
const char* const BtlHudMgr::kLayoutFiles[kLayouts] = {
    "Saves\\ui\\z64_battle\\uil_z64_battle_main.xml",
    "Saves\\ui\\z64_battle\\uil_z64_battle_timeline.xml",
    "Saves\\ui\\z64_battle\\uil_z64_battle_front.xml",
    "Saves\\ui\\z64_battle\\uil_z64_battle_cutin.xml",
    "Saves\\ui\\z64_battle\\uil_z64_battle_result.xml",
};

namespace {

// Used only in the strings given to noteHudCall, such as "load main", which the tests compare word
// for word. The order must match the Layout enum.
const char* const kLayoutNames[BtlHudMgr::kLayouts] = {"main", "timeline", "front", "cutin",
                                                       "result"};

// A part from the default heap (tag 45) into its slot; null when out of memory, which leaves
// the slot empty.
template <class T, class... Args>
void makePart(std::array<BtlHud*, BtlHudMgr::kParts>& parts,
              std::array<mgfx::IMemoryAllocator*, BtlHudMgr::kParts>& heaps, int index,
              Args&&... args) {
    const auto i = static_cast<std::size_t>(index);
    // defaultHeapNew fills heaps[i] with the allocator it used, which is needed again to free the
    // part. The old slot value is overwritten without being freed, so the slot must already be
    // empty.
    parts[i] = vantor::defaultHeapNew<T>(heaps[i], static_cast<Args&&>(args)...);
}

}  // namespace

BtlHudMgr::BtlHudMgr(BtlContext* battle) : battle(battle) {}

BtlHudMgr::~BtlHudMgr() { destroy(); }

void BtlHudMgr::create() {
    // Relies on kMain, kTimeline and kFront being 0, 1 and 2. The cut-in and result layouts are
    // loaded by other code through layout(); until then their root is null and draw passes over
    // them.
    for (int i = kMain; i <= kFront; ++i) {
        noteHudCall(std::string("load ") + kLayoutNames[i]);
        vantor::UIDataBase& layout = m_layouts[static_cast<std::size_t>(i)];
        // A layout that fails is reported and skipped, and the loop goes on, so one bad file costs
        // only the parts whose nodes it holds.
        if (!layout.load(kLayoutFiles[i])) {
            vantor::reportUnreadableFile("battle HUD layout",
                                         (std::string("ROOT:") + kLayoutFiles[i]).c_str());
            continue;
        }
        // A style or texture the layout names but cannot have leaves its images blank.
        vantor::UIStyleLibrary* styles = layout.styleLibrary();
        if (styles != nullptr && !styles->loadFile(kStyleFile))
            vantor::reportUnreadableFile("battle HUD style",
                                         (std::string("ROOT:") + kStyleFile).c_str());
        reportBlankHudImages(layout.getRoot(), "battle HUD texture");
    }
    // Reached even when no layout loaded: the parts are still made, just without roots, so callers
    // find the slots filled.
    createParts();
}

void BtlHudMgr::deleteParts() {
    for (int i = 0; i < kParts; ++i) {
        // The slot is nulled after its part is freed, so a second call, as when the destructor
        // follows destroy, frees nothing twice.
        vantor::defaultHeapDestroy(m_parts[static_cast<std::size_t>(i)],
                                   m_heaps[static_cast<std::size_t>(i)]);
        m_parts[static_cast<std::size_t>(i)] = nullptr;
        m_heaps[static_cast<std::size_t>(i)] = nullptr;
    }
}

void BtlHudMgr::createParts() {
    // makePart does not free what a slot holds, so without this a second createParts would leak
    // the first set.
    deleteParts();
    // Answers null both for a layout that is not loaded and for a name it lacks; the parts accept
    // a null root.
    const auto node = [this](int layoutIndex, const char* name) -> vantor::UINode* {
        vantor::UINode* top = m_layouts[static_cast<std::size_t>(layoutIndex)].getRoot();
        return top != nullptr ? top->findNode(name) : nullptr;
    };
    vantor::UIDataBase* main = &m_layouts[kMain];
    auto& p = m_parts;
    auto& h = m_heaps;
    // The index decides the concrete type, since the typed accessors cast without a check.
    // Changing a type here means changing its accessor too.
    makePart<BtlHudTurn>(p, h, kTurn, node(kTimeline, "timeline"), battle);
    makePart<BtlHudRound>(p, h, kRound, node(kFront, "round"));
    makePart<BtlHudParamPartyS>(p, h, kParty, node(kMain, "party"), battle);
    makePart<BtlHudParamMonster>(p, h, kMonster, node(kMain, "monster"), battle);
    // The help part shares the party panel's node.
    makePart<BtlHudHelp>(p, h, kHelp, node(kMain, "party"));
    makePart<BtlHudCommand>(p, h, kCommand, node(kMain, "command"), battle);
    // The result and cut-in parts get no node, as their layouts are not loaded by create. They
    // start rootless and are logged as "create 6 none" and "create 13 none".
    makePart<BtlHudResult>(p, h, kResultPart, battle);
    makePart<BtlHudCommon>(p, h, kCommon, node(kMain, "common"));
    makePart<BtlHudDamage>(p, h, kDamage, node(kMain, "damage"), main, battle);
    makePart<BtlHudSkill>(p, h, kSkill, node(kMain, "skill"));
    makePart<BtlHudMessage>(p, h, kMessage, node(kMain, "actname"));
    makePart<BtlHudBurst>(p, h, kBurst, node(kTimeline, "chainlink"), battle);
    makePart<BtlHudChain>(p, h, kChain, node(kMain, "chain"));
    makePart<BtlHudCutin>(p, h, kCutinPart, battle);
    for (int i = 0; i < kParts; ++i) {
        const BtlHud* part = m_parts[static_cast<std::size_t>(i)];
        noteHudCall("create " + std::to_string(i) +
                    (part == nullptr         ? " failed"
                     : part->root != nullptr ? " root"
                                             : " none"));
    }
    // Must follow the makePart calls, since damage() reads the slot they fill; it hands over null
    // if that part could not be allocated.
    if (battle != nullptr && battle->parts().damage != nullptr)
        battle->parts().damage->hud = damage();
}

bool BtlHudMgr::update(float dt) {
    // A pass of its own, so no part's update sees another part that is still waiting for release.
    // A request raised during the updates below waits for the next call.
    for (BtlHud* part : m_parts)
        if (part != nullptr && part->releaseRequested) part->release();
    // The parts' answers are ignored: a rootless part returning false does not stop the others.
    for (BtlHud* part : m_parts)
        if (part != nullptr) part->update(dt);
    // Animating last means the parts have just read the animation times of the previous frame.
    for (vantor::UIDataBase& layout : m_layouts) layout.animate(dt);
    return true;
}

bool BtlHudMgr::draw() {
    for (int i = 0; i < kLayouts; ++i) {
        vantor::UIDataBase& layout = m_layouts[static_cast<std::size_t>(i)];
        // An unloaded layout is skipped before the log call, so it leaves no "draw" entry either.
        if (layout.getRoot() == nullptr) continue;
        if (i == kTimeline) {
            noteHudCall(std::string("draw sorted ") + kLayoutNames[i]);
            layout.renderDepthSorted();
        } else {
            noteHudCall(std::string("draw ") + kLayoutNames[i]);
            layout.render(false);
        }
    }
    return true;
}

bool BtlHudMgr::updateTransforms() {
    // Picks up positions written during update, such as the monster panel's root position, so it
    // has to come after update for them to count in the same frame.
    for (vantor::UIDataBase& layout : m_layouts) layout.updateTransforms();
    return true;
}

void BtlHudMgr::showAll(float seconds) {
    for (int i = 0; i < kParts; ++i)
        if (i != kCommand && m_parts[static_cast<std::size_t>(i)] != nullptr)
            m_parts[static_cast<std::size_t>(i)]->show(seconds);
}

// Unlike showAll this includes the command menu, so a hideAll followed by showAll does not bring
// that menu back.
void BtlHudMgr::hideAll(float seconds) {
    for (BtlHud* part : m_parts)
        if (part != nullptr) part->hide(seconds);
}

void BtlHudMgr::releaseForResult() {
    // Parts let go of their roots before the layouts that own those nodes are unloaded. They are
    // released, not deleted, so the slots stay filled and later update calls still work.
    for (int i = 0; i < kParts; ++i)
        if (i != kResultPart && m_parts[static_cast<std::size_t>(i)] != nullptr)
            m_parts[static_cast<std::size_t>(i)]->release();
    for (int i = kFront; i >= kMain; --i) {
        noteHudCall(std::string("unload ") + kLayoutNames[i]);
        m_layouts[static_cast<std::size_t>(i)].unload();
    }
}

void BtlHudMgr::destroy() {
    // Parts go first because they point into the layouts' nodes.
    deleteParts();
    for (vantor::UIDataBase& layout : m_layouts) layout.unload();
}

BtlHud* BtlHudMgr::part(int index) const {
    // Null means either an index outside 0 to 13 or an empty slot.
    return index >= 0 && index < kParts ? m_parts[static_cast<std::size_t>(index)] : nullptr;
}

void BtlHudMgr::replacePart(int index, BtlHud* part, mgfx::IMemoryAllocator* heap) {
    if (index < 0 || index >= kParts) return;
    const auto i = static_cast<std::size_t>(index);
    // The old part is freed before the new one is stored, so the caller must not pass the part
    // already in the slot.
    vantor::defaultHeapDestroy(m_parts[i], m_heaps[i]);
    m_parts[i] = part;
    m_heaps[i] = heap;
}

// The parts are made in createParts with these kinds at these indices.
BtlHudTurn* BtlHudMgr::turn() const { return static_cast<BtlHudTurn*>(m_parts[kTurn]); }
// An empty slot gives null. After replacePart has put another type in a slot, read it through
// part(), not through its typed accessor.
BtlHudRound* BtlHudMgr::round() const { return static_cast<BtlHudRound*>(m_parts[kRound]); }
BtlHudParamPartyS* BtlHudMgr::party() const {
    return static_cast<BtlHudParamPartyS*>(m_parts[kParty]);
}
BtlHudParamMonster* BtlHudMgr::monster() const {
    return static_cast<BtlHudParamMonster*>(m_parts[kMonster]);
}
BtlHudHelp* BtlHudMgr::help() const { return static_cast<BtlHudHelp*>(m_parts[kHelp]); }
BtlHudCommand* BtlHudMgr::command() const { return static_cast<BtlHudCommand*>(m_parts[kCommand]); }
BtlHudResult* BtlHudMgr::result() const { return static_cast<BtlHudResult*>(m_parts[kResultPart]); }
BtlHudCommon* BtlHudMgr::common() const { return static_cast<BtlHudCommon*>(m_parts[kCommon]); }
BtlHudDamage* BtlHudMgr::damage() const { return static_cast<BtlHudDamage*>(m_parts[kDamage]); }
BtlHudSkill* BtlHudMgr::skill() const { return static_cast<BtlHudSkill*>(m_parts[kSkill]); }
BtlHudMessage* BtlHudMgr::message() const { return static_cast<BtlHudMessage*>(m_parts[kMessage]); }
BtlHudBurst* BtlHudMgr::burst() const { return static_cast<BtlHudBurst*>(m_parts[kBurst]); }
BtlHudChain* BtlHudMgr::chain() const { return static_cast<BtlHudChain*>(m_parts[kChain]); }
BtlHudCutin* BtlHudMgr::cutin() const { return static_cast<BtlHudCutin*>(m_parts[kCutinPart]); }
