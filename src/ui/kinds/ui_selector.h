// The selector node. For now it answers its kind and cast and reads only the node attributes.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UISelector : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UISelector* create(UIDataBase* database);

    explicit UISelector(UIDataBase* database) : UINode(database) {}
    ~UISelector() override = default;

    std::int32_t getKind() const override { return UI_KIND_SELECTOR; }
    UISelector* asSelector() override { return this; }
};

}  // namespace vantor
