// Render-state and binding caches: what reaches Direct3D, what stays in the cache, and resends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "testing/code_blob_writer.h"

namespace mgfx {
namespace {

using testing::DeviceTest;
using Calls = std::vector<std::string>;

// The tests compare logged device calls as plain text, so this has to match the log's form
// character for character: rs(22, 3) gives "SetRenderState(22,3)". The numbers are those of the
// Direct3D 9 render states.
std::string rs(unsigned state, unsigned value) {
    return "SetRenderState(" + std::to_string(state) + "," + std::to_string(value) + ")";
}
// Same idea for sampler states, in the order stage, state, value: ss(2, 8, 0) gives
// "SetSamplerState(2,8,0)".
std::string ss(unsigned stage, unsigned type, unsigned value) {
    return "SetSamplerState(" + std::to_string(stage) + "," + std::to_string(type) + "," +
           std::to_string(value) + ")";
}
// Objects are named by their id, not by address, as the log names them. Null becomes "null", which
// makes an unbinding such as "SetTexture(2,null)" comparable too.
std::string objectName(const d3d9::IUnknown* object) {
    return object ? "#" + std::to_string(object->id()) : "null";
}

// Direct3D takes float states such as the mip bias and the point size as the raw bits of the float
// in an integer, so the expected values are bit patterns.
constexpr unsigned kMinusHalf = 0xBF000000u;  // -0.5f
constexpr unsigned kOne = 0x3F800000u;        // 1.0f

// Address U clamp, V mirror; mag anisotropic, min linear, mip linear; anisotropy 6; two mip
// levels; sRGB; bias -0.5.
S_DX9_GD_SAMPLER richSampler() {
    S_DX9_GD_SAMPLER s{};
    // One hex digit per axis, U lowest, then V, then W. Digit 1 is sent as 3 and digit 2 as 2; the
    // other tests show 0 sent as 1 and 3 as 4.
    s.addressing = 0x0021;
    s.filter = 0x0212;
    // The field is not the value sent: 3 here reaches the device as 6, while the 0 of an empty
    // description is sent as 1.
    s.anisotropy = 3;
    s.maxMipLevel = 2;
    s.srgb = 1;
    s.mipBias = -0.5f;
    return s;
}
// The nine calls in the order the device makes them, which matters because whole call lists are
// compared: bias (8) comes after anisotropy (10), and sRGB (11) last. Address W (3) is absent
// since this list is for a 2D texture being bound; the full resend after a reset does include it.
Calls richSamplerCalls(unsigned stage) {
    return {ss(stage, 1, 3),  ss(stage, 2, 2),          ss(stage, 5, 3),
            ss(stage, 6, 2),  ss(stage, 7, 2),          ss(stage, 9, 2),
            ss(stage, 10, 6), ss(stage, 8, kMinusHalf), ss(stage, 11, 1)};
}

// The device with wrappers made by hand on stand-in objects. Each wrapper keeps one reference of
// the test's own, so that dropping a binding never frees it.
class States : public DeviceTest {
protected:
    // Creates the Direct3D objects directly and stores them in the wrappers, so the bindings can
    // be tested without the wrappers' own loading code. The addRef calls take each count from 0 to
    // 1; the tests therefore read 1 as "not bound" and 2 as "bound once".
    void SetUp() override {
        DeviceTest::SetUp();
        const std::vector<std::uint8_t> vertexCode = z64test::codeBlob(false, 3, 0, {}, 2);
        const std::vector<std::uint8_t> pixelCode = z64test::codeBlob(true, 3, 0, {}, 2);
        ASSERT_EQ(
            d3d()->CreateVertexShader(reinterpret_cast<const d3d9::DWORD*>(vertexCode.data()),
                                      static_cast<d3d9::UINT>(vertexCode.size()), &m_vs.m_shader),
            d3d9::D3D_OK);
        ASSERT_EQ(
            d3d()->CreatePixelShader(reinterpret_cast<const d3d9::DWORD*>(pixelCode.data()),
                                     static_cast<d3d9::UINT>(pixelCode.size()), &m_ps.m_shader),
            d3d9::D3D_OK);
        ASSERT_EQ(d3d()->CreateIndexBuffer(64, 0, d3d9::D3DFMT_INDEX16, d3d9::D3DPOOL_MANAGED,
                                           &m_ib.m_buffer, nullptr),
                  d3d9::D3D_OK);
        // One element: three floats used as position, at offset 0 of stream 0, followed by the end
        // marker that Direct3D requires.
        const d3d9::D3DVERTEXELEMENT9 elements[] = {{0, 0, 2, 0, 0, 0}, d3d9::D3DDECL_END()};
        ASSERT_EQ(d3d()->CreateVertexDeclaration(elements, &m_decl.m_declaration), d3d9::D3D_OK);
        for (CDX9VertexStream& s : m_streams) {
            ASSERT_EQ(
                d3d()->CreateVertexBuffer(256, 0, 0, d3d9::D3DPOOL_MANAGED, &s.m_buffer, nullptr),
                d3d9::D3D_OK);
            s.addRef();
        }
        // Stream 2 is the software stream of the mixed-processing tests; streams 0 and 1 keep
        // their usage as constructed.
        m_streams[2].m_usage = STREAM_USAGE_SOFTWARE;
        m_vs.addRef();
        m_ps.addRef();
        m_ib.addRef();
        m_decl.addRef();
        // Many tests compare the whole log, so the calls made while creating these objects must
        // not be in it.
        clearLog();
    }

