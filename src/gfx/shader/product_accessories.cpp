// The product texture accessories and their registration.
#include "gfx/shader/product_accessories.h"

#include "gfx/shader/shader.h"
#include "system/mgfx/resource.h"

namespace mgfx {

// Holds one counted texture per accessory: a parameter call with the accessory's own id swaps it,
// and a commit writes its handle to the stage the shader routes that id to. The creators are
// function-local statics, built on the first registration call.
CCorvellTextureAccessory::~CCorvellTextureAccessory() {
    if (m_texture) m_texture->release();
}

void CCorvellTextureAccessory::onCommit(CShader* shader) {
    // A technique without the kind gives the spare stage, which no commit binds.
    const std::int32_t stage = shader->stageOfKind(m_slotId);
    // Until a texture is set the handle is null, and that null is written to the stage too.
    shader->setTextureSlot(static_cast<std::uint32_t>(stage), m_textureHandle);
}

void CCorvellTextureAccessory::onSetParameter(std::uint32_t id, const void* value, void* resource,
                                              CShader* /*shader*/) {
    if (id != m_slotId) return;
    auto* texture = static_cast<CResource*>(resource);
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // cannot destroy it in between.
    if (texture) texture->addRef();
    if (m_texture) m_texture->release();
    m_texture = texture;
    m_textureHandle = static_cast<const S_DX9_GD_TEXTURE*>(value);
}

void CCorvellDoubleMaskAccessoryCreator::registerCreator() {
    static CCorvellDoubleMaskAccessoryCreator creator;
}

void CCorvellHighLightAccessoryCreator::registerCreator() {
    static CCorvellHighLightAccessoryCreator creator;
}

void CCorvellMaskConstantAccessoryCreator::registerCreator() {
    static CCorvellMaskConstantAccessoryCreator creator;
}

void registerProductAccessories() {
    CCorvellMaskConstantAccessoryCreator::registerCreator();
    CCorvellHighLightAccessoryCreator::registerCreator();
    CCorvellDoubleMaskAccessoryCreator::registerCreator();
}

}  // namespace mgfx
