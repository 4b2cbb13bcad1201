// The debug memory overlay: heap probes by trial allocation and one bar per heap.
#include "app/framework/debug/memory_overlay.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "app/framework/framework.h"
#include "app/framework/locks.h"
#include "app/memory/allocation_tracker.h"
#include "app/memory/memory_allocator.h"
#include "gfx/device/debug_text_printer.h"
#include "gfx/device/graphics_device.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"

namespace overlay_impl {
namespace {

// Draws a map of each heap by taking what it can still give: a probe holds the largest blocks the
// heap will allocate, returns them, and lists their places as free ranges. Control runs from draw
// through drawRow to probeHeap and then drawBar, with a RowStatistics record carrying the figures
// and ranges between the last two. The lock covers the kept-block array, which belongs to the
// overlay and is reused by each probe. The trials must run inside a QuietSwitches scope, because
// most searches end in failed requests that would otherwise reach the debug switches.
constexpr mgfx::S_ALLOCATION_INFO kTrialInfo{44, 0};
constexpr std::uint64_t kSmallestStep = 0x40000;  // steps below 256 KiB end a halving trial
// A kept-block allocation that fails right after its trial succeeded means another thread
// took the room; after this many in a row the probe ends with what it has.
constexpr int kMaxFailedTakes = 8;

// Five rows of 16 pixels from y = 632 end at y = 712, and 512 MiB spans x = 8 to 1272, so the bars
// need a screen of about 1280 x 720.
constexpr float kBarLeft = 8.0f;
constexpr float kBarTop = 632.0f;
constexpr float kRowHeight = 16.0f;
// One pixel stands for about 415 KiB, so an 8 MiB heap is 19.75 pixels wide and a kept block of
// 128 KiB covers about a third of a pixel.
constexpr double kPixelsPerByte = 1264.0 / 536870912.0;  // 512 MiB over 1264 pixels

constexpr const char* kRowLabels[DebugMemoryOverlay::kRowCount] = {"MGFX_GLOBAL", "SOUND",
                                                                   "MGFX_SYSTEM", "SYSTEM", "USER"};

bool validRow(int row) { return row >= 0 && row < DebugMemoryOverlay::kRowCount; }

// Every access to a row's heap goes through here, so a missing framework, a missing graphics
// system and a row out of range all arrive at the callers as null.
mgfx::IMemoryAllocator* rowHeap(int row) {
    vantor::VNFramework* framework = vantor::getFramework();
    if (!framework || !validRow(row)) return nullptr;
    switch (row) {
        case 0:
            return framework->getSystem() ? framework->getSystem()->getAllocator() : nullptr;
        case 1:
            return framework->getSoundAllocator();
        case 2:
            return framework->getMainAllocator();
        case 3:
            return framework->getUnalignedAllocator();
        // Only row 4 gets here, since validRow has turned the other values away.
        default:
            return framework->getDefaultAllocator();
    }
}

const void* rowBase(int row) {
    vantor::VNFramework* framework = vantor::getFramework();
    if (!framework) return nullptr;
    // Row 0 has to leave before the cast below, which is unchecked and holds only for heaps that
    // are VNMemoryAllocator objects. A new row with another kind of heap needs its own branch too.
    if (row == 0) return framework->getSystemBlock();
    auto* heap = static_cast<vantor::VNMemoryAllocator*>(rowHeap(row));
    return heap ? heap->getHeapBase() : nullptr;
}

// The product is formed in double and narrowed last, so large offsets lose precision only in the
// final pixel position.
float barX(std::uint64_t offset) {
    return static_cast<float>(kBarLeft + static_cast<double>(offset) * kPixelsPerByte);
}

void fillBar(mgfx::CDX9GraphicsDevice& device, std::uint64_t from, std::uint64_t to, float top,
             std::uint32_t argb) {
    const float left = barX(from);
    const float right = barX(to);
    const float bottom = top + kRowHeight;
    // The corners run top left, top right, bottom left, bottom right.
    const float corners[8] = {left, top, right, top, left, bottom, right, bottom};
    const float uvs[8] = {};
    device.drawQuad2D(corners, uvs, argb, 0.0f);
}

// The three switches that would stop the process or record the trials, cleared for a scope.
class QuietSwitches {
public:
    // The initialisers save all three values before the body clears them. A scope opened while
    // another is open would save the cleared values, so scopes have to nest or follow one another;
    // within one overlay the probe's lock sees to that.
    QuietSwitches()
        : m_heapBreak(DebugMemoryOverlay::getHeapBreakOnFailure()),
          m_trackerStop(DebugMemoryOverlay::getTrackerStopOnFailure()),
          m_trackerEnabled(DebugMemoryOverlay::isTrackerEnabled()) {
        DebugMemoryOverlay::setHeapBreakOnFailure(false);
        DebugMemoryOverlay::setTrackerStopOnFailure(false);
        DebugMemoryOverlay::setTrackerEnabled(false);
    }
    ~QuietSwitches() {
        DebugMemoryOverlay::setHeapBreakOnFailure(m_heapBreak);
        DebugMemoryOverlay::setTrackerStopOnFailure(m_trackerStop);
        DebugMemoryOverlay::setTrackerEnabled(m_trackerEnabled);
    }
    // A copy would restore the switches a second time, at the end of its own life.
    QuietSwitches(const QuietSwitches&) = delete;
    QuietSwitches& operator=(const QuietSwitches&) = delete;

private:
    bool m_heapBreak;
    bool m_trackerStop;
    bool m_trackerEnabled;
};

}  // namespace
}  // namespace overlay_impl

