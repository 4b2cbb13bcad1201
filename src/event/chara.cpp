// The game character over the engine character base.
#include "event/chara.h"

Chara::Chara(std::int32_t charaId, mgfx::CScene* parent) : m_charaId(charaId), m_parent(parent) {}

Chara::~Chara() = default;

void Chara::setPosition(const Vector4& position) {
    transforms[0].translation = position;
    moved = true;
}

void Chara::setYaw(float radians) {
    transforms[0].rotation.y = radians;
    moved = true;
}

// Keeps the number for currentMotion and ignores both options; no clip starts here.
void Chara::playMotion(std::int32_t motion, std::int32_t /*optionA*/, std::int32_t /*optionB*/) {
    m_motion = motion;
}

// Advancing comes first, so the update sees the motion and curves already moved by dt.
void Chara::step(float dt) {
    advance(dt);
    update(m_parent);
}
