// Effect and container creation over an allocator that fails its n-th request: null, and
// nothing left allocated.
#include <gtest/gtest.h>

#include "gfx/device/device_test_support.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_system.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/zps_writer.h"

namespace mgfx::testing {
namespace {

// Creates an effect and then a container again and again, failing one allocation further along
// each time until creation succeeds. After each failed round the heap must hold as many live
// blocks as before it, which shows that the partly built objects were taken down.
class PostEffectFailureTest : public DeviceTest {};

TEST_F(PostEffectFailureTest, EveryFailedRequestGivesNullAndLeavesNothing) {
    z64test::FailingAllocator heap;
    CPostEffectSystem* peSystem = CPostEffectSystem::create(&heap, device);
    ASSERT_NE(peSystem, nullptr);
    CPostEffectTextureCreator* creator = CPostEffectTextureCreator::create(nullptr, device, 4);
    ASSERT_NE(creator, nullptr);
    peSystem->setTextureCreator(creator);

    z64test::ZpsPlan plan = z64test::zpsSmallPlan();
    plan.vertexShaders[0].sampling = 256;  // uncached: every object belongs to the effect
    z64test::ZpsTexture work;
    work.name = "WorkTex";
    // Kind 4 makes container creation build a private render texture as well.
    work.kind = 4;
    work.format = 0;
    plan.textures.push_back(work);
    const std::vector<std::uint8_t> bytes = z64test::zpsFile(plan);

    CPostEffect* effect = nullptr;
    long failures = 0;
    // Round n lets n requests through before the failure. The loop ends once the failure lies
    // beyond the last request creation makes, and the bound of 64 stops a creation that never
    // succeeds.
    for (long n = 0; n < 64 && !effect; ++n) {
        SCOPED_TRACE(n);
        const long before = heap.live();
        heap.failAt(heap.requests() + n);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        effect = peSystem->createPostEffect(&stream, nullptr);
        if (!effect) {
            ++failures;
            EXPECT_EQ(heap.live(), before);
        }
    }
    // The successful round leaves its failure position still ahead, where a later request could
    // run into it.
    heap.failAt(-1);
    ASSERT_NE(effect, nullptr);
    EXPECT_GE(failures, 6);  // shader, body, runtime, block, scratch, vertex shader

    CPostEffectParamContainer* container = nullptr;
    for (long n = 0; n < 16 && !container; ++n) {
        SCOPED_TRACE(n);
        const long before = heap.live();
        heap.failAt(heap.requests() + n);
        container = effect->createParamContainer(0);
        if (!container) {
            ++failures;
            EXPECT_EQ(heap.live(), before);
            // A failed container must also drop its reference on the effect, which the heap count
            // alone would not show.
            EXPECT_EQ(effect->getRefCount(), 1);
        }
    }
    heap.failAt(-1);
    ASSERT_NE(container, nullptr);
    container->release();
    EXPECT_EQ(effect->release(), 0);
    creator->release();
    EXPECT_EQ(peSystem->release(), 0);
    // The system came from this heap too, so the count returns to zero only after its release.
    EXPECT_EQ(heap.live(), 0);
}

}  // namespace
}  // namespace mgfx::testing
