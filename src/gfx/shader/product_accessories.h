// The product texture accessories: each adds one texture (high light, constant mask or double
// mask) that the shader takes through its parameter path (texture kinds 131, 132 and 130) and
// binds at every commit to the stage the selected technique gives that kind. They add no
// shader parameters and read no record settings. Drawing thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "gfx/shader/shader_accessory.h"

namespace mgfx {

class CResource;
struct S_DX9_GD_TEXTURE;

class CCorvellTextureAccessory : public CShaderAccessory {
public:
    explicit CCorvellTextureAccessory(std::uint32_t slotId) : m_slotId(slotId) {}
    ~CCorvellTextureAccessory() override;
    void onCommit(CShader* shader) override;
    void onSetParameter(std::uint32_t id, const void* value, void* resource,
                        CShader* shader) override;

    std::uint32_t slotId() const { return m_slotId; }
    CResource* texture() const { return m_texture; }
    const S_DX9_GD_TEXTURE* textureHandle() const { return m_textureHandle; }

private:
    std::uint32_t m_slotId;
    CResource* m_texture = nullptr;
    const S_DX9_GD_TEXTURE* m_textureHandle = nullptr;
};

class CCorvellDoubleMaskAccessory final : public CCorvellTextureAccessory {
public:
    static constexpr std::uint32_t kSlotId = 130;
    CCorvellDoubleMaskAccessory() : CCorvellTextureAccessory(kSlotId) {}
};

class CCorvellHighLightAccessory final : public CCorvellTextureAccessory {
public:
    static constexpr std::uint32_t kSlotId = 131;
    CCorvellHighLightAccessory() : CCorvellTextureAccessory(kSlotId) {}
};

class CCorvellMaskConstantAccessory final : public CCorvellTextureAccessory {
public:
    static constexpr std::uint32_t kSlotId = 132;
    CCorvellMaskConstantAccessory() : CCorvellTextureAccessory(kSlotId) {}
};

// The creator of accessory class A under its name.
template <class A>
class CCorvellTextureAccessoryCreator : public CShaderAccessoryCreator {
public:
    explicit CCorvellTextureAccessoryCreator(const char* name) : CShaderAccessoryCreator(name) {}
    std::size_t getAccessorySize(const std::uint8_t* /*record*/) const override {
        return sizeof(A);
    }
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* /*record*/) override {
        return memory ? new (memory) A() : nullptr;
    }
};

class CCorvellDoubleMaskAccessoryCreator final
    : public CCorvellTextureAccessoryCreator<CCorvellDoubleMaskAccessory> {
public:
    CCorvellDoubleMaskAccessoryCreator() : CCorvellTextureAccessoryCreator("cvDoubleMask") {}
    // Registers the creator once; later calls do nothing. It stays until the program ends.
    static void registerCreator();
};

class CCorvellHighLightAccessoryCreator final
    : public CCorvellTextureAccessoryCreator<CCorvellHighLightAccessory> {
public:
    CCorvellHighLightAccessoryCreator() : CCorvellTextureAccessoryCreator("cvHighLight") {}
    static void registerCreator();
};

class CCorvellMaskConstantAccessoryCreator final
    : public CCorvellTextureAccessoryCreator<CCorvellMaskConstantAccessory> {
public:
    CCorvellMaskConstantAccessoryCreator() : CCorvellTextureAccessoryCreator("cvMaskConstant") {}
    static void registerCreator();
};

// Registers the mask-constant, high-light and double-mask creators in that order (each once).
void registerProductAccessories();

}  // namespace mgfx
