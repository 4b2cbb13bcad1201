// What the cameras and effects ask of the event scripts, which live above them: where an event
// position's target is, the event characters, their camera heights and radii, and whether an
// event runs. The program's entry installs the event area's implementation; tests
// install their own. Until then, and after a null install, the neutral services know no target:
// every target is the origin with heading 0, there is no character and no event runs.
//
// readEventPosition reads the words of an event position (kind, target id, point, then three
// offset words taken as world units), never past the command's last word, and answers the
// target's point plus the offset. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "gfx/model/gfx_math.h"

class CameraChara;

class CameraEventServices {
public:
    virtual ~CameraEventServices() = default;
    // The world position of point `point` of the target (kind 2 the camera, 3 a scene object's
    // character, 4 a placed point, 6 one of three program positions, otherwise a character found
    // through event queries) and its heading in radians; false, with position and heading left
    // alone, when unknown.
    virtual bool resolveEventTarget(std::int32_t /*kind*/, std::int32_t /*target*/,
                                    std::int32_t /*point*/, Vector4& /*position*/,
                                    float& /*heading*/) {
        return false;
    }
    // The world position a following blur looks at: reference point `point` of the target plus
    // the offset, the offset turned by the target's facing for kinds 1..5 and points outside
    // 14..27; false, with position left alone, when the target is unknown.
    virtual bool blurTargetPosition(std::int32_t /*kind*/, std::int32_t /*target*/,
                                    std::int32_t /*point*/, const Vector4& /*offset*/,
                                    Vector4& /*position*/) {
        return false;
    }
    // The event character (kind, id) (query 0x76000002); null when there is none. Good for the
    // frame.
    virtual CameraChara* findEventCharacter(std::int32_t /*kind*/, std::int32_t /*id*/) {
        return nullptr;
    }
    // "CamH" and "CamR" of a character-data row; 0 for a row it does not know.
    virtual float charaCamHeight(std::int32_t /*row*/) { return 0.0f; }
    virtual float charaCamRadius(std::int32_t /*row*/) { return 0.0f; }
    // Reads an event position from words[cursor] on, as readEventPosition below answers it; the
    // base resolves the target with resolveEventTarget and adds the offset words unturned.
    virtual Vector4 readEventPosition(const EventCommand& words, std::size_t& cursor,
                                      float* heading);
    // An event runs; an event with an id runs.
    virtual bool isEventRunning() { return false; }
    virtual bool hasCurrentEventId() { return false; }
};

// The installed services (the neutral ones when none is installed).
CameraEventServices& cameraEventServices();
// Installs services that outlive their use; null restores the neutral ones. Answers the
// services installed before (null for the neutral ones).
CameraEventServices* setCameraEventServices(CameraEventServices* services);

// Installs services for a scope and puts back what was installed before.
class ScopedCameraEventServices {
public:
    explicit ScopedCameraEventServices(CameraEventServices* services)
        : m_previous(setCameraEventServices(services)) {}
    ~ScopedCameraEventServices() { setCameraEventServices(m_previous); }
    ScopedCameraEventServices(const ScopedCameraEventServices&) = delete;
    ScopedCameraEventServices& operator=(const ScopedCameraEventServices&) = delete;

private:
    CameraEventServices* m_previous;
};

// The installed services' reading. The base reads kind, target id, point and offset x, y, z from
// words[cursor] on; each word present advances the cursor, an absent one reads 0. An unknown
// target is the origin with heading 0. w of the answer is 0; heading may be null.
Vector4 readEventPosition(const EventCommand& words, std::size_t& cursor, float* heading);
