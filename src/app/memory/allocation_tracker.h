// The allocation tracker: a serial id for every offset-pool allocation, and stops in an attached
// debugger when a chosen id is allocated or freed or when a pool allocation fails.
//
// One global tracker for the run. It records nothing until it is given its map (development
// code and tests; the game never does); the framework's finalize empties and deletes the map.
// The map object comes from global new and its entries from the standard-container heap, so
// it must go before those heaps are released. Not locked: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

struct SubOffsetBlock;
class OffsetPool;

struct TrackedAllocation {
    std::uint32_t id;
    OffsetPool* pool;
};

class AllocationTracker {
public:
    // After every successful pool allocation: with a map and enabled, records the allocation
    // under the next id (stopping first when that id is the one to break on).
    void track(const SubOffsetBlock* allocation, OffsetPool* pool);
    // After every pool free: forgets a recorded allocation (stopping first when its id is the
    // one to break on); an unknown one changes nothing.
    void untrack(const SubOffsetBlock* allocation, OffsetPool* pool);
    // Empties the map; ids start again at 0.
    void clear();
    // The id to break on (process-wide).
    void setBreakId(std::uint32_t id);
    std::uint32_t getBreakId() const;

    // Gives the tracker an empty map when it has none; false when it cannot be had.
    bool createMap();
    // Empties and deletes the map; nothing without one.
    void destroyMap();
    bool hasMap() const { return m_map != nullptr; }
    // Recorded allocations, and the entry of one (null when not recorded).
    std::size_t trackedCount() const;
    const TrackedAllocation* find(const SubOffsetBlock* allocation) const;
    std::uint32_t getNextId() const { return m_nextId; }

    // Stop in the debugger when a pool allocation fails (initially on).
    void setStopOnFailure(bool on) { m_stopOnFailure = on; }
    bool getStopOnFailure() const { return m_stopOnFailure; }
    // Record allocations at all (initially on).
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

private:
    struct Map;
    Map* m_map = nullptr;
    bool m_stopOnFailure = true;
    bool m_enabled = true;
    std::uint32_t m_nextId = 0;
};

AllocationTracker& allocationTracker();

// The process-wide break-on-id switch (initially off).
void setAllocationBreakOnId(bool on);
bool getAllocationBreakOnId();

// Stops in the debugger when one is attached; nothing otherwise.
void stopInDebugger();
