// The shadow mapper base: its targets, passes, receiver parameters and filter frame.
#include "gfx/model/shadow/shadow_mapper.h"

namespace mgfx {

// Keeps the pointer to the current mapper and gives the base mapper fixed-result versions of its
// target, receiver, bias and tangent-frame calls. The slot is a function-local static handed back
// by reference, so one call serves both to read and to assign it, and it starts null.
CShadowMapper*& currentShadowMapperSlot() {
    static CShadowMapper* slot = nullptr;
    return slot;
}

// Placeholder bodies until the base mapper lands.
CShadowMapper::CShadowMapper(IMemoryAllocator* allocator, CShaderParameterBlock* block)
    : m_allocator(allocator), m_block(block) {}

CShadowMapper::~CShadowMapper() = default;

bool CShadowMapper::setShadowTarget(CDX9Texture*, CDX9Surface*, std::int32_t) { return true; }
bool CShadowMapper::replaceShadowTarget(CDX9Texture*, CDX9Surface*, std::int32_t) { return true; }
void CShadowMapper::applyToReceiver(CShader*) {}
void CShadowMapper::setFilterRadius(float radius) { filterRadius = radius; }
// The first vector is not read: t is +x and b is +z, both with w 0.
void CShadowMapper::makeTangentFrame(const Vector4&, Vector4& t, Vector4& b) {
    t = {1, 0, 0, 0};
    b = {0, 0, 1, 0};
}
void CShadowMapper::computeDepthRows(const Matrix4&) {}
std::int32_t CShadowMapper::getFormatClass(const S_DX9_GD_TEXTURE*) { return kShadowFormatNone; }
Vector4 CShadowMapper::bias() const {
    return {kDefaultBias[0], kDefaultBias[1], kDefaultBias[2], kDefaultBias[3]};
}
void CShadowMapper::setBias(const Vector4&) {}

}  // namespace mgfx
