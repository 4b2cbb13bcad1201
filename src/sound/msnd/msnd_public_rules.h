// What the sound library's public objects share: the argument ranges they check before changing
// anything, the 16-byte rounding of their blocks, and the guards of their locks.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_listener.h"
#include "sound/msnd/msnd_types.h"

namespace msnd::rules {

constexpr std::uint32_t kMaxFade = 30000;    // ms
constexpr std::uint32_t kMaxCutoff = 24000;  // Hz

// Comparisons written so that NaN falls outside every range.
inline bool volumeValid(float v) { return v >= 0.0f && v <= 1.0f; }  // volumes and levels
inline bool pitchValid(float v) { return v >= -2.0f && v <= 1.0f; }
inline bool panValid(float v) { return v >= -1.0f && v <= 1.0f; }
inline bool seSendLevelValid(float v) { return v >= 0.0f && v <= 10.0f; }
inline bool cutoffValid(std::uint32_t v) { return v <= kMaxCutoff; }
inline bool fadeValid(std::uint32_t v) { return v <= kMaxFade; }
inline bool vectorFinite(const SVector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool distancesValid(float minDistance, float maxDistance) {
    constexpr float kLow = 1.17549e-37f;
    constexpr float kHigh = 3.4028235e38f;
    return minDistance >= kLow && minDistance <= kHigh && maxDistance >= kLow &&
           maxDistance <= kHigh && minDistance <= maxDistance;
}

// A second-order pass filter of the public setters: the type at the cut-off clamped to
// 20..20000 Hz with Q 0.7071, or type 0 (none) for 0 Hz.
inline SFilterDesc passFilter(std::uint32_t type, std::uint32_t hertz) {
    const std::uint32_t clamped = hertz < 20 ? 20 : (hertz > 20000 ? 20000 : hertz);
    return SFilterDesc{hertz == 0 ? 0u : type, static_cast<float>(clamped), 0.7071f, 1.0f};
}

constexpr std::size_t round16(std::size_t bytes) { return (bytes + 15) & ~std::size_t{15}; }

// Holds a critical section for a scope.
class CLockGuard {
public:
    explicit CLockGuard(win32::CRITICAL_SECTION* section) : m_section(section) {
        win32::EnterCriticalSection(m_section);
    }
    ~CLockGuard() { win32::LeaveCriticalSection(m_section); }
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    win32::CRITICAL_SECTION* m_section;
};

// The device core's worker lock, then the object's: no device update runs meanwhile.
class CWorkerGuard {
public:
    CWorkerGuard(CMsndDeviceCore* device, win32::CRITICAL_SECTION* section)
        : m_device(device), m_section(section) {
        m_device->worker().lock();
        win32::EnterCriticalSection(m_section);
    }
    ~CWorkerGuard() {
        win32::LeaveCriticalSection(m_section);
        m_device->worker().unlock();
    }
    CWorkerGuard(const CWorkerGuard&) = delete;
    CWorkerGuard& operator=(const CWorkerGuard&) = delete;

private:
    CMsndDeviceCore* m_device;
    win32::CRITICAL_SECTION* m_section;
};

}  // namespace msnd::rules
