// The effect shader's techniques: selection with the draw function of each technique, the scene
// copy, and the draw functions of sprite and mesh batches with their stencil forms.
#include <cstdint>

#include "gfx/device/graphics_device.h"
#include "gfx/shader/effect_shader.h"

namespace mgfx {

namespace effect_shader_detail {

// Turns a technique number into a draw function and the device state that function relies on.
// selectTechnique binds the technique, finds its function through effectDrawKindOf and functionOf,
// refreshes the scene copy where the technique needs one, and commits; the function then runs per
// command until endTechnique. The draw functions are static and keep their state in the shader:
// the stencil reference steps from batch to batch, and m_boundMesh spares rebinding a mesh until
// endTechnique clears it. The technique lists in effectDrawKindOf and effectCopiesScene have to
// agree, because scene techniques get their blend mode at selection and not per command.
constexpr std::uint32_t kCompareNever = 0;
constexpr std::uint32_t kCompareEqual = 2;
constexpr std::uint32_t kCompareNotEqual = 5;
constexpr std::uint32_t kCompareGreaterEqual = 6;
constexpr std::uint32_t kStencilKeep = 0;
constexpr std::uint32_t kStencilZero = 1;
constexpr std::uint32_t kStencilReplace = 2;
constexpr std::uint32_t kCullNone = 1;
constexpr std::uint32_t kCullClockwise = 2;
constexpr std::uint32_t kCullCounterClockwise = 3;
constexpr std::uint32_t kBlendAlpha = 0x554400;     // add, source alpha, inverse source alpha
constexpr std::uint32_t kBlendAdditive = 0x114400;  // add, source alpha, one
// Records are 64 bytes apart, but a command counts its offset in 32-byte units, so a run may start
// half a record in: offset 5 is byte 160.
constexpr std::uint32_t kInstanceStride = 64;
constexpr std::uint32_t kInstanceUnit = 32;

// How the batches of a technique are drawn.
enum class EffectDrawKind : std::uint8_t {
    NOTHING,
    SPRITE,
    SPRITE_SECOND,         // and the next texture of the set
    SPRITE_SECOND_BLEND2,  // the same with the second blend table
    // The scene kinds leave blending and the alpha test alone and rely on what selectTechnique has
    // set.
    SPRITE_SCENE,          // texture and draw only
    SPRITE_SCENE_SECOND,
    SPRITE_SCENE_TWICE,  // technique 33
    SPRITE_THIRD,        // second and third textures
    MESH,
    MESH_BLEND2,
    MESH_SECOND_BLEND2,
    // Blending comes from selectTechnique; the alpha test is switched off per batch.
    MESH_SCENE,
    MESH_SCENE_SECOND,
    MESH_THIRD,
};

// The tests run in order and the later ones lean on the earlier ones: 't <= 10' sees just 9 and
// 10, and 't <= 16' just 11 to 16. Moving a line changes the kinds of other techniques.
EffectDrawKind effectDrawKindOf(std::uint32_t t) {
    using K = EffectDrawKind;
    if (t <= 8 || (t >= 17 && t <= 28) || t == 32 || (t >= 43 && t <= 48)) return K::SPRITE;
    if (t <= 10) return K::SPRITE_SECOND;
    if (t <= 16) return K::SPRITE_SECOND_BLEND2;
    if (t == 29 || t == 30 || t == 35 || t == 36 || t == 38 || t == 39) return K::SPRITE_SCENE;
    if (t == 31 || t == 34 || t == 37 || (t >= 40 && t <= 42)) return K::SPRITE_SCENE_SECOND;
    if (t == 33) return K::SPRITE_SCENE_TWICE;
    if (t >= 49 && t <= 54) return K::SPRITE_THIRD;
    if ((t >= 55 && t <= 58) || t == 60 || t == 61 || (t >= 77 && t <= 80)) return K::MESH;
    if (t >= 62 && t <= 68) return K::MESH_BLEND2;
    if (t >= 69 && t <= 72) return K::MESH_SECOND_BLEND2;
    // Has to come before the range 85 to 92 on the next line, which is left with 86, 88, 89 and
    // 91.
    if (t == 85 || t == 87 || t == 90 || t == 92) return K::MESH_SCENE_SECOND;
    if ((t >= 73 && t <= 76) || (t >= 85 && t <= 92)) return K::MESH_SCENE;
    if (t >= 81 && t <= 84) return K::MESH_THIRD;
    return K::NOTHING;  // 59 and 93 on
}

// Techniques that copy the scene before they are set up (32 draws its first pass of 33).
bool effectCopiesScene(std::uint32_t t) {
    // These are the techniques of the four scene kinds and 33. A scene technique missing here
    // would draw with the blend mode of the previous batch and without a fresh copy.
    return (t >= 29 && t <= 31) || (t >= 33 && t <= 42) || (t >= 73 && t <= 76) ||
           (t >= 85 && t <= 92);
}

// Entry 'index' of the render context's blend table, the second table 'second' entries on.
void effectSetBlend(CDX9GraphicsDevice* device, const S_EFFECT_SHADER_CONTEXT& context,
                    std::uint32_t index, bool second) {
    // Layer 2 reads word 2 of the first table and word 9 of the second. Index 7 in the second
    // table gives 14, which is past the words, so the blend mode stays as it was.
    const std::uint32_t at = index + (second ? kEffectSecondBlendTable : 0);
    if (context.blendWords != nullptr && at < kEffectBlendWordCount)
        device->setBlendMode(context.blendWords[at]);
}

// Alpha test: greater or equal to the reference, on only for a non-zero reference.
void effectSetAlphaReference(CDX9GraphicsDevice* device, std::uint32_t reference) {
    // With a reference of 0 each alpha value would pass, so the test can be off.
    device->setAlphaTest(kCompareGreaterEqual, reference);
    device->setAlphaTestEnable(reference != 0);
}

void effectBindSetTexture(CDX9GraphicsDevice* device, const S_EFFECT_SHADER_CONTEXT& context,
                          std::uint32_t stage, std::uint32_t set, std::uint32_t index) {
    // Past the end of the set this binds the default texture, or null when the context has none.
    device->setTextureStage(stage, effectSetTexture(context, set, index));
}

}  // namespace effect_shader_detail

// The draw functions, with access to the shader's state.
struct EffectShaderDraw {
    using K = effect_shader_detail::EffectDrawKind;

