// A collision space for tests whose rays answer what the test scripted: membership, passes and
// height probes are the library's own; every ray is recorded with its end point.
//
// Header only: the testing library does not link the collision library; the test programs that
// include this do. ScopedRecordingSpaces installs a space factory so that the collision world's
// createSpace hands out recording spaces while it lives; lastSpace() is the newest one.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "gfx/collision/space/collision_space.h"
#include "gfx/collision/world/collision_world.h"

namespace z64test {

class RecordingCollisionSpace : public mgfx::CCollisionSpace {
public:
    struct RayCall {
        Vector4 start;
        Vector4 end;  // start + direction x maximum distance
        std::uint32_t mask;
        std::uint8_t filterMode;
    };

    RecordingCollisionSpace(std::uint32_t capacity, const mgfx::S_COLLISION_SPACE_DESC* settings)
        : CCollisionSpace(capacity, settings) {}
    void onFinalRelease() override { delete this; }

    std::vector<RayCall> rays;

    // ---- scripted answers
    bool rayHits = false;
    Vector4 rayPoint{0, 0, 0, 0};
    Vector4 rayNormal{0, 1, 0, 0};
    mgfx::CCollisionProxy* rayProxy = nullptr;

    bool castRay(mgfx::SCollisionBpRayQuery& query) override {
        const Vector4& o = query.origin;
        const Vector4& d = query.direction;
        const float l = query.maxDistance;
        rays.push_back(RayCall{o, Vector4{o.x + d.x * l, o.y + d.y * l, o.z + d.z * l, 0.0f},
                               query.groupMask, query.filterMode});
        return answer(query, rayHits, rayPoint);
    }

protected:
    // Writes a scripted hit into the query (the proxy may be null).
    bool answer(mgfx::SCollisionBpRayQuery& query, bool hits, const Vector4& point) const {
        query.hitProxy = hits ? rayProxy : nullptr;
        if (!hits) return false;
        query.hitPoint = point;
        query.hitNormal = rayNormal;
        return true;
    }
};

// Makes a space of type Space (constructed from capacity and settings, then initialised).
template <class Space>
mgfx::CCollisionSpace* makeTestCollisionSpace(std::uint32_t capacity,
                                              const mgfx::S_COLLISION_SPACE_DESC* settings,
                                              Space*& newest) {
    auto* space = new (std::nothrow) Space(capacity, settings);
    if (space == nullptr) return nullptr;
    if (!space->initialize()) {
        delete space;
        return nullptr;
    }
    newest = space;
    return space;
}

class ScopedRecordingSpaces {
public:
    ScopedRecordingSpaces() {
        newest() = nullptr;
        mgfx::CCollisionWorld::setSpaceFactory(&make);
    }
    ~ScopedRecordingSpaces() {
        mgfx::CCollisionWorld::setSpaceFactory(nullptr);
        newest() = nullptr;
    }
    ScopedRecordingSpaces(const ScopedRecordingSpaces&) = delete;
    ScopedRecordingSpaces& operator=(const ScopedRecordingSpaces&) = delete;

    // The newest space made (owned by whoever created it), or null.
    RecordingCollisionSpace* lastSpace() const { return newest(); }

private:
    static RecordingCollisionSpace*& newest() {
        static RecordingCollisionSpace* space = nullptr;
        return space;
    }
    static mgfx::CCollisionSpace* make(std::uint32_t capacity,
                                       const mgfx::S_COLLISION_SPACE_DESC* settings) {
        return makeTestCollisionSpace(capacity, settings, newest());
    }
};

}  // namespace z64test
