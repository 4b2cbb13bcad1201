// Helpers the menu's source files share: the style defaults and look-ups below a node.
#pragma once

#include <vector>

#include "ui/node/ui_node.h"
#include "ui/style/ui_style.h"

namespace vantor::menu_parts {

inline const UIStyleMenu& menuDefaultStyle() {
    static const UIStyleMenu style;
    return style;
}

// The first node of that name strictly below node.
inline UINode* menuFindBelow(UINode* node, const char* name, std::int32_t kind = -1) {
    if (node == nullptr) return nullptr;
    const std::uint32_t hash = uiNameHash(name);
    for (UINode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (UINode* found = child->findDescendant(name, hash, kind, true)) return found;
    return nullptr;
}

inline std::vector<UINode*> menuChildrenOf(const UINode* node) {
    std::vector<UINode*> children;
    if (node == nullptr) return children;
    for (UINode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        children.push_back(child);
    return children;
}

}  // namespace vantor::menu_parts
