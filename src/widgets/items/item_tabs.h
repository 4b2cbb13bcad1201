// The item selection window's tab kinds and the tab sets of its list kinds: which entries a
// tab of a kind holds, the label image of each kind, and what each list kind sets up. Any
// thread (it reads the constant item and recipe tables).
#pragma once

#include <cstdint>

// Whether an entry of the box kind holding the item belongs to a tab of the kind. The tab
// context (2 or 3) decides whether support items join the attack and heal tabs by their
// recipe's target; kinds 9..13 and unknown kinds hold nothing.
bool itemMatchesTab(std::int32_t tabKind, std::int32_t tabContext, std::int32_t boxKind,
                    std::int32_t itemId);
// The label image of a tab kind (0 for kinds without one of their own).
std::int32_t itemTabLabelImage(std::int32_t tabKind);

// What a list kind sets up: its tabs (position order), the source kind and tab context it sets
// (-1: left as they are), whether it reloads the entries, and the tab mode (-1: left as it is).
struct ItemListKindTabs {
    std::int32_t tabCount;
    std::int32_t tabKinds[5];
    std::int32_t sourceKind;
    std::int32_t tabContext;
    bool reload;
    std::int32_t tabMode;
};
// List kinds 0..5; null for any other.
const ItemListKindTabs* itemListKindTabs(std::int32_t listKind);
