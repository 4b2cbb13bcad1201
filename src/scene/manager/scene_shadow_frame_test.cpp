// One scene drawn for two frames with a light-space perspective shadow mapper on a small colour
// map: the order of the shadow step, the caster drawn by the shadow-map shader into the map, the
// receivers' lookup parameters, and the map itself (read back and compared with
// testdata/scene_shadow_map.png).
//
// After an intended change, rewrite the image and look at it:
//   Z64_UPDATE_GOLDEN=1 build/<folder>/src/scene/z64_scene_tests --gtest_filter='SceneShadowFrame*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shadow/lsp_shadow_mapper.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"
#include "gfx/services/shadow_map.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_resources.h"
#include "scene/manager/scene_manager_test_support.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"
#include "testing/shader_file_writer.h"
#include "testing/test_shader.h"

namespace vantor::scene_shadow_frame_test {

// Relative to the source root, which the golden check puts in front.
constexpr const char* kMapGolden = "src/scene/manager/testdata/scene_shadow_map.png";
constexpr std::uint32_t kMapSize = 128;
// White with zero alpha. Caster texels have alpha 0xFF, so the two can be told apart whatever
// their grey.
constexpr std::uint32_t kClearTexel = 0x00FFFFFFu;
// The slots join two places: makeCasterObject writes them into the draw headers, and buildScene
// puts the receiver shader and the shadow-map shader there. Both must use the same numbers.
constexpr std::uint32_t kMainSlot = 1;
constexpr std::uint32_t kCasterSlot = 2;
constexpr float kFrameDt = 1.0f / 60.0f;

// Lines of our own placed among the device calls made before them.
class FrameMarks {
public:
    void setDevice(d3d9::IDirect3DDevice9* device) { m_device = device; }
    // The caster callbacks run on the scene's workers.
    void mark(const std::string& text) {
        // The lock keeps reading the log's length and appending the mark together, so marks are
        // stored in rising order of position, which take relies on. Marks made before setDevice
        // are dropped.
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (m_device != nullptr) m_marks.emplace_back(m_device->callLog().size(), "## " + text);
    }
    // Merges marks and device calls into one list and empties both. It needs a device and reads
    // the marks without the mutex, so call it between frames, when no worker is marking.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        const std::vector<std::string> calls = m_device->callLog();
        std::size_t next = 0;
        // A mark's number is the count of calls logged before it. With calls A and B and a mark at
        // 1, the result is A, mark, B. The loop also runs for i equal to the size, so that marks
        // made after the last call are kept.
        for (std::size_t i = 0; i <= calls.size(); ++i) {
            while (next < m_marks.size() && m_marks[next].first == i)
                out.push_back(m_marks[next++].second);
            if (i < calls.size()) out.push_back(calls[i]);
        }
        m_marks.clear();
        // Marks and log are cleared together, because the stored positions count from the start of
        // the log.
        m_device->clearCallLog();
        return out;
    }

private:
    std::mutex m_mutex;
    d3d9::IDirect3DDevice9* m_device = nullptr;
    std::vector<std::pair<std::size_t, std::string>> m_marks;
};

// The light-space perspective mapper, marking its steps and the callbacks it hands out. Every
// step is the mapper's own; the callbacks it hands out forward to the real ones.
class MarkedMapper : public mgfx::CLSPShadowMapper {
public:
    MarkedMapper(mgfx::IMemoryAllocator* allocator, mgfx::CShaderParameterBlock* block)
        : CLSPShadowMapper(allocator, block) {}
    // Empty because the fixture's unique_ptr owns the mapper: it is destroyed in TearDown, not
    // when a reference count runs out.
    void onFinalRelease() override {}