DebugMemoryOverlay::DebugMemoryOverlay() : m_lock(mgfx::createCriticalSection(mgfx::getSystem())) {}

DebugMemoryOverlay::~DebugMemoryOverlay() { mgfx::safeRelease(m_lock); }

// ---- heap access --------------------------------------------------------------------------------

void* DebugMemoryOverlay::allocate(int row, std::size_t size) {
    mgfx::IMemoryAllocator* heap = overlay_impl::rowHeap(row);
    return heap ? heap->allocate(size, &overlay_impl::kTrialInfo) : nullptr;
}

// The row must be the one the block was allocated from, as the block goes to that row's heap
// without a check here.
void DebugMemoryOverlay::free(int row, void* block) {
    if (mgfx::IMemoryAllocator* heap = overlay_impl::rowHeap(row)) heap->free(block);
}

void DebugMemoryOverlay::getStatistics(int row, RowStatistics& record) {
    mgfx::IMemoryAllocator* heap = overlay_impl::rowHeap(row);
    if (!overlay_impl::validRow(row)) return;
    record.base = overlay_impl::rowBase(row);
    // A valid row without a heap gets zeros, which make the probe start at step 0 and the bar come
    // out empty.
    if (!heap) {
        record.capacity = record.freeBytes = record.largestFree = 0;
        return;
    }
    const std::size_t capacity = heap->getCapacity();
    const std::size_t used = heap->getUsedSize();
    record.capacity = static_cast<std::uint32_t>(capacity);
    // Clamped at 0, because an unsigned difference below zero would wrap to a huge free figure.
    record.freeBytes = static_cast<std::uint32_t>(capacity > used ? capacity - used : 0);
    record.largestFree = static_cast<std::uint32_t>(heap->getLargestFreeSize());
}

// ---- probe ------------------------------------------------------------------------------------

std::uint32_t DebugMemoryOverlay::findLargestFree(int row, std::uint32_t startStep) {
    std::uint64_t found = 0;
    // Builds the size greedily from the largest step down, keeping a step only when the sum so far
    // plus that step can be allocated. With room for 5.3 MiB and a start of 8 MiB: 8 fails, 4
    // fits, 6 fails, 5 fits, 5.5 fails, 5.25 fits, 5.375 fails, and the answer is 5.25 MiB. The
    // 64-bit sum cannot wrap for 32-bit steps.
    for (std::uint64_t step = startStep;; step /= 2) {
        if (void* block = allocate(row, static_cast<std::size_t>(found + step))) {
            free(row, block);
            found += step;
        }
        // Tested after the trial, so the first step under 256 KiB is still tried. It also ends the
        // loop when startStep is 0.
        if (step < overlay_impl::kSmallestStep) break;
    }
    return static_cast<std::uint32_t>(found);
}

