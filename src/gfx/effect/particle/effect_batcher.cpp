// The effect batcher: batches, runs, commands and the reservations of the strip callbacks.
#include "gfx/effect/particle/effect_batcher.h"

namespace mgfx {

CEffectBatcher::CEffectBatcher() = default;
CEffectBatcher::~CEffectBatcher() { release(); }
bool CEffectBatcher::init(CDX9GraphicsDevice* d) {
    device = d;
    return d != nullptr;
}
void CEffectBatcher::release() { device = nullptr; }
void CEffectBatcher::reset() {}
void CEffectBatcher::buildBatch(S_EFFECT_DRAW_ITEM*, S_EFFECT_BATCH_TARGET&, std::uint32_t) {}
bool CEffectBatcher::buildRecord(std::uint8_t*) { return false; }
bool CEffectBatcher::allocateRun(std::uint32_t, std::uint32_t) { return false; }
void CEffectBatcher::endRun(std::uint32_t) {}
void CEffectBatcher::commitDraw() {}
void CEffectBatcher::commitDrawClearPass() {}
bool CEffectBatcher::applyVertexRecordState(const std::uint8_t*) { return false; }
void CEffectBatcher::applyRecordState(const std::uint8_t*) {}
void CEffectBatcher::setSortKey(float) {}
S_EFFECT_VERTEX* CEffectBatcher::reserveVertices(std::uint32_t, std::uint32_t) { return nullptr; }
bool CEffectBatcher::reserveLineStrip(std::uint32_t) { return false; }
bool CEffectBatcher::reserveStrip(std::uint32_t) { return false; }
bool CEffectBatcher::reserveStripForPass(std::uint32_t) { return false; }
bool CEffectBatcher::reserveQuad() { return false; }
S_EFFECT_VERTEX* CEffectBatcher::reserveQuadVertices() { return nullptr; }
void CEffectBatcher::setDescriptorWordSwitch(bool on) { wordSwitch = on; }
void CEffectBatcher::selectDrawHeader(const std::uint8_t*) {}
void CEffectBatcher::writeEffectVertex(const S_EFFECT_VERTEX&) {}

}  // namespace mgfx
