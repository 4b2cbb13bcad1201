// The brain's movers (placeholder bodies until the brain lands).
#include "field/script/fm_brain_movers.h"

void Rot::start(const Vector4&, const Vector4&, float) {}
void Rot::update(float) {}
float Rot::wrapAngle(float angle) const { return angle; }
void FMRotation::start(const Vector4&, const Vector4&, float) {}
void Scale::start(const Vector4&, const Vector4&, float, std::int32_t) {}
void Scale::startFromWords(const EventCommand&, std::size_t&, const Vector4&) {}
void Scale::update(float) {}
void FMScale::start(const Vector4&, const Vector4&, float, std::int32_t) {}