    bool fitToBoxes() override {
        // Read before the fit, so that the mark gives the number of boxes that went in, whatever
        // the fit does to the count.
        const std::uint32_t boxes = boxCount;
        const bool fitted = CLSPShadowMapper::fitToBoxes();
        marks->mark("fit " + std::to_string(boxes) + " boxes" + (fitted ? "" : " (none)"));
        return fitted;
    }
    mgfx::ShadowObjectCallback getAccumulateCallback(std::int32_t kind,
                                                     mgfx::SShadowWorkBuffer* frameAllocator,
                                                     std::uint32_t count) override {
        // The real callback is kept in m_accumulate and the caller gets markedAccumulate, which
        // forwards to it. A null answer is passed on as null, so the caller sees the same choice
        // as without the marks.
        m_accumulate = CLSPShadowMapper::getAccumulateCallback(kind, frameAllocator, count);
        marks->mark(m_accumulate != nullptr ? "accumulate callback" : "no accumulate callback");
        if (m_accumulate == nullptr) return nullptr;
        // The cast turns a pointer to a member of this class into one of the base's type. Calling
        // it is valid only on a MarkedMapper, which holds here because the mapper that hands it
        // out is the one it is called on.
        return static_cast<mgfx::ShadowObjectCallback>(&MarkedMapper::markedAccumulate);
    }
    mgfx::ShadowObjectCallback getTestCallback(std::int32_t kind) override {
        m_test = CLSPShadowMapper::getTestCallback(kind);
        marks->mark(m_test != nullptr ? "test callback" : "no test callback");
        if (m_test == nullptr) return nullptr;
        return static_cast<mgfx::ShadowObjectCallback>(&MarkedMapper::markedTest);
    }
    void finishFit() override {
        // The real step runs first, so the mark shows the render mask it settled on.
        CLSPShadowMapper::finishFit();
        marks->mark("finish fit, render mask " + std::to_string(renderMask));
    }
    bool beginShadowPass(mgfx::CDX9GraphicsDevice* device, std::uint32_t pass) override {
        // Marked after the real call: device calls made while opening the pass stand before the
        // begin mark, and what follows it belongs to the drawing.
        const bool begun = CLSPShadowMapper::beginShadowPass(device, pass);
        marks->mark("shadow pass " + std::to_string(pass) + (begun ? " begin" : " refused"));
        return begun;
    }
    void endShadowPass(mgfx::CDX9GraphicsDevice* device) override {
        // Which shader drew last, and whether this mapper is the one rendering.
        const mgfx::CShader* last = stateManager->currentShader();
        marks->mark(std::string("shadow pass end, last shader ") +
                    (last == shadowShader ? "shadow-map" : "other") +
                    (mgfx::currentShadowMapperSlot() == this ? ", current mapper" : ""));
        CLSPShadowMapper::endShadowPass(device);
    }
    void applyToReceiver(mgfx::CShader* receiver) override {
        marks->mark("receiver lookup");
        CLSPShadowMapper::applyToReceiver(receiver);
    }

    std::uint32_t markedAccumulate(const Matrix4& box) {
        // Runs the kept callback on this object and returns its answer unchanged, so marking does
        // not alter which casters are taken. Any nonzero answer counts as in.
        const std::uint32_t in = (this->*m_accumulate)(box);
        marks->mark(std::string("accumulate ") + (in != 0 ? "in" : "out"));
        return in;
    }
    std::uint32_t markedTest(const Matrix4& box) {
        const std::uint32_t in = (this->*m_test)(box);
        marks->mark(std::string("test ") + (in != 0 ? "in" : "out"));
        return in;
    }

    // Not owned. The overrides use marks and stateManager without a null check, so both must be
    // set before the mapper is used in a frame.
    FrameMarks* marks = nullptr;
    const mgfx::CShaderStateManager* stateManager = nullptr;
    const mgfx::CShader* shadowShader = nullptr;

private:
    mgfx::ShadowObjectCallback m_accumulate = nullptr;
    mgfx::ShadowObjectCallback m_test = nullptr;
};

// A shader that receives shadows: its activation runs the shader library's own (which hands the
// receiver to the view's mapper) and then draws as the scripted shader.
class ReceiverShader : public z64test::TestShader {
public:
    void receiveShadows() { m_state0.v8 = 1; }
    bool activate() override {
        // The library's answer is dropped; the caller gets the scripted shader's.
        mgfx::CShader::activate();
        return TestShader::activate();
    }
};

