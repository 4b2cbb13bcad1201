// The global allocation tracker and its process-wide break-on-id switch.
#include "app/memory/allocation_tracker.h"

#include <functional>
#include <map>
#include <new>
#include <utility>

#include "app/memory/std_allocator.h"
#include "app/memory/sub_offset_allocator.h"
#include "platform/win32/win32.h"

// Keeps a map from block address to serial id and pool, and stops in the debugger when the chosen
// id comes by. The map and the id counter belong to the tracker, while the break switch and break
// id are globals shared by every tracker. Allocations pass through track and frees through
// untrack, and both do nothing until createMap has run.
struct AllocationTracker::Map {
    using Entry = std::pair<const SubOffsetBlock* const, TrackedAllocation>;
    std::map<const SubOffsetBlock*, TrackedAllocation, std::less<>, vantor::StdAllocator<Entry>>
        entries;
};

namespace tracker_impl {
namespace {

// Constant-initialised, so it can be used from other static initialisers. No destructor frees the
// map; destroyMap has to.
constinit AllocationTracker g_tracker;
bool g_breakOnId = false;
std::uint32_t g_breakId = 0;

}  // namespace
}  // namespace tracker_impl

AllocationTracker& allocationTracker() { return tracker_impl::g_tracker; }

void setAllocationBreakOnId(bool on) { tracker_impl::g_breakOnId = on; }
bool getAllocationBreakOnId() { return tracker_impl::g_breakOnId; }

// The check matters because DebugBreak without a debugger raises an exception that normally ends
// the process.
void stopInDebugger() {
    if (win32::IsDebuggerPresent()) win32::DebugBreak();
}

void AllocationTracker::track(const SubOffsetBlock* allocation, OffsetPool* pool) {
    if (!m_map || !m_enabled) return;
    if (tracker_impl::g_breakOnId && m_nextId == tracker_impl::g_breakId) {
        // Which sub-allocator holds it, for the one looking in the debugger.
        [[maybe_unused]] const std::int32_t holder =
            pool ? pool->findAllocatorIndex(allocation) : 0;
        stopInDebugger();
    }
    try {
        m_map->entries[allocation] = TrackedAllocation{m_nextId, pool};
    } catch (const std::bad_alloc&) {
        // m_nextId is not advanced, so the next allocation gets the same id and ids stay without
        // gaps.
        return;  // the container heap is full: the allocation goes unrecorded
    }
    ++m_nextId;
}

// Does not look at m_enabled: entries made before recording was switched off must still go, or a
// reused address would find a stale one.
void AllocationTracker::untrack(const SubOffsetBlock* allocation, OffsetPool*) {
    if (!m_map) return;
    const auto found = m_map->entries.find(allocation);
    if (found == m_map->entries.end()) return;
    if (tracker_impl::g_breakOnId && found->second.id == tracker_impl::g_breakId) stopInDebugger();
    m_map->entries.erase(found);
}

void AllocationTracker::clear() {
    if (m_map) m_map->entries.clear();
    m_nextId = 0;
}

void AllocationTracker::setBreakId(std::uint32_t id) { tracker_impl::g_breakId = id; }
std::uint32_t AllocationTracker::getBreakId() const { return tracker_impl::g_breakId; }

bool AllocationTracker::createMap() {
    if (!m_map) m_map = new (std::nothrow) Map;
    return m_map != nullptr;
}

// Leaves m_nextId as it is; only clear restarts the ids.
void AllocationTracker::destroyMap() {
    delete m_map;
    m_map = nullptr;
}

std::size_t AllocationTracker::trackedCount() const { return m_map ? m_map->entries.size() : 0; }

const TrackedAllocation* AllocationTracker::find(const SubOffsetBlock* allocation) const {
    if (!m_map) return nullptr;
    const auto found = m_map->entries.find(allocation);
    return found == m_map->entries.end() ? nullptr : &found->second;
}