    // The order matters: the device may still have these wrappers bound, so it is released first
    // and the Direct3D objects afterwards. A result of 0 proves that the test held the last
    // reference to the device, so nothing leaked one.
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->release(), 0);
            device = nullptr;
        }
        // Takes the pointer by reference so that it can clear it after the release; one lambda
        // serves every interface type used here, and null pointers are skipped.
        auto drop = [](auto*& object) {
            if (object) object->Release();
            object = nullptr;
        };
        drop(m_vs.m_shader);
        drop(m_ps.m_shader);
        drop(m_ib.m_buffer);
        drop(m_decl.m_declaration);
        for (CDX9VertexStream& s : m_streams) drop(s.m_buffer);
        for (d3d9::IDirect3DBaseTexture9*& t : m_textures) drop(t);
        DeviceTest::TearDown();
    }

    // A texture record of the kind (0 2D, 2 volume) on a new managed Direct3D texture.
    S_DX9_GD_TEXTURE record(std::uint32_t kind, const S_DX9_GD_SAMPLER& sampler) {
        S_DX9_GD_TEXTURE r{};
        if (kind == TEXTURE_KIND_VOLUME) {
            d3d9::IDirect3DVolumeTexture9* t = nullptr;
            EXPECT_EQ(d3d()->CreateVolumeTexture(4, 4, 4, 1, 0, d3d9::D3DFMT_A8R8G8B8,
                                                 d3d9::D3DPOOL_MANAGED, &t, nullptr),
                      d3d9::D3D_OK);
            r.texture = t;
        } else {
            d3d9::IDirect3DTexture9* t = nullptr;
            EXPECT_EQ(d3d()->CreateTexture(4, 4, 1, 0, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_MANAGED,
                                           &t, nullptr),
                      d3d9::D3D_OK);
            r.texture = t;
        }
        m_textures.push_back(r.texture);
        r.sampler = sampler;
        r.width = r.height = 4;
        r.depth = 1;
        // The kind sits from bit 8 upwards, below the bit set at 11. A 2D record gives 0x801, a
        // volume record with kind 2 gives 0xA01.
        r.descriptor = static_cast<std::uint16_t>(1 | (kind << 8) | (1 << 11));
        return r;
    }

    // Resets the device the way present does when Direct3D reports a loss.
    void resetDevice() {
        d3d()->scriptLoss(0);
        device->present(nullptr);
        ASSERT_FALSE(device->isLost());
        ASSERT_EQ(calls("Reset").size(), 1u);
    }

    // The calls from the last one equal to first to the end of the log.
    Calls callsFromLast(const std::string& first) const {
        const Calls& all = log();
        for (std::size_t i = all.size(); i-- > 0;) {
            if (all[i] == first)
                return Calls(all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
        }
        return {};
    }

    // The wrappers are members of the fixture and not heap objects, so their counts must not reach
    // zero while a test runs. They also outlive the device, which TearDown releases first.
    CDX9HLVertexShader m_vs;
    CDX9HLPixelShader m_ps;
    CDX9IndexStream m_ib;
    CDX9VertexDeclaration m_decl;
    CDX9VertexStream m_streams[3];
    // Holds one owned reference for each texture made by record().
    std::vector<d3d9::IDirect3DBaseTexture9*> m_textures;
};

// One row of the setter table: set is run twice, and want lists the calls expected from the first
// run. The second run must log nothing.
struct SetterCase {
    const char* name;
    std::function<void(CDX9GraphicsDevice*)> set;
    Calls want;
};

// Outside a scene there is no target set: every rule sends. Cases run in order on one device.
TEST_F(States, SettersSendOnlyRealChangesAndNothingTheSecondTime) {
    // Each row builds on what the rows before it left in the cache. "alpha reference only" repeats
    // function 4 and changes 100 to 50, so just state 24 is sent; moved before "alpha test" it
    // would need state 25 as well. The two alpha blend rows both send state 27 with 1, because
    // each index has its own cached byte and index 3 does not see that index 1 already switched it
    // on. The last row follows 0x514400 and differs from it in all six hex digits, hence six
    // calls.
    const SetterCase cases[] = {
        {"cull", [](auto* d) { d->setCullMode(3); }, {rs(22, 3)}},
        {"fill", [](auto* d) { d->setFillMode(2); }, {rs(8, 2)}},
        {"shade", [](auto* d) { d->setShadeMode(1); }, {rs(9, 1)}},
        {"alpha test enable", [](auto* d) { d->setAlphaTestEnable(true); }, {rs(15, 1)}},
        {"alpha test", [](auto* d) { d->setAlphaTest(4, 100); }, {rs(25, 5), rs(24, 100)}},
        {"alpha reference only", [](auto* d) { d->setAlphaTest(4, 50); }, {rs(24, 50)}},
        {"stencil enable", [](auto* d) { d->setStencilEnable(true); }, {rs(52, 1)}},
        {"stencil function",
         [](auto* d) { d->setStencilFunc(2, 3, 0xFF); },
         {rs(56, 3), rs(57, 3), rs(58, 255)}},
        {"stencil operations",
         [](auto* d) { d->setStencilOps(1, 3, 5); },
         {rs(53, 2), rs(54, 4), rs(55, 6)}},
        {"stencil pass only", [](auto* d) { d->setStencilOps(1, 3, 2); }, {rs(55, 3)}},
        {"stencil write mask", [](auto* d) { d->setStencilWriteMask(0x0F); }, {rs(59, 15)}},
        {"scissor", [](auto* d) { d->setScissorTestEnable(true); }, {rs(174, 1)}},
        {"depth enable", [](auto* d) { setZEnableCached(d, true); }, {rs(7, 1)}},
        {"depth write", [](auto* d) { d->setZWriteEnable(false); }, {rs(14, 0)}},
        {"alpha blend index 1",
         [](auto* d) { setAlphaBlendEnableCached(d, 1, true); },
         {rs(27, 1)}},
        {"alpha blend index 3, own byte",
         [](auto* d) { setAlphaBlendEnableCached(d, 3, true); },
         {rs(27, 1)}},
        {"colour write, colour only",
         [](auto* d) { d->setColorWriteEnable(0, true, false); },
         {rs(168, 7)}},
        {"colour write of target 2",
         [](auto* d) { d->setColorWriteEnable(2, false, true); },
         {rs(191, 8)}},
        {"clip planes", [](auto* d) { d->setClipPlaneMask(0x100); }, {rs(152, 2)}},
        {"depth bias on", [](auto* d) { d->setDepthBiasMode(1); }, {rs(175, 0), rs(195, 0)}},
        {"blend destination only", [](auto* d) { d->setBlendMode(0x514400); }, {rs(20, 2)}},
        // MIN, SUBTRACT; SRCCOLOR, DESTCOLOR; SRCALPHASAT, INVDESTALPHA.
        {"every blend field",
         [](auto* d) { d->setBlendMode(0x9A6213); },
         {rs(171, 4), rs(19, 3), rs(20, 11), rs(209, 2), rs(207, 9), rs(208, 8)}},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearLog();
        c.set(device);
        EXPECT_EQ(log(), c.want);
        // Clearing between the two runs separates them: the first must send exactly the wanted
        // calls, the second has to be answered by the cache alone.
        clearLog();
        c.set(device);
        EXPECT_EQ(log(), Calls{});
    }
}