std::uint32_t DebugMemoryOverlay::probeHeap(RowStatistics* record, int row) {
    // Needed before the mark is touched, since the row indexes m_lowestLargestFree.
    if (!overlay_impl::validRow(row)) return 0;
    std::uint32_t kept = 0;
    std::uint64_t total = 0;
    {
        mgfx::CScopedLock hold(m_lock);
        std::uint32_t startStep = 0;
        if (record) {
            getStatistics(row, *record);
            std::uint32_t& mark = m_lowestLargestFree[row];
            // A mark of 0 means no figure yet, so the first one is taken as it is and a later one
            // replaces it only when smaller.
            if (mark == 0 || record->largestFree < mark) mark = record->largestFree;
            startStep = record->capacity;
        } else if (mgfx::IMemoryAllocator* heap = overlay_impl::rowHeap(row)) {
            startStep = static_cast<std::uint32_t>(heap->getCapacity());
        }
        if (!m_shown) return record ? record->freeBytes : 0;

        {
            overlay_impl::QuietSwitches quiet;
            std::uint32_t size = findLargestFree(row, startStep);
            int failedTakes = 0;
            // Each block stays allocated while the search goes on, so the next search has to find
            // another hole. The loop ends when no trial fits, the array is full or the takes keep
            // failing.
            while (size != 0 && kept < kMaxKeptBlocks &&
                   failedTakes < overlay_impl::kMaxFailedTakes) {
                void* block = allocate(row, size);
                if (!block) {
                    ++failedTakes;
                } else {
                    failedTakes = 0;
                    m_kept[kept++] = {block, size};
                    total += size;
                    // The next search starts from the size just taken instead of the full
                    // capacity, which saves the trials of larger steps.
                    startStep = size;
                }
                size = findLargestFree(row, startStep);
            }
        }  // the switches are back before the kept blocks go
        for (std::uint32_t i = 0; i < kept; ++i) free(row, m_kept[i].block);
        // Listed under the lock, which guards the kept-block array.
        if (record) {
            record->freeRanges.clear();
            const auto base = reinterpret_cast<std::uintptr_t>(record->base);
            try {
                // Reserving first leaves one allocation that can fail, before any range is in the
                // list.
                record->freeRanges.reserve(kept);
                for (std::uint32_t i = 0; i < kept; ++i) {
                    // The block is already freed; only its address is used, to get its distance
                    // from the base.
                    const auto block = reinterpret_cast<std::uintptr_t>(m_kept[i].block);
                    record->freeRanges.push_back(
                        {static_cast<std::uint32_t>(block - base), m_kept[i].size});
                }
            } catch (const std::bad_alloc&) {
                record->freeRanges.clear();  // no room for the list: the row shows as in use
            }
        }
    }
    return static_cast<std::uint32_t>(total);
}

// ---- drawing ----------------------------------------------------------------------------------

void DebugMemoryOverlay::draw() {
    if (!vantor::wakeResourceChannels()) return;
    setHeapFill(false);
    for (int row = 0; row < kRowCount; ++row) drawRow(row);
}

void DebugMemoryOverlay::drawRow(int row) {
    if (!overlay_impl::validRow(row)) return;
    // The probe runs for a hidden overlay as well, which keeps the row's mark up to date.
    RowStatistics record;
    probeHeap(&record, row);
    if (!m_shown) return;
    drawBar(row, record);
}

