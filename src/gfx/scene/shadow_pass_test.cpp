// The engine shadow mapper as a scene's render pass and listener: the pass opens and closes the
// mapper's shadow pass through the scene, both hold a reference on their mapper, and the
// listener shows the mapper in the scene's view while the scene is open.
#include "gfx/scene/shadow_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/model/camera.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/scene/render_pass.h"
#include "gfx/scene/scene_draw_test_support.h"

namespace shadow_pass_test {

using mgfx::CDX9GraphicsDevice;
using mgfx::CShadowMapper;
using mgfx::CShadowMapperListener;
using mgfx::CShadowMapperPass;
using mgfx::currentShadowMapperSlot;

// A mapper that logs its pass calls and begins the passes below its pass count. It lives in the
// fixture: the last release frees nothing.
class ShadowPassLoggingMapper : public CShadowMapper {
public:
    explicit ShadowPassLoggingMapper(std::vector<std::string>* log)
        : CShadowMapper(nullptr, nullptr), m_log(log) {
        addRef();
    }
    void onFinalRelease() override {}

    bool beginShadowPass(CDX9GraphicsDevice* device, std::uint32_t pass) override {
        m_log->push_back("begin pass=" + std::to_string(pass) + (device ? " device" : " none") +
                         (currentShadowMapperSlot() ? " current" : ""));
        return pass < passCount;
    }
    void endShadowPass(CDX9GraphicsDevice* device) override {
        m_log->push_back(std::string(device ? "end device" : "end none") +
                         (currentShadowMapperSlot() == this ? " current" : ""));
    }
    void onSceneBegin() override { m_log->push_back("scene begin"); }
    void onSceneEnd() override { m_log->push_back("scene end"); }

private:
    std::vector<std::string>* m_log;
};

class ShadowPassTest : public mgfx::testing::OpenSceneTest {
protected:
    void TearDown() override {
        scene->setListener(nullptr);
        OpenSceneTest::TearDown();
    }

