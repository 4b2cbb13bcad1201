// Collision spaces: membership over plain lists, passes, ray and height queries, sweeps.
#include "gfx/collision/collision_space.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/collision/collision_character.h"
#include "gfx/collision/collision_proxy.h"
#include "gfx/collision/heightfield/height_field.h"

namespace mgfx {
namespace {

using cgeo::V3;

constexpr float kSpaceNoHeight = 3.4028235e38f;
constexpr float kSpaceContact = 1e-3f;
constexpr int kSpaceAdvanceSteps = 256;
constexpr std::uint32_t kSpaceMaxFieldSteps = 1u << 16;

bool spaceKeeps(std::uint32_t group, std::uint32_t mask, std::uint8_t mode) {
    if (mask == 0) return true;
    const bool meets = (group & mask) != 0;
    return mode == 0 ? !meets : meets;
}

}  // namespace

bool isCollisionPairExcluded(const CCollisionProxy& a, const CCollisionProxy& b) {
    return (a.getMask() & b.getGroup()) != 0 || (b.getMask() & a.getGroup()) != 0;
}

CCollisionSpace::~CCollisionSpace() {
    // The members' references go in clear(); a derived space has already run its own part.
    for (Entry& entry : m_proxies) {
        entry.proxy->m_space = nullptr;
        entry.proxy->release();
    }
    for (CCollisionCharacter* character : m_characters) {
        character->proxy()->m_space = nullptr;
        character->release();
    }
}

void CCollisionSpace::onFinalRelease() { delete this; }

bool CCollisionSpace::setCallback(std::uint32_t group, std::uint32_t kind, std::uint32_t mode,
                                  CollisionCallback* callback) {
    if (kind > 1) return false;
    const SCollisionCallbackEntry entry{callback, mode, group, 1u << (group % 32)};
    for (Callback& c : m_callbacks) {
        if (c.kind == kind && (c.entry.group & 0xFFFFu) == (group & 0xFFFFu)) {
            c.entry = entry;
            return true;
        }
    }
    m_callbacks.push_back(Callback{kind, entry});
    return true;
}

SCollisionCallbackEntry CCollisionSpace::callback(std::uint32_t group, std::uint32_t kind) const {
    for (const Callback& c : m_callbacks) {
        if (c.kind == kind && (c.entry.group & 0xFFFFu) == (group & 0xFFFFu)) return c.entry;
    }
    return SCollisionCallbackEntry{};
}

void CCollisionSpace::reportPair(const CCollisionBpPair& pair) {
    m_pendingLock.lock();
    const std::int32_t now = m_pending.testKind;
    if (now == -1 || (now == 0 && pair.testKind == 1) || pair.testKind == 3) m_pending = pair;
    m_pendingLock.unlock();
}

CCollisionBpPair CCollisionSpace::pendingPair() const {
    m_pendingLock.lock();
    const CCollisionBpPair pair = m_pending;
    m_pendingLock.unlock();
    return pair;
}

void CCollisionSpace::runPass() {
    for (Entry& entry : m_proxies) entry.proxy->clearDirty();
    for (CCollisionCharacter* character : m_characters) character->proxy()->clearDirty();
    ++m_passes;
}

void CCollisionSpace::update(std::uint32_t, void*) { runPass(); }

void CCollisionSpace::detect(bool, bool, bool, std::uint32_t, void*) {
    runPass();
    m_passOpen = true;
}

void CCollisionSpace::finishPass() { m_passOpen = false; }

CCollisionSpace::Entry* CCollisionSpace::find(const CCollisionProxy* proxy) {
    for (Entry& entry : m_proxies) {
        if (entry.proxy == proxy) return &entry;
    }
    return nullptr;
}

void CCollisionSpace::addProxy(CCollisionProxy* proxy) {
    if (proxy == nullptr || find(proxy) != nullptr) return;
    m_proxies.push_back(Entry{proxy, false});
    proxy->addRef();
    proxy->m_space = this;
    proxy->markDirty();
}

void CCollisionSpace::insertBroadPhase(CCollisionProxy* proxy) {
    if (Entry* entry = find(proxy)) entry->broadPhase = true;
}

void CCollisionSpace::removeBroadPhase(CCollisionProxy* proxy) {
    if (Entry* entry = find(proxy)) entry->broadPhase = false;
}

void CCollisionSpace::removeProxy(CCollisionProxy* proxy) {
    const auto it = std::find_if(m_proxies.begin(), m_proxies.end(),
                                 [proxy](const Entry& e) { return e.proxy == proxy; });
    if (it == m_proxies.end()) return;
    m_proxies.erase(it);
    proxy->m_space = nullptr;
    proxy->release();
}

void CCollisionSpace::addCharacter(CCollisionCharacter* character) {
    if (character == nullptr || containsCharacter(character)) return;
    m_characters.push_back(character);
    character->addRef();
    character->proxy()->m_space = this;
    character->proxy()->markDirty();
}

void CCollisionSpace::removeCharacter(CCollisionCharacter* character) {
    const auto it = std::find(m_characters.begin(), m_characters.end(), character);
    if (it == m_characters.end()) return;
    m_characters.erase(it);
    character->proxy()->m_space = nullptr;
    character->release();
}

bool CCollisionSpace::contains(const CCollisionProxy* proxy) const {
    return std::any_of(m_proxies.begin(), m_proxies.end(),
                       [proxy](const Entry& e) { return e.proxy == proxy; });
}

bool CCollisionSpace::containsCharacter(const CCollisionCharacter* character) const {
    return std::find(m_characters.begin(), m_characters.end(), character) != m_characters.end();
}

void CCollisionSpace::clear() {
    std::vector<Entry> proxies;
    proxies.swap(m_proxies);
    std::vector<CCollisionCharacter*> characters;
    characters.swap(m_characters);
    for (Entry& entry : proxies) {
        entry.proxy->m_space = nullptr;
        entry.proxy->release();
    }
    for (CCollisionCharacter* character : characters) {
        character->proxy()->m_space = nullptr;
        character->release();
    }
}

bool CCollisionSpace::castRay(SCollisionRayQuery& query) {
    query.hitProxy = nullptr;
    query.hitFraction = 1.0f;
    const V3 start = cgeo::v3(query.start.data());
    const V3 end = cgeo::v3(query.end.data());
    cgeo::Hit best;
    bool found = false;
    const auto consider = [&](CCollisionProxy* proxy) {
        if (!spaceKeeps(proxy->getGroup(), query.mask, query.filterMode)) return;
        cgeo::Hit hit;
        if (proxy->raycast(start, end, query.radius, hit) && (!found || hit.t < best.t)) {
            best = hit;
            found = true;
            query.hitProxy = proxy;
        }
    };
    for (Entry& entry : m_proxies) {
        if (entry.broadPhase) consider(entry.proxy);
    }
    for (CCollisionCharacter* character : m_characters) consider(character->proxy());
    if (!found) return false;
    query.hitPoint = Vector4{best.point.x, best.point.y, best.point.z, 0.0f};
    query.hitNormal = Vector4{best.normal.x, best.normal.y, best.normal.z, 0.0f};
    query.hitFraction = best.t;
    return true;
}

float CCollisionSpace::heightQuery(float x, float z, std::uint32_t mask, float bottom, float top) {
    if (!(top - bottom > 0.0f)) return kSpaceNoHeight;
    SCollisionRayQuery query;
    query.start = Vector4{x, top, z, 0.0f};
    query.end = Vector4{x, bottom, z, 0.0f};
    query.mask = mask;
    query.filterMode = 0;
    return castRay(query) ? query.hitPoint.y : kSpaceNoHeight;
}

float CCollisionSpace::sweepAgainst(const CCollisionProxy& body, const CCollisionProxy& other,
                                    const Vector4& motion) const {
    const V3 move{motion.x, motion.y, motion.z};
    const float distance = cgeo::length(move);
    if (!(distance > 0.0f) || !std::isfinite(distance)) return 1.0f;
    V3 a, b;
    body.axisEnds(a, b);
    const float radius = body.radius();

    if (other.shapeKind() == kCollisionShapeHeightField) {
        const CCollisionHeightFieldData* field = other.heightField();
        if (field == nullptr) return 1.0f;
        const V3 low = (a.y < b.y ? a : b) - V3{0.0f, radius, 0.0f};
        const auto gap = [&](float t) {
            const V3 p = low + move * t;
            float h = 0.0f;
            return other.heightAt(p.x, p.z, h) ? p.y - h : std::numeric_limits<float>::infinity();
        };
        if (gap(0.0f) <= 0.0f) return 1.0f;
        const float run = std::sqrt(move.x * move.x + move.z * move.z);
        const float steps = std::ceil(run / (field->cellSize() * 0.25f));
        const auto n = static_cast<std::uint32_t>(std::clamp(
            std::isfinite(steps) ? steps : 1.0f, 1.0f, static_cast<float>(kSpaceMaxFieldSteps)));
        float prev = 0.0f;
        for (std::uint32_t i = 1; i <= n; ++i) {
            const float next = static_cast<float>(i) / static_cast<float>(n);
            if (gap(next) <= 0.0f) {
                float lo = prev, hi = next;
                for (int k = 0; k < 30; ++k) {
                    const float mid = 0.5f * (lo + hi);
                    if (gap(mid) <= 0.0f)
                        hi = mid;
                    else
                        lo = mid;
                }
                return lo;
            }
            prev = next;
        }
        return 1.0f;
    }

    // Conservative advancement: the distance is a lower bound, so no step passes a contact.
    const auto gap = [&](float t) {
        const V3 shift = move * t;
        return other.segmentDistance(a + shift, b + shift) - radius;
    };
    float d = gap(0.0f);
    if (!(d > kSpaceContact)) return 1.0f;
    float t = 0.0f;
    for (int i = 0; i < kSpaceAdvanceSteps; ++i) {
        t += d / distance;
        if (t >= 1.0f) return 1.0f;
        d = gap(t);
        if (!(d > kSpaceContact)) return t;
    }
    return t;
}

void CCollisionSpace::sweepFraction(float& fraction, CCollisionCharacter* character,
                                    const Vector4& motion) {
    fraction = 1.0f;
    if (character == nullptr) return;
    const CCollisionProxy& body = *character->proxy();
    const auto consider = [&](const CCollisionProxy& other) {
        if (&other == &body || isCollisionPairExcluded(body, other)) return;
        fraction = std::min(fraction, sweepAgainst(body, other, motion));
    };
    for (const Entry& entry : m_proxies) {
        if (entry.broadPhase) consider(*entry.proxy);
    }
    for (CCollisionCharacter* other : m_characters) consider(*other->proxy());
}

}  // namespace mgfx