    // The cast is unchecked: the functions below may be installed as drawFunction on a
    // CMGFXEffectShader and on no other IEffectShader. selectTechnique does this on its own
    // object.
    static CMGFXEffectShader& of(IEffectShader& shader) {
        return static_cast<CMGFXEffectShader&>(shader);
    }

    static void drawRun(CDX9GraphicsDevice* device, const S_EFFECT_COMMAND& command) {
        device->drawPrimitive(command.primitive(), command.firstVertex(), command.vertexCount());
    }

    // The batch's stencil mode against the frame's mask: off and once; once, writing the
    // reference where it differs, then the next reference; or, pair by pair of triangles, a
    // pass that only marks the stencil and a pass that draws and clears it.
    static void drawStencilled(CMGFXEffectShader& s, CDX9GraphicsDevice* device,
                               const S_EFFECT_COMMAND& command) {
        namespace d = effect_shader_detail;
        // The frame's flags serve as the stencil mask; sprite calls this function when they are
        // not zero.
        const std::uint32_t m = s.m_beginFlags;
        const std::uint32_t mode = command.pass();
        if (mode == 0) {
            device->setStencilEnable(false);
            drawRun(device, command);
            return;
        }
        device->setStencilEnable(true);
        if (mode == 1) {
            device->setStencilFunc(d::kCompareNotEqual, s.m_stencilReference, m);
            device->setStencilOps(d::kStencilKeep, d::kStencilKeep, d::kStencilReplace);
            drawRun(device, command);
            // Steps to the next non-zero value within the mask's bits. With mask 0x0C, 4 gives (4
            // - 12) & 12 = 8, then 8 gives 12; 12 equals the mask, so r becomes 0 and (0 - 12) &
            // 12 = 4. Without that case 12 would step to 0.
            const std::uint32_t r = s.m_stencilReference == m ? 0u : s.m_stencilReference;
            s.m_stencilReference = (r - m) & m;
            return;
        }
        // Modes 2 and 3 both come here. They compare with the current reference but do not step
        // it.
        device->setStencilFunc(d::kCompareEqual, s.m_stencilReference, m);
        // Read before the loop, since the loop changes the depth function and has to put this
        // value back.
        const std::uint32_t depth = device->getCachedDepthFunc();
        const std::uint32_t first = command.firstVertex();
        const std::uint32_t count = command.vertexCount();
        // Pairs overlap by two vertices of the strip: 8 vertices give starts 0, 2 and 4, so six
        // draws. Adding on the left instead of subtracting from the unsigned count keeps counts
        // below 2 from wrapping; they draw nothing.
        for (std::uint32_t k = 0; 2 * k + 2 < count; ++k) {
            // The depth test now fails everywhere, so this draw writes no colour or depth and
            // changes the stencil alone.
            device->setDepthFunc(d::kCompareNever);
            device->setStencilOps(d::kStencilReplace, d::kStencilZero, d::kStencilZero);
            device->drawPrimitive(command.primitive(), first + 2 * k, 4);
            // Restored inside the loop, because the second draw needs the real depth test; this
            // also leaves the caller's depth function in place after the last pair.
            device->setDepthFunc(depth);
            device->setStencilOps(d::kStencilZero, d::kStencilZero, d::kStencilZero);
            device->drawPrimitive(command.primitive(), first + 2 * k, 4);
        }
    }

