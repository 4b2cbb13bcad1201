// Texture animation accessories: scrolling and flip-book textures driven by the shared timer
// through the per-stage translation registers ("txTrs01" to "txTrs67") of the state manager's
// global block.
//
// Each accessory adds a pair of CPU-only float4 parameters to its shader's own block: a scroll
// vector (speed u, speed v, offset u, offset v) and a frame-sheet vector (columns, rows, seconds
// per frame, start frame). At every commit it turns "vTimer" (t = y z + x) and the pair into a
// coordinate offset and writes it, compare-and-set, into the half of the register that belongs
// to its texture's coordinate set. The accessories keep no time of their own. Drawing thread
// only; the creators register once, at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/shader/shader_accessory.h"
#include "gfx/shader/shader_parameter_block.h"

namespace mgfx {

class CShader;

constexpr std::uint32_t kTextureAnimationKinds = 12;

// The offset of the scroll vector at own-block index 'scroll' (the frame-sheet vector is the
// next index) written for coordinate set 'stage' (0..7). False, with nothing written, when the
// stage is outside 0..7 or the technique does not use the stage's register.
bool applyTextureAnimation(CShader* shader, std::uint32_t scroll, std::int32_t stage);

class CTexAnimationAccessoryBase : public CShaderAccessory {};

// Colour layer N (0..3), which is also its coordinate set.
template <std::uint32_t N>
class CColorTexAnimationAccTemplate final : public CTexAnimationAccessoryBase {
    static_assert(N < 4);

public:
    const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) override;
    bool isReady(CShader* shader) override;
    void onCommit(CShader* shader) override;

    std::uint32_t baseIndex() const { return m_names.base; }

private:
    SShaderParamTable m_names{};
};

// The texture of usage code N (3 normal map, 5 occlusion, 19 emissive, 25 glossiness, 128..131
// the shader textures); its coordinate set comes from the technique's bindings.
template <std::uint32_t N>
class CShaderTexAnimationAccTemplate final : public CTexAnimationAccessoryBase {
public:
    const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) override;
    bool isReady(CShader* shader) override;
    void onCommit(CShader* shader) override;
    void onSetupTechnique(CShader* shader) override;

    std::uint32_t baseIndex() const { return m_names.base; }
    bool hasStage() const { return m_hasStage; }
    std::int32_t stage() const { return m_stage; }

private:
    SShaderParamTable m_names{};
    bool m_hasStage = false;
    std::int32_t m_stage = 0;
};

// All twelve kinds at once: 24 parameters, kind i's pair at base + 2i.
class CGeneralTexAnimationAccessory final : public CTexAnimationAccessoryBase {
public:
    CGeneralTexAnimationAccessory();
    const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) override;
    bool isReady(CShader* shader) override;
    void onCommit(CShader* shader) override;
    void onSetupTechnique(CShader* shader) override;

    std::uint32_t baseIndex() const { return m_names.base; }
    // Kind i's coordinate set; -1: none.
    std::int32_t stage(std::uint32_t kind) const {
        return kind < kTextureAnimationKinds ? m_stages[kind] : -1;
    }

private:
    SShaderParamTable m_names{};
    std::int32_t m_stages[kTextureAnimationKinds];
};

// The creator of one kind (0..11: "TexAnimationColor0" .. "TexAnimationOcclusionMap").
class CTextureAnimationAccessoryCreator final : public CShaderAccessoryCreator {
public:
    explicit CTextureAnimationAccessoryCreator(std::uint32_t kind);
    std::uint32_t getParameterCount(const std::uint8_t* record) const override;
    std::size_t getAccessorySize(const std::uint8_t* record) const override;
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* record) override;

    std::uint32_t kind() const { return m_kind; }

private:
    std::uint32_t m_kind;
};

class CGeneralTextureAnimationAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CGeneralTextureAnimationAccessoryCreator();
    std::uint32_t getParameterCount(const std::uint8_t* record) const override;
    std::size_t getAccessorySize(const std::uint8_t* record) const override;
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* record) override;
};

// The accessory name of a kind (0..11), or null.
const char* textureAnimationAccessoryName(std::uint32_t kind);

// Registers the twelve single-kind creators in kind order (once; later calls do nothing).
void registerTextureAnimationAccessories();
// Registers "TexAnimationAll" (tests and the fuzz target only; once).
void registerTextureAnimationAllAccessory();

}  // namespace mgfx