TEST_F(States, DefaultStatesGoThroughTheCache) {
    // The defaults are compared with the cache like any other setting, so on a new device just the
    // five that differ go out, and the second pass sends none. Depth function (23) goes to 4 here;
    // without this call it is 8, as the reset test shows.
    device->applyDefaultStates();
    // Blend word, fill, cull, shade, stencil, colour and depth write already hold the defaults.
    EXPECT_EQ(log(), (Calls{rs(27, 1), rs(25, 5), rs(24, 100), rs(7, 1), rs(23, 4)}));
    clearLog();
    device->applyDefaultStates();
    EXPECT_EQ(log(), Calls{});
}

TEST_F(States, ClipPlaneWordBecomesTheDirect3DMask) {
    // The rows follow one rule: digit k of the word, counted from 0 at the low end, with value n
    // contributes (n << k) >> 1, and the contributions are combined. So 0x100 (k = 2, n = 1) gives
    // 4 >> 1 = 2, 0x8000 (k = 3, n = 8) gives 64 >> 1 = 0x20, and 0x1 gives 0. The last row shows
    // that the top digit is ignored.
    const struct {
        std::uint32_t word;
        std::uint32_t mask;
    } cases[] = {
        {0, 0},           {0x1, 0},         {0x2, 0x1},       {0x8, 0x4},
        {0x10, 0x1},      {0x80, 0x8},      {0x100, 0x2},     {0x800, 0x10},
        {0x1000, 0x4},    {0x8000, 0x20},   {0x10000, 0x8},   {0x80000, 0x40},
        {0x100000, 0x10}, {0x800000, 0x80}, {0x111110, 0x1F}, {0x10000000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDX9GraphicsDevice::encodeClipPlanes(c.word), c.mask) << std::hex << c.word;
    }
}

