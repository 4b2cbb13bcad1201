// Layouts loaded on a second thread while the game thread draws other databases and runs the
// manager's dirty pass.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "system/files/files_test_support.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/node/ui_node.h"

namespace vantor {
namespace uidb_thread_test {

// Runs a loader thread that repeatedly loads, reloads, edits and destroys its own databases while
// the main thread animates, updates and renders two others. The threads share no database. The
// atomics carry the end signal and the tallies, and the final checks run after the join.
class UIDbThreadTest : public testing::UILayoutTest {
protected:
    static std::string layout(int nodes) {
        std::string text = "<root>";
        for (int i = 0; i < nodes; ++i) {
            const std::string n = std::to_string(i);
            text += "<node name=\"g" + n + "\" pos=\"" + n + ",0,0\"><sprite name=\"s" + n +
                    "\" color=\"200,100,50,255\"/><lines name=\"l" + n + "\"/></node>";
        }
        return text + "</root>";
    }
};

TEST_F(UIDbThreadTest, LoadingThreadBesideRenderAndDirtyPass) {
    writeHost("Saves/ui/uil_game.xml", files_test::bytesOf(layout(6)));
    writeHost("Saves/ui/uil_loaded.xml", files_test::bytesOf(layout(12)));
    UIDataBaseMgr mgr;
    UIDataBase game;
    ASSERT_TRUE(game.load("Saves/ui/uil_game.xml"));
    UIDataBase game2;
    game2.clear(true);

    constexpr int kLoads = 12;
    std::atomic<bool> done{false};
    std::atomic<int> loaded{0};
    std::atomic<int> failed{0};
    std::thread loader([&] {
        for (int i = 0; i < kLoads; ++i) {
            auto db = std::make_unique<UIDataBase>();
            // The root plus three nodes for each of the 12 groups gives 1 + 3 * 12 = 37. The six
            // groups of the game layout give 19 in the same way.
            if (!db->load("Saves/ui/uil_loaded.xml") || db->nodeCount() != 37u) ++failed;
            if (i % 3 == 0) db->reload();
            if (i % 2 == 0) {
                UINode* first = db->getRoot()->findNode("g0");
                db->deleteNode(first);
            }
            ++loaded;
        }
        done = true;
    });
    int frames = 0;
    // Keeps drawing until the loader has finished, and for at least three frames if it finishes
    // early.
    while (!done || frames < 3) {
        game.animate(1.0f / 60.0f);
        game.updateTransforms();
        mgr.updateDirtyPrimitives();
        game.render(false);
        game2.render(false);
        ++frames;
    }
    loader.join();
    EXPECT_EQ(loaded.load(), kLoads);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(game.nodeCount(), 19u);
    // The loader's databases died with their loop iterations, so only the two on this stack may
    // still be listed, in the order they were constructed.
    EXPECT_EQ(mgr.databases(), (std::vector<UIDataBase*>{&game, &game2}));
}

}  // namespace uidb_thread_test
}  // namespace vantor
