// The pattern-map and ambient-occlusion shader accessories, and the pattern projection.
//
// "PatternMap" adds "mW2Pt" (world to pattern), "fPtn", "fPtnPlSub" and "fPtn1" to the shader's
// own block and binds the pattern texture (texture kind 7) at every commit. "AmbientOcc" adds
// up to two occlusion values with their start values and does nothing at draw time. Both run
// on the drawing thread with their shader.
#pragma once

#include <cstdint>

#include "gfx/shader/shader_accessory.h"
#include "gfx/shader/shader_parameter_block.h"

namespace mgfx {

class CResource;
struct S_DX9_GD_TEXTURE;

// The world-to-pattern matrix: out = M x P x T (row vectors). With r = (d x M).z, P projects
// along d onto the pattern plane (rows (-1, 0, 0, 0), (0, -1, 0, 0), (px, py, s, 0),
// (0, 0, 0, 1); px, py the x and y of d x M over r; s the sign of r, +1 for 0) and T scales by
// 1 / width and 1 / height and moves by offsetU + 0.5 and offsetV + 0.5. A direction with
// |r| <= 1.1920929e-05 (parallel to the plane) leaves out as it was. out may not alias the
// inputs.
void buildPatternProjection(float out[16], const float direction[4], const float view[16],
                            float width, float height, float offsetU, float offsetV);

class CPatternMapAccessory : public CShaderAccessory {
public:
    // The texture kind the accessory takes.
    static constexpr std::uint32_t kPatternKind = 7;
    // Positions of the names in the accessory's node.
    enum : std::uint32_t { kMatrix = 0, kStrength = 1, kPlaneSub = 2, kPlaneSubFirst = 3 };

    ~CPatternMapAccessory() override;
    const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) override;
    bool isReady(CShader* shader) override;
    void onCommit(CShader* shader) override;
    void onSetParameter(std::uint32_t id, const void* value, void* resource,
                        CShader* shader) override;

    const S_DX9_GD_TEXTURE* texture() const { return m_texture; }
    CResource* textureOwner() const { return m_owner; }
    const float* matrix() const { return m_matrix; }
    // The own-block slot of a name of the node.
    std::uint32_t slotOf(std::uint32_t position) const { return m_node.base + position; }

private:
    SShaderParamTable m_node{};
    CResource* m_owner = nullptr;
    const S_DX9_GD_TEXTURE* m_texture = nullptr;
    float m_matrix[16] = {};
    float m_planeSub[8] = {};
};

class CPatternMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CPatternMapAccessoryCreator() : CShaderAccessoryCreator("PatternMap") {}
    std::uint32_t getParameterCount(const std::uint8_t* record) const override;
    std::size_t getAccessorySize(const std::uint8_t* record) const override;
    // Refuses a record without "MapType".
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* record) override;
};

class CAmbientOcclusionAccessory : public CShaderAccessory {
public:
    enum : std::uint16_t { kScaler = 1, kDiffuseOcclusion = 2 };

    explicit CAmbientOcclusionAccessory(const std::uint8_t* record);
    const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) override;
    bool isReady(CShader* shader) override;

    std::int16_t usage() const { return m_usage; }
    std::uint16_t flags() const { return m_flags; }
    // The record's flags and its texture usage code ("Pack"; 5 when missing or -1).
    static std::uint16_t flagsOf(const std::uint8_t* record);
    static std::int16_t usageOf(const std::uint8_t* record);

private:
    SShaderParamTable m_node{};
    std::int16_t m_usage;
    std::uint16_t m_flags;
};

class CAmbientOcclusionAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CAmbientOcclusionAccessoryCreator() : CShaderAccessoryCreator("AmbientOcc") {}
    // One slot per flag.
    std::uint32_t getParameterCount(const std::uint8_t* record) const override;
    std::size_t getAccessorySize(const std::uint8_t* record) const override;
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* record) override;
};

// Register the "PatternMap" and "AmbientOcc" creators (each once; later calls do nothing). The
// creators stay until the program ends.
void registerPatternMapAccessory();
void registerAmbientOcclusionAccessory();

}  // namespace mgfx
