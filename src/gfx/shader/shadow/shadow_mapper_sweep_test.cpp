// Seeded random frames through the four kinds of shadow mapper: cameras, lights and box sets of
// every shape, fitted, culled and drawn on the stand-in device. The mappers may take frame memory
// only through the frame allocator and may read only the boxes they were given; "sbias" never
// holds a value that is not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shadow/cascade_shadow_mapper.h"
#include "gfx/shader/shadow/cube_shadow_mapper.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"

namespace shadow_mapper_sweep_test {

using mgfx::CShadowMapper;
using mgfx::ShadowObjectCallback;

constexpr std::uint32_t kGuardWord = 0xA5C3E1F7u;
constexpr std::uint32_t kGuardBoxes = 2;
constexpr int kFramesPerMapper = 600;

// A frame allocator over words that all start as the guard word: what the mapper did not take
// must still hold it afterwards.
struct GuardedWork {
    void reset(std::size_t words) { storage.assign(words, kGuardWord); }
    mgfx::SShadowWorkBuffer buffer() {
        return {storage.data(), 0, static_cast<std::uint32_t>(storage.size())};
    }
    // Index of the first word past `used` that changed, or -1.
    long firstTouchedPast(std::uint32_t used) const {
        const std::uint32_t* begin = storage.data();
        const std::uint32_t* end = begin + storage.size();
        const std::uint32_t* from = begin + std::min<std::size_t>(used, storage.size());
        const std::uint32_t* touched =
            std::find_if(from, end, [](std::uint32_t w) { return w != kGuardWord; });
        return touched == end ? -1 : static_cast<long>(touched - begin);
    }
    std::vector<std::uint32_t> storage;
};

class Random {
public:
    explicit Random(std::uint32_t seed) : m_engine(seed) {}
    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(m_engine);
    }
    std::uint32_t below(std::uint32_t n) {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(m_engine);
    }
    bool chance(std::uint32_t percent) { return below(100) < percent; }
    Vector4 direction() {
        // Now and then exactly or nearly along y, where the light view switches its up vector.
        switch (below(8)) {
            case 0:
                return {0.0f, -1.0f, 0.0f, 0.0f};
            case 1:
                return normalised({uniform(-0.04f, 0.04f), -1.0f, uniform(-0.04f, 0.04f)});
            default:
                break;
        }
        for (;;) {
            const Vector4 v{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), 0.0f};
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (length > 0.05f) return {v.x / length, v.y / length, v.z / length, 0.0f};
        }
    }
    static Vector4 normalised(Vector4 v) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return {v.x / length, v.y / length, v.z / length, 0.0f};
    }

private:
    std::mt19937 m_engine;
};