    // One body for the sprite kinds except technique 33. 'kind' is a compile-time constant, so
    // each instantiation has its choices fixed and can be stored as a plain function pointer.
    template <K kind>
    static void sprite(IEffectShader& shader, S_EFFECT_SHADER_CONTEXT& context,
                       const S_EFFECT_COMMAND& command) {
        namespace d = effect_shader_detail;
        CMGFXEffectShader& s = of(shader);
        CDX9GraphicsDevice* device = s.m_device;
        if (device == nullptr) return;
        const std::uint32_t set = command.textureSet();
        const std::uint32_t index = command.texture();
        d::effectBindSetTexture(device, context, 0, set, index);
        constexpr bool scene = kind == K::SPRITE_SCENE || kind == K::SPRITE_SCENE_SECOND;
        // The second texture is the next index of the same set. If the command names the last
        // entry, the lookup falls back to the default texture.
        if (kind == K::SPRITE_SECOND || kind == K::SPRITE_SECOND_BLEND2 ||
            kind == K::SPRITE_THIRD || kind == K::SPRITE_SCENE_SECOND)
            d::effectBindSetTexture(device, context, s.secondSampler(), set, index + 1);
        if (kind == K::SPRITE_THIRD)
            d::effectBindSetTexture(device, context, s.thirdSampler(), set, index + 2);
        // Leaves before blend and alpha are set, so the alpha blending and disabled alpha test
        // from selectTechnique stay in force.
        if (scene) {
            drawRun(device, command);
            return;
        }
        d::effectSetBlend(device, context, command.layer(), kind == K::SPRITE_SECOND_BLEND2);
        d::effectSetAlphaReference(device, command.alphaReference());
        // The stencil mode of a command counts only for this kind and only in a frame with a mask;
        // otherwise the batch is drawn once whatever its mode.
        if (kind == K::SPRITE && s.m_beginFlags != 0)
            drawStencilled(s, device, command);
        else
            drawRun(device, command);
    }

    // Technique 33: an alpha-blended pass with technique 32, then the additive pass.
    static void spriteTwice(IEffectShader& shader, S_EFFECT_SHADER_CONTEXT& context,
                            const S_EFFECT_COMMAND& command) {
        namespace d = effect_shader_detail;
        CMGFXEffectShader& s = of(shader);
        CDX9GraphicsDevice* device = s.m_device;
        if (device == nullptr) return;
        const struct {
            std::int32_t technique;
            std::uint32_t blend;
        } passes[2] = {{32, d::kBlendAlpha}, {33, d::kBlendAdditive}};
        // Uses setTechnique and not selectTechnique, so drawFunction stays this function and the
        // scene is not copied again. Technique 33 comes last, which leaves it current for the next
        // command. A pass whose technique cannot be set is skipped.
        for (const auto& pass : passes) {
            if (!s.setTechnique(pass.technique)) continue;
            s.commit();
            d::effectBindSetTexture(device, context, 0, command.textureSet(), command.texture());
            device->setBlendMode(pass.blend);
            drawRun(device, command);
        }
    }

