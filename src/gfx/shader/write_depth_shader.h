// Depth-writing shaders: a material shader class turned into one that draws into the depth
// buffer only, choosing the plain or the alpha-tested variation from the device's alpha
// states. Drawing thread only.
//
// CWriteDepthShaderTemplate<T> adds "atest" after T's own parameters (its table's parent is
// T's table) and the alpha-key flag alphaAware. The alpha variation key is key 0 unless T
// names another through kWriteDepthAlphaKey<T> (specialise it next to T's class). A class T
// whose commit does more than the base's overrides commit in its depth form and uses
// writeDepthBindMaterial for the texture step.
#pragma once

#include <cstdint>

#include "gfx/shader/standard_shader.h"

namespace mgfx {

// One float, "atest" (pixel shader), the alpha-test reference.
inline constexpr SShaderParamDesc kWriteDepthShaderParams[] = {
    {"atest", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
};
// The table of a depth form over a class without parameters of its own.
inline constexpr SShaderParamTable kWriteDepthShaderTable{nullptr, 0, 1, kWriteDepthShaderParams};

inline constexpr float kWriteDepthAlphaReference = 0.9f;

// The variation key that tells alpha-tested drawing from plain drawing.
template <class T>
inline constexpr std::uint32_t kWriteDepthAlphaKey = 0;

// "atest" after the parameters of a parent table.
constexpr SShaderParamTable writeDepthTableAfter(const SShaderParamTable* parent) {
    return {parent, parent->base + parent->count, 1, kWriteDepthShaderParams};
}

// The device's cached alpha blending (target 0) or alpha testing is on.
bool writeDepthAlphaWanted(const CDX9GraphicsDevice* device);
// Sets pending key 'key' to 1 or 0 when its truth differs from 'on' (the keys are then marked
// changed); true on a change.
bool writeDepthSetAlphaKey(CShader& shader, std::uint32_t key, bool on);
// The texture step of a depth commit: the base's material binding when current key 'key' is
// set, then the texture rebinding marks are dropped either way, so that a plain draw binds no
// texture and leaves the device's stages alone.
void writeDepthBindMaterial(CShader& shader, std::uint32_t key);
// "atest" := value when it differs; false without the slot.
bool writeDepthSetReference(CShader& shader, float value);

template <class T>
class CWriteDepthShaderTemplate : public T {
public:
    static constexpr std::uint32_t kAlphaKey = kWriteDepthAlphaKey<T>;

    CWriteDepthShaderTemplate() { this->m_status |= CShader::DEPTH_STAGES; }

    static const SShaderParamTable* ownParameterTable() {
        const SShaderParamTable* parent = T::ownParameterTable();
        if (!parent) return &kWriteDepthShaderTable;
        static const SShaderParamTable table = writeDepthTableAfter(parent);
        return &table;
    }

    // Begins a draw run: with alphaAware the alpha key follows the device's alpha states.
    std::uint32_t getTechniqueCount() const override {
        auto* self = const_cast<CWriteDepthShaderTemplate*>(this);
        if (alphaAware)
            writeDepthSetAlphaKey(*self, kAlphaKey, writeDepthAlphaWanted(this->m_device));
        return T::getTechniqueCount();
    }

    bool commit() override {
        this->settleVariation();
        writeDepthBindMaterial(*this, kAlphaKey);
        return this->commitConstants();
    }

    bool isReady() override {
        if (!T::isReady()) return false;
        writeDepthSetReference(*this, kWriteDepthAlphaReference);
        return true;
    }

    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override {
        if (!T::acceptVariation(record, pending)) return false;
        return (this->keyOf(record, kAlphaKey) != 0) == (this->keyOf(pending, kAlphaKey) != 0);
    }

    // Pending alpha key := on, marking the keys changed on a change of truth.
    virtual void setAlphaKey(bool on) { writeDepthSetAlphaKey(*this, kAlphaKey, on); }
    void setAlphaTestReference(float value) { writeDepthSetReference(*this, value); }

    // The alpha key follows the device at each getTechniqueCount while set.
    bool alphaAware = true;
};

class CWriteDepthShader : public CWriteDepthShaderTemplate<CStandardShader> {};

}  // namespace mgfx
