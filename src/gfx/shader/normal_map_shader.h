// Normal-map switching for a material shader class: the variation with or without normal
// mapping follows the material's textures at every commit. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/standard_shader.h"

namespace mgfx {

// The variation keys a normal-map shader over T switches: `use` (1: the normal map is in use)
// and `type` (non-zero: the normal map is of texture type 2). Bases whose own keys come first
// specialise this beside their class, before the template is used over them.
template <class T>
struct SNormalMapKeys {
    static constexpr std::uint32_t use = 1;
    static constexpr std::uint32_t type = 2;
};

// T whose normal-map variation follows the material's normal map (texture kind 3). Only a
// material that switches variations by its textures is looked at; any other commits as T.
template <class T>
class CNormalMapShaderTemplate : public T {
public:
    using NormalMapKeys = SNormalMapKeys<T>;
    static constexpr std::uint32_t kNormalMapKind = 3;

    bool commit() override {
        if (this->materialSwitchesByTextures()) switchNormalMap();
        return T::commit();
    }

    // T's rule, the type keys both zero or both non-zero, and the use keys equal or the
    // candidate's 1 where 0 is asked (a variation with normal mapping serves one without).
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override {
        return T::acceptVariation(record, pending) && acceptsNormalMap(record, pending);
    }

    // Pending key setters (a change asks for a new variation) and readers of the pending keys.
    void setNormalMapKey(std::uint32_t value) { this->setPendingKey(NormalMapKeys::use, value); }
    void setNormalMapTypeKey(bool type2) {
        this->setPendingKey(NormalMapKeys::type, type2 ? 1u : 0u);
    }
    bool normalMapKeyOn() const { return this->pendingKey(NormalMapKeys::use) == 1; }
    bool normalMapTypeKeyOn() const { return this->pendingKey(NormalMapKeys::type) != 0; }

protected:
    bool acceptsNormalMap(const std::uint8_t* record, const std::uint8_t* pending) const {
        constexpr std::uint32_t use = NormalMapKeys::use;
        constexpr std::uint32_t type = NormalMapKeys::type;
        const std::uint32_t candidateUse = this->keyOf(record, use);
        const std::uint32_t requiredUse = this->keyOf(pending, use);
        if (candidateUse != requiredUse && !(candidateUse == 1 && requiredUse == 0)) return false;
        return (this->keyOf(record, type) != 0) == (this->keyOf(pending, type) != 0);
    }

private:
    void switchNormalMap() {
        constexpr std::uint32_t use = NormalMapKeys::use;
        constexpr std::uint32_t type = NormalMapKeys::type;
        this->settleVariation();
        bool lost = false;
        const CShader::SMaterialTexture normal = this->materialTexture(kNormalMapKind);
        if (normal.texture) {
            if (this->currentKey(use) != 1 && this->pendingKey(use) != 1)
                this->setPendingKey(use, 1);
        } else if (this->currentKey(use) == 1 && !this->materialOptionBit8()) {
            this->setPendingKey(use, 0);
            lost = true;
        }
        const std::uint32_t type2 = normal.record >= 0 && normal.type == 2 ? 1u : 0u;
        if (type2 != this->currentKey(type)) this->setPendingKey(type, type2);
        if (lost) dropNormalMapVariation();
    }

    // The current variation would still accept a request without a normal map, so it would be
    // kept and draw with no normal map bound: a variation without one that accepts the keys
    // is chosen first; only a file without one keeps the normal-map variation.
    void dropNormalMapVariation() {
        const CShaderFile* data = this->data();
        if (!data) return;
        const std::uint32_t count = data->count(CShaderFile::VARIATIONS);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* record = data->entry(CShaderFile::VARIATIONS, i);
            if (this->keyOf(record, NormalMapKeys::use) != 0) continue;
            if (!this->acceptVariation(record, this->pendingKeys())) continue;
            this->selectVariationIndex(i);
            return;
        }
    }
};

// The standard shader with normal-map switching; key 0 must match as well.
class CNormalMapShader : public CNormalMapShaderTemplate<CStandardShader> {
public:
    bool acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) override {
        return CNormalMapShaderTemplate::acceptVariation(record, pending) &&
               keyOf(record, 0) == keyOf(pending, 0);
    }
};

}  // namespace mgfx
