// Provisional: the least talk camera. It keeps the field camera controller registered with it
// and records the world's calls; the camera moves of a talk come later (it never moves).
//
// The talk camera keeps the field camera controller that registered last; it forgets it when
// that controller unregisters (as it does when it dies), so it never keeps a dangling pointer.
// The field world makes it and deletes it after the field camera; null outside a field. Game
// thread only.
#pragma once

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"

class CameraC;

class FMCameraNpcTalk : public vantor::VNSingleton<FMCameraNpcTalk> {
public:
    FMCameraNpcTalk() : VNSingleton(this) {}
    ~FMCameraNpcTalk() override = default;

    void registerController(CameraC* controller) { m_controller = controller; }
    // Forgets the controller when it is the one kept.
    void unregisterController(CameraC* controller) {
        if (m_controller == controller) m_controller = nullptr;
    }
    CameraC* controller() const { return m_controller; }

    // Recorded.
    void initialize();
    void stop();
    void update(float dt);
    bool isMoving() const { return false; }

    FMCallLog calls;

private:
    CameraC* m_controller = nullptr;
};
