// The graphics defaults of start-up, the frame's drawing and the copy of a back buffer into
// memory.
#include "app/framework/framework.h"
#include "app/framework/framework_services.h"
#include "app/framework/locks.h"
#include "gfx/shader/billboard.h"
#include "gfx/shader/light_map.h"
#include "gfx/shader/pattern_map.h"
#include "gfx/shader/product_accessories.h"
#include "gfx/shader/texture_animation.h"
#include "gfx/shader/tone_map.h"

namespace vantor {
namespace {

mgfx::CLightMapParameter* g_defaultsTable = nullptr;  // the reference setupGraphicsDefaults keeps

// The clear mask of the frame's scene.
constexpr std::uint32_t kFrameClearMask = 15;

}  // namespace

// The device argument is unused. Each step is traced before it runs, so the last name in the trace
// is the step that was under way if start-up stops here.
void setupGraphicsDefaults(mgfx::CDX9GraphicsDevice* /*device*/) {
    traceFrameworkStep("registerBillboardAccessories");
    mgfx::registerBillboardAccessories();
    traceFrameworkStep("registerTextureAnimationAccessories");
    mgfx::registerTextureAnimationAccessories();
    traceFrameworkStep("registerToneMapAccessory");
    mgfx::registerToneMapAccessory();
    traceFrameworkStep("registerAmbientOcclusionAccessory");
    mgfx::registerAmbientOcclusionAccessory();
    traceFrameworkStep("registerEmissiveAccessory");
    mgfx::registerEmissiveAccessory();
    traceFrameworkStep("registerPatternMapAccessory");
    mgfx::registerPatternMapAccessory();

    traceFrameworkStep("createLightMapParameter");
    // Gives back the table of an earlier call before g_defaultsTable is overwritten, so running
    // the set-up twice does not lose a reference. From here until the new table is set there is no
    // shader constant table, and that stays so if the creation below yields null.
    releaseGraphicsDefaults();
    VNFramework* framework = getFramework();
    mgfx::CLightMapParameter* parameter =
        mgfx::createLightMapParameter(framework ? framework->getMainAllocator() : nullptr);
    if (parameter) {
        parameter->apply(false, false);
        g_defaultsTable = parameter;
        setShaderConstantTable(parameter);
        constexpr Vector4 kBlack{0, 0, 0, 1};
        constexpr Vector4 kWhite{1, 1, 1, 1};
        // Index 3 alone gets (1, 1, 1, 1); indices 0, 1, 2 and those above 3 get (0, 0, 0, 1).
        // Alpha is 1 in both.
        for (std::uint32_t i = 0; i < mgfx::CLightMapParameter::kDiffuseScalers; ++i)
            parameter->setDiffuseScaler(i == 3 ? kWhite : kBlack, i);
        parameter->setSpecularScaler(kWhite, 0);
        parameter->setSpecularScaler(kBlack, 1);
        parameter->setSpecularScaler(kBlack, 2);
        parameter->setShadowScaler(kWhite);
    }

    traceFrameworkStep("registerLightMapAccessory");
    mgfx::registerLightMapAccessory();
    traceFrameworkStep("registerProductAccessories");
    mgfx::registerProductAccessories();
}

// The global constant table is cleared before the reference is dropped, so it never names an
// object this release may have destroyed. The first set-up also comes through here, with nothing
// held yet.
void releaseGraphicsDefaults() {
    setShaderConstantTable(nullptr);
    mgfx::safeRelease(g_defaultsTable);
}

bool VNFramework::captureBackBuffer(std::uint8_t* buffer) {
    // Uses the framework's own device and not frameDevice(), so a global device alone gives false.
    // The buffer must hold the whole picture, because no size is passed.
    return buffer && m_device && m_device->captureBackBuffer(buffer);
}

mgfx::CDX9GraphicsDevice* VNFramework::frameDevice() const {
    return m_device ? m_device : getGraphicsDevice();
}

bool VNFramework::drawFrameContents() {
    mgfx::CDX9GraphicsDevice* device = frameDevice();
    if (!device || !device->beginScene(kFrameClearMask, clearColor, 1.0f, 0)) return false;
    // Set once the scene has begun and before onDraw, so it reads 1 even for a frame whose drawing
    // is skipped by an exit request.
    frameDrawn.store(1);
    // The flag is read once per frame: a request that arrives during onDraw takes effect in the
    // next call. endScene follows on both paths, so a begun scene is closed.
    if (exitRequested.load() == 0) onDraw(device);
    device->endScene();
    device->unbindAll();
    return true;
}

}  // namespace vantor
