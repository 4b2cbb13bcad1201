// The immediate 2D batch: ring-buffered lines, triangles and quads, 2D mode and stream sets.
#include "gfx/device/graphics_device.h"

namespace mgfx {

std::int32_t CDX9GraphicsDevice::drawStreamSet(CDX92DStreamset*, std::uint32_t, std::uint32_t) {
    return 0;
}
bool CDX9GraphicsDevice::begin2D() { return false; }
void CDX9GraphicsDevice::end2D() {}
bool CDX9GraphicsDevice::addLine(float, float, float, float, std::uint32_t, float) { return false; }
bool CDX9GraphicsDevice::addLine(float, float, float, float, std::uint32_t, std::uint32_t, float) {
    return false;
}
bool CDX9GraphicsDevice::addTriangle(const float[6], const float[6], const std::uint32_t[3],
                                     float) {
    return false;
}
bool CDX9GraphicsDevice::addTriangle(const float[6], const float[6], std::uint32_t, float) {
    return false;
}
bool CDX9GraphicsDevice::addQuad(const float[8], const float[8], const std::uint32_t[4], float) {
    return false;
}
bool CDX9GraphicsDevice::addQuad(const float[8], const float[8], std::uint32_t, float) {
    return false;
}
bool CDX9GraphicsDevice::addQuadRect(const float[4], const float[4], const std::uint32_t[4],
                                     float) {
    return false;
}
bool CDX9GraphicsDevice::addQuadRect(const float[4], const float[4], std::uint32_t, float) {
    return false;
}
void CDX9GraphicsDevice::flushPrimitives() {}
void CDX9GraphicsDevice::setImmediatePixelMode(std::uint32_t, CDX9HLPixelShader*) {}
void CDX9GraphicsDevice::setImmediateVertexShader(CDX9HLVertexShader*) {}
bool CDX9GraphicsDevice::reserveImmediate() { return false; }
void CDX9GraphicsDevice::applyImmediatePixelMode(std::uint32_t) {}
void CDX9GraphicsDevice::applyImmediateTransform() {}
bool CDX9GraphicsDevice::writeQuad(const float[8], const float[8], const std::uint32_t[4], float) {
    return false;
}
void CDX9GraphicsDevice::resetImmediateBatch() {}

}  // namespace mgfx
