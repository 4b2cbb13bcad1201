// The fan node. For now it answers its kind and cast and reads only the node attributes.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UIFan : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIFan* create(UIDataBase* database);

    explicit UIFan(UIDataBase* database) : UINode(database) {}
    ~UIFan() override = default;

    std::int32_t getKind() const override { return UI_KIND_FAN; }
    UIFan* asFan() override { return this; }
};

}  // namespace vantor
