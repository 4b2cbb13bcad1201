// Engine tasks: objects with an order key and per-frame hooks, kept in a tree and in the task
// lists.
//
// A task registers itself when constructed and is deleted only by the task lists: remove() asks
// for it, the next processTaskChanges takes the task and its whole subtree out of the passes, and
// the processing after that calls onDetach and deletes it. Every list runs in key order
// (ascending); equal keys keep the order in which the tasks were inserted. A task created while
// a pass runs becomes a child of the running task and first runs after the next processing.
// Tasks may be constructed only while the lists exist (createTaskLists .. destroyAllTasks).
// Game thread only; nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <utility>

#include "system/mgfx/allocator.h"

namespace vantor {

class VNTask;

// Allocator of every task-list container: the allocator that was set when the lists were
// created, with tag 45; global new when none was set.
template <class T>
class TaskListAllocator {
public:
    using value_type = T;

    explicit TaskListAllocator(mgfx::IMemoryAllocator* heap = nullptr) noexcept : m_heap(heap) {}
    template <class U>
    TaskListAllocator(const TaskListAllocator<U>& other) noexcept : m_heap(other.heap()) {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        if (!m_heap) return static_cast<T*>(::operator new(count * sizeof(T)));
        static constexpr mgfx::S_ALLOCATION_INFO kInfo{mgfx::ALLOC_TAG_OBJECT, 0};
        void* p = m_heap->allocate(count * sizeof(T), &kInfo);
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept {
        if (m_heap) {
            m_heap->free(p);
        } else {
            ::operator delete(p);
        }
    }

    mgfx::IMemoryAllocator* heap() const noexcept { return m_heap; }
    template <class U>
    bool operator==(const TaskListAllocator<U>& other) const noexcept {
        return m_heap == other.heap();
    }

private:
    mgfx::IMemoryAllocator* m_heap;
};

// An ordered multi-map key -> task.
using TaskMap = std::multimap<std::int32_t, VNTask*, std::less<std::int32_t>,
                              TaskListAllocator<std::pair<const std::int32_t, VNTask*>>>;

// Pass bits of a task's flags and disabled passes.
enum TaskPass : std::int32_t {
    TASK_PASS_PRE_UPDATE = 1,
    TASK_PASS_UPDATE = 2,
    TASK_PASS_DRAW = 4,
    TASK_PASS_ALL = 7,
};

class VNTask {
public:
    // Registers the task: as a child of the running task (or of its nearest ancestor that is not
    // being removed) while a pass runs, else as a root; it becomes active at the next processing.
    VNTask(std::int32_t key, std::int32_t flags, std::int32_t word3);
    // Registers the task under 'parent' (null: a root). Outside a pass it is active at once and
    // gets onAttach before its first hook or at the next processing, whichever comes first.
    VNTask(std::int32_t key, VNTask* parent, std::int32_t flags, std::int32_t word3);
    VNTask(const VNTask&) = delete;
    VNTask& operator=(const VNTask&) = delete;

    // Entered the active list.
    virtual void onAttach() {}
    // About to be deleted (only tasks that were attached).
    virtual void onDetach() {}
    virtual void preUpdate(float frameTime) { (void)frameTime; }
    virtual void update(float frameTime) = 0;
    virtual void draw() {}
    // Not called by the task lists.
    virtual void extraHook() {}

    // Asks the lists to take the task and its subtree out; a second call does nothing.
    void remove();

    // Disables the passes whose bits are set, from the next processing on (0 enables all).
    void setDisabledPasses(std::int32_t mask) { m_pendingDisabled = mask; }

    std::int32_t key() const { return m_key; }
    std::int32_t flags() const { return m_flags; }
    std::int32_t word3() const { return m_word3; }
    // 1 for the first task registered, then counting up; 0 when never registered.
    std::int32_t serial() const { return m_serial; }
    std::int32_t depth() const { return m_depth; }
    VNTask* parent() const { return m_parent; }
    const TaskMap& children() const { return m_children; }
    std::int32_t disabledPasses() const { return m_disabled; }
    // -1 when nothing is pending.
    std::int32_t pendingDisabledPasses() const { return m_pendingDisabled; }
    bool isRemoving() const { return m_removing; }

protected:
    // Only the task lists delete tasks.
    virtual ~VNTask();

private:
    friend struct TaskListAccess;

    std::int32_t m_key;
    std::int32_t m_flags;
    std::int32_t m_word3;
    std::int32_t m_serial = 0;
    std::int32_t m_depth = 0;
    VNTask* m_parent = nullptr;
    TaskMap m_children;
    std::int32_t m_disabled = 0;
    std::int32_t m_pendingDisabled = -1;
    bool m_removing = false;
    bool m_linked = false;      // in its parent's children or the root list
    bool m_active = false;      // in the active list
    bool m_pendingAdd = false;  // in the pending-add list
    bool m_attached = false;    // onAttach was called
    bool m_dead = false;        // out of the tree, waiting in the pending-delete list
    TaskMap::iterator m_treePos;
    TaskMap::iterator m_activePos;
    TaskMap::iterator m_pendingAddPos;
};

// The allocator of the lists created from now on (the framework's default heap); null: global new.
void setTaskListAllocator(mgfx::IMemoryAllocator* allocator);
// Creates the five lists empty; true when they exist afterwards.
bool createTaskLists();
void registerTask(VNTask* task);
void registerTaskWithParent(VNTask* task, VNTask* parent);
void requestTaskRemoval(VNTask* task);
// Puts a registered task into the active list and calls onAttach.
void activateTask(VNTask* task);
// True for an active or pending task that is not being removed.
bool isTaskAlive(std::int32_t serial);
// The passes over the active tasks whose flags have the pass bit and whose disabled passes do
// not; nothing while tearing down, and nothing when called from inside a pass.
void runTaskPreUpdate(float frameTime);
void runTaskUpdate(float frameTime);
void runTaskDraw();
// Once per frame, outside the passes: deletes, removals, additions, disabled passes, teardown.
void processTaskChanges();
// Deletes every task (destructors only); false when there is none or the deletion was deferred.
bool deleteAllTasks();
// Stops the passes; every task is deleted at the next processing.
void requestDeleteAllTasks();
// At shut-down: deletes every task and frees the lists.
void destroyAllTasks();

}  // namespace vantor