TEST_F(States, TextureStagesSendOnlyWhatDiffers) {
    // a and b are different textures with equal descriptions, so switching between them must send
    // the texture alone.
    const S_DX9_GD_TEXTURE a = record(TEXTURE_KIND_2D, richSampler());
    const S_DX9_GD_TEXTURE b = record(TEXTURE_KIND_2D, richSampler());
    S_DX9_GD_TEXTURE bUnbiased = b;
    bUnbiased.sampler.mipBias = 0.0f;
    // spare is part of the description but belongs to no sampler state. It shows that a differing
    // description by itself leads to a SetTexture call, even with the same texture.
    S_DX9_GD_TEXTURE bSpare = bUnbiased;
    bSpare.sampler.spare = 7;

    // A first binding sends the texture and then the sampler states, since each field of this
    // description differs from that of an empty one.
    Calls want = {"SetTexture(2," + objectName(a.texture) + ")"};
    for (const std::string& c : richSamplerCalls(2)) want.push_back(c);
    const struct {
        const char* name;
        const S_DX9_GD_TEXTURE* record;
        Calls want;
    } cases[] = {
        {"first binding", &a, want},
        {"same texture and description", &a, {}},
        {"other texture, same description", &b, {"SetTexture(2," + objectName(b.texture) + ")"}},
        {"same texture, new bias",
         &bUnbiased,
         {"SetTexture(2," + objectName(b.texture) + ")", ss(2, 8, 0)}},
        {"a difference no state carries", &bSpare, {"SetTexture(2," + objectName(b.texture) + ")"}},
        {"unbound", nullptr, {"SetTexture(2,null)"}},
        {"unbound again", nullptr, {}},
        {"bound again: the description copy stayed",
         &bSpare,
         {"SetTexture(2," + objectName(b.texture) + ")"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLog();
        device->setTextureStage(2, c.record);
        EXPECT_EQ(log(), c.want);
    }
}

// The effect shaders' cached states: any value is sent once after the cache forgot it (also
// the all-ones texture factor), a repeat is not, and the 2D path's own stage set-up makes the
// cache forget what it changed.
TEST_F(States, EffectStatesAreSentOncePerChangeAndAfterTheTwoDimensionalPath) {
    const std::string tss = "SetTextureStageState(0,1,";
    const struct {
        const char* name;
        std::function<void()> step;
        Calls want;
        // False for a step whose own calls are of no interest; it is run just for its effect on
        // the cache.
        bool checked = true;
    } cases[] = {
        {"texture factor all ones",
         [&] { device->setRenderStateCached(60, 0xFFFFFFFFu); },
         {rs(60, 0xFFFFFFFFu)}},
        {"the same again", [&] { device->setRenderStateCached(60, 0xFFFFFFFFu); }, {}},
        {"a stage operation", [&] { device->setTextureStageStateCached(0, 1, 26); }, {tss + "26)"}},
        {"the same again", [&] { device->setTextureStageStateCached(0, 1, 26); }, {}},
        {"the 2D path sets stage 0 itself",
         [&] {
             // A complete 2D pass with one quad. The flush makes the quad really be drawn before
             // end2D, so the pass goes through its own set-up of stage 0. A failed ASSERT here
             // leaves the lambda, not the test.
             ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
             ASSERT_TRUE(device->begin2D());
             device->setImmediatePixelMode(1, nullptr);
             const float rect[4] = {0, 0, 8, 8}, uv[4] = {0, 0, 1, 1};
             device->addQuadRect(rect, uv, 0xFFFFFFFFu, 0.0f);
             device->flushPrimitives();
             device->end2D();
             device->endScene();
         },
         {},
         false},
        {"the operation is sent again",
         [&] { device->setTextureStageStateCached(0, 1, 26); },
         {tss + "26)"}},
        {"forgotten",
         [&] {
             // The value is the one already sent in the first row, so without forgetting it this
             // call would log nothing.
             device->forgetCachedStates();
             device->setRenderStateCached(60, 0xFFFFFFFFu);
         },
         {rs(60, 0xFFFFFFFFu)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLog();
        c.step();
        Calls got;
        // Keeps just the render states and texture stage states; rfind with position 0 is a
        // "starts with" test. Other calls a step may cause do not disturb the comparison.
        for (const std::string& line : log()) {
            if (line.rfind("SetRenderState", 0) == 0 || line.rfind("SetTextureStageState", 0) == 0)
                got.push_back(line);
        }
        if (c.checked) {
            EXPECT_EQ(got, c.want);
        }
    }
}

TEST_F(States, AddressWIsSentOnlyForVolumeTextures) {
    S_DX9_GD_SAMPLER sampler{};
    sampler.addressing = 0x0300;  // U and V wrap, W border
    const S_DX9_GD_TEXTURE flat = record(TEXTURE_KIND_2D, sampler);
    const S_DX9_GD_TEXTURE volume = record(TEXTURE_KIND_VOLUME, sampler);
    // Differs from the earlier word in the U digit. The addressing word is compared as a whole, so
    // this one change sends U, V and W again.
    sampler.addressing = 0x0301;
    const S_DX9_GD_TEXTURE volumeClamped = record(TEXTURE_KIND_VOLUME, sampler);
    // Stage 0 first takes a 2D texture: U and V go out, although their value 1 is what an empty
    // description gives too, and the border digit of W is held back. The volume texture on stage 1
    // sends all three, with W digit 3 becoming 4.
    device->setTextureStage(0, &flat);
    device->setTextureStage(1, &volume);
    device->setTextureStage(0, &volumeClamped);
    EXPECT_EQ(calls("SetSamplerState"),
              (Calls{ss(0, 1, 1), ss(0, 2, 1), ss(1, 1, 1), ss(1, 2, 1), ss(1, 3, 4), ss(0, 1, 3),
                     ss(0, 2, 1), ss(0, 3, 4)}));
}

TEST_F(States, WithoutSrgbSamplingTheStateIsAlwaysZero) {
    // richSampler asks for sRGB with 1, but with this switch on, state 11 is sent as 0.
    device->setNoSrgbSampling(true);
    const S_DX9_GD_TEXTURE t = record(TEXTURE_KIND_2D, richSampler());
    device->setTextureStage(0, &t);
    EXPECT_EQ(calls("SetSamplerState(0,11,"), Calls{ss(0, 11, 0)});
    resetDevice();
    // The log was not cleared, so the first 0 comes from the binding and the second from the
    // reset. The resend must apply the switch too and not fall back to the 1 in the description.
    EXPECT_EQ(calls("SetSamplerState(0,11,"), (Calls{ss(0, 11, 0), ss(0, 11, 0)}));
}

// The six setter calls give five log entries: the repeated vertex shader is the one the cache
// answers. Refused calls are logged as well, which is why the pixel shader appears twice.
TEST_F(States, ShaderBindingsHoldAReferenceAndARefusalLeavesNone) {
    const std::string vs = objectName(m_vs.m_shader);
    const std::string ps = objectName(m_ps.m_shader);
    EXPECT_EQ(device->setVertexShader(&m_vs), d3d9::D3D_OK);
    EXPECT_EQ(device->setVertexShader(&m_vs), d3d9::D3D_OK);
    EXPECT_EQ(m_vs.getRefCount(), 2);

    // After a refusal the cache must not claim that the shader is bound. Otherwise the retry would
    // be taken for a repeat and never reach the device, and a reference would be held for a
    // binding that does not exist.
    factory->script().failNext(d3d9::Op::SetShader);
    EXPECT_EQ(device->setPixelShader(&m_ps), d3d9::D3DERR_INVALIDCALL);
    EXPECT_EQ(m_ps.getRefCount(), 1);
    EXPECT_EQ(device->setPixelShader(&m_ps), d3d9::D3D_OK);  // nothing bound: sent again
    EXPECT_EQ(m_ps.getRefCount(), 2);

    // A refused change still lets the old shader go.
    factory->script().failNext(d3d9::Op::SetShader);
    EXPECT_EQ(device->setVertexShader(nullptr), d3d9::D3DERR_INVALIDCALL);
    EXPECT_EQ(m_vs.getRefCount(), 1);
    EXPECT_EQ(device->setPixelShader(nullptr), d3d9::D3D_OK);
    EXPECT_EQ(m_ps.getRefCount(), 1);
    EXPECT_EQ(log(), (Calls{"SetVertexShader(" + vs + ")", "SetPixelShader(" + ps + ")",
                            "SetPixelShader(" + ps + ")", "SetVertexShader(null)",
                            "SetPixelShader(null)"}));
}

// Setting the same object twice takes one reference, and unbinding gives it back. Unbinding the
// index stream is sent as "SetIndices(null)", whereas unbinding a vertex stream only clears the
// slot: the log has no SetStreamSource with null.
TEST_F(States, StreamBindingsSendOnChangeAndHoldOneReference) {
    const std::string ib = objectName(m_ib.m_buffer);
    const std::string decl = objectName(m_decl.m_declaration);
    const std::string vb = objectName(m_streams[0].m_buffer);
    device->setIndexStream(&m_ib);
    device->setIndexStream(&m_ib);
    EXPECT_EQ(m_ib.getRefCount(), 2);
    device->setIndexStream(nullptr);
    EXPECT_EQ(m_ib.getRefCount(), 1);
    device->setVertexDeclaration(&m_decl);
    device->setVertexDeclaration(&m_decl);
    EXPECT_EQ(m_decl.getRefCount(), 2);

    // The setter takes stride before offset, but Direct3D takes offset before stride: 32, 16 here
    // is logged as ",16,32". The stride is also stored in the stream itself.
    device->setVertexStream(1, &m_streams[0], 32, 16);
    device->setVertexStream(1, &m_streams[0], 32, 16);
    EXPECT_EQ(m_streams[0].m_stride, 32);
    device->setVertexStream(1, &m_streams[0], 24, 0);  // the same stream, rebound
    EXPECT_EQ(m_streams[0].m_stride, 24);
    EXPECT_EQ(m_streams[0].getRefCount(), 2);
    device->setVertexStream(1, nullptr, 0, 0);
    EXPECT_EQ(m_streams[0].getRefCount(), 1);
    EXPECT_EQ(
        log(),
        (Calls{"SetIndices(" + ib + ")", "SetIndices(null)", "SetVertexDeclaration(" + decl + ")",
               "SetStreamSource(1," + vb + ",16,32)", "SetStreamSource(1," + vb + ",0,24)"}));

    // Only a device made for mixed processing switches.
    m_decl.m_softwareMask = 1u << 2;
    device->setVertexStream(2, &m_streams[2], 28, 0);
    device->updateSoftwareProcessing();
    EXPECT_EQ(calls("SetSoftwareVertexProcessing"), Calls{});
}

// A stream whose last release is only counted.
class CountingStream : public CDX9VertexStream {
public:
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

// Guards the order inside setVertexStream: the new reference has to be taken before the old one is
// dropped. Here both are the same object with a count of 1, so the right order goes 1, 2, 1, while
// the reverse would reach 0 and end the stream's life just as it is bound again.
TEST_F(States, RebindingAStreamHeldOnlyByItsSlotKeepsIt) {
    CountingStream stream;
    stream.m_buffer = m_streams[0].m_buffer;
    stream.addRef();
    device->setVertexStream(3, &stream, 28, 0);
    stream.release();  // the slot holds the only reference now
    // The new offset makes this a real change; with equal values the call would be a repeat and
    // the reference handling would not be exercised.
    device->setVertexStream(3, &stream, 28, 56);
    EXPECT_EQ(stream.finalReleases, 0);
    EXPECT_EQ(stream.getRefCount(), 1);
    device->setVertexStream(3, nullptr, 0, 0);
    EXPECT_EQ(stream.finalReleases, 1);
    // The buffer is borrowed from m_streams[0], whose reference TearDown releases, so this wrapper
    // must not keep it.
    stream.m_buffer = nullptr;
}

class MixedStates : public States {
protected:
    void configure(S_DX9_GD_CREATE_PARAM& p, d3d9::Script&) override {
        p.behaviorFlags = d3d9::D3DCREATE_MIXED_VERTEXPROCESSING;
    }
};

// Software processing is on when a slot named in the declaration's mask holds a software stream.
// With mask bit 2, the stream in slot 0 changes nothing, in slot 2 it gives 1, the repeated update
// is silent, and the hardware stream in slot 2 gives 0. Four updates thus make two calls.
TEST_F(MixedStates, SoftwareProcessingFollowsTheDeclarationAndTheSoftwareStreams) {
    m_decl.m_softwareMask = 1u << 2;
    device->setVertexDeclaration(&m_decl);
    device->setVertexStream(0, &m_streams[2], 28, 0);  // a software stream outside the mask
    device->updateSoftwareProcessing();
    device->setVertexStream(2, &m_streams[2], 28, 0);
    device->updateSoftwareProcessing();
    device->updateSoftwareProcessing();
    device->setVertexStream(2, &m_streams[1], 28, 0);  // a hardware stream takes the slot
    device->updateSoftwareProcessing();
    EXPECT_EQ(calls("SetSoftwareVertexProcessing"),
              (Calls{"SetSoftwareVertexProcessing(1)", "SetSoftwareVertexProcessing(0)"}));
}

// The drop clears the cache and the references without telling Direct3D, so afterwards the device
// may still hold buffers the cache no longer knows. What keeps this correct is that the next
// binding, even of the same stream with equal stride and offset, is sent again.
TEST_F(MixedStates, DroppingIndexAndStream0ForgetsThemWithoutADeviceCall) {
    const std::string ib = objectName(m_ib.m_buffer);
    const std::string vb0 = objectName(m_streams[2].m_buffer);
    m_decl.m_softwareMask = 1u << 0;
    device->setVertexDeclaration(&m_decl);
    device->setIndexStream(&m_ib);
    device->setVertexStream(0, &m_streams[2], 28, 8);  // a software stream
    device->setVertexStream(1, &m_streams[1], 12, 4);
    device->updateSoftwareProcessing();
    ASSERT_EQ(calls("SetSoftwareVertexProcessing"), Calls{"SetSoftwareVertexProcessing(1)"});
    clearLog();

    device->dropIndexAndStream0Bindings();
    EXPECT_EQ(log(), Calls{});
    EXPECT_EQ(device->getCachedIndexStream(), nullptr);
    EXPECT_EQ(device->getCachedVertexStream(0), nullptr);
    EXPECT_EQ(device->getCachedStreamStride(0), 0u);
    EXPECT_EQ(device->getCachedStreamOffset(0), 0u);
    EXPECT_EQ(m_ib.getRefCount(), 1);
    EXPECT_EQ(m_streams[2].getRefCount(), 1);
    // Stream 1 and the declaration stay bound.
    EXPECT_EQ(device->getCachedVertexStream(1), &m_streams[1]);
    EXPECT_EQ(device->getCachedStreamStride(1), 12u);
    EXPECT_EQ(device->getCachedVertexDeclaration(), &m_decl);
    EXPECT_EQ(m_streams[1].getRefCount(), 2);

    // Stream 0's software bit is gone, and the same bindings are sent again.
    device->updateSoftwareProcessing();
    device->setIndexStream(&m_ib);
    device->setVertexStream(0, &m_streams[2], 28, 8);
    device->setVertexStream(1, &m_streams[1], 12, 4);
    // Stream 1 was set again with its old values and is missing here, since its slot was left
    // alone. The first call appears because dropping slot 0 removed the one slot that asked for
    // software processing.
    EXPECT_EQ(log(), (Calls{"SetSoftwareVertexProcessing(0)", "SetIndices(" + ib + ")",
                            "SetStreamSource(0," + vb0 + ",8,28)"}));
    // The first drop takes both counts from 2 to 1. The second must find the slots empty: another
    // release would take away the fixture's own references.
    device->dropIndexAndStream0Bindings();
    device->dropIndexAndStream0Bindings();  // nothing bound: nothing to release
    EXPECT_EQ(m_ib.getRefCount(), 1);
    EXPECT_EQ(m_streams[2].getRefCount(), 1);
}

// Mixed processing with fewer hardware blend matrices than 4: a reset resends the last value.
class MixedFewMatricesStates : public States {
protected:
    void configure(S_DX9_GD_CREATE_PARAM& p, d3d9::Script& script) override {
        p.behaviorFlags = d3d9::D3DCREATE_MIXED_VERTEXPROCESSING;
        script.caps.MaxVertexBlendMatrices = 2;
    }
};

TEST_F(MixedFewMatricesStates, ResetResendsSoftwareProcessing) {
    ASSERT_EQ(device->getBlendMatrixLimit(), 2u);
    m_decl.m_softwareMask = 1u << 2;
    device->setVertexDeclaration(&m_decl);
    device->setVertexStream(2, &m_streams[2], 28, 0);
    device->updateSoftwareProcessing();
    // Removes the call made by the update above, so the one expected below can come only from the
    // reset.
    clearLog();
    resetDevice();
    EXPECT_EQ(calls("SetSoftwareVertexProcessing"), Calls{"SetSoftwareVertexProcessing(1)"});
}

TEST_F(States, UnbindAllRefusesInsideASceneAndDropsEverythingOutside) {
    const S_DX9_GD_TEXTURE t = record(TEXTURE_KIND_2D, richSampler());
    // Used twice, so that the refused case inside the scene and the accepted one outside both
    // start with everything bound.
    auto bindAll = [&] {
        device->setVertexShader(&m_vs);
        device->setPixelShader(&m_ps);
        device->setIndexStream(&m_ib);
        device->setVertexDeclaration(&m_decl);
        device->setVertexStream(4, &m_streams[2], 28, 8);
        device->setTextureStage(3, &t);
    };
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    bindAll();
    clearLog();
    // The refusal is complete: no device call is made and no reference is dropped, so drawing in
    // the scene can go on with the same bindings.
    EXPECT_FALSE(device->unbindAll());
    EXPECT_EQ(log(), Calls{});
    EXPECT_EQ(m_vs.getRefCount(), 2);
    EXPECT_EQ(m_streams[2].getRefCount(), 2);
    device->endScene();

    bindAll();
    clearLog();
    EXPECT_TRUE(device->unbindAll());
    // Shaders and textures are set to null on the device. The index stream, the declaration and
    // the vertex stream are only forgotten and released, as the counts below confirm.
    EXPECT_EQ(log(),
              (Calls{"SetPixelShader(null)", "SetVertexShader(null)", "SetTexture(3,null)"}));
    for (const CResource* r :
         {static_cast<const CResource*>(&m_vs), static_cast<const CResource*>(&m_ps),
          static_cast<const CResource*>(&m_ib), static_cast<const CResource*>(&m_decl),
          static_cast<const CResource*>(&m_streams[2])}) {
        EXPECT_EQ(r->getRefCount(), 1);
    }
    clearLog();
    EXPECT_TRUE(device->unbindAll());
    EXPECT_EQ(log(), Calls{});
    // The slot forgot its stride and offset: the same values bind again.
    device->setVertexStream(4, &m_streams[2], 28, 8);
    EXPECT_EQ(calls("SetStreamSource").size(), 1u);
}

// The calls of one stage in a full resend.
Calls stageResend(unsigned stage, const std::string& texture, const Calls& samplerValues) {
    Calls out = {"SetTexture(" + std::to_string(stage) + "," + texture + ")"};
    for (const std::string& c : samplerValues) out.push_back(c);
    return out;
}

// Most values set here differ from those of a new device, so a state that the reset lost or
// replaced by its default shows up. The expected list also fixes the order of the whole resend.
TEST_F(States, ResetSendsEveryCachedStateAndBindingAgain) {
    device->setCullMode(3);
    device->setFillMode(2);
    device->setShadeMode(1);
    device->setScissorTestEnable(true);
    device->setStencilFunc(2, 3, 0xF0);
    device->setStencilOps(1, 3, 5);
    device->setStencilWriteMask(0xAA);
    device->setStencilEnable(true);
    device->setAlphaTest(4, 100);
    device->setAlphaTestEnable(true);
    setZEnableCached(device, true);
    setAlphaBlendEnableCached(device, 0, true);
    device->setBlendMode(0x9A6213);
    device->setZWriteEnable(false);
    device->setColorWriteEnable(1, true, false);
    device->setDepthBiasMode(1);
    device->setClipPlaneMask(0x100);
    device->setVertexDeclaration(&m_decl);
    device->setIndexStream(&m_ib);
    device->setVertexStream(0, &m_streams[0], 28, 0);
    device->setVertexStream(5, &m_streams[1], 12, 48);
    device->setVertexShader(&m_vs);
    device->setPixelShader(&m_ps);
    const S_DX9_GD_TEXTURE t = record(TEXTURE_KIND_2D, richSampler());
    device->setTextureStage(1, &t);
    clearLog();

    resetDevice();

    // The resend opens with states 161 and 194, then the vertex input. Just the two filled stream
    // slots, 0 and 5, are sent; the empty ones cause no call.
    Calls want = {rs(161, 1),
                  rs(194, 0),
                  "SetVertexDeclaration(" + objectName(m_decl.m_declaration) + ")",
                  "SetIndices(" + objectName(m_ib.m_buffer) + ")",
                  "SetStreamSource(0," + objectName(m_streams[0].m_buffer) + ",0,28)",
                  "SetStreamSource(5," + objectName(m_streams[1].m_buffer) + ",48,12)"};
    // All 16 stages are sent, empty ones with a null texture and the values of an empty
    // description: address 1, mag and min filter 1, mip filter 0, anisotropy 1. Unlike an ordinary
    // binding, a resend includes address W (3) for a 2D texture too and ends with the border
    // colour (4).
    for (unsigned stage = 0; stage < 16; ++stage) {
        Calls c =
            stage == 1
                ? stageResend(
                      1, objectName(t.texture),
                      {ss(1, 1, 3), ss(1, 2, 2), ss(1, 3, 1), ss(1, 5, 3), ss(1, 6, 2), ss(1, 7, 2),
                       ss(1, 9, 2), ss(1, 10, 6), ss(1, 8, kMinusHalf), ss(1, 11, 1), ss(1, 4, 0)})
                : stageResend(stage, "null",
                              {ss(stage, 1, 1), ss(stage, 2, 1), ss(stage, 3, 1), ss(stage, 5, 1),
                               ss(stage, 6, 1), ss(stage, 7, 0), ss(stage, 9, 0), ss(stage, 10, 1),
                               ss(stage, 8, 0), ss(stage, 11, 0), ss(stage, 4, 0)});
        want.insert(want.end(), c.begin(), c.end());
    }
    // Shaders first, then the states in the device's fixed order. Target 1 was limited to colour,
    // so state 190 is 7, while target 0 keeps its 15 in state 168. Depth function 23 was not set
    // by this test and is resent as 8.
    const Calls rest = {
        "SetVertexShader(" + objectName(m_vs.m_shader) + ")",
        "SetPixelShader(" + objectName(m_ps.m_shader) + ")",
        rs(22, 3),
        rs(8, 2),
        rs(9, 1),
        rs(174, 1),
        rs(56, 3),
        rs(57, 3),
        rs(58, 0xF0),
        rs(53, 2),
        rs(54, 4),
        rs(55, 6),
        rs(59, 0xAA),
        rs(52, 1),
        rs(25, 5),
        rs(24, 100),
        rs(15, 1),
        rs(23, 8),
        rs(7, 1),
        rs(27, 1),
        rs(171, 4),
        rs(19, 3),
        rs(20, 11),
        rs(209, 2),
        rs(207, 9),
        rs(208, 8),
        rs(14, 0),
        rs(168, 15),
        rs(190, 7),
        rs(191, 0),
        rs(192, 0),
        rs(175, 0),
        rs(195, 0),
        rs(152, 2),
        "SetClipPlane(0,0,0,0,0)",
        "SetClipPlane(1,0,0,0,0)",
        "SetClipPlane(2,0,0,0,0)",
        "SetClipPlane(3,0,0,0,0)",
        "SetClipPlane(4,0,0,0,0)",
        "SetClipPlane(5,0,0,0,0)",
        rs(154, kOne),
        rs(156, 0),
    };
    want.insert(want.end(), rest.begin(), rest.end());
    // The log also holds what came before the resend, such as the Reset itself, so the comparison
    // starts at the last call for state 161, the first of the resend.
    EXPECT_EQ(callsFromLast(rs(161, 1)), want);

    // The cache is unchanged: setting the same values again sends nothing.
    clearLog();
    device->setBlendMode(0x9A6213);
    device->setVertexStream(5, &m_streams[1], 12, 48);
    device->setTextureStage(1, &t);
    setZEnableCached(device, true);
    EXPECT_EQ(log(), Calls{});
}

TEST_F(States, AfterResetAStageTakesTheNewTextureOfItsRecord) {
    // The stage remembers the record's address and not just the texture: the reset reads the
    // texture from the record again. A record must therefore stay alive and in place for as long
    // as it is bound.
    S_DX9_GD_TEXTURE rendered = record(TEXTURE_KIND_2D, S_DX9_GD_SAMPLER{});
    device->setTextureStage(6, &rendered);
    // A render texture's record gets a new Direct3D object when the device is rebuilt.
    rendered.texture = record(TEXTURE_KIND_2D, S_DX9_GD_SAMPLER{}).texture;
    clearLog();
    resetDevice();
    EXPECT_EQ(calls("SetTexture(6,"), Calls{"SetTexture(6," + objectName(rendered.texture) + ")"});
    clearLog();
    // The resend also updated the cached texture. If the old pointer had stayed there, this call
    // would send the new texture a second time.
    device->setTextureStage(6, &rendered);
    EXPECT_EQ(log(), Calls{});
}

// Neither independent colour-write masks nor separate alpha blending.
class PlainCapsStates : public States {
protected:
    void configure(S_DX9_GD_CREATE_PARAM&, d3d9::Script& script) override {
        // Both abilities are bits of this one capability word, so zero turns them off together.
        script.caps.PrimitiveMiscCaps = 0;
    }
};

TEST_F(PlainCapsStates, AlphaBlendFieldsAreKeptButNeverSent) {
    // From the lowest digit up, the word holds colour operation, alpha operation, colour source,
    // alpha source, colour destination and alpha destination. Just the highest digit differs from
    // the default word, so nothing is due on a device without separate alpha blending.
    device->setBlendMode(0x654400);  // alpha destination only
    device->setBlendMode(0x654400);
    EXPECT_EQ(calls("SetRenderState"), Calls{});
    device->setBlendMode(0x666633);  // every field
    // In 0x666633 the colour operation digit 3 is sent as 4, and the source and destination digits
    // 6 are each sent as 9. The three alpha digits changed as well but produce no call.
    EXPECT_EQ(calls("SetRenderState"), (Calls{rs(171, 4), rs(19, 9), rs(20, 9)}));
    clearLog();
    resetDevice();
    const Calls blend = {rs(171, 4), rs(19, 9), rs(20, 9)};
    Calls sent;
    for (const std::string& c : calls("SetRenderState(")) {
        // The comma after the number is needed: without it, the text for state 20 would also match
        // 207, 208 and 209.
        for (unsigned state : {171u, 19u, 20u, 207u, 208u, 209u}) {
            if (c.rfind("SetRenderState(" + std::to_string(state) + ",", 0) == 0) sent.push_back(c);
        }
    }
    EXPECT_EQ(sent, blend);
}

// Without independent masks, each target's change goes to state 168, yet each target is still
// compared with its own cached bytes. Target 1 sends 15, target 3 sends 8, and the last call
// matches what target 0 already holds, so it sends nothing and 168 stays at 8.
TEST_F(PlainCapsStates, EveryTargetWritesTheFirstColourWriteState) {
    device->setColorWriteEnable(1, true, true);
    device->setColorWriteEnable(3, false, true);
    device->setColorWriteEnable(0, true, true);  // target 0's own bytes are unchanged
    EXPECT_EQ(log(), (Calls{rs(168, 15), rs(168, 8)}));
}

// ---- With render-target sets -----------------------------------------------------------------

TEST_F(States, DepthStatesWaitForASetWithADepthSurface) {
    CDX9Surface* back = device->getBackBuffer(0);
    CDX9Surface* depth = device->getDefaultDepthSurface();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->applyRenderTargets();
    clearLog();

    // Pushing a set changes no render state until applyRenderTargets runs. This set has no depth
    // surface, so depth writing is turned off on the device while the cache keeps the requested
    // value.
    ASSERT_TRUE(device->pushColorTarget(&back, 1, false, 0, 0));
    device->applyRenderTargets();
    EXPECT_EQ(calls("SetRenderState"), Calls{rs(14, 0)});  // forced off; enable already off
    clearLog();
    // With no depth surface in the current set, both setters only store the request. It is sent
    // when a set with a depth surface is applied.
    setZEnableCached(device, true);
    device->setZWriteEnable(true);
    EXPECT_EQ(log(), Calls{});

    ASSERT_TRUE(device->pushRenderTargets(&back, depth, 1, false, 0, 0, 1.0f, 0));
    device->applyRenderTargets();
    EXPECT_EQ(calls("SetRenderState"), (Calls{rs(7, 1), rs(14, 1)}));
    clearLog();
    // Back on the set without depth, both states are forced to 0 again. The request for 1 remains
    // in the cache.
    device->popRenderTargets();
    device->applyRenderTargets();
    EXPECT_EQ(calls("SetRenderState"), (Calls{rs(7, 0), rs(14, 0)}));
    device->popRenderTargets();
    device->endScene();
}

TEST_F(States, ColourWriteWaitsForASetWithColourTargets) {
    CDX9Surface* depth = device->getDefaultDepthSurface();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    device->applyRenderTargets();
    clearLog();

    // The colour-write counterpart: a set with depth alone forces the mask to 0.
    ASSERT_TRUE(device->pushDepthTarget(depth, false, 0, 1.0f, 0));
    device->applyRenderTargets();
    EXPECT_EQ(calls("SetRenderState"), Calls{rs(168, 0)});
    clearLog();
    // Stored but not sent. Once the pop brings colour targets back, the mask goes out as 7, the
    // value requested meanwhile, and not as the 15 from before the push.
    device->setColorWriteEnable(0, true, false);
    EXPECT_EQ(log(), Calls{});
    device->popRenderTargets();
    device->applyRenderTargets();
    EXPECT_EQ(calls("SetRenderState"), Calls{rs(168, 7)});
    device->endScene();
}

// A queued quad must be drawn with the states that were set when it was added. Changing the fill
// mode therefore draws the batch before the new value is sent; otherwise the quad would be drawn
// with the later fill mode. The cull mode is sent at once and leaves the batch waiting.
TEST_F(States, ARealChangeDrawsThePendingBatchFirst) {
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    ASSERT_TRUE(device->begin2D());
    const float rect[4] = {0, 0, 8, 8};
    const float uv[4] = {0, 0, 1, 1};
    ASSERT_TRUE(device->addQuadRect(rect, uv, 0xFFFFFFFFu, 0.0f));
    clearLog();
    device->setCullMode(3);  // no flush
    // A repeat has to be recognised before the batch is touched, or redundant calls would split
    // batches for no gain.
    device->setFillMode(3);  // unchanged
    EXPECT_EQ(calls("DrawIndexedPrimitive"), Calls{});
    device->setFillMode(2);
    // Draws are reduced to their name; of the states only cull and fill are kept.
    Calls relevant;
    // Drawing the batch may set states of its own, so the log is reduced to the calls whose order
    // is being checked.
    for (const std::string& c : log()) {
        if (c.rfind("DrawIndexedPrimitive", 0) == 0) relevant.push_back("DrawIndexedPrimitive");
        if (c.rfind(rs(8, 2), 0) == 0 || c.rfind(rs(22, 3), 0) == 0) relevant.push_back(c);
    }
    EXPECT_EQ(relevant, (Calls{rs(22, 3), "DrawIndexedPrimitive", rs(8, 2)}));
    device->end2D();
    device->endScene();
}

}  // namespace
}  // namespace mgfx
