// The menu node. For now it answers its kind and cast and reads only the node attributes.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UIMenu : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIMenu* create(UIDataBase* database);

    explicit UIMenu(UIDataBase* database) : UINode(database) {}
    ~UIMenu() override = default;

    std::int32_t getKind() const override { return UI_KIND_MENU; }
    UIMenu* asMenu() override { return this; }
};

}  // namespace vantor