// Adds a marked mapper with its own colour map and depth surface to the frame fixture. A test
// calls buildScene once and then runFrame for each frame, and afterwards looks at the marks or
// reads the map back. Both helpers use fatal assertions, so the caller checks HasFatalFailure
// after each.
class SceneShadowFrameTest : public scene_test::SceneFrameTest {
protected:
    void SetUp() override {
        // The old defaults are saved first and the new ones set before the base SetUp creates the
        // device, so that it starts with call logging and rasterising on. TearDown puts them back
        // last.
        oldLogLines = d3d9::callLogDefault();
        oldRasterize = d3d9::rasterizeDefault();
        d3d9::setCallLogDefault(d3d9::kCallLogLines);
        d3d9::setRasterizeDefault(true);
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        marks.setDevice(device->getD3DDevice());

        // The mapper, its parameter block behind it, bound as the engine binds its own.
        const mgfx::SShaderParamTable* table = mgfx::CShadowMapper::defaultParameterTable();
        const std::size_t blockBytes = mgfx::CShaderParameterBlock::bytesFor(table);
        ASSERT_GT(blockBytes, 0u);
        // Rounds up to whole 16-byte chunks: 100 bytes would give 115 / 16 = 7 chunks, or 112
        // bytes. The block is built inside this memory, so the vector must not be resized while
        // the mapper lives.
        blockMemory.resize((blockBytes + 15) / 16);
        mgfx::CShaderParameterBlock* block =
            mgfx::CShaderParameterBlock::createAt(blockMemory.data(), table);
        mapper = std::make_unique<MarkedMapper>(&allocator, block);
        mapper->mapperType = 1;
        mapper->marks = &marks;
        mapper->stateManager = stateManager;
        map = device->createTexture(kMapSize, kMapSize, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
        depth = device->createSurface(kMapSize, kMapSize, mgfx::FORMAT_D24S8, 0, 0, true);
        ASSERT_NE(map, nullptr);
        ASSERT_NE(depth, nullptr);
        // The map and the depth surface have the same size and are attached before the mapper is
        // made the active one, so no frame meets it without a target.
        ASSERT_TRUE(mapper->setShadowTarget(map, depth, 0));
        setShadowMapper(mapper.get());
    }
    void TearDown() override {
        // The mapper is unhooked first, then the scene goes, whose caster shader was made with
        // this mapper. Only after that can the mapper itself be destroyed.
        setShadowMapper(nullptr);
        mgfx::currentShadowMapperSlot() = nullptr;
        drawables.clear();
        manager.reset();
        // Takes the targets off the mapper before the fixture's own references are released, so
        // that neither keeps the device alive when the base TearDown expects its count to reach 0.
        if (mapper) mapper->setShadowTarget(nullptr, nullptr, 0);
        mgfx::safeRelease(map);
        mgfx::safeRelease(depth);
        mapper.reset();
        // Checked after the mapper is gone: 0 live blocks means it returned what it took from this
        // allocator.
        EXPECT_EQ(allocator.live(), 0);
        SceneFrameTest::TearDown();
        d3d9::setCallLogDefault(oldLogLines);
        d3d9::setRasterizeDefault(oldRasterize);
    }

    // A tilted square (both windings) from (-1, -1, -1) to (1, 1, 1): main headers in the main
    // slot, caster headers in the caster slot.
    mgfx::CModelObject* makeCasterObject() {
        z64test::TestModelSpec spec;
        z64test::TestHeaderList main;
        z64test::TestHeaderList casters;
        z64test::TestDrawHeader header;
        header.submeshes = {0};
        // The one header is reused: it is copied into the first list with the main slot, then
        // changed and copied into the second with the caster slot.
        header.shaderOffset = static_cast<std::int16_t>(kMainSlot);
        main.main.push_back(header);
        header.shaderOffset = static_cast<std::int16_t>(kCasterSlot);
        casters.main.push_back(header);
        z64test::TestSubmesh sub;
        // Four triangles, two for each winding, need 4 x 3 = 12 indices. The stride of 12 bytes is
        // three floats, so four vertices fill the 48 bytes of corners.
        sub.ranges[0].primitiveCount = 4;
        spec.submeshes.push_back(sub);
        spec.boneLists.emplace_back(1);
        spec.casters[0].push_back(main);
        spec.casters[1].push_back(casters);
        spec.materials.resize(1);
        spec.lighting.resize(1);
        spec.streams.vertexStrides = {12};
        spec.streams.vertexCount = 4;
        spec.streams.indexCounts = {12};
        spec.streams.attributeSets = {{0}};
        z64test::TestModelData* data = z64test::TestModelData::create(spec, device);
        EXPECT_NE(data, nullptr);
        if (data == nullptr) return nullptr;

        const float corners[12] = {-1, -1, -1, 1, -1, -1, 1, 1, 1, -1, 1, 1};
        // The last two triangles are the first two with their order reversed, 0 1 2 against 0 2 1.
        // Whichever winding is culled, one side of the square is still drawn.
        const std::uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        void* bytes = nullptr;
        d3d9::IDirect3DVertexBuffer9* vertices = (*data->vertexBuffers)[0].stream->m_buffer;
        d3d9::IDirect3DIndexBuffer9* index = (*data->indexBuffers)[0].stream->m_buffer;
        EXPECT_EQ(vertices->Lock(0, sizeof corners, &bytes, 0), d3d9::D3D_OK);
        // A failed lock is only recorded by the EXPECT, so the copy has to be guarded separately.
        if (bytes != nullptr) std::memcpy(bytes, corners, sizeof corners);
        vertices->Unlock();
        bytes = nullptr;
        EXPECT_EQ(index->Lock(0, sizeof indices, &bytes, 0), d3d9::D3D_OK);
        if (bytes != nullptr) std::memcpy(bytes, indices, sizeof indices);
        index->Unlock();
        return adoptModel(data);
    }

    void buildScene() {
        VNSceneManager& m = makeManager();
        ASSERT_NE(m.scene, nullptr);
        m.shadowCasterCapacity = 8;
        m.shadowBoundsScale = 0.1f;
        // The first four numbers are the direction. The square lies in the plane y = z with normal
        // (0, 1, -1); its dot product with (0.3, -1, 0.2) is -1.2, not 0, so the light does not
        // see it edge-on.
        const float light[8] = {0.3f, -1.0f, 0.2f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        m.sceneContext->setDirectionalLights(1, light);

        mgfx::SShaderCreateInfo info;
        info.device = device;
        info.stateManager = stateManager;
        receiver = mgfx::createShader<ReceiverShader>(info);
        ASSERT_NE(receiver, nullptr);
        receiver->receiveShadows();
        receiver->log = &receiverLog;
        m.scene->setShader(kMainSlot, receiver);
        receiver->release();  // the scene keeps it

        // The shader list's shadow-map shader file, made with the mapper.
        const std::vector<std::uint8_t> file = z64test::shaderShadowMapSampleFile().bytes;
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
        mgfx::CShadowMapShader* caster = mgfx::createShadowMapShaderFromFile(
            device, &stream, mapper.get(), 0, nullptr, nullptr, true, stateManager, nullptr);
        ASSERT_NE(caster, nullptr);
        // Kept only to compare with the last shader at the end of the pass; the scene slot holds
        // the reference.
        mapper->shadowShader = caster;
        m.scene->setShader(kCasterSlot, caster);
        caster->release();

        drawables.push_back(std::make_unique<scene_test::FrameTestDrawable>(makeCasterObject()));
        // Set before the drawable is registered, so the manager already finds a caster.
        drawables.back()->castsShadow = true;
        m.addObject(drawables.back().get(), 0);
    }

    void runFrame() {
        // The update runs outside beginScene and endScene, and drawing runs between them. If
        // beginScene fails, the assertion returns before endScene, which is then not called
        // without a begin.
        manager->update(kFrameDt);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        marks.mark("scene draw");
        manager->draw(device);
        marks.mark("scene drawn");
        device->endScene();
    }

    // The map's level 0 as B, G, R, A bytes, row after row, copied out as a render target is.
    std::vector<std::uint8_t> readMap() {
        std::vector<std::uint8_t> out;
        auto* texture = static_cast<d3d9::IDirect3DTexture9*>(map->d3dTexture());
        d3d9::IDirect3DDevice9* d3d = device->getD3DDevice();
        d3d9::IDirect3DSurface9* level = nullptr;
        d3d9::IDirect3DSurface9* copy = nullptr;
        // A render target in video memory cannot simply be locked, so it is copied to a
        // system-memory surface of the same size and format, as GetRenderTargetData requires. The
        // chain stops at the first failure and the result stays empty, which the caller detects by
        // its size.
        if (texture->GetSurfaceLevel(0, &level) == d3d9::D3D_OK &&
            d3d->CreateOffscreenPlainSurface(kMapSize, kMapSize, d3d9::D3DFMT_A8R8G8B8,
                                             d3d9::D3DPOOL_SYSTEMMEM, &copy,
                                             nullptr) == d3d9::D3D_OK &&
            d3d->GetRenderTargetData(level, copy) == d3d9::D3D_OK) {
            d3d9::D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, d3d9::D3DLOCK_READONLY) == d3d9::D3D_OK) {
                const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
                // Rows are copied one by one because Pitch may exceed the 4 x 128 = 512 bytes of
                // pixels. The result has no gaps: 128 x 512 = 65536 bytes.
                for (std::uint32_t y = 0; y < kMapSize; ++y)
                    out.insert(out.end(), bits + y * locked.Pitch,
                               bits + y * locked.Pitch + 4 * kMapSize);
                copy->UnlockRect();
            }
        }
        // Released here for success and failure alike; a pointer is still null if the chain
        // stopped before filling it.
        if (copy != nullptr) copy->Release();
        if (level != nullptr) level->Release();
        return out;
    }
    static std::uint32_t texel(const std::vector<std::uint8_t>& bgra, std::uint32_t x,
                               std::uint32_t y) {
        std::uint32_t v = 0;
        // Texel (3, 2) starts at byte 4 x (2 x 128 + 3) = 1036. On a little-endian machine blue
        // becomes the low byte, so the value reads as 0xAARRGGBB, like kClearTexel. Coordinates
        // are not checked.
        std::memcpy(&v, bgra.data() + 4 * (y * kMapSize + x), 4);
        return v;
    }

