// The battle's camera: the game camera with the battle's two references, its characters and its
// field, which it hands to each new controller of kind 4 or 6 (both) and 5 (the characters).
// The field is null until the battle start sets it. Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/camera.h"

class BtlCharaMgr;
class BtlField;

class BtlCamera : public Camera {
public:
    explicit BtlCamera(BtlCharaMgr* charas) : m_charas(charas) {}

    // The camera's switch; a controller it created gets the references.
    void setControllerKind(std::int32_t kind) override;
    // Kept for the controllers made from now on.
    void setField(BtlField* field) { m_field = field; }

    BtlCharaMgr* charas() const { return m_charas; }
    BtlField* field() const { return m_field; }

private:
    BtlCharaMgr* m_charas;
    BtlField* m_field = nullptr;
};
