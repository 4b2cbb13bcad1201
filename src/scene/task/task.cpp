// The global task lists: registration, removal, the per-frame passes and the deferred changes.
#include "scene/task/task.h"

#include <iterator>

namespace vantor {

namespace {

// Keeps tasks in a tree and, alongside it, in key-ordered lists. Registration links a task into
// the tree and puts it in the active or the pending-add list; the passes walk the active list and
// call the hooks. A removal request is only queued, so the active list loses no entry while a pass
// iterates over it. Processing, refused during a pass, first deletes what was taken out earlier,
// then carries out the requests, then activates pending tasks. Flags in the task record where it
// is held, and stored iterators let it leave directly.
enum Teardown : int { TEARDOWN_NONE = 0, TEARDOWN_REQUESTED = 1, TEARDOWN_RUNNING = 2 };

// Members are destroyed in reverse order: the root list first, the active list last.
struct Lists {
    explicit Lists(const TaskListAllocator<TaskMap::value_type>& a)
        : active(a), pendingAdd(a), pendingDelete(a), removals(a), roots(a) {}
    TaskMap active;
    TaskMap pendingAdd;
    TaskMap pendingDelete;  // keyed by -depth: children go before their parents
    TaskMap removals;       // keyed by depth, handled from the last: the deepest first
    TaskMap roots;
};

mgfx::IMemoryAllocator* g_allocator = nullptr;  // for lists created from now on
// Kept apart from g_allocator, which may be replaced while the lists exist: nodes and the Lists
// block must go back to the heap they came from.
mgfx::IMemoryAllocator* g_listHeap = nullptr;   // the heap of the current lists
Lists* g_lists = nullptr;
// Also the default parent of tasks created meanwhile; while it is set, nested passes, processing
// and deletion return at once.
VNTask* g_running = nullptr;  // set while a pass calls a task
// Not reset with the lists, so a serial kept from earlier lists does not match a task of later
// ones.
std::int32_t g_serial = 0;
int g_teardown = TEARDOWN_NONE;

constexpr mgfx::S_ALLOCATION_INFO kListInfo{mgfx::ALLOC_TAG_OBJECT, 0};

}  // namespace

struct TaskListAccess {
    static TaskMap& siblings(VNTask* t) {
        return t->m_parent ? t->m_parent->m_children : g_lists->roots;
    }

    static void link(VNTask* t, VNTask* parent) {
        t->m_parent = parent;
        t->m_depth = parent ? parent->m_depth + 1 : 0;
        // Needs m_parent set first, because siblings() picks the map from it. The stored iterator
        // later erases exactly this entry even when siblings share its key.
        t->m_treePos = siblings(t).emplace(t->m_key, t);
        t->m_linked = true;
    }

    static void unlink(VNTask* t) {
        if (!t->m_linked) return;
        siblings(t).erase(t->m_treePos);
        t->m_linked = false;
    }

    static void addPending(VNTask* t) {
        t->m_pendingAddPos = g_lists->pendingAdd.emplace(t->m_key, t);
        t->m_pendingAdd = true;
    }

    static void dropPending(VNTask* t) {
        if (!t->m_pendingAdd) return;
        g_lists->pendingAdd.erase(t->m_pendingAddPos);
        t->m_pendingAdd = false;
    }

    static void attach(VNTask* t) {
        // Set before the hook, so that code re-entered from onAttach does not attach the task a
        // second time.
        t->m_attached = true;
        t->onAttach();
    }

    // Into the active list; the caller decides when onAttach runs.
    static void enterActive(VNTask* t) {
        dropPending(t);
        t->m_activePos = g_lists->active.emplace(t->m_key, t);
        t->m_active = true;
    }

    // The task and its descendants leave the passes for the pending-delete list, children first.
    static void removeSubtree(VNTask* t) {
        // Children stay in their parent's map, so this iteration remains valid; only the top of
        // the subtree is unlinked, by the caller.
        for (auto& child : t->m_children) removeSubtree(child.second);
        if (t->m_active) {
            g_lists->active.erase(t->m_activePos);
            t->m_active = false;
        }
        dropPending(t);
        t->m_removing = true;
        t->m_dead = true;
        // Depths 0, 1 and 2 give keys 0, -1 and -2, and begin() then yields the grandchild first.
        g_lists->pendingDelete.emplace(-t->m_depth, t);
    }