    std::size_t oldLogLines = 0;
    bool oldRasterize = false;
    FrameMarks marks;
    z64test::FailingAllocator allocator;
    // The alignment gives the parameter block a start on a 16-byte boundary, which a vector of
    // plain bytes would not promise.
    struct alignas(16) BlockChunk {
        unsigned char bytes[16];
    };
    std::vector<BlockChunk> blockMemory;
    std::unique_ptr<MarkedMapper> mapper;
    mgfx::CDX9Texture* map = nullptr;
    mgfx::CDX9Surface* depth = nullptr;
    ReceiverShader* receiver = nullptr;
    std::vector<std::string> receiverLog;
};

// Position of the first line starting with text at or after from; npos when none.
std::size_t findFrom(const std::vector<std::string>& lines, const std::string& text,
                     std::size_t from) {
    // Starting at npos finds nothing and gives npos again, so a missed search does not turn into a
    // later false match.
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(text, 0) == 0) return i;
    return std::string::npos;
}

TEST_F(SceneShadowFrameTest, EachFrameFitsCullsDrawsTheCasterThenFeedsTheReceivers) {
    buildScene();
    if (HasFatalFailure()) return;
    // Throws away the calls and marks from building the scene, so the first frame's list holds
    // that frame alone.
    marks.take();

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        runFrame();
        if (HasFatalFailure()) return;
        const std::vector<std::string> lines = marks.take();
        // The log was given this many lines; a shorter list shows that it did not fill up, so a
        // missing line was really not logged.
        ASSERT_LT(lines.size(), d3d9::kCallLogLines);

        // Each search starts at the line the one before it found. Passing them all therefore
        // proves the order of the steps and not just their presence.
        const std::size_t fit = findFrom(lines, "## fit 2 boxes", 0);
        ASSERT_NE(fit, std::string::npos) << "no fit over the caster's and the viewer's boxes";
        const std::size_t handed = findFrom(lines, "## accumulate callback", fit);
        ASSERT_NE(handed, std::string::npos);
        // Directly adjacent: both callbacks are fetched with no device call or other mark between
        // them.
        ASSERT_EQ(lines[handed + 1], "## test callback");
        const std::size_t accumulate = findFrom(lines, "## accumulate in", handed);
        ASSERT_NE(accumulate, std::string::npos) << "the caster was not accumulated";
        const std::size_t finish = findFrom(lines, "## finish fit, render mask 1", accumulate);
        ASSERT_NE(finish, std::string::npos);
        const std::size_t begin = findFrom(lines, "## shadow pass 0 begin", finish);
        ASSERT_NE(begin, std::string::npos);
        const std::size_t draw = findFrom(lines, "DrawIndexedPrimitive(", begin);
        const std::size_t end = findFrom(lines, "## shadow pass end", begin);
        ASSERT_NE(end, std::string::npos);
        // A missing draw is caught here too, since npos is the largest size_t and cannot be below
        // end.
        EXPECT_LT(draw, end) << "the caster is not drawn inside the pass";
        EXPECT_EQ(lines[end], "## shadow pass end, last shader shadow-map, current mapper");
        // Nothing the rasteriser refused inside the pass.
        for (std::size_t i = begin; i < end; ++i)
            EXPECT_EQ(lines[i].rfind("NoDraw", 0), std::string::npos) << lines[i];
        const std::size_t lookup = findFrom(lines, "## receiver lookup", end);
        EXPECT_NE(lookup, std::string::npos) << "the receiver got no lookup parameters";
        // Searching from the top must give the same line as searching from the end of the pass,
        // which rules out an earlier lookup in this frame.
        EXPECT_EQ(findFrom(lines, "## receiver lookup", 0), lookup)
            << "a receiver was fed before the map was drawn";
    }
    EXPECT_EQ(mgfx::currentShadowMapperSlot(), nullptr);

    // The fitted light view-projection is not the degenerate one, and the receivers read the
    // 128 map's texel size.
    const Matrix4& vp = mapper->lightViewProjection;
    EXPECT_FALSE(vp.m[0] == 0.0f && vp.m[5] == 0.0f && vp.m[10] == 0.0f);
    const mgfx::CShaderParameterBlock* global =
        stateManager->block(mgfx::CShaderStateManager::BLOCK_GLOBAL);
    ASSERT_NE(global, nullptr);
    const float* size = global->slot(mgfx::CShaderStateManager::G_SCSM)->value.f;
    // The order is one over width, one over height, width, height: 0.0078125 twice, then 128
    // twice.
    EXPECT_FLOAT_EQ(size[0], 1.0f / kMapSize);
    EXPECT_FLOAT_EQ(size[1], 1.0f / kMapSize);
    EXPECT_FLOAT_EQ(size[2], static_cast<float>(kMapSize));
    EXPECT_FLOAT_EQ(size[3], static_cast<float>(kMapSize));
}

