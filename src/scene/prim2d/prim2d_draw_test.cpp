// Drawing 2D primitives: uploads, device states, shadow and outline draws, the shader choice
// and what the shaders are given, read from the device's call log and the shaders' own log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_test_support.h"

namespace vantor {
namespace {

using prim2d_test::Prim2DLogShader;
using prim2d_test::Prim2DTest;
using DrawLines = std::vector<std::string>;

// An edit reaches the device only through a draw that is both visible and finds the vertices
// marked, so each stage here changes one condition and compares the CPU state with the device
// copy.
TEST_F(Prim2DTest, UploadsOnlyDirtyVerticesOfVisiblePrimitives) {
    makeRoleShaders();
    VNPrimSprite2D other;  // takes vertices 0..3
    VNPrimSprite2D sprite;
    // The start vertex in the expected draw call and the byte offset read back below both assume
    // this region begins at vertex 4, so the test stops here if it does not.
    ASSERT_EQ(sprite.region()->firstVertex(), 4u);
    sprite.setRect(1.5f, 2.0f, 0.25f, 3.0f, 4.0f);
    sprite.setUV(0.0f, 0.5f, 1.0f, 0.75f);
    sprite.setVertexColor(0x04030201u);

    // Hidden: nothing is drawn or uploaded, and the vertices stay dirty.
    sprite.visible = false;
    clearAll();
    sprite.draw(device);
    EXPECT_EQ(drawCount(), 0u);
    EXPECT_TRUE(shaderLog.empty());
    EXPECT_TRUE(sprite.isDirty());
    EXPECT_EQ(deviceVerticesOf(sprite)[0].color, 0u);

    // Visible: one upload, the 28-byte vertices land at the region's place.
    sprite.visible = true;
    sprite.draw(device);
    EXPECT_FALSE(sprite.isDirty());
    // The device's own numbering is one above the primitive enum: the strip is 4 in the enum and 5
    // in the call. The 4 is the region's first vertex, and four strip vertices make 2 triangles.
    EXPECT_EQ(calls("DrawPrimitive("), (DrawLines{"DrawPrimitive(5,4,2)"}));
    std::vector<std::uint8_t> bytes(28);
    {
        void* data = getPrim2DVertexPool()->buffer()->lock(0);
        ASSERT_NE(data, nullptr);
        // Skips the four vertices of the other sprite, then three of this one: byte 7 * 28 = 196
        // starts the bottom-right corner. Its position is (1.5 + 3, 2 + 4, 0.25) and its texture
        // coordinates are (1, 0.75).
        std::memcpy(bytes.data(), static_cast<const std::uint8_t*>(data) + 4 * 28 + 3 * 28, 28);
        getPrim2DVertexPool()->buffer()->unlock();
    }
    float f[4];
    // A vertex is 16 bytes of position, 4 of colour and 8 of texture coordinates, hence the
    // offsets 16 and 20 used below.
    std::memcpy(f, bytes.data(), 16);
    EXPECT_EQ(f[0], 4.5f);
    EXPECT_EQ(f[1], 6.0f);
    EXPECT_EQ(f[2], 0.25f);
    EXPECT_EQ(f[3], 1.0f);
    EXPECT_EQ(bytes[16], 0x01);  // red first
    EXPECT_EQ(bytes[19], 0x04);  // alpha last
    float uv[2];
    std::memcpy(uv, bytes.data() + 20, 8);
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_EQ(uv[1], 0.75f);

    // A change that does not mark the vertices is not uploaded; one that does is, once.
    sprite.setVertexColorAt(0, 0xAABBCCDDu);
    // The single-vertex colour setter changes the CPU copy without marking it, so this draw still
    // shows the old colour. An owner that edits this way must call markDirty or make another edit
    // that marks.
    sprite.draw(device);
    EXPECT_EQ(deviceVerticesOf(sprite)[0].color, 0x04030201u);
    sprite.setVertexAlphaAt(1, 0x7F);
    sprite.draw(device);
    // An upload covers the whole region, so the unmarked colour of vertex 0 arrives together with
    // the alpha change of vertex 1. There only the top byte changes: 0x04030201 becomes
    // 0x7F030201.
    EXPECT_EQ(deviceVerticesOf(sprite)[0].color, 0xAABBCCDDu);
    EXPECT_EQ(deviceVerticesOf(sprite)[1].color, 0x7F030201u);
    EXPECT_EQ(deviceVerticesOf(other)[0].color, 0u);  // never drawn, never uploaded
    EXPECT_EQ(drawCount(), 3u);
}

TEST_F(Prim2DTest, AFailedUploadSkipsTheFrameAndTheNextDrawTriesAgain) {
    z64test::InstantSleep noSleep;
    makeRoleShaders();
    VNPrimSprite2D sprite;
    sprite.setRect(0, 0, 0, 8, 8);
    // The count is large enough to outlast every lock the next draw attempts. What is left over is
    // dropped by the later call with a count of 0.
    script().failNext(d3d9::Op::Lock, d3d9::D3DERR_INVALIDCALL, 100);
    clearAll();
    sprite.draw(device);
    EXPECT_EQ(drawCount(), 0u);
    // The upload comes before the shader begins, so a failed one leaves no begun shader or pass to
    // close. The dirty flag survives, and that is what makes the next draw try again.
    EXPECT_TRUE(shaderLog.empty());
    EXPECT_TRUE(sprite.isDirty());
    script().failNext(d3d9::Op::Lock, d3d9::D3D_OK, 0);  // the device locks again
    sprite.draw(device);
    EXPECT_EQ(drawCount(), 1u);
    EXPECT_FALSE(sprite.isDirty());
    EXPECT_EQ(deviceVerticesOf(sprite)[3].x, 8.0f);
}

TEST_F(Prim2DTest, ARegionMovedByAFailedCompactionIsUploadedBeforeItsNextDraw) {
    z64test::InstantSleep noSleep;
    makeRoleShaders();
    // Held by pointer so that it can be destroyed in the middle of the test, while the sprite
    // placed behind it lives on. 10000 quads at 6 vertices each push the sprite to vertex 60,000.
    auto* big = new VNPrimQuads2D(10000, nullptr);  // vertices 0 .. 59,999
    VNPrimSprite2D sprite;                          // 60,000 .. 60,003
    sprite.setRect(5, 6, 0, 1, 1);
    sprite.draw(device);
    ASSERT_FALSE(sprite.isDirty());
    delete big;
    // The next region fits only after a compaction, whose uploads all fail.
    script().failNext(d3d9::Op::Lock, d3d9::D3DERR_INVALIDCALL, 100);
    VNPrimQuads2D after(7000, nullptr);
    ASSERT_EQ(after.getCapacity(), 42000u);
    // The region object stays the same while its place changes from 60,000 to 0, so a first vertex
    // must be read again for each draw and never kept by an owner.
    EXPECT_EQ(sprite.region()->firstVertex(), 0u);
    // This mark sits on the region, apart from the primitive's dirty flag. The sprite was clean
    // and nobody edited it, yet the device does not hold its vertices at the new place, so a draw
    // has to heed both.
    EXPECT_TRUE(sprite.region()->uploadPending());

    clearAll();
    sprite.draw(device);  // still failing: no stale vertices are drawn
    EXPECT_EQ(drawCount(), 0u);
    script().failNext(d3d9::Op::Lock, d3d9::D3D_OK, 0);  // the device locks again
    sprite.draw(device);
    EXPECT_EQ(calls("DrawPrimitive("), (DrawLines{"DrawPrimitive(5,0,2)"}));
    EXPECT_EQ(deviceVertices(0, 1)[0].x, 5.0f);
    EXPECT_FALSE(sprite.region()->uploadPending());
}

TEST_F(Prim2DTest, BlendWordCullModeDeclarationAndStreamAreSetOnlyOnChange) {
    makeRoleShaders();
    VNPrimSprite2D a;
    VNPrimSprite2D b;
    a.setRect(0, 0, 0, 1, 1);
    b.setRect(0, 0, 0, 1, 1);
    // Neither this word nor cull mode 2 is the default, so the first draw has to set both, and the
    // silence of the later draws shows that unchanged states are skipped.
    a.setBlendMode(0x114400u);
    b.setBlendMode(0x114400u);
    a.setCullMode(2);
    b.setCullMode(2);
    clearAll();
    a.draw(device);
    // Render state 22 is Direct3D's cull mode. It is set once in this draw, so taking one off the
    // total leaves the calls made for the blend word.
    const std::size_t blendStates = calls("SetRenderState(").size() - 1;  // less the cull one
    EXPECT_GT(blendStates, 0u);
    EXPECT_EQ(device->getCachedBlend(), 0x114400u);
    EXPECT_EQ(calls("SetRenderState(22,"), (DrawLines{"SetRenderState(22,2)"}));
    clearLog();
    a.draw(device);
    b.draw(device);
    EXPECT_TRUE(calls("SetRenderState(").empty());
    EXPECT_TRUE(calls("SetVertexDeclaration(").empty());
    EXPECT_TRUE(calls("SetStreamSource(").empty());
    // Both sprites live in the same pool buffer and differ only in their start vertex, 0 and 4.
    // That is why the stream need not be set again between them.
    EXPECT_EQ(calls("DrawPrimitive("), (DrawLines{"DrawPrimitive(5,0,2)", "DrawPrimitive(5,4,2)"}));
    b.setCullMode(1);
    b.draw(device);
    EXPECT_EQ(calls("SetRenderState(22,"), (DrawLines{"SetRenderState(22,1)"}));
}

TEST_F(Prim2DTest, DropShadowIsOneTintedDrawOffsetByThree) {
    makeRoleShaders();
    VNPrimSprite2D sprite;
    sprite.setRect(0, 0, 0, 4, 4);
    sprite.worldMatrix[12] = 10.0f;
    sprite.worldMatrix[13] = 20.0f;
    sprite.setMaterialColor(0xFF00FFFFu);
    sprite.dropShadow = true;
    clearAll();
    sprite.draw(device);
    EXPECT_EQ(drawCount(), 2u);
    // A commit line gives the material colour (c), the mask flag (m), the ignore-vertex-colour
    // flag (i) and the x, y translation (t). The shadow goes first so that the sprite covers it:
    // material (1, 1, 0, 1) times tint (0, 0, 0, 0.5) is (0, 0, 0, 0.5), and (10, 20) moves by 3
    // to (13, 23).
    EXPECT_EQ(shaderSteps("commit"), (DrawLines{"C:commit c=0,0,0,0.5 m=0 i=0 t=13,23",
                                                "C:commit c=1,1,0,1 m=0 i=0 t=10,20"}));
    // The tint and the offset apply to the shadow draw alone. If they stayed in the primitive, the
    // shadow would drift and the colour would stay black from frame to frame.
    EXPECT_EQ(sprite.getMaterialColor(), 0xFF00FFFFu);
    EXPECT_EQ(sprite.worldMatrix[12], 10.0f);
    EXPECT_EQ(sprite.worldMatrix[13], 20.0f);
}

TEST_F(Prim2DTest, BoldOutlineDraws) {
    makeRoleShaders();
    struct Case {
        float size;
        std::uint32_t boldColor;
        std::size_t extraDraws;
        DrawLines firstCommits;  // the outline's first three, when there is one
    };
    // The outline is a square grid of draws from -size to +size on both axes, with y moving
    // fastest. Size 1 gives 3 x 3 draws in steps of 1, and size 1.5 gives 5 x 5 in steps of 0.75.
    // The denser grid uses alpha 0.25 instead of 0.5. A size of 0 or a bold colour with alpha 0
    // leaves the outline out.
    const Case cases[] = {
        {1.0f,
         0xFF0000FFu,
         9,
         {"C:commit c=1,0,0,0.5 m=1 i=1 t=-1,-1", "C:commit c=1,0,0,0.5 m=1 i=1 t=-1,0",
          "C:commit c=1,0,0,0.5 m=1 i=1 t=-1,1"}},
        {1.5f,
         0xFF000000u,
         25,
         {"C:commit c=0,0,0,0.25 m=1 i=1 t=-1.5,-1.5", "C:commit c=0,0,0,0.25 m=1 i=1 t=-1.5,-0.75",
          "C:commit c=0,0,0,0.25 m=1 i=1 t=-1.5,0"}},
        {0.5f,
         0xFF000000u,
         9,
         {"C:commit c=0,0,0,0.5 m=1 i=1 t=-0.5,-0.5", "C:commit c=0,0,0,0.5 m=1 i=1 t=-0.5,0",
          "C:commit c=0,0,0,0.5 m=1 i=1 t=-0.5,0.5"}},
        {0.0f, 0xFF000000u, 0, {}},
        {1.0f, 0x00FFFFFFu, 0, {}},  // alpha 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        VNPrimSprite2D sprite;
        sprite.setRect(0, 0, 0, 4, 4);
        sprite.boldSize = c.size;
        sprite.setBoldColor(c.boldColor);
        clearAll();
        sprite.draw(device);
        EXPECT_EQ(drawCount(), 1 + c.extraDraws);
        const DrawLines commits = shaderSteps("commit");
        ASSERT_EQ(commits.size(), 1 + c.extraDraws);
        for (std::size_t i = 0; i < c.firstCommits.size(); ++i)
            EXPECT_EQ(commits[i], c.firstCommits[i]) << i;
        // The primitive's own draw comes last, over the outline, with its own colour, no offset
        // and both flags off again.
        EXPECT_EQ(commits.back(), "C:commit c=1,1,1,1 m=0 i=0 t=0,0");
    }
    // The outline sets the mask flag and gives it back.
    VNPrimSprite2D masked;
    masked.setRect(0, 0, 0, 4, 4);
    masked.boldSize = 1.0f;
    // Both flags start on, so a restored value can be told from a constant. The mask flag returns
    // to 1, but the ignore flag ends at 0, so an owner that wants it with an outline has to set it
    // again before each draw.
    masked.maskFlag = true;
    masked.setIgnoreVertexColor(true);
    clearAll();
    masked.draw(device);
    EXPECT_TRUE(masked.maskFlag);
    EXPECT_FALSE(masked.getIgnoreVertexColor());  // cleared after the outline
    EXPECT_EQ(shaderSteps("commit").back(), "C:commit c=1,1,1,1 m=1 i=0 t=0,0");
}

TEST_F(Prim2DTest, ShaderByModeAndTexture) {
    makeRoleShaders();
    mgfx::S_DX9_GD_TEXTURE texture{};
    texture.width = texture.height = 16;
    struct Case {
        const char* what;
        std::int32_t mode;
        bool textured;
        const char* name;
        const char* began;  // null: nothing is drawn
    };
    // With no shader name, the mode and the presence of a texture pick the role, and mode 1
    // ignores the texture. A name replaces that choice entirely: one that is not found draws
    // nothing and does not fall back to the role's shader.
    const Case cases[] = {
        {"textured", 0, true, nullptr, "T:begin"},
        {"untextured", 0, false, nullptr, "C:begin"},
        {"HDR off, textured", 1, true, nullptr, "H:begin"},
        {"HDR off, untextured", 1, false, nullptr, "H:begin"},
        {"mode 2", 2, true, nullptr, nullptr},
        {"a name the shader list does not hold", 0, true, "VERTEX_COLOR_MOD_TEX_2D", nullptr},
    };
    for (const Case& c : cases) {
        VNPrimSprite2D sprite;
        sprite.setRect(0, 0, 0, 1, 1);
        sprite.shaderMode = c.mode;
        if (c.textured) sprite.setTexture(&texture);
        if (c.name) sprite.setShaderName(c.name);
        clearAll();
        sprite.draw(device);
        if (c.began) {
            ASSERT_FALSE(shaderLog.empty()) << c.what;
            EXPECT_EQ(shaderLog.front(), c.began) << c.what;
            EXPECT_EQ(drawCount(), 1u) << c.what;
        } else {
            EXPECT_TRUE(shaderLog.empty()) << c.what;
            EXPECT_EQ(drawCount(), 0u) << c.what;
        }
    }
    // Without the role's shader nothing is drawn either.
    setPrim2DShaders(textured, nullptr, hdrOff);
    VNPrimSprite2D plain;
    plain.setRect(0, 0, 0, 1, 1);
    clearAll();
    plain.draw(device);
    EXPECT_EQ(drawCount(), 0u);
}

TEST_F(Prim2DTest, ParameterIndicesAreLookedUpOnceAndUsedForTheIndexedRoles) {
    // This shader has its material colour at index 1, behind an unrelated parameter at index 0,
    // and lacks both flags. Code that assumed fixed indices would show up here.
    Prim2DLogShader* partial = makeShader("P", 1, &prim2d_test::kPrim2DTestColorOnlyTable);
    Prim2DLogShader* full = makeShader("F");
    setPrim2DShaders(partial, full, nullptr);
    lookupPrim2DShaderHandles();
    const VNPrim2DShaderHandles p = getPrim2DShaderHandles(PRIM2D_SHADER_TEXTURED);
    EXPECT_EQ(p.materialColor, 1);
    EXPECT_EQ(p.maskFlag, -1);
    EXPECT_EQ(p.ignoreVtxColorFlag, -1);
    const VNPrim2DShaderHandles f = getPrim2DShaderHandles(PRIM2D_SHADER_COLOR_ONLY);
    EXPECT_EQ(f.materialColor, 0);
    EXPECT_EQ(f.maskFlag, 1);
    EXPECT_EQ(f.ignoreVtxColorFlag, 2);
    const VNPrim2DShaderHandles none = getPrim2DShaderHandles(PRIM2D_SHADER_HDR_OFF);
    EXPECT_EQ(none.materialColor, -1);
    EXPECT_EQ(getPrim2DShader(PRIM2D_SHADER_TEXTURED), partial);

    mgfx::S_DX9_GD_TEXTURE texture{};
    VNPrimSprite2D sprite;
    sprite.setRect(0, 0, 0, 1, 1);
    sprite.setTexture(&texture);
    sprite.setMaterialColor(0xFF0000FFu);
    sprite.maskFlag = true;
    clearAll();
    sprite.draw(device);
    // The log prints -1 for a parameter the shader lacks. The mask flag is on, but with index -1
    // there is nowhere to write it, and the draw still goes ahead.
    EXPECT_EQ(shaderSteps("commit"), (DrawLines{"P:commit c=1,0,0,1 m=-1 i=-1 t=0,0"}));
    EXPECT_EQ(partial->ownBlock()->slot(0)->value.f[0], 0.0f);  // "other" untouched

    // New shaders keep the old indices until they are looked up again.
    setPrim2DShaders(full, full, full);
    // Index 1 is the mask flag in the new shader, so a draw at this point would put the material
    // colour there. Each change of shaders needs a lookup before the next draw.
    EXPECT_EQ(getPrim2DShaderHandles(PRIM2D_SHADER_TEXTURED).materialColor, 1);
    lookupPrim2DShaderHandles();
    EXPECT_EQ(getPrim2DShaderHandles(PRIM2D_SHADER_TEXTURED).materialColor, 0);
    EXPECT_EQ(getPrim2DShaderHandles(PRIM2D_SHADER_HDR_OFF).ignoreVtxColorFlag, 2);
}

TEST_F(Prim2DTest, PassProtocolAndAnEmptyPrimitive) {
    makeRoleShaders(2);
    VNPrimSprite2D sprite;
    sprite.setRect(0, 0, 0, 1, 1);
    clearAll();
    sprite.draw(device);
    // Parameters are committed inside each pass, after it begins and before it ends. The vertices
    // are drawn once per pass, so two passes make two draws.
    EXPECT_EQ(shaderLog, (DrawLines{"C:begin", "C:pass0", "C:commit c=1,1,1,1 m=0 i=0 t=0,0",
                                    "C:endpass", "C:pass1", "C:commit c=1,1,1,1 m=0 i=0 t=0,0",
                                    "C:endpass", "C:endpasses", "C:end"}));
    EXPECT_EQ(drawCount(), 2u);

    // A used count of 0 runs the passes without a draw.
    VNPrimSprite2D unused;
    // The region exists with its full capacity, but no position has been set, and it is the
    // position setter that raises the used count.
    ASSERT_EQ(unused.getUsedCount(), 0u);
    clearAll();
    unused.draw(device);
    EXPECT_EQ(shaderLog.size(), 9u);
    EXPECT_EQ(drawCount(), 0u);

    // A shader that cannot begin draws nothing.
    colorOnly->beginResult = false;
    clearAll();
    sprite.draw(device);
    // After a failed begin there must be no end call, because nothing was opened.
    EXPECT_EQ(shaderLog, (DrawLines{"C:begin"}));
    EXPECT_EQ(drawCount(), 0u);

    // No region: nothing at all.
    VNPrimQuads2D empty;
    clearAll();
    empty.draw(device);
    EXPECT_TRUE(shaderLog.empty());
    EXPECT_TRUE(log().empty());
}

TEST_F(Prim2DTest, TheSamplerDescriptionIsWrittenIntoTheBoundTexture) {
    makeRoleShaders();
    mgfx::S_DX9_GD_TEXTURE texture{};
    texture.width = texture.height = 16;
    texture.sampler.filter = 0xA222;      // mip filter linear, bits 12-15 set
    texture.sampler.addressing = 0x0200;  // W mirror
    VNPrimSprite2D sprite;
    sprite.setRect(0, 0, 0, 1, 1);
    sprite.setTexture(&texture);
    clearAll();
    sprite.draw(device);
    // The lowest four bits hold magnification, the next four minification and the next four the
    // mip filter, which the draw sets to 0. The top four are kept: 0xA222 becomes 0xA010. The
    // description belongs to the texture, so primitives sharing it overwrite each other's settings
    // at each draw.
    EXPECT_EQ(texture.sampler.filter, 0xA010);      // point magnification, linear minification
    // U is in the lowest four bits and V in the next four. The W mode above them is kept, so
    // 0x0200 becomes 0x0211.
    EXPECT_EQ(texture.sampler.addressing, 0x0211);  // clamp U and V
    // These are Direct3D's numbers: states 1 and 2 are the U and V address modes, where 3 is
    // clamp. States 5, 6 and 7 are the magnification, minification and mip filters, where 0 is
    // none, 1 point and 2 linear.
    const DrawLines sampler = calls("SetSamplerState(0,");
    for (const char* want :
         {"SetSamplerState(0,1,3)", "SetSamplerState(0,2,3)", "SetSamplerState(0,5,1)",
          "SetSamplerState(0,6,2)", "SetSamplerState(0,7,0)"})
        EXPECT_NE(std::find(sampler.begin(), sampler.end(), want), sampler.end()) << want;

    sprite.magFilter = 1;
    sprite.minFilter = 2;
    sprite.addressU = 0;
    sprite.addressV = 2;
    sprite.draw(device);
    EXPECT_EQ(texture.sampler.filter, 0xA021);
    EXPECT_EQ(texture.sampler.addressing, 0x0220);

    // Untextured primitives leave the stage alone.
    VNPrimSprite2D plain;
    plain.setRect(0, 0, 0, 1, 1);
    clearLog();
    plain.draw(device);
    EXPECT_TRUE(calls("SetTexture(").empty());
    EXPECT_TRUE(calls("SetSamplerState(").empty());
}

TEST_F(Prim2DTest, PaletteEntryZeroHoldsTheTransposedWorldMatrix) {
    makeRoleShaders();
    VNPrimSprite2D sprite;
    sprite.setRect(0, 0, 0, 1, 1);
    // Sixteen different values make any swapped row or column visible.
    for (int i = 0; i < 16; ++i) sprite.worldMatrix[i] = static_cast<float>(i + 1);
    float* palette = manager->paletteStorage();
    // Clears two entries of 48 bytes, so that a write running past entry 0 would show in entry 1.
    std::memset(palette, 0, 48 * 2);
    mgfx::CShaderParameterBlock* block = manager->block(mgfx::CShaderStateManager::BLOCK_TRANSFORM);
    ASSERT_NE(block, nullptr);
    // Cleared so that the dirty bit checked below can come only from this draw.
    block->m_dirty = 0;
    sprite.draw(device);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(palette[r * 4 + c], sprite.worldMatrix[c * 4 + r]) << r << "," << c;
    EXPECT_EQ(palette[12], 0.0f);  // entry 1 untouched
    const mgfx::SShaderParamSlot* slot = block->slot(mgfx::CShaderStateManager::T_L2W);
    EXPECT_EQ(slot->value.ref.data, palette);
    // The parameter refers to the whole palette, 128 entries of 48 bytes, although the draw fills
    // only the first. The dirty range, which starts at 0, tells which part changed.
    EXPECT_EQ(slot->value.ref.size, 6144);
    EXPECT_NE(block->m_dirty & 1u, 0u);
    EXPECT_EQ(slot->dirtyStart, 0u);
    EXPECT_GE(slot->dirtyCount, 3u);
}

}  // namespace
}  // namespace vantor