void DebugMemoryOverlay::drawBar(int row, RowStatistics& record) {
    if (!overlay_impl::validRow(row)) return;
    mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice();
    if (!device) return;
    const float top = overlay_impl::kBarTop + overlay_impl::kRowHeight * static_cast<float>(row);
    // The probe lists blocks in the order it took them, while the sweep below needs them by rising
    // offset to see the gaps.
    std::sort(record.freeRanges.begin(), record.freeRanges.end(),
              [](const FreeRange& a, const FreeRange& b) { return a.offset < b.offset; });

    // Untextured quads: no shader mode, no pixel shader.
    device->setImmediatePixelMode(0, nullptr);

    // The cursor is the offset up to which the bar is painted; whatever lies between it and the
    // next free range is drawn as in use.
    std::uint64_t cursor = 0;
    int quads = 0;
    for (const FreeRange& range : record.freeRanges) {
        if (quads >= kMaxQuadsPerRow) break;
        if (cursor < range.offset) {
            overlay_impl::fillBar(*device, cursor, range.offset, top, kInUseColor);
            cursor = range.offset;
            // A gap can use up the last quad, in which case its range is not drawn either.
            if (++quads >= kMaxQuadsPerRow) break;
        }
        overlay_impl::fillBar(*device, range.offset, std::uint64_t{range.offset} + range.size, top,
                              kFreeColor);
        ++quads;
        cursor += range.size;
    }
    // The rest of the heap is one more quad, drawn only if the limit leaves room: 511 ranges with
    // gaps take 1022 quads and this one, 512 take all 1024 and lose it.
    if (quads < kMaxQuadsPerRow && cursor < record.capacity) {
        overlay_impl::fillBar(*device, cursor, record.capacity, top, kInUseColor);
    }

    char label[256];
    formatLabel(label, record, m_lowestLargestFree[row], overlay_impl::kRowLabels[row]);
    // The position is popped only after a push that succeeded, so the printer's saved places stay
    // balanced.
    if (m_printer && m_printer->pushPosition(static_cast<std::int32_t>(overlay_impl::kBarLeft),
                                             static_cast<std::int32_t>(top))) {
        m_printer->printText(label);
        m_printer->popPosition();
    }
}

void DebugMemoryOverlay::formatLabel(char (&out)[256], const RowStatistics& record,
                                     std::uint32_t lowestLargestFree, const char* label) {
    constexpr double kMiB = 1048576.0;
    // The array reference in the signature makes sizeof the full 256 bytes, so a long label is cut
    // short and still terminated.
    std::snprintf(out, sizeof out, "%.2f (%.2f)[%.2f]/%.2fMB %s", record.freeBytes / kMiB,
                  record.largestFree / kMiB, lowestLargestFree / kMiB,
                  record.capacity / 1024.0 / 1024.0, label ? label : "");
}

const char* DebugMemoryOverlay::rowLabel(int row) {
    return overlay_impl::validRow(row) ? overlay_impl::kRowLabels[row] : nullptr;
}

std::uint32_t DebugMemoryOverlay::getLowestLargestFree(int row) const {
    return overlay_impl::validRow(row) ? m_lowestLargestFree[row] : 0;
}

// ---- switches ---------------------------------------------------------------------------------

void DebugMemoryOverlay::setHeapFill(bool on) { vantor::heapDebugSwitches().fill = on; }
void DebugMemoryOverlay::setHeapBreakOnFailure(bool on) {
    vantor::heapDebugSwitches().breakOnFailure = on;
}
bool DebugMemoryOverlay::getHeapBreakOnFailure() {
    return vantor::heapDebugSwitches().breakOnFailure;
}
void DebugMemoryOverlay::setTrackerStopOnFailure(bool on) {
    allocationTracker().setStopOnFailure(on);
}
bool DebugMemoryOverlay::getTrackerStopOnFailure() {
    return allocationTracker().getStopOnFailure();
}
void DebugMemoryOverlay::setTrackerEnabled(bool on) { allocationTracker().setEnabled(on); }
bool DebugMemoryOverlay::isTrackerEnabled() { return allocationTracker().isEnabled(); }
