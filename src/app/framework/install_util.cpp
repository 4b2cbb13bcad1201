// The install hand-off flags and the install progress arithmetic.
#include "app/framework/install_util.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/memory/memory_allocator.h"

namespace {

// Keeps install state as separate atomic flags on a single heap-made object, and does the progress
// arithmetic on records the caller owns. Both progress calls add the amount, store the clamped
// count and answer true only when the whole percentage changed. With a total of 0 or less the
// count still moves, but the percentage stays as it was.
bool storePercent(InstallProgress& progress, std::int32_t amount, std::int64_t scale) {
    const std::int64_t done = static_cast<std::int64_t>(progress.done) + amount;
    progress.done = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        done, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    if (progress.total <= 0) return false;
    // Multiplied in 64 bits before the division, which drops the fraction: 50 of 200 at scale 99
    // is 4950 / 200 = 24.
    const std::int64_t percent = static_cast<std::int64_t>(progress.done) * scale / progress.total;
    const auto value = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(percent, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
    if (value == progress.percent) return false;
    progress.percent = value;
    return true;
}

}  // namespace

InstallUtil::InstallUtil() : VNSingleton<InstallUtil>(this) {}

InstallUtil::~InstallUtil() = default;

InstallUtil* InstallUtil::create() {
    // A second call gives null, not the existing object.
    if (instance() != nullptr) return nullptr;
    mgfx::IMemoryAllocator* heap = nullptr;
    InstallUtil* util = vantor::defaultHeapNew<InstallUtil>(heap);
    // Remembered because destroy must hand the object back with the same heap.
    if (util != nullptr) util->m_heap = heap;
    return util;
}

void InstallUtil::destroy() {
    InstallUtil* util = instance();
    if (util != nullptr) vantor::defaultHeapDestroy(util, util->m_heap);
}

std::int32_t InstallUtil::beginLoading() {
    m_loadingStarted.store(true);
    return 0;
}

bool InstallUtil::isBusy() const { return m_installing.load() || m_pendingInstalls.load() != 0; }

std::int32_t InstallUtil::endInstallWait() {
    m_installWaitOver.store(true);
    return 0;
}

bool InstallUtil::isInstallWaitOver() const { return m_installWaitOver.load(); }

bool InstallUtil::isLoadingStarted() const { return m_loadingStarted.load(); }

void InstallUtil::beginInstall() {
    // Set to 1, not counted up, so repeated calls do not add to it.
    m_pendingInstalls.store(1);
    m_installing.store(true);
}

// A finished count shows 99 here, not 100.
bool InstallUtil::addProgress99(InstallProgress& progress, std::int32_t amount) {
    return storePercent(progress, amount, 99);
}

bool InstallUtil::addProgress100(InstallProgress& progress, std::int32_t amount) {
    return storePercent(progress, amount, 100);
}
