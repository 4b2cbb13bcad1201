// The debug memory overlay: one bar per heap at the bottom of the screen, free ranges green and
// the rest blue, found by trial allocation, with a label of the heap's figures.
//
// A development tool: nothing in the game creates it, and it probes and draws only while shown.
// Rows and heaps: 0 the graphics system's allocator (offsets from the framework's system
// block), 1 sound, 2 main, 3 unaligned, 4 default. The overlay's lock serialises the probes of
// several callers; each trial also takes the heap's own lock, so the picture is a snapshot of a
// moving heap. Draw on the drawing thread, inside begin2D / end2D. While a probe runs, a failed
// allocation by any thread neither stops in the debugger nor is tracked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/memory/std_allocator.h"

namespace mgfx {
class CDX9CriticalSection;
class CDebugTextPrinter;
}  // namespace mgfx

class DebugMemoryOverlay {
public:
    static constexpr int kRowCount = 5;
    static constexpr std::uint32_t kMaxKeptBlocks = 2048;
    static constexpr int kMaxQuadsPerRow = 1024;
    static constexpr std::uint32_t kInUseColor = 0x800000FFu;  // ARGB
    static constexpr std::uint32_t kFreeColor = 0x8000FF00u;

    struct FreeRange {
        std::uint32_t offset;
        std::uint32_t size;
    };
    struct RowStatistics {
        vantor::Vector<FreeRange> freeRanges;
        const void* base = nullptr;
        std::uint32_t capacity = 0;
        std::uint32_t freeBytes = 0;  // capacity minus bytes in use
        std::uint32_t largestFree = 0;
    };

    // The lock comes from the graphics system; the overlay must go before the system.
    DebugMemoryOverlay();
    ~DebugMemoryOverlay();
    DebugMemoryOverlay(const DebugMemoryOverlay&) = delete;
    DebugMemoryOverlay& operator=(const DebugMemoryOverlay&) = delete;

    // While every resource loading channel is idle: turns the heaps' fill switch off for good
    // and draws rows 0 to 4. Otherwise nothing.
    void draw();
    // Probes the row, then (when shown) draws its bar and label.
    void drawRow(int row);
    // Fills the record when one is given and lowers the row's mark. Not shown: answers the
    // free bytes; shown: keeps the largest blocks it can allocate (at most kMaxKeptBlocks, each
    // at least about 128 KiB), frees them, lists them in the record as offsets from the heap's
    // base and answers their total. 0 for a row outside 0..4.
    std::uint32_t probeHeap(RowStatistics* record, int row);
    // Draws a row's bar and label from a record in heap offsets (ranges sorted here).
    void drawBar(int row, RowStatistics& record);
    // The largest sum of halving steps from startStep down (steps under 256 KiB end it) that
    // can be allocated; no lock, no switch change.
    std::uint32_t findLargestFree(int row, std::uint32_t startStep);

    // The row's heap: a block with {44, 0} (null when out or for a row outside 0..4), its
    // release, and its figures (the record untouched for a row outside 0..4).
    void* allocate(int row, std::size_t size);
    void free(int row, void* block);
    void getStatistics(int row, RowStatistics& record);

    // "%.2f (%.2f)[%.2f]/%.2fMB %s": free, largest free and lowest largest free in MiB, the
    // capacity in MiB and the label.
    static void formatLabel(char (&out)[256], const RowStatistics& record,
                            std::uint32_t lowestLargestFree, const char* label);
    // "MGFX_GLOBAL", "SOUND", "MGFX_SYSTEM", "SYSTEM", "USER"; null outside 0..4.
    static const char* rowLabel(int row);

    // Development code switches the overlay on; nothing else does.
    void setShown(bool shown) { m_shown = shown ? 1 : 0; }
    bool isShown() const { return m_shown != 0; }
    // The printer of the row labels (none: the labels are not shown). Stays the caller's.
    void setTextPrinter(mgfx::CDebugTextPrinter* printer) { m_printer = printer; }
    // The smallest largest-free figure seen for the row; 0 before any (and outside 0..4).
    std::uint32_t getLowestLargestFree(int row) const;

    // The process-wide switches the probe clears.
    static void setHeapFill(bool on);
    static void setHeapBreakOnFailure(bool on);
    static bool getHeapBreakOnFailure();
    static void setTrackerStopOnFailure(bool on);
    static bool getTrackerStopOnFailure();
    static void setTrackerEnabled(bool on);
    static bool isTrackerEnabled();

private:
    struct KeptBlock {
        void* block;
        std::uint32_t size;
    };

    std::uint8_t m_shown = 0;
    std::uint32_t m_lowestLargestFree[kRowCount] = {};
    mgfx::CDX9CriticalSection* m_lock = nullptr;
    mgfx::CDebugTextPrinter* m_printer = nullptr;
    KeptBlock m_kept[kMaxKeptBlocks] = {};  // the probe's blocks, under the lock
};
