// The battle HUD: five layouts (0 main, 1 timeline, 2 front, 3 cut-in, 4 result) and fourteen
// parts on their nodes, in a fixed order whose indices are part of the interface. The battle
// embeds it by value, creates it at set-up, updates and draws it every frame and hands its
// transform pass to a worker. Everything but updateTransforms runs on the game thread;
// updateTransforms touches only the layouts' transforms.
#pragma once

#include <array>
#include <cstdint>

#include "ui/database/ui_database.h"

namespace mgfx {
class IMemoryAllocator;
}

class BtlContext;
class BtlHud;
class BtlHudBurst;
class BtlHudChain;
class BtlHudCommand;
class BtlHudCommon;
class BtlHudCutin;
class BtlHudDamage;
class BtlHudHelp;
class BtlHudMessage;
class BtlHudParamMonster;
class BtlHudParamPartyS;
class BtlHudResult;
class BtlHudRound;
class BtlHudSkill;
class BtlHudTurn;

class BtlHudMgr {
public:
    enum Layout : int { kMain = 0, kTimeline = 1, kFront = 2, kCutin = 3, kResult = 4 };
    static constexpr int kLayouts = 5;
    enum PartIndex : int {
        kTurn = 0, kRound = 1, kParty = 2, kMonster = 3, kHelp = 4, kCommand = 5, kResultPart = 6,
        kCommon = 7, kDamage = 8, kSkill = 9, kMessage = 10, kBurst = 11, kChain = 12,
        kCutinPart = 13,
    };
    static constexpr int kParts = 14;
    // The layout files, "\" resolving through the file layer.
    static const char* const kLayoutFiles[kLayouts];
    // The style the three battle layouts load.
    static constexpr const char* kStyleFile = "Saves/ui/z64_battle/uis_z64_battle.xml";

    explicit BtlHudMgr(BtlContext* battle);
    ~BtlHudMgr();
    BtlHudMgr(const BtlHudMgr&) = delete;
    BtlHudMgr& operator=(const BtlHudMgr&) = delete;

    // Loads main, timeline and front in that order, then createParts.
    void create();
    // The fourteen parts on the nodes of the loaded layouts (rootless where a layout or node is
    // missing), the damage part handed to the battle's damage manager. Parts that exist are
    // deleted first.
    void createParts();
    // Releases requested, then every part's update, then every layout's animation.
    bool update(float dt);
    // Main, timeline (depth-sorted), front, cut-in, result.
    bool draw();
    bool updateTransforms();
    // Every part but the command menu.
    void showAll(float seconds);
    void hideAll(float seconds);
    // Every part but the result released, then layouts 2, 1 and 0 unloaded.
    void releaseForResult();
    // Every part deleted and every layout unloaded; the damage manager's pointer to the damage
    // part is the caller's to clear.
    void destroy();

    BtlHud* part(int index) const;
    // Puts a part of the caller's in a slot (made with vantor::defaultHeapNew, heap as it
    // answered; null empties the slot), deleting the one there. Outside 0..13 nothing changes
    // and the part stays the caller's.
    void replacePart(int index, BtlHud* part, mgfx::IMemoryAllocator* heap);
    vantor::UIDataBase& layout(int index) { return m_layouts[static_cast<std::size_t>(index)]; }

    BtlHudTurn* turn() const;
    BtlHudRound* round() const;
    BtlHudParamPartyS* party() const;
    BtlHudParamMonster* monster() const;
    BtlHudHelp* help() const;
    BtlHudCommand* command() const;
    BtlHudResult* result() const;
    BtlHudCommon* common() const;
    BtlHudDamage* damage() const;
    BtlHudSkill* skill() const;
    BtlHudMessage* message() const;
    BtlHudBurst* burst() const;
    BtlHudChain* chain() const;
    BtlHudCutin* cutin() const;

    BtlContext* battle;

private:
    void deleteParts();

    std::array<vantor::UIDataBase, kLayouts> m_layouts;
    // The parts come from the default heap; each remembers where its memory went.
    std::array<BtlHud*, kParts> m_parts{};
    std::array<mgfx::IMemoryAllocator*, kParts> m_heaps{};
};