    // Draws one mesh part. Commands without a usable part return before any state is touched, so a
    // bad part number leaves the device as it was.
    template <K kind>
    static void mesh(IEffectShader& shader, S_EFFECT_SHADER_CONTEXT& context,
                     const S_EFFECT_COMMAND& command) {
        namespace d = effect_shader_detail;
        CMGFXEffectShader& s = of(shader);
        CDX9GraphicsDevice* device = s.m_device;
        const std::uint32_t number = command.meshPart();  // 1-based; 0: none
        if (device == nullptr || context.meshParts == nullptr || number == 0 ||
            number > context.meshPartCount)
            return;
        const S_EFFECT_MESH_PART* part = context.meshParts[number - 1];
        if (part == nullptr || part->mesh == nullptr) return;
        const S_EFFECT_MESH* record = part->mesh;

        const std::uint32_t set = command.meshTextureSet();
        const std::uint32_t index = command.meshTexture();
        d::effectBindSetTexture(device, context, 0, set, index);
        constexpr bool scene = kind == K::MESH_SCENE || kind == K::MESH_SCENE_SECOND;
        if (kind == K::MESH_SECOND_BLEND2 || kind == K::MESH_SCENE_SECOND || kind == K::MESH_THIRD)
            d::effectBindSetTexture(device, context, s.secondSampler(), set, index + 1);
        if (kind == K::MESH_THIRD)
            d::effectBindSetTexture(device, context, s.thirdSampler(), set, index + 2);
        if (!scene)
            d::effectSetBlend(device, context, command.meshBlend(),
                              kind == K::MESH_BLEND2 || kind == K::MESH_SECOND_BLEND2);
        device->setZWriteEnable(command.meshDepthWrites());
        // selectTechnique switches the alpha test off just for scene techniques up to 42, so the
        // mesh ones do it here.
        if (scene)
            device->setAlphaTestEnable(false);
        else
            d::effectSetAlphaReference(device, command.alphaReference());

        // Parts of one mesh share its record, so consecutive commands skip these three calls. The
        // comparison is by address and holds only while nothing else changes these bindings within
        // the technique.
        if (record != s.m_boundMesh) {
            device->setVertexDeclaration(record->declaration);
            device->setIndexStream(record->indexStream);
            device->setVertexStream(0, record->vertexStream, record->stride, record->vertexOffset);
            s.m_boundMesh = record;
        }
        // Set for every command, because the offset belongs to the command and not to the mesh.
        device->setVertexStream(1, context.vertexStream, d::kInstanceStride,
                                command.meshInstanceOffset() * d::kInstanceUnit);
        const auto drawMesh = [&] {
            // The part's start index counts from its mesh's own first index: start 2 in a mesh
            // placed at index 6 draws from index 8.
            device->drawIndexedPrimitive(part->primitiveType, part->minVertex, part->vertexCount,
                                         part->startIndex + record->indexBase, part->indexCount);
        };
        switch (command.meshCull()) {
            case 1:
                device->setCullMode(d::kCullClockwise);
                break;
            case 2:  // the far side first
                // Draws here with one winding and once more after the switch with the other, so
                // this kind costs two draws.
                device->setCullMode(d::kCullCounterClockwise);
                drawMesh();
                device->setCullMode(d::kCullClockwise);
                break;
            default:
                device->setCullMode(d::kCullNone);
                break;
        }
        drawMesh();
    }

