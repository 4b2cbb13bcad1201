// Failure paths of texture loads: every allocation, texture creation and lock that can fail
// leaves nothing behind; and loads on a loading thread while the game thread draws.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"
#include "testing/v9t_writer.h"

namespace mgfx {
namespace {

// Shared input of the loads below: an 8 x 4 texture, an 8 x 8 cube and an 8 x 4 x 2 volume. One
// texture of each kind means one call of each creation hook per load, which is why the creation
// test runs k from 0 to 2; a fourth texture would need a longer loop there.
z64test::V9tFile v9tFailureFile() {
    z64test::V9tFile f;
    z64test::V9tTexture flat;
    flat.format = FORMAT_A8R8G8B8;
    flat.log2Width = 3;
    flat.log2Height = 2;
    flat.levels = 3;
    flat.tagged = {z64test::V9tTagged{1, {2, 3}, 0}};
    z64test::V9tTexture cube = flat;
    cube.kind = TEXTURE_KIND_CUBE;
    cube.log2Height = 3;
    cube.tagged = {};
    z64test::V9tTexture volume = flat;
    volume.kind = TEXTURE_KIND_VOLUME;
    volume.format = FORMAT_A8;
    volume.log2Depth = 1;
    volume.tagged = {z64test::V9tTagged{2, {}, 0}};
    f.textures = {flat, cube, volume};
    return f;
}

// A device on an allocator that fails chosen requests, with creation hooks that fail chosen
// textures and keep a reference on every texture they make.
class TextureLoadFailures : public ::testing::Test {
protected:
    // An assertion that fails here leaves later members null; gtest still runs TearDown, which
    // therefore checks both pointers. The hooks go in after setupDevice, so nothing that setup
    // creates is counted or kept.
    void SetUp() override {
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        param.direct3D = factory;
        device = createGraphicsDevice(&param, &allocator);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->setupDevice(S_DX9_GD_DISPLAY_SETTING{}, true));
        device->getD3DDevice()->enableCallLog(0);
        device->setCreateTextureHook(&keepingHook<HOOK_TEXTURE>, this);
        device->setCreateCubeTextureHook(&keepingHook<HOOK_CUBE_TEXTURE>, this);
        device->setCreateVolumeTextureHook(&keepingHook<HOOK_VOLUME_TEXTURE>, this);
    }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
        if (factory) {
            EXPECT_EQ(factory->Release(), 0u);
        }
    }

    template <HookIndex kHook>
    static std::int32_t keepingHook(void** out, const S_DX9_GD_CREATE_ARGS* args, void* user) {
        auto* self = static_cast<TextureLoadFailures*>(user);
        // Failing calls are counted too. With failCreation 1, call 0 creates its texture and call
        // 1 returns the error with nothing made and *out untouched.
        if (self->creations++ == self->failCreation) return d3d9::E_OUTOFMEMORY;
        const S_DX9_GD_HOOKS& plain = plainCreateHooks();
        const std::int32_t hr = plain.hook[kHook](out, args, plain.user[kHook]);
        if (hr == 0 && *out) {
            // The extra reference keeps the texture alive after its loader lets go, so that
            // madeAllReleased can still ask for the count.
            static_cast<d3d9::IUnknown*>(*out)->AddRef();
            self->made.push_back(static_cast<d3d9::IUnknown*>(*out));
        }
        return hr;
    }

    // Every texture made since the last call was released by its loader.
    ::testing::AssertionResult madeAllReleased() {
        for (d3d9::IUnknown* texture : made) {
            // Release returns the references left. Once the hook's own reference is gone, anything
            // above 0 belongs to a loader that kept one.
            if (texture->Release() != 0) return ::testing::AssertionFailure() << "still held";
        }
        made.clear();
        return ::testing::AssertionSuccess();
    }

    CDX9TexContext* loadOnce(int which, CDX9TexContext* existing = nullptr) {
        // which 0 is a full load, 1 a load of the heads with one level dropped, anything else a
        // reload into existing. Bytes and stream are built anew per call, so two threads share
        // neither.
        const std::vector<std::uint8_t> bytes = z64test::v9tFile(v9tFailureFile());
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        if (which == 0) return device->loadTexture(&stream, 0, 0x7FFFFFFF);
        if (which == 1) return device->loadTextureHeads(&stream, 1, 0x7FFFFFFF);
        return device->reloadTexture(existing, &stream);
    }

