// Provisional: a character's points are its position plus offsets set on its view, until the
// characters' reference points land.
//
// Where event positions lie, for the cameras and effects below the event area: targets and the
// event-position words are resolved as event targets (event/script/event_targets.h), through the
// value queries of the manager that owns the running event runner; a target nobody answers is
// the origin. The event characters the cameras follow and frame are the registered ones, else
// those the current manager answers; whether an event runs is the innermost live event runner's
// answer. The program's entry installs the process-wide services for the run. Game thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "camera/camera/camera_chara.h"
#include "camera/camera_event_services.h"

class Chara;

namespace vantor {

// A registered character as the cameras see it: reference point 0 is the character's position,
// points 1..26 that position plus the point's offset (zero until set), w 1; any other point is
// point 0. Rotation and heading come from the character's own transform. The character is not
// owned and must outlive its registration.
class EventCameraChara : public CameraChara {
public:
    static constexpr std::int32_t kPointCount = 27;

    EventCameraChara(Chara* chara, std::int32_t dataRow) : m_chara(chara), m_dataRow(dataRow) {}

    Vector4 getReferencePoint(std::int32_t kind) const override;
    Vector4 getRotation() const override;
    float getHeading() const override;
    std::int32_t getDataRow() const override { return m_dataRow; }

    // Point 1..26's offset from the position; other points are ignored.
    void setPointOffset(std::int32_t kind, const Vector4& offset);
    Chara* chara() const { return m_chara; }

private:
    Chara* m_chara;
    std::int32_t m_dataRow;
    std::array<Vector4, kPointCount> m_offsets{};
};

class EventCameraServices : public CameraEventServices {
public:
    // The event target's position and the angle its offsets turn by; always known (the origin
    // when nobody answers).
    bool resolveEventTarget(std::int32_t kind, std::int32_t target, std::int32_t point,
                            Vector4& position, float& heading) override;
    bool blurTargetPosition(std::int32_t kind, std::int32_t target, std::int32_t point,
                            const Vector4& offset, Vector4& position) override;
    // The event targets' reader: the offset only when all three words exist, turned with the
    // target.
    Vector4 readEventPosition(const EventCommand& words, std::size_t& cursor,
                              float* heading) override;

    // The registered character (kind, id); else the character the current manager answers to
    // event query 0x76000002 (its view kept per (kind, id), its row the character's data row);
    // else null.
    CameraChara* findEventCharacter(std::int32_t kind, std::int32_t id) override;
    // The character data row's "CamH" and "CamR" (the row is a character id); 0 outside the
    // table.
    float charaCamHeight(std::int32_t row) override;
    float charaCamRadius(std::int32_t row) override;
    // The innermost live event runner: an event runs; its top event has an id (0 or more).
    bool isEventRunning() override;
    bool hasCurrentEventId() override;

    // Registers the character under (kind, id), replacing an earlier one there; answers the
    // camera view (null for a null character, which only unregisters).
    EventCameraChara* registerCharacter(std::int32_t kind, std::int32_t id, Chara* chara,
                                        std::int32_t dataRow = -1);
    void unregisterCharacter(std::int32_t kind, std::int32_t id);
    void clearCharacters() {
        m_characters.clear();
        m_queried.clear();
    }

private:
    std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<EventCameraChara>> m_characters;
    std::map<std::pair<std::int32_t, std::int32_t>, std::unique_ptr<EventCameraChara>> m_queried;
};

// The process-wide services (no registered character until one is registered).
EventCameraServices& eventCameraServices();

}  // namespace vantor
