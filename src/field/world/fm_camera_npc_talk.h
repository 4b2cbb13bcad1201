// Provisional: the least talk camera (it only keeps the field controller registered with it).
//
// The talk camera keeps the field camera controller that registered last; it forgets it when
// that controller unregisters (as it does when it dies), so it never keeps a dangling pointer.
// Game thread only.
#pragma once

class CameraC;

class FMCameraNpcTalk {
public:
    static FMCameraNpcTalk& instance();

    void registerController(CameraC* controller) { m_controller = controller; }
    // Forgets the controller when it is the one kept.
    void unregisterController(CameraC* controller) {
        if (m_controller == controller) m_controller = nullptr;
    }
    CameraC* controller() const { return m_controller; }

private:
    CameraC* m_controller = nullptr;
};
