// The game character: an engine character base with a character id, a place and a turn about
// the vertical axis, the character motion last asked for, and an event receiver through which
// event scripts will steer it.
//
// Provisional: the receiver takes no command yet and a character motion is only recorded (the
// character's motion table comes with the actor); raw motions play on the motion controller.
// Characters come from acquireChara (event/chara_services.h). Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "scene/chara/chara_base.h"

namespace mgfx {
class CScene;
}

class Chara;

// The arguments of the last raw motion play (playCharaMotionRaw).
struct CharaRawMotion {
    std::int32_t motion = -1;
    float blendTime = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    bool loop = false;
    float speed = 0.0f;
};

// The character's event receiver (no command is taken yet).
class EventExecChara : public EventExec {
public:
    explicit EventExecChara(Chara* owner) : chara(owner) {}
    Chara* chara;  // not owned
};

class Chara : public vantor::VNCharacterBase {
public:
    // parent: the scene whose shaders the character binds (may be null).
    explicit Chara(std::int32_t charaId, mgfx::CScene* parent = nullptr);
    ~Chara() override;

    std::int32_t charaId() const { return m_charaId; }
    mgfx::CScene* parentScene() const { return m_parent; }

    // The place and the turn of the character's own transform (record 0).
    void setPosition(const Vector4& position);
    const Vector4& position() const { return transforms[0].translation; }
    void setYaw(float radians);
    float yaw() const { return transforms[0].rotation.y; }

    // Character motion n with its two options.
    void playMotion(std::int32_t motion, std::int32_t optionA = 0, std::int32_t optionB = 0);
    // The character motion last asked for (-1 before any).
    std::int32_t currentMotion() const { return m_motion; }

    // One frame: motion and colour curves by dt, then the character's own update.
    void step(float dt);

    EventExecChara& eventExec() { return m_eventExec; }

    CharaRawMotion rawMotion;

private:
    std::int32_t m_charaId;
    mgfx::CScene* m_parent;
    std::int32_t m_motion = -1;
    EventExecChara m_eventExec{this};
};
