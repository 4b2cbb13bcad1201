// Event targets: the (kind, id, point) triple of event commands, with an optional offset, turned
// into a world position and a facing. The things a target names are found with value queries
// (0x76 commands) to the game-mode manager that owns the running event runner, so whichever mode
// holds them answers; with no runner or no answer a target is the origin with no rotation.
//
// Kinds: 0 nothing; 1, 5 and any kind outside 0..6 a character (query 0x76000002); 2 the camera
// (0x76000003); 3 a scene object carrying a character (0x7600000D); 4 a placed point
// (0x76000018); 6 a program position (point clamped to 0..2). Positions and rotations are four
// floats. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "gfx/model/gfx_math.h"

class Camera;
class Chara;

// The answer object of query 0x7600000D: a scene object and the character it carries (may be
// null). Not owned by the query.
struct EventSceneObject {
    Chara* chara = nullptr;
};

// The answer object of query 0x76000018: a placed point's position and its facing angle
// (radians about the vertical axis).
struct EventPlacedPoint {
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    float angle = 0.0f;
};

// The program positions that scripts set ("setProgramPosXYZ"); event targets of kind 6 read the
// first three. Start at the origin.
class ProgramPositions {
public:
    static constexpr int kCount = 4;
    static constexpr int kTargetCount = 3;

    // Out-of-range slots are ignored / answer the origin.
    void set(int slot, const Vector4& position);
    Vector4 get(int slot) const;
    // The position an event target of kind 6 names: point clamped to 0..2.
    Vector4 forTarget(int point) const;
    void clear() { m_positions.fill({0.0f, 0.0f, 0.0f, 0.0f}); }

private:
    std::array<Vector4, kCount> m_positions{};
};

// The process-wide store.
ProgramPositions& programPositions();

// Queries to the current manager; null / 0 when nobody answers.
Chara* findEventCharacter(int kind, int id);
Camera* getEventCamera(int id);
EventSceneObject* findEventObject(int id);
EventPlacedPoint* findEventPoint(int id);
// The answering mode's camera angle about the vertical axis (radians).
float getEventCameraValue();
// Query 0x76000014 with value x 100 (truncated), or 100000 for null.
float queryEventValue(const float* value);

// The target's position; rotation, when given, receives the target's rotation where it has one
// and is left alone otherwise.
Vector4 resolveEventPosition(int kind, int id, int point, Vector4* rotation);
// The target's position plus the offset turned by the target's angle (0 for points 14..27 and
// for kinds outside 1..5); angle, when given, receives the angle used.
Vector4 resolveEventPositionWithOffset(int kind, int id, int point, const Vector4& offset,
                                       float* angle);
// Reads kind, id and point from args[cursor] on (0 for each word past the end; the cursor moves
// only over words that exist), then an offset of three words when all three exist (else a zero
// offset and the cursor stays), and answers the resolved position with the offset.
Vector4 readEventPosition(const EventCommand& args, int& cursor, float* angle);
// Reads a target as readEventPosition does (skipping a whole offset) and answers its rotation
// (zero when it has none).
Vector4 readEventRotation(const EventCommand& args, int& cursor);
