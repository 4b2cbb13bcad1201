// The text node. For now it answers its kind and cast and reads only the node attributes.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UIText : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIText* create(UIDataBase* database);

    explicit UIText(UIDataBase* database) : UINode(database) {}
    ~UIText() override = default;

    std::int32_t getKind() const override { return UI_KIND_TEXT; }
    UIText* asText() override { return this; }
};

}  // namespace vantor
