// The base of the game's post effects and the command-argument readers the kinds share.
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

// The receiver's readArgInt with a moving cursor: never past the command's last word.
void readNextArg(const EventCommand* cmd, std::size_t& cursor, std::int32_t& out) {
    if (cmd == nullptr || cursor >= cmd->size()) return;
    if (readArgInt(*cmd, static_cast<int>(cursor), out)) ++cursor;
}

void readNextArgHundredths(const EventCommand* cmd, std::size_t& cursor, float& out) {
    std::int32_t word = 0;
    const std::size_t before = cursor;
    readNextArg(cmd, cursor, word);
    if (cursor != before) out = static_cast<float>(word) / 100.0f;
}
