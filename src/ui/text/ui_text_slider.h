// The text slider and feed nodes. For now they answer their kinds and casts and read only the
// node attributes.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UITextSlider : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UITextSlider* create(UIDataBase* database);

    explicit UITextSlider(UIDataBase* database) : UINode(database) {}
    ~UITextSlider() override = default;

    std::int32_t getKind() const override { return UI_KIND_TEXT_SLIDER; }
    UITextSlider* asTextSlider() override { return this; }
};

class UIFeed : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIFeed* create(UIDataBase* database);

    explicit UIFeed(UIDataBase* database) : UINode(database) {}
    ~UIFeed() override = default;

    std::int32_t getKind() const override { return UI_KIND_FEED; }
    UIFeed* asFeed() override { return this; }
};

}  // namespace vantor
