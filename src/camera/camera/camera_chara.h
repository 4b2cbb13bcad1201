// Characters as the cameras see them: the event characters that the follow kinds chase and the
// preset frames (answered by the event area), and the field characters the field camera orbits
// (answered by the field). A pointer is good for the frame it was looked up in: controllers keep
// the character's kind and id and look it up again each frame. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

class CameraChara {
public:
    virtual ~CameraChara() = default;
    // Reference point 0..26 (0 the origin, 1..7 heights from its data row, others nodes), w 1;
    // the origin for a point it does not have.
    virtual Vector4 getReferencePoint(std::int32_t kind) const = 0;
    // Euler angles (x pitch, y yaw, z roll), radians.
    virtual Vector4 getRotation() const = 0;
    // Heading about the vertical axis, radians.
    virtual float getHeading() const = 0;
    // Its character-data row ("CamH", "CamR"); negative without one.
    virtual std::int32_t getDataRow() const = 0;
};

class CameraFieldChara {
public:
    virtual ~CameraFieldChara() = default;
    // Anchor point kind (1 the ray start above the feet, 2 the tracked height), w 1.
    virtual Vector4 getAnchorPosition(std::int32_t kind) const = 0;
    // The rotation (Euler angles) from its brain; zero without one.
    virtual Vector4 getModelVector() const = 0;
    // Whether it has a controller brain.
    virtual bool hasBrain() const = 0;
    // Brain operation 15: the ground flag (only the player's brain reports true).
    virtual bool brainGroundFlag() const = 0;
};
