// A camera quake over the camera-quake table.
#include "camera/camera/camera_quake.h"

#include <algorithm>
#include <cmath>

#include "app/memory/memory_allocator.h"
#include "app/memory/random.h"
#include "camera/camera/camera_quake_data.h"
#include "scene/curve/curve_file.h"

namespace {

// value x 100 truncated toward zero; held to the 32-bit range, 0 for NaN.
std::int32_t quakeUnits(float value) {
    const float units = value * 100.0f;
    // Both range tests below are false for NaN, so without this line it would reach the cast,
    // whose result is then undefined.
    if (std::isnan(units)) return 0;
    if (units <= -2147483648.0f) return INT32_MIN;
    // INT32_MAX has no exact float; 2147483648 has, and it is the first value that no longer fits.
    if (units >= 2147483648.0f) return INT32_MAX;
    return static_cast<std::int32_t>(units);
}

// A slot left without an envelope counts as a bound of 0, so its axis still gets a range.
float quakeBound(const CameraQuake::Envelope* envelope) {
    return envelope != nullptr ? envelope->getValue() : 0.0f;
}

}  // namespace

CameraQuake::CameraQuake() {
    for (Slot& slot : m_envelopes) slot.envelope = vantor::defaultHeapNew<Envelope>(slot.heap);
}

CameraQuake::~CameraQuake() {
    for (Slot& slot : m_envelopes) vantor::defaultHeapDestroy(slot.envelope, slot.heap);
}

// Because the elapsed time stays, a start 1.5 s into a run with a new duration of 2 has 0.5 s
// left, although its envelopes begin at their first keys.
void CameraQuake::start(std::int32_t quakeId, float duration) {
    const CameraQuakeData* record = getCameraQuakeData(quakeId);
    if (record == nullptr) return;
    m_active = true;
    m_duration = duration;
    for (int k = 0; k < kEnvelopeCount; ++k) {
        // A record's "num" of 0 (the file's default) would leave the envelope without keys.
        vantor::CurveFileEntry entry = record->envelopes[k];
        // Clamps a copy, so the shared table keeps the file's number: 40 becomes 16 here, -3
        // becomes 1.
        entry.num = std::clamp(entry.num, 1, vantor::kCurveFileKeys);
        Slot& slot = m_envelopes[k];
        mgfx::IMemoryAllocator* heap = nullptr;
        // Allocates before destroying the old envelope, so that a failure still leaves the slot
        // one to load into. Envelope and heap are replaced together because destroying needs the
        // matching pair.
        if (Envelope* fresh = vantor::defaultHeapNew<Envelope>(heap)) {
            vantor::defaultHeapDestroy(slot.envelope, slot.heap);
            slot = {fresh, heap};
        } else if (slot.envelope != nullptr) {
            slot.envelope->clearKeys();  // out of memory: the old one, emptied, takes its place
        }
        if (slot.envelope != nullptr) slot.envelope->loadFromCurveEntry(entry);
        if (entry.bLoop != 0) m_loop = true;
    }
}

void CameraQuake::stop() {
    m_loop = false;
    m_active = false;
    m_duration = 0.0f;
    m_elapsed = 0.0f;
}

void CameraQuake::update(float dt) {
    // Written as a negated comparison so that a NaN duration is turned away too; past this line
    // the division by m_duration has a positive divisor.
    if (!m_active || !(m_duration > 0.0f)) return;
    m_elapsed += dt;
    // Strictly greater: a run that lands exactly on its duration stays active for that frame,
    // which lets its last keys show.
    if (m_elapsed > m_duration) {
        if (m_loop) {
            // Carries the remainder over, so 1.25 s into a 1 s loop goes on from 0.25 s.
            m_elapsed -= m_duration;
        } else {
            m_active = false;
            m_elapsed = 0.0f;
        }
    }
    // The step is a share of the run: 0.375 s of 1.5 s is 0.25, or 15 of the record's 60 frames.
    const float step = dt / m_duration;
    for (Slot& slot : m_envelopes)
        if (slot.envelope != nullptr) slot.envelope->advance(step);
}

Vector4 CameraQuake::getOffset() const {
    if (!m_active) return {0.0f, 0.0f, 0.0f, 0.0f};
    float axes[3];
    // Axis a reads envelopes 2a and 2a + 1, so y uses 2 and 3. The bounds are sorted because a
    // record may hold the larger one first. Each call draws anew while active, so two calls in one
    // frame can give different offsets.
    for (int a = 0; a < 3; ++a) {
        const std::int32_t p = quakeUnits(quakeBound(m_envelopes[2 * a].envelope));
        const std::int32_t q = quakeUnits(quakeBound(m_envelopes[2 * a + 1].envelope));
        axes[a] = static_cast<float>(vantor::randomIntRange(std::min(p, q), std::max(p, q)));
    }
    return {axes[0], axes[1], axes[2], 0.0f};
}
