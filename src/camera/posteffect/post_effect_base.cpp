// The base of the game's post effects.
#include "camera/posteffect/post_effect_base.h"

PostEffectBase::PostEffectBase(std::int32_t type, float time)
    : vantor::VNPostEffectObject(time), m_type(type) {
    // A time of exactly 0 shows nothing: the manager removes the object at its next update.
    if (time == 0.0f) m_done = true;
}

PostEffectBase::~PostEffectBase() = default;

void PostEffectBase::setVector(std::int32_t index, const Vector4& value) {
    if (index < 0 || index > 2) return;
    m_vector[index] = value;
}

const Vector4& PostEffectBase::vector(std::int32_t index) const {
    static const Vector4 kNone{0.0f, 0.0f, 0.0f, 0.0f};
    if (index < 0 || index > 2) return kNone;
    return m_vector[index];
}