bool finite4(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// A viewer somewhere in a few hundred units, looking a random way (up switched off the view axis).
void randomCamera(Random& random, mgfx::CCamera& camera) {
    const float eye[4] = {random.uniform(-300, 300), random.uniform(-50, 300),
                          random.uniform(-300, 300), 1.0f};
    const Vector4 d = random.direction();
    const float reach = random.uniform(0.5f, 120.0f);
    const float target[4] = {eye[0] + d.x * reach, eye[1] + d.y * reach, eye[2] + d.z * reach,
                             1.0f};
    const bool vertical = std::fabs(d.y) > 0.95f;
    const float up[4] = {0.0f, vertical ? 0.0f : 1.0f, vertical ? 1.0f : 0.0f, 0.0f};
    const float nearPlane = random.uniform(0.05f, 5.0f);
    const float farPlane = nearPlane + random.uniform(1.0f, 3000.0f);
    camera.setup(eye, target, up, random.chance(10) ? random.uniform(-3, 3) : 0.0f,
                 random.uniform(0.2f, 2.2f), nearPlane, farPlane, random.uniform(0.4f, 2.5f), 1.0f);
}

// A box about the viewer: rows 0-2 the half axes (some flat, some tiny), row 3 the centre.
Matrix4 randomBox(Random& random, const mgfx::S_CAMERA& camera) {
    Matrix4 box{};
    for (int row = 0; row < 3; ++row) {
        const Vector4 axis = random.direction();
        const float half = random.chance(5) ? 0.0f : random.uniform(0.01f, 60.0f);
        box.m[row * 4 + 0] = axis.x * half;
        box.m[row * 4 + 1] = axis.y * half;
        box.m[row * 4 + 2] = axis.z * half;
    }
    const float spread = random.chance(20) ? 2000.0f : 150.0f;
    for (int k = 0; k < 3; ++k) box.m[12 + k] = camera.target[k] + random.uniform(-spread, spread);
    box.m[15] = 1.0f;
    return box;
}

class ShadowMapperSweepTest : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        colour = device->createTexture(64, 64, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
        depthTexture = device->createTexture(64, 64, 1, mgfx::FORMAT_D24S8, 0, 0);
        depth = device->createSurface(64, 64, mgfx::FORMAT_D24S8, 0, 0, false);
        cube = device->createRenderCubeTexture(16, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
        cubeDepth = device->createSurface(16, 16, mgfx::FORMAT_D24S8, 0, 0, false);
        ASSERT_NE(colour, nullptr);
        ASSERT_NE(depthTexture, nullptr);
        ASSERT_NE(depth, nullptr);
        ASSERT_NE(cube, nullptr);
        ASSERT_NE(cubeDepth, nullptr);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    }
    void TearDown() override {
        if (device && device->isInScene()) device->endScene();
        for (mgfx::CResource* r :
             std::initializer_list<mgfx::CResource*>{colour, depthTexture, depth, cube, cubeDepth})
            if (r) r->release();
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        DeviceTest::TearDown();
    }

    // Binds a target of the mapper's kind: the cube texture, or the colour or depth map.
    void bindTarget(CShadowMapper& mapper, std::int32_t type, bool depthMode) {
        if (auto* c = dynamic_cast<mgfx::CCubeShadowMapper*>(&mapper)) {
            c->setCubeShadowTarget(cube, cubeDepth);
            return;
        }
        (void)type;
        if (depthMode) {
            mapper.setShadowTarget(depthTexture, nullptr, 0);
        } else {
            mapper.setShadowTarget(colour, depth, 0);
        }
    }

    // One frame as the scene runs it, then every pass; false (with a failure) on a broken rule.
    void runFrame(Random& random, CShadowMapper& mapper, std::int32_t type, int frame) {
        const std::string where =
            "type " + std::to_string(type) + " frame " + std::to_string(frame);
        mgfx::CCamera camera;
        randomCamera(random, camera);
        mapper.viewCamera = camera;

        // Mostly the kinds the mapper serves, sometimes the others.
        std::int32_t kind = 1;
        if (type == 0 || random.chance(15)) {
            kind = static_cast<std::int32_t>(1 + random.below(3));
        } else if (type == 2 || type == 3) {
            kind = static_cast<std::int32_t>(2 + random.below(2));
        }
        mapper.lightKind = kind;
        const Vector4 direction = random.direction();
        if (kind == 1) {
            mapper.lightVectorA = direction;
        } else {
            mapper.lightVectorA = {camera.target[0] + random.uniform(-100, 100),
                                   camera.target[1] + random.uniform(0, 100),
                                   camera.target[2] + random.uniform(-100, 100), 1.0f};
            mapper.lightVectorB = direction;
            mapper.lightRange = random.uniform(0.5f, 600.0f);
            mapper.lightConeAngle = random.uniform(0.02f, 3.0f);
        }
        mapper.setFilterRadius(random.uniform(0.1f, 4.0f));
        if (auto* c = dynamic_cast<mgfx::CCascadeLSPShadowMapper*>(&mapper);
            c != nullptr && random.chance(20)) {
            c->setCascadeCount(1 + random.below(4));
            float splits[4];
            for (float& s : splits) s = random.uniform(-10.0f, 1500.0f);  // not always ascending
            c->setSplitDistances(splits, 4);
        }
        mapper.resetBounds();

        // The boxes, with guard boxes behind the ones handed over.
        const std::uint32_t count = random.below(24);
        std::vector<Matrix4> boxes(count + kGuardBoxes);
        for (std::uint32_t i = 0; i < count; ++i) boxes[i] = randomBox(random, camera);
        for (std::uint32_t i = count; i < boxes.size(); ++i)
            for (float& v : boxes[i].m) v = std::nanf("");
        const std::vector<Matrix4> handed(boxes.begin(), boxes.begin() + count);
        mapper.boxArray = count != 0 ? boxes.data() : nullptr;
        mapper.boxCapacity = count;
        mapper.boxCount = count;
        mapper.fitToBoxes();
        mapper.boxArray = nullptr;
        mapper.boxCapacity = 0;
        mapper.boxCount = 0;

        // Objects: the fitted boxes and others; a frame allocator sometimes too small.
        std::vector<Matrix4> objects = handed;
        const std::uint32_t extra = random.below(12);
        for (std::uint32_t i = 0; i < extra; ++i) objects.push_back(randomBox(random, camera));
        // Room for the largest store (four cascades of 48 points per object), or sometimes less.
        const std::size_t room = objects.size() * 4 * 48 * 4 + 64;
        work.reset(random.chance(25) ? random.below(static_cast<std::uint32_t>(room)) : room);
        mgfx::SShadowWorkBuffer frameAllocator = work.buffer();
        const ShadowObjectCallback accumulate = mapper.getAccumulateCallback(
            kind, &frameAllocator, static_cast<std::uint32_t>(objects.size()));
        const ShadowObjectCallback test = mapper.getTestCallback(kind);
        mapper.accumulateCallback = accumulate;
        mapper.testCallback = test;
        if (accumulate != nullptr && test != nullptr) {
            for (const Matrix4& object : objects) {
                (mapper.*test)(object);
                (mapper.*accumulate)(object);
            }
            mapper.finishFit();
            ++culledFrames;
        }
        EXPECT_EQ(work.firstTouchedPast(frameAllocator.used), -1)
            << where << ": written past the " << frameAllocator.used << " words taken";
        for (std::uint32_t i = count; i < boxes.size(); ++i) {
            for (const float v : boxes[i].m) {
                ASSERT_TRUE(std::isnan(v)) << where << ": a box past the count changed";
            }
        }

        for (std::uint32_t pass = 0; pass < mapper.passCount && pass < 8; ++pass) {
            if (mapper.beginShadowPass(device, pass)) {
                mapper.endShadowPass(device);
                ++drawnPasses;
            }
            ASSERT_TRUE(finite4(mapper.bias()))
                << where << " pass " << pass << ": sbias (" << mapper.bias().x << ", "
                << mapper.bias().y << ", " << mapper.bias().z << ", " << mapper.bias().w << ")";
        }
    }

    GuardedWork work;
    int culledFrames = 0;
    int drawnPasses = 0;
    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::CDX9Texture* colour = nullptr;
    mgfx::CDX9Texture* depthTexture = nullptr;
    mgfx::CDX9Surface* depth = nullptr;
    mgfx::CDX9CubeTexture* cube = nullptr;
    mgfx::CDX9Surface* cubeDepth = nullptr;
};

TEST_F(ShadowMapperSweepTest, RandomFramesStayInsideTheirMemoryAndKeepTheBiasFinite) {
    for (const std::int32_t type : {0, 1, 2, 6}) {
        CShadowMapper* mapper = mgfx::createShadowMapper(type, nullptr);
        ASSERT_NE(mapper, nullptr) << type;
        Random random(0x5EED0000u + static_cast<std::uint32_t>(type));
        culledFrames = 0;
        drawnPasses = 0;
        for (int frame = 0; frame < kFramesPerMapper && !HasFatalFailure(); ++frame) {
            // A new target now and then: colour or depth map, which resets the pass masks.
            if (frame % 50 == 0) bindTarget(*mapper, type, random.chance(50));
            runFrame(random, *mapper, type, frame);
        }
        mapper->release();
        if (HasFatalFailure()) return;
        // The sweep reaches the culling and the drawing of every kind of mapper.
        EXPECT_GT(culledFrames, kFramesPerMapper / 10) << type;
        EXPECT_GT(drawnPasses, kFramesPerMapper / 10) << type;
    }
}

}  // namespace shadow_mapper_sweep_test