    std::vector<std::string> mapperLog;
    ShadowPassLoggingMapper mapper{&mapperLog};
    ShadowPassLoggingMapper other{&mapperLog};
    CShadowMapperPass pass;
    CShadowMapperListener listener;
};

TEST_F(ShadowPassTest, PassOpensTheMappersPassWithThePassNumberOfItsArgument) {
    pass.setMapper(&mapper);
    ASSERT_TRUE(scene->beginPass(&pass, nullptr, nullptr, 0));
    EXPECT_EQ(scene->activePass(), &pass);
    EXPECT_EQ(mgfx::currentRenderPass(), &pass);
    // While the pass is open its mapper is the library's current one.
    EXPECT_EQ(currentShadowMapperSlot(), &mapper);
    scene->endPass();
    EXPECT_EQ(scene->activePass(), nullptr);
    EXPECT_EQ(mgfx::currentRenderPass(), nullptr);
    EXPECT_EQ(currentShadowMapperSlot(), nullptr);
    EXPECT_EQ(mapperLog, (std::vector<std::string>{"begin pass=0 device", "end device current"}));

    // With one pass, pass 1 does not begin, leaves the scene without one and no current mapper.
    mapperLog.clear();
    EXPECT_FALSE(scene->beginPass(&pass, nullptr, reinterpret_cast<void*>(1), 0));
    EXPECT_EQ(scene->activePass(), nullptr);
    EXPECT_EQ(currentShadowMapperSlot(), nullptr);
    EXPECT_EQ(mapperLog, (std::vector<std::string>{"begin pass=1 device"}));

    // A mapper with more passes opens the later ones.
    mapperLog.clear();
    mapper.passCount = 6;
    ASSERT_TRUE(scene->beginPass(&pass, nullptr, reinterpret_cast<void*>(5), 0));
    scene->endPass();
    EXPECT_EQ(mapperLog, (std::vector<std::string>{"begin pass=5 device", "end device current"}));
}

TEST_F(ShadowPassTest, PassWithoutAMapperFailsAndEndsNothing) {
    EXPECT_FALSE(pass.begin(device, nullptr));
    EXPECT_FALSE(scene->beginPass(&pass, nullptr, nullptr, 0));
    EXPECT_EQ(scene->activePass(), nullptr);
    pass.end(device);
    EXPECT_EQ(pass.sceneState(), nullptr);

    // Dropping the mapper again takes the pass back to that state.
    pass.setMapper(&mapper);
    pass.setMapper(nullptr);
    EXPECT_FALSE(scene->beginPass(&pass, nullptr, nullptr, 0));
    EXPECT_TRUE(mapperLog.empty());
}

TEST_F(ShadowPassTest, PassBringsNoSceneStateOfItsOwn) {
    // The mapper writes its light view-projection itself: the scene keeps its own state.
    pass.setMapper(&mapper);
    EXPECT_EQ(pass.sceneState(), nullptr);
    mgfx::SSceneState before = scene->sceneState();
    ASSERT_TRUE(scene->beginPass(&pass, nullptr, nullptr, 0));
    EXPECT_EQ(std::memcmp(&before, &scene->sceneState(), sizeof before), 0);
    scene->endPass();
}

TEST_F(ShadowPassTest, PassAndListenerHoldOneReferenceOnTheirMapper) {
    {
        CShadowMapperPass scopedPass;
        CShadowMapperListener scopedListener;
        scopedPass.setMapper(&mapper);
        scopedListener.setMapper(&mapper);
        EXPECT_EQ(mapper.getRefCount(), 3);
        EXPECT_EQ(scopedPass.mapper(), &mapper);
        EXPECT_EQ(scopedListener.mapper(), &mapper);

        // Setting the same mapper again keeps one reference.
        scopedPass.setMapper(&mapper);
        scopedListener.setMapper(&mapper);
        EXPECT_EQ(mapper.getRefCount(), 3);

        // Replacing drops the old one and holds the new one.
        scopedPass.setMapper(&other);
        EXPECT_EQ(mapper.getRefCount(), 2);
        EXPECT_EQ(other.getRefCount(), 2);
        scopedListener.setMapper(nullptr);
        EXPECT_EQ(mapper.getRefCount(), 1);
        EXPECT_EQ(scopedListener.mapper(), nullptr);
        scopedListener.setMapper(&other);
        EXPECT_EQ(other.getRefCount(), 3);
    }
    // Destruction drops what each held.
    EXPECT_EQ(mapper.getRefCount(), 1);
    EXPECT_EQ(other.getRefCount(), 1);
}

TEST_F(ShadowPassTest, ListenerShowsTheMapperInTheViewWhileTheSceneIsOpen) {
    mgfx::CCamera camera;
    scene->endScene();
    scene->setView(&camera, nullptr);
    listener.setMapper(&mapper);
    scene->setListener(&listener);

    ASSERT_TRUE(scene->beginScene(mgfx::SSceneState{}, nullptr, base));
    EXPECT_EQ(scene->viewRecord().camera, &camera);
    EXPECT_EQ(scene->viewRecord().shadowMapper, &mapper);
    // The state manager reads the scene's view record.
    EXPECT_EQ(manager->view(), &scene->viewRecord());

    scene->endScene();
    EXPECT_EQ(scene->viewRecord().camera, &camera);
    EXPECT_EQ(scene->viewRecord().shadowMapper, nullptr);
    // The mapper hears the scene begin and end.
    EXPECT_EQ(mapperLog, (std::vector<std::string>{"scene begin", "scene end"}));
    mapperLog.clear();

    // A listener without a mapper leaves the view without one.
    listener.setMapper(nullptr);
    ASSERT_TRUE(scene->beginScene(mgfx::SSceneState{}, nullptr, base));
    EXPECT_EQ(scene->viewRecord().camera, &camera);
    EXPECT_EQ(scene->viewRecord().shadowMapper, nullptr);
    EXPECT_TRUE(mapperLog.empty());
}

}  // namespace shadow_pass_test
