// The engine's shadow map through the framework's start-up and shut-down: what each shadow type
// makes, the mapper's bias and targets, and that nothing outlives the shut-down.
#include "app/framework/engine_shadow_map.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "app/framework/framework_test_support.h"
#include "gfx/device/device_resources.h"
#include "gfx/shader/shadow/lsp_shadow_mapper.h"
#include "gfx/services/shadow_map.h"

namespace vantor::engine_shadow_map_test {

using Steps = std::vector<std::string>;

// What the engine shadow map looked like while the application initialised.
struct Snapshot {
    const mgfx::CDX9Texture* texture = nullptr;
    const mgfx::CDX9Surface* surface = nullptr;
    mgfx::CShadowMapper* mapper = nullptr;
    // The codes start at -1 rather than 0 because 0 can be a real reading: the expected sample
    // count is 0, and a zero default would hide a surface that was not inspected.
    std::int32_t width = 0, height = 0, formatCode = -1, levels = 0;
    std::int32_t surfaceWidth = 0, surfaceFormat = -1, surfaceSamples = -1;
    bool lightSpacePerspective = false;
    bool onMainAllocator = false;
    int mapperRefs = 0;
    Vector4 bias{};
    float slopeBias = 0, constantBias = 0, biasDistance = 0;
    bool holdsTargets = false;
};

// Takes its readings inside the framework's own hooks, while the shadow map exists, and stores
// them for the test bodies to check. The pointers it keeps are borrowed, so they may be
// dereferenced only until finalize has run.
class ShadowFramework : public VNFramework {
public:
    int onInitialize() override {
        Snapshot& s = seen;
        s.texture = getEngineShadowTexture();
        s.surface = getEngineShadowSurface();
        s.mapper = getShadowMapper();
        // The null checks let the case without a shadow map pass through with the Snapshot
        // defaults intact.
        if (s.texture) {
            s.width = s.texture->m_record.width;
            s.height = s.texture->m_record.height;
            s.formatCode = s.texture->m_record.formatCode();
            s.levels = static_cast<std::int32_t>(s.texture->m_record.levelCount());
        }
        if (s.surface) {
            s.surfaceWidth = s.surface->m_width;
            s.surfaceFormat = s.surface->m_format;
            s.surfaceSamples = s.surface->m_multiSample;
        }
        if (mgfx::CShadowMapper* m = s.mapper) {
            // typeid on the dereferenced pointer compares the exact dynamic class, so a class
            // derived from CLSPShadowMapper would not match.
            s.lightSpacePerspective = typeid(*m) == typeid(mgfx::CLSPShadowMapper);
            s.onMainAllocator = m->allocator() == getMainAllocator();
            s.mapperRefs = m->getRefCount();
            s.bias = m->bias();
            s.slopeBias = m->slopeBias;
            s.constantBias = m->constantBias;
            s.biasDistance = m->biasDistance;
            // One setShadowTarget call fills three places in slot 0: the texture is both the
            // target drawn into and the texture receivers read, and the surface goes with it as
            // the companion.
            s.holdsTargets = m->shadowTextures[0] == s.texture &&
                             m->companionSurfaces[0] == s.surface &&
                             m->receiverTextures[0] == s.texture;
        }
        return 0;
    }
    int onFinalize() override {
        // Records the pointer still registered when the finalise hook runs, for comparison with
        // the one seen at start-up.
        mapperAtFinalize = getShadowMapper();
        return 0;
    }
    Snapshot seen;
    mgfx::CShadowMapper* mapperAtFinalize = nullptr;
};

using EngineShadowMap = framework_test::FrameworkFixture;

// Runs a complete start-up and shut-down for each settings text, so a case cannot lean on what an
// earlier one made. Type 9 stands for the values outside 0 to 3 and gives the 512 fallback.
TEST_F(EngineShadowMap, ShadowTypeDecidesWhatStartUpMakes) {
    struct Case {
        const char* settings;
        std::int32_t size;  // 0: no shadow map
    };
    const Case cases[] = {{"[APP]\nShadowType=0\n", 0},    {"[APP]\nShadowType=1\n", 1024},
                          {"[APP]\nShadowType=2\n", 2048}, {"[APP]\nShadowType=3\n", 4096},
                          {"[APP]\nShadowType=9\n", 512},  {"", 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        writeSettings(c.settings);
        // Counted before the framework is constructed and compared after its scope has closed, so
        // what the destructor gives back is included in the balance.
        const std::size_t liveBefore = d3d9::liveObjectCount();
        {
            ShadowFramework framework;
            prepare(framework);
            ASSERT_EQ(framework.initialize(0, 0), 0);
            const Snapshot& s = framework.seen;
            if (c.size == 0) {
                EXPECT_EQ(s.texture, nullptr);
                EXPECT_EQ(s.surface, nullptr);
                EXPECT_EQ(s.mapper, nullptr);
            } else {
                ASSERT_NE(s.texture, nullptr);
                ASSERT_NE(s.surface, nullptr);
                ASSERT_NE(s.mapper, nullptr);
                EXPECT_EQ(s.width, c.size);
                EXPECT_EQ(s.height, c.size);
                // 1 is the code read back from a texture created as FORMAT_A8R8G8B8; the 5
                // expected below belongs to the surface created as FORMAT_D24S8.
                EXPECT_EQ(s.formatCode, 1);
                EXPECT_EQ(s.levels, 1);
                EXPECT_EQ(s.surfaceWidth, c.size);
                EXPECT_EQ(s.surfaceFormat, 5);
                EXPECT_EQ(s.surfaceSamples, 0);
                EXPECT_TRUE(s.lightSpacePerspective);
                EXPECT_EQ(s.mapper->mapperType, 1);
                EXPECT_TRUE(s.onMainAllocator);
                // A count of one shows that registering the mapper takes no reference of its own,
                // so the release in releaseEngineShadowMap is the one that ends it.
                EXPECT_EQ(s.mapperRefs, 1);
                EXPECT_EQ(s.slopeBias, 1.0f);
                EXPECT_EQ(s.constantBias, 0.005f);
                EXPECT_EQ(s.biasDistance, -1.0f);
                // The slope term is stored halved: slopeBias 1.0 gives x = 0.5. The z of 1.0 is
                // not written by createEngineShadowMap; it shows that the read, change and write
                // back kept it.
                EXPECT_EQ(s.bias.x, 0.5f);
                EXPECT_EQ(s.bias.y, 0.005f);
                EXPECT_EQ(s.bias.z, 1.0f);
                EXPECT_EQ(s.bias.w, 0.5f);
                EXPECT_TRUE(s.holdsTargets);
            }
            // The framework's destructor still runs after this at the end of the scope; with the
            // device and system already gone it finds nothing more to release there.
            EXPECT_EQ(framework.finalize(), 0);
            EXPECT_EQ(getShadowMapper(), nullptr);
            EXPECT_EQ(getEngineShadowTexture(), nullptr);
            EXPECT_EQ(getEngineShadowSurface(), nullptr);
            framework_test::StepLog::instance().take();
        }
        // Every stand-in object the start-up made is gone again.
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
    }
}

TEST_F(EngineShadowMap, TheStepLogShowsCreationAndReleaseInTheirPlaces) {
    ShadowFramework framework;
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    const Steps up = framework_test::StepLog::instance().take();
    EXPECT_EQ(framework.finalize(), 0);
    const Steps down = framework_test::StepLog::instance().take();

    // Gives the step that follows the first match. For the steps a, b it returns b after a, but
    // "(missing)" after b, since the last step has no successor. Writing i + 1 < size() instead of
    // subtracting keeps an empty list from wrapping the unsigned count.
    auto after = [](const Steps& steps, const std::string& step) {
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            if (steps[i] == step) return steps[i + 1];
        }
        return std::string("(missing)");
    };
    // These checks pin direct neighbours, so a newly traced step placed between two of them fails
    // the test even when the relative order still holds.
    EXPECT_EQ(after(up, "initTaskLists"), "createEngineShadowMap");
    EXPECT_EQ(after(up, "createEngineShadowMap"), "acquireEngineCollisionWorld");
    EXPECT_EQ(after(down, "destroyPrim2DVertexPool"), "releaseEngineShadowMap");
    EXPECT_EQ(after(down, "releaseEngineShadowMap"), "releaseShaderList");
    // The mapper lives until its release step: the application still sees it at finalise.
    EXPECT_NE(framework.seen.mapper, nullptr);
    // Compares addresses only; the mapper has been released by now and must not be dereferenced.
    EXPECT_EQ(framework.mapperAtFinalize, framework.seen.mapper);
}

TEST_F(EngineShadowMap, ReleasingTwiceIsHarmless) {
    ShadowFramework framework;
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    ASSERT_NE(getShadowMapper(), nullptr);
    // Called while the framework is still running, so the later release inside finalize meets
    // pointers that are already null and no registered mapper.
    releaseEngineShadowMap();
    EXPECT_EQ(getShadowMapper(), nullptr);
    EXPECT_EQ(getEngineShadowTexture(), nullptr);
    EXPECT_EQ(getEngineShadowSurface(), nullptr);
    releaseEngineShadowMap();
    EXPECT_EQ(framework.finalize(), 0);  // releases a third time
    EXPECT_EQ(getShadowMapper(), nullptr);
}

}  // namespace vantor::engine_shadow_map_test