    static void destroy(VNTask* t, bool detach) {
        if (detach && t->m_attached) t->onDetach();
        delete t;
    }

    template <class Call>
    static void runPass(std::int32_t bit, Call call) {
        if (!g_lists || g_running || g_lists->active.empty() || g_teardown != TEARDOWN_NONE) return;
        for (auto& entry : g_lists->active) {
            VNTask* t = entry.second;
            // With flags 7 and disabled passes 2, the task gets preUpdate (bit 1) and draw (bit 4)
            // but not update. A task with a removal request still runs until the next processing.
            if (!(t->m_flags & bit) || (t->m_disabled & bit)) continue;
            g_running = t;
            if (!t->m_attached) attach(t);
            call(t);
        }
        g_running = nullptr;
    }

    static void registerAt(VNTask* t, VNTask* parent, bool explicitParent) {
        if (!g_lists || !t || t->m_serial != 0 || parent == t) return;
        // A dead parent is about to be deleted: its late child dies with it.
        const bool orphan = explicitParent && parent && parent->m_dead;
        link(t, orphan ? nullptr : parent);
        // Must precede the orphan's removal request below, which ignores tasks with serial 0.
        t->m_serial = ++g_serial;
        // During a pass the new task has to wait, or the loop in runPass could reach it while its
        // constructor is still running.
        if (!explicitParent || g_running || orphan) {
            addPending(t);
        } else {
            enterActive(t);  // onAttach from inside the constructor would miss the derived one
        }
        if (orphan) requestTaskRemoval(t);
    }

    static VNTask* implicitParent() {
        VNTask* parent = g_running;
        while (parent && parent->m_removing) parent = parent->m_parent;
        return parent;
    }

    static void request(VNTask* t) {
        if (!g_lists || !t || t->m_removing || t->m_serial == 0) return;
        // Marks just this task; its descendants are marked when processing takes the subtree out.
        t->m_removing = true;
        g_lists->removals.emplace(t->m_depth, t);
    }

    static void activate(VNTask* t) {
        if (!g_lists || !t || t->m_serial == 0 || t->m_active || t->m_dead) return;
        enterActive(t);
        attach(t);
    }

    static bool alive(const TaskMap& list, std::int32_t serial) {
        for (const auto& entry : list) {
            // Serials are unique, so the first match decides.
            if (entry.second->m_serial == serial) return !entry.second->m_removing;
        }
        return false;
    }

    static void process() {
        if (!g_lists || g_running) return;
        TaskMap& pendingDelete = g_lists->pendingDelete;
        // Runs before the removals, so a task taken out below stays in memory until the next
        // processing. The entry is erased before destroy, whose hooks may re-enter this code.
        while (!pendingDelete.empty()) {
            VNTask* t = pendingDelete.begin()->second;
            pendingDelete.erase(pendingDelete.begin());
            destroy(t, true);
        }
        TaskMap& removals = g_lists->removals;
        while (!removals.empty()) {
            // With a child at depth 2 and its ancestor at depth 0 both requested, the child is
            // unlinked first and the ancestor's walk no longer meets it.
            auto last = std::prev(removals.end());
            VNTask* t = last->second;
            removals.erase(last);
            // A dead task is already in pendingDelete; a second entry would delete it twice.
            if (t->m_dead) continue;
            unlink(t);
            removeSubtree(t);
        }
        TaskMap& pendingAdd = g_lists->pendingAdd;
        // enterActive erases the entry, which ends the loop. Tasks that onAttach adds to the list
        // are activated in this same processing.
        while (!pendingAdd.empty()) {
            VNTask* t = pendingAdd.begin()->second;
            enterActive(t);
            attach(t);
        }
        for (auto& entry : g_lists->active) {
            VNTask* t = entry.second;
            if (!t->m_attached) attach(t);
            if (t->m_pendingDisabled != -1) {
                t->m_disabled = t->m_pendingDisabled;
                t->m_pendingDisabled = -1;
            }
        }
        if (g_teardown != TEARDOWN_NONE) deleteAll();
    }

