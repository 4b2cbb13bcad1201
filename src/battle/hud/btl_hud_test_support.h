// Test support: battle HUD parts over small layouts of the test's own, on a recording battle.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "battle/btl_test_context.h"
#include "testing/ui_layout_writer.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/node/ui_node.h"

namespace btl_hud_test {

using Attrs = std::vector<std::pair<std::string, std::string>>;
using Element = z64test::UILayoutElement;

inline Element el(const char* tag, Attrs attributes, std::vector<Element> children = {}) {
    return {tag, std::move(attributes), std::move(children)};
}

inline std::string layoutXml(std::vector<Element> children) {
    return z64test::uiLayoutXml(el("root", {}, std::move(children)));
}

class BtlHudTest : public vantor::testing::UILayoutTest {
protected:
    // The characters go before the engine heaps the base takes down.
    void TearDown() override {
        battle.charas->removeAll();
        UILayoutTest::TearDown();
    }
    void write(const std::string& path, const std::string& text) {
        writeHost(path, vantor::files_test::bytesOf(text));
    }
    // The elements as a layout file under Saves/ui/, loaded into db.
    void loadLayout(vantor::UIDataBase& db, std::vector<Element> children,
                    const std::string& name = "uil_btl_hud_test.xml") {
        const std::string path = "Saves/ui/" + name;
        write(path, layoutXml(std::move(children)));
        ASSERT_TRUE(db.load(path.c_str())) << path;
        ASSERT_NE(db.getRoot(), nullptr);
    }
    static vantor::UINode* find(vantor::UIDataBase& db, const char* path) {
        return db.getRoot() != nullptr ? db.getRoot()->findNode(path) : nullptr;
    }

    TestBtlContext battle;
};

}  // namespace btl_hud_test
