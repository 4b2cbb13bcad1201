// A recording collision space for tests: membership works as the library's own (and is
// recorded), passes and queries are recorded and answer what the test scripted.
//
// Header only: the testing library does not link the collision library; the test programs that
// include this do. ScopedRecordingSpaces installs a space factory so that the collision world's
// createSpace hands out recording spaces while it lives; lastSpace() is the newest one. Queued
// indices are recorded as the proxies mark themselves dirty.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/collision/collision_space.h"
#include "gfx/collision/world/collision_world.h"

namespace z64test {

class RecordingCollisionSpace : public mgfx::CCollisionSpace {
public:
    struct RayCall {
        Vector4 start;
        Vector4 end;
        float radius;
        std::uint32_t mask;
        std::uint8_t filterMode;
    };
    struct HeightCall {
        float x, z;
        std::uint32_t mask;
        float bottom, top;
    };
    struct SweepCall {
        mgfx::CCollisionCharacter* character;
        Vector4 motion;
    };
    struct CallbackCall {
        std::uint32_t group, kind, mode;
        mgfx::CollisionCallback* callback;
    };
    struct DetectCall {
        bool parallel[3];
        std::uint32_t flag;
    };

    // ---- what happened: membership calls in order as (name, object)
    std::vector<std::pair<std::string, const void*>> calls;
    std::vector<std::uint32_t> updateFlags;
    std::vector<DetectCall> detects;
    int finishes = 0;
    std::vector<RayCall> rays;
    std::vector<HeightCall> heights;
    std::vector<SweepCall> sweeps;
    std::vector<CallbackCall> callbackCalls;
    std::vector<std::int32_t> queuedIndices;

    // ---- scripted answers
    bool rayHits = false;
    Vector4 rayPoint{0, 0, 0, 0};
    Vector4 rayNormal{0, 1, 0, 0};
    mgfx::CCollisionProxy* rayProxy = nullptr;
    float heightAnswer = 3.4028235e38f;
    float sweepAnswer = 1.0f;

    // How many membership calls of that name were made.
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& call : calls) n += call.first == name ? 1 : 0;
        return n;
    }

    bool setCallback(std::uint32_t group, std::uint32_t kind, std::uint32_t mode,
                     mgfx::CollisionCallback* callback) override {
        callbackCalls.push_back(CallbackCall{group, kind, mode, callback});
        return CCollisionSpace::setCallback(group, kind, mode, callback);
    }
    void update(std::uint32_t flag, void* extra) override {
        updateFlags.push_back(flag);
        CCollisionSpace::update(flag, extra);
    }
    void detect(bool p0, bool p1, bool p2, std::uint32_t flag, void* extra) override {
        detects.push_back(DetectCall{{p0, p1, p2}, flag});
        CCollisionSpace::detect(p0, p1, p2, flag, extra);
    }
    void finishPass() override {
        ++finishes;
        CCollisionSpace::finishPass();
    }
    void addProxy(mgfx::CCollisionProxy* proxy) override {
        calls.emplace_back("addProxy", proxy);
        CCollisionSpace::addProxy(proxy);
    }
    void insertBroadPhase(mgfx::CCollisionProxy* proxy) override {
        calls.emplace_back("insertBroadPhase", proxy);
        CCollisionSpace::insertBroadPhase(proxy);
    }
    void removeBroadPhase(mgfx::CCollisionProxy* proxy) override {
        calls.emplace_back("removeBroadPhase", proxy);
        CCollisionSpace::removeBroadPhase(proxy);
    }
    void removeProxy(mgfx::CCollisionProxy* proxy) override {
        calls.emplace_back("removeProxy", proxy);
        CCollisionSpace::removeProxy(proxy);
    }
    void addCharacter(mgfx::CCollisionCharacter* character) override {
        calls.emplace_back("addCharacter", character);
        CCollisionSpace::addCharacter(character);
    }
    void removeCharacter(mgfx::CCollisionCharacter* character) override {
        calls.emplace_back("removeCharacter", character);
        CCollisionSpace::removeCharacter(character);
    }
    void queueProxy(std::int32_t index) override {
        queuedIndices.push_back(index);
        CCollisionSpace::queueProxy(index);
    }
    void clear() override {
        calls.emplace_back("clear", this);
        CCollisionSpace::clear();
    }
    bool castRay(mgfx::SCollisionRayQuery& query) override {
        rays.push_back(RayCall{query.start, query.end, query.radius, query.mask, query.filterMode});
        query.hitProxy = rayHits ? rayProxy : nullptr;
        if (!rayHits) return false;
        query.hitPoint = rayPoint;
        query.hitNormal = rayNormal;
        return true;
    }
    float heightQuery(float x, float z, std::uint32_t mask, float bottom, float top) override {
        heights.push_back(HeightCall{x, z, mask, bottom, top});
        return heightAnswer;
    }
    void sweepFraction(float& fraction, mgfx::CCollisionCharacter* character,
                       const Vector4& motion) override {
        sweeps.push_back(SweepCall{character, motion});
        fraction = sweepAnswer;
    }
};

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
    static mgfx::CCollisionSpace* make(std::uint32_t, const mgfx::S_COLLISION_SPACE_DESC*) {
        auto* space = new RecordingCollisionSpace();
        newest() = space;
        return space;
    }
};

}  // namespace z64test
