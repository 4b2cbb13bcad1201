// The scroll bar node. For now it answers its kind and cast and reads only the node attributes.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UIScrollBar : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIScrollBar* create(UIDataBase* database);

    explicit UIScrollBar(UIDataBase* database) : UINode(database) {}
    ~UIScrollBar() override = default;

    std::int32_t getKind() const override { return UI_KIND_SCROLL_BAR; }
    UIScrollBar* asScrollBar() override { return this; }
};

}  // namespace vantor