TEST_F(SceneShadowFrameTest, TheMapKeepsItsBorderAndShowsTheCasterInGrey) {
    buildScene();
    if (HasFatalFailure()) return;
    for (int frame = 0; frame < 2; ++frame) {
        runFrame();
        if (HasFatalFailure()) return;
    }
    const std::vector<std::uint8_t> bgra = readMap();
    // Also stops the test when the read-back failed and returned nothing, before texel reads past
    // the end.
    ASSERT_EQ(bgra.size(), 4u * kMapSize * kMapSize);

    for (std::uint32_t i = 0; i < kMapSize; ++i) {
        // For each i this visits the top, bottom, left and right edge, so the corners are checked
        // twice.
        for (const auto& [x, y] : {std::pair{i, 0u}, std::pair{i, kMapSize - 1}, std::pair{0u, i},
                                   std::pair{kMapSize - 1, i}}) {
            ASSERT_EQ(texel(bgra, x, y), kClearTexel) << "ring texel " << x << ", " << y;
        }
    }
    // Inside: the clear colour, or the caster's depth as opaque grey below white.
    std::size_t grey = 0;
    for (std::uint32_t y = 1; y + 1 < kMapSize; ++y) {
        for (std::uint32_t x = 1; x + 1 < kMapSize; ++x) {
            const std::uint32_t v = texel(bgra, x, y);
            if (v == kClearTexel) continue;
            const std::uint32_t b = v & 0xFF;
            // Multiplying by 0x010101 repeats the byte in all three colours: b = 0x80 gives
            // 0x808080, and with the alpha 0xFF808080. A texel whose colours differ, or whose
            // alpha is not full, fails.
            ASSERT_EQ(v, 0xFF000000u | b * 0x010101u) << "texel " << x << ", " << y;
            EXPECT_LT(b, 0xFFu);
            ++grey;
        }
    }
    // The loop above would also pass on an entirely clear map, so a minimum is asked for, out of
    // 126 x 126 = 15876 inner texels.
    EXPECT_GT(grey, 64u) << "the caster covers too little of the map";

    z64test::GoldenFrame frame;
    frame.name = "scene_shadow_map";
    frame.width = kMapSize;
    frame.height = kMapSize;
    frame.bgra = bgra;
    const std::string failure =
        z64test::goldenCheck(frame, z64test::sourceRoot() / kMapGolden,
                             std::filesystem::path(oldDirectory) / "golden_output");
    EXPECT_TRUE(failure.empty()) << failure;
}

}  // namespace vantor::scene_shadow_frame_test
