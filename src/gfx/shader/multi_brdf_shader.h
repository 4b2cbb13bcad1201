// The multi-BRDF shader with its normal-map form: a material picks up to four reflectance
// functions from the table its shader file carries, by index ("MBIdx") or by name ("MBName").
// Drawing thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/shader/multi_brdf_data.h"
#include "gfx/shader/normal_map_shader.h"
#include "gfx/shader/shader.h"

namespace mgfx {

inline constexpr SShaderParamDesc kMultiBRDFShaderParams[] = {
    {"MBNum", 0, SHADER_PARAM_INT, 0},
    {"MBIdx", 0, SHADER_PARAM_INT, 4},
    {"rDirt", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
    {"MBOff", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 4},
    {"MBSiz", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 4},
    {"MBsc", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 4},
    {"MBAmb", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 4},
};
inline constexpr SShaderParamTable kMultiBRDFShaderTable{nullptr, 0, 7, kMultiBRDFShaderParams};

// Shader-file header words of the table: its offset in part A, its size (0: none), and a word
// that asks for the names when non-zero.
constexpr std::uint32_t kMultiBRDFBlockOffsetWord = 164;
constexpr std::uint32_t kMultiBRDFBlockSizeWord = 168;
constexpr std::uint32_t kMultiBRDFNamesWord = 172;

// Variation keys: 0 the BRDFs in use (0..4), 1 the kind-129 texture's state, 2 the kind-128
// texture's state (1 used, 0 not used, -1 the material has none).
//
// setParameters reads two requests of the material's list besides resolving handles: "MBIdx",
// whose callerData points at its 32-bit indices and callerWord gives their count, and "MBName",
// whose callerData is a text of names, one a line. With a named table, line j names the index
// written to "MBIdx"[j] (the material's other indices are written as they stand).
//
// The value lists of "MBIdx" (a parameter record naming it: its word at +16 is the offset of its
// name from the record, as in the parameter table) are the table's entries: each one's name, or
// its index in decimal when the table has no names.
class CMultiBRDFShader : public CShader {
public:
    enum Param : std::uint32_t { MB_NUM, MB_IDX, R_DIRT, MB_OFF, MB_SIZ, MB_SC, MB_AMB };
    static constexpr std::uint32_t kSlots = 4;
    static constexpr std::uint32_t kBRDFKind = 130;
    static constexpr std::uint32_t kSelectKind = 128;
    static constexpr std::uint32_t kSecondKind = 129;
    static const SShaderParamTable* ownParameterTable() { return &kMultiBRDFShaderTable; }

    ~CMultiBRDFShader() override;
    void destroy() override;
    bool commit() override;
    std::uint32_t getListItemCount(const std::uint8_t* record) const override;
    std::uint32_t getListItem(char* dst, std::size_t dstSize, const std::uint8_t* record,
                              std::uint32_t n) const override;
    void setParameters(std::uint32_t count, SShaderParamRequest* requests) override;
    bool isReady() override;
    void bindTechniqueParameters(SShaderSamplerBindingTable& table) override;
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;

    // Counted replacement (null clears).
    void setBRDFData(CMultiBRDFData* data);
    // Slot 0..3 from an entry; without one the slot's ambient, scale and size are cleared
    // (scale w 1, offset kept).
    void setBRDFSlot(std::uint32_t slot, const SMultiBRDFEntry* entry);

    CMultiBRDFData* brdfData() const { return m_brdfData; }
    std::int32_t brdfStage() const { return m_brdfStage; }
    const float* brdfOffset(std::uint32_t slot) const { return m_brdfOffset[slot & 3]; }
    const float* brdfSize(std::uint32_t slot) const { return m_brdfSize[slot & 3]; }
    const float* brdfScale(std::uint32_t slot) const { return m_brdfScale[slot & 3]; }
    const float* brdfAmbient(std::uint32_t slot) const { return m_brdfAmbient[slot & 3]; }

private:
    void loadBRDFData();
    void applyBRDFSelection();
    void updateTextureKey(std::uint32_t key, std::uint32_t kind);
    bool isIndexList(const std::uint8_t* record) const;

    CMultiBRDFData* m_brdfData = nullptr;
    std::int32_t m_brdfStage = kNoSampler;
    float m_brdfOffset[kSlots][4] = {};
    float m_brdfSize[kSlots][4] = {};
    float m_brdfScale[kSlots][4] = {};
    float m_brdfAmbient[kSlots][4] = {};
};

// Over the multi-BRDF shader the normal map's keys follow its own three.
template <>
struct SNormalMapKeys<CMultiBRDFShader> {
    static constexpr std::uint32_t use = 4;
    static constexpr std::uint32_t type = 5;
};

class CMultiBRDFNormalMapShader : public CNormalMapShaderTemplate<CMultiBRDFShader> {
public:
    // The multi-BRDF and normal-map rules, and keys 3 equal.
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override;
};

}  // namespace mgfx