    static bool deleteAll() {
        if (!g_lists || g_running) return false;
        if (g_lists->roots.empty() && g_lists->pendingDelete.empty()) return false;
        if (g_teardown == TEARDOWN_REQUESTED) {
            g_teardown = TEARDOWN_RUNNING;
            return false;
        }
        // These entries would otherwise point to deleted tasks.
        g_lists->removals.clear();  // every task goes
        while (!g_lists->roots.empty()) {
            VNTask* t = g_lists->roots.begin()->second;
            unlink(t);
            removeSubtree(t);
        }
        TaskMap& pendingDelete = g_lists->pendingDelete;
        while (!pendingDelete.empty()) {
            VNTask* t = pendingDelete.begin()->second;
            pendingDelete.erase(pendingDelete.begin());
            // No onDetach here, not even for tasks whose removal was requested just before the
            // teardown.
            destroy(t, false);
        }
        g_teardown = TEARDOWN_NONE;
        return true;
    }
};

VNTask::VNTask(std::int32_t key, std::int32_t flags, std::int32_t word3)
    : m_key(key),
      m_flags(flags),
      m_word3(word3),
      m_children(TaskListAllocator<TaskMap::value_type>(g_listHeap)) {
    registerTask(this);
}

VNTask::VNTask(std::int32_t key, VNTask* parent, std::int32_t flags, std::int32_t word3)
    : m_key(key),
      m_flags(flags),
      m_word3(word3),
      m_children(TaskListAllocator<TaskMap::value_type>(g_listHeap)) {
    registerTaskWithParent(this, parent);
}

// Drops pointers only; the children were deleted earlier and must not be dereferenced.
VNTask::~VNTask() { m_children.clear(); }

void VNTask::remove() { requestTaskRemoval(this); }

void setTaskListAllocator(mgfx::IMemoryAllocator* allocator) { g_allocator = allocator; }

bool createTaskLists() {
    if (g_lists) return true;
    void* block = g_allocator ? g_allocator->allocate(sizeof(Lists), &kListInfo)
                              : ::operator new(sizeof(Lists), std::nothrow);
    if (!block) return false;
    g_listHeap = g_allocator;
    g_lists = new (block) Lists(TaskListAllocator<TaskMap::value_type>(g_listHeap));
    g_running = nullptr;
    g_teardown = TEARDOWN_NONE;
    return true;
}

void registerTask(VNTask* task) {
    TaskListAccess::registerAt(task, TaskListAccess::implicitParent(), false);
}

void registerTaskWithParent(VNTask* task, VNTask* parent) {
    TaskListAccess::registerAt(task, parent, true);
}

void requestTaskRemoval(VNTask* task) { TaskListAccess::request(task); }

void activateTask(VNTask* task) { TaskListAccess::activate(task); }

bool isTaskAlive(std::int32_t serial) {
    if (!g_lists || serial == 0) return false;
    return TaskListAccess::alive(g_lists->active, serial) ||
           TaskListAccess::alive(g_lists->pendingAdd, serial);
}

void runTaskPreUpdate(float frameTime) {
    TaskListAccess::runPass(TASK_PASS_PRE_UPDATE,
                            [frameTime](VNTask* t) { t->preUpdate(frameTime); });
}

void runTaskUpdate(float frameTime) {
    TaskListAccess::runPass(TASK_PASS_UPDATE, [frameTime](VNTask* t) { t->update(frameTime); });
}

void runTaskDraw() {
    TaskListAccess::runPass(TASK_PASS_DRAW, [](VNTask* t) { t->draw(); });
}

void processTaskChanges() { TaskListAccess::process(); }

bool deleteAllTasks() { return TaskListAccess::deleteAll(); }

// Only sets the state, so it may be called from a hook: the pass under way finishes, later ones do
// not start.
void requestDeleteAllTasks() { g_teardown = TEARDOWN_RUNNING; }

void destroyAllTasks() {
    if (!g_lists || g_running) return;
    g_teardown = TEARDOWN_RUNNING;
    processTaskChanges();
    // The processing above may have reset the state. The second sweep catches tasks registered by
    // destructors during the first.
    g_teardown = TEARDOWN_RUNNING;
    deleteAllTasks();
    Lists* lists = g_lists;
    mgfx::IMemoryAllocator* heap = g_listHeap;
    g_lists = nullptr;
    lists->~Lists();
    if (heap) {
        heap->free(lists);
    } else {
        ::operator delete(lists);
    }
    g_listHeap = nullptr;
    g_teardown = TEARDOWN_NONE;
}

}  // namespace vantor
