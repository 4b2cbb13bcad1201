// The menu item node. For now it answers its kind and cast and reads only the node attributes.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UIMenuItem : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIMenuItem* create(UIDataBase* database);

    explicit UIMenuItem(UIDataBase* database) : UINode(database) {}
    ~UIMenuItem() override = default;

    std::int32_t getKind() const override { return UI_KIND_MENU_ITEM; }
    UIMenuItem* asMenuItem() override { return this; }
};

}  // namespace vantor
