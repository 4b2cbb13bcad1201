// Test fixtures of the event scenes' item and money windows: their two layouts, written into
// the test's data folder with the nodes the windows look up.
#pragma once

#include <string>

#include "widgets/balloon/balloon_test_support.h"
#include "widgets/balloon/message_item_gp.h"
#include "widgets/balloon/money_window.h"

namespace event_window_test {

// The item window: a panel holding the image "item_image" (picture 0 until a command).
inline std::string itemWindowLayoutXml() {
    using balloon_test::element;
    return z64test::uiLayoutXml(element(
        "root", {},
        {element(
            "node", {{"name", "item_window"}},
            {element("image", {{"name", "item_panel"}, {"pos", "0,0,0"}, {"size_wh", "96,96"}}),
             element("image",
                     {{"name", "item_image"}, {"pos", "16,16,0"}, {"size_wh", "64,64"}})})}));
}

// The money window: a panel holding the text "PocketMoneyValueText".
inline std::string moneyWindowLayoutXml() {
    using balloon_test::element;
    return z64test::uiLayoutXml(element(
        "root", {},
        {element(
            "node", {{"name", "money_window"}},
            {element("image", {{"name", "money_panel"}, {"pos", "0,0,0"}, {"size_wh", "240,48"}}),
             element(
                 "text",
                 {{"name", "PocketMoneyValueText"}, {"pos", "24,12,0"}, {"font_size", "24"}})})}));
}

class EventWindowTest : public balloon_test::BalloonLayoutTest {
protected:
    void writeItemWindowLayout() { writeFile(MessageItemGp::kLayoutPath, itemWindowLayoutXml()); }
    void writeMoneyWindowLayout() { writeFile(MoneyWindow::kLayoutPath, moneyWindowLayoutXml()); }
};

}  // namespace event_window_test
