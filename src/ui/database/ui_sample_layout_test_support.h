// Sample-layout tests: the sample files a test names copied from sample-data/ into its data
// folder with the texture loader registered, and the check that every node a screen looks up is
// in its layout, of the kind it takes it as.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"
#include "testing/known_answer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style.h"

namespace vantor::testing {

class SampleLayoutTest : public UILayoutTest {
protected:
    // Registers the texture loader and copies the files (paths below sample-data/).
    void copySampleFiles(std::initializer_list<const char*> files) {
        mgfx::registerTextureLoader();
        for (const char* file : files) {
            const files_test::Bytes bytes =
                z64test::readKnownAnswer(std::string("sample-data/") + file);
            ASSERT_FALSE(bytes.empty()) << file;
            writeHost(file, bytes);
        }
    }
    void releaseServices() override {
        UILayoutTest::releaseServices();
        setTextureLoader(nullptr);
    }
};

enum class SampleNodeKind { Node, Image, Text, AnimCtrl, Menu };

struct SampleNamed {
    const char* layout;
    std::string path;  // from the layout's root
    SampleNodeKind kind;
};

// Each layout loads and holds its named nodes: images with a style and a loaded texture, texts,
// menus, and controllers bound to nodes of the layout and to an animation of its library.
inline void expectNamedNodes(const std::vector<SampleNamed>& named,
                             std::initializer_list<const char*> layouts) {
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        UIDataBase db;
        ASSERT_TRUE(db.load(layout));
        ASSERT_NE(db.getRoot(), nullptr);
        for (const SampleNamed& n : named) {
            if (std::string(n.layout) != layout) continue;
            SCOPED_TRACE(n.path);
            UINode* node = db.getRoot()->findNode(n.path.c_str());
            if (node == nullptr) {
                ADD_FAILURE() << "missing";
                continue;
            }
            switch (n.kind) {
                case SampleNodeKind::Node:
                    break;
                case SampleNodeKind::Image:
                    ASSERT_NE(node->asImage(), nullptr);
                    ASSERT_NE(node->asImage()->getStyle(), nullptr);
                    EXPECT_TRUE(node->asImage()->getTextureRef().isReady());
                    break;
                case SampleNodeKind::Text:
                    EXPECT_NE(node->asText(), nullptr);
                    break;
                case SampleNodeKind::Menu:
                    EXPECT_EQ(node->getKind(), UI_KIND_MENU);
                    break;
                case SampleNodeKind::AnimCtrl:
                    ASSERT_NE(node->asAnimCtrl(), nullptr);
                    EXPECT_GT(node->asAnimCtrl()->getLength(), 0.0f);
                    for (const UIAnimBind* binding : node->asAnimCtrl()->getBindings())
                        EXPECT_NE(binding->getTarget(), nullptr);
                    break;
            }
        }
    }
}

}  // namespace vantor::testing