    z64test::BareSystem system{4u << 20};
    z64test::FailingAllocator allocator;
    d3d9::IDirect3D9* factory = nullptr;
    S_DX9_GD_CREATE_PARAM param;
    CDX9GraphicsDevice* device = nullptr;
    int creations = 0;
    int failCreation = -1;
    std::vector<d3d9::IUnknown*> made;
};

TEST_F(TextureLoadFailures, EveryFailedAllocationLoadsNothingAndLeavesNothing) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        for (long n = 0;; ++n) {
            ASSERT_LT(n, 100);
            const long live = allocator.live();
            // Fails request n, counted from here. If a load makes five requests, n 0 to 4 load
            // nothing and n 5 succeeds and ends the loop; the limit of 100 stops a load that never
            // succeeds.
            allocator.failAt(allocator.requests() + n);
            CDX9TexContext* context = loadOnce(which);
            allocator.failAt(-1);
            if (context) {
                EXPECT_GT(n, 0);
                EXPECT_EQ(context->release(), 0);
                EXPECT_EQ(allocator.live(), live);
                EXPECT_TRUE(madeAllReleased());
                break;
            }
            EXPECT_EQ(allocator.live(), live) << n;
            EXPECT_TRUE(madeAllReleased()) << n;
        }
    }
}

TEST_F(TextureLoadFailures, EveryFailedCreationAndAFailedLockLoadNothing) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        for (int k = 0; k < 3; ++k) {
            const long live = allocator.live();
            // Restarted so that k counts within this load: k 1 fails the cube after the 2D texture
            // was made, which must then be released again.
            creations = 0;
            failCreation = k;
            EXPECT_EQ(loadOnce(which), nullptr) << k;
            EXPECT_EQ(allocator.live(), live);
            EXPECT_TRUE(madeAllReleased());
        }
    }
    // Needed before creations is set to 0 again below: with 2 left here, the third texture of the
    // next load would fail.
    failCreation = -1;
    const long live = allocator.live();
    factory->script().failNext(d3d9::Op::Lock);
    EXPECT_EQ(loadOnce(0), nullptr);
    EXPECT_EQ(allocator.live(), live);
    EXPECT_TRUE(madeAllReleased());

    // A reload whose lock fails drops the context's reference: the textures go with it.
    creations = 0;
    CDX9TexContext* context = loadOnce(0);
    ASSERT_NE(context, nullptr);
    factory->script().failNext(d3d9::Op::Lock);
    // The context had one reference, so it is gone after this call and must not be released here.
    EXPECT_EQ(loadOnce(2, context), nullptr);
    EXPECT_EQ(allocator.live(), live);
    EXPECT_TRUE(madeAllReleased());
}

// Loads and releases on a loading thread while the game thread draws with a texture of its own.
TEST_F(TextureLoadFailures, LoadsOnALoadingThreadWhileTheGameThreadDraws) {
    CDX9TexContext* bound = loadOnce(0);
    ASSERT_NE(bound, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> loaded{0};
    std::thread loading([&] {
        for (int i = 0; i < 24; ++i) {
            if (CDX9TexContext* context = loadOnce(i % 2)) {
                ++loaded;
                context->release();
            }
        }
        done = true;
    });
    const float rect[4] = {0, 0, 8, 8};
    const float uv[4] = {0, 0, 1, 1};
    int frames = 0;
    // At least four frames are drawn even if loading ends first, so textures 0, 1 and 2 are each
    // bound at least once.
    while (!done || frames < 4) {
        ASSERT_TRUE(device->beginScene(1, 0, 1.0f, 0));
        device->setTextureStage(0, bound->m_textures[frames % 3]);
        ASSERT_TRUE(device->begin2D());
        device->addQuadRect(rect, uv, 0xFFFFFFFFu, 0.0f);
        device->end2D();
        device->endScene();
        // Direct3D 9 holds a reference on a bound texture, so the stages are emptied before
        // madeAllReleased expects a count of zero.
        device->unbindAll();
        device->present(nullptr);
        ++frames;
    }
    // The hook fills made on the loading thread without a lock, so it may be read here only after
    // the join.
    loading.join();
    EXPECT_EQ(loaded.load(), 24);
    EXPECT_EQ(bound->release(), 0);
    EXPECT_TRUE(madeAllReleased());
}

}  // namespace
}  // namespace mgfx