    // Maps a kind to its instantiation. A new kind needs a case here, or its batches end at
    // drawNothing.
    static IEffectShader::DrawFunction functionOf(K kind) {
        switch (kind) {
            case K::SPRITE:
                return &sprite<K::SPRITE>;
            case K::SPRITE_SECOND:
                return &sprite<K::SPRITE_SECOND>;
            case K::SPRITE_SECOND_BLEND2:
                return &sprite<K::SPRITE_SECOND_BLEND2>;
            case K::SPRITE_SCENE:
                return &sprite<K::SPRITE_SCENE>;
            case K::SPRITE_SCENE_SECOND:
                return &sprite<K::SPRITE_SCENE_SECOND>;
            case K::SPRITE_SCENE_TWICE:
                return &spriteTwice;
            case K::SPRITE_THIRD:
                return &sprite<K::SPRITE_THIRD>;
            case K::MESH:
                return &mesh<K::MESH>;
            case K::MESH_BLEND2:
                return &mesh<K::MESH_BLEND2>;
            case K::MESH_SECOND_BLEND2:
                return &mesh<K::MESH_SECOND_BLEND2>;
            case K::MESH_SCENE:
                return &mesh<K::MESH_SCENE>;
            case K::MESH_SCENE_SECOND:
                return &mesh<K::MESH_SCENE_SECOND>;
            case K::MESH_THIRD:
                return &mesh<K::MESH_THIRD>;
            case K::NOTHING:
                break;
        }
        return &IEffectShader::drawNothing;
    }
};

// Copies the viewport part of colour target 0 into the scene texture. Mode 0 never copies, mode 3
// copies at each call, and the other modes copy only while SCENE_COPIED is clear.
void CMGFXEffectShader::refreshSceneCopy() {
    if (m_sceneTexture == nullptr || m_sceneMode == 0 || m_device == nullptr) return;
    if ((m_flags & SCENE_COPIED) && m_sceneMode != 3) return;
    const S_DX9_GD_RECT* viewport = m_device->getViewportRect();
    const CDX9Surface* target = m_device->getColorTarget(0);
    CDX9Surface* destination = m_sceneTexture->surface(0);
    if (viewport == nullptr || target == nullptr || destination == nullptr ||
        target->m_width <= 0 || target->m_height <= 0)
        return;
    const S_DX9_GD_RECT& v = *viewport;
    const S_DX9_GD_BOUNDS source{v.x, v.y, v.x + v.width, v.y + v.height};
    const S_DX9_GD_RECT& r = m_sceneRect;
    S_DX9_GD_BOUNDS to{r.x, r.y, r.x + r.width, r.y + r.height};
    if (!(m_flags & SCENE_FULL_TEXTURE)) {
        // The viewport's share of the target, placed in the rectangle.
        const std::int64_t W = target->m_width;
        const std::int64_t H = target->m_height;
        // Scales a target position into the rectangle. On a 64 x 32 target, viewport (16, 8, 32,
        // 16) and rectangle (0, 0, 32, 16) give left 16 * 32 / 64 = 8, top 4, right 24 and bottom
        // 12. The products are 64-bit so they cannot overflow, and the target size was checked
        // above, so the divisor is not zero.
        auto place = [](std::int64_t origin, std::int64_t at, std::int64_t size, std::int64_t of) {
            return static_cast<std::int32_t>(origin + at * size / of);
        };
        to = {place(r.x, v.x, r.width, W), place(r.y, v.y, r.height, H),
              place(r.x, std::int64_t{v.x} + v.width, r.width, W),
              place(r.y, std::int64_t{v.y} + v.height, r.height, H)};
    }
    // A failed copy leaves SCENE_COPIED clear, so the next scene technique tries again, and it is
    // not counted.
    if (m_device->stretchRect(0, &source, destination, &to) != 0) return;
    m_flags |= SCENE_COPIED;
    ++m_sceneCopies;
}

// A true result does not mean that something will be drawn: 59 and numbers from 93 on may bind and
// still get drawNothing.
bool CMGFXEffectShader::selectTechnique(S_EFFECT_SHADER_CONTEXT& context, std::uint32_t technique) {
    (void)context;
    namespace d = effect_shader_detail;
    // Larger values would turn negative in the signed parameter, where -1 stands for no technique.
    // On refusal the function is replaced too, so commands that follow cannot run the previous
    // technique's.
    if (technique > 0x7FFFFFFFu || !setTechnique(static_cast<std::int32_t>(technique))) {
        drawFunction = &IEffectShader::drawNothing;
        return false;
    }
    drawFunction = EffectShaderDraw::functionOf(d::effectDrawKindOf(technique));
    if (d::effectCopiesScene(technique) && m_device != nullptr) {
        refreshSceneCopy();
        // Set once for the whole technique, since the scene draw functions do not set it.
        // Technique 33 overrides it per pass.
        m_device->setBlendMode(d::kBlendAlpha);
        if (technique <= 42) {
            m_device->setAlphaTest(d::kCompareGreaterEqual, 0);
            m_device->setAlphaTestEnable(false);
        }
    }
    // Comes after the copy, so the technique's state is applied on top of whatever the copy
    // changed.
    commit();
    return true;
}

// Undoes the stencil state the batches may have left on. The technique is cleared only if one is
// current, so a second call does not clear it again.
void CMGFXEffectShader::endTechnique(S_EFFECT_SHADER_CONTEXT& context) {
    (void)context;
    if (m_beginFlags != 0 && m_device != nullptr) {
        m_device->setStencilEnable(false);
        m_device->setStencilOps(0, 0, 0);
    }
    // Other draws may bind their own streams before the next technique, so the next mesh has to be
    // bound anew.
    m_boundMesh = nullptr;
    if (m_currentTechnique >= 0) {
        clearTechnique();
        m_currentTechnique = -1;
    }
}

// In mode 2 a restart makes the copy stale. Nothing is copied here; the next selectTechnique of a
// scene technique does it.
void CMGFXEffectShader::resetBatchState(S_EFFECT_SHADER_CONTEXT& context) {
    (void)context;
    if (m_sceneMode == 2) m_flags &= ~std::uint32_t{SCENE_COPIED};
}

}  // namespace mgfx
