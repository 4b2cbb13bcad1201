// A collision world for tests: made over a FailingAllocator in the constructor, released in the
// destructor (which also gives back the graphics system the world acquired).
//
// Header only: the testing library does not link the collision library; the test programs that
// include this do. One at a time (there is one world per process).
#pragma once

#include <cstdint>

#include "gfx/collision/world/collision_world.h"
#include "testing/failing_allocator.h"

namespace z64test {

class ScopedCollisionWorld {
public:
    explicit ScopedCollisionWorld(std::uint32_t proxiesPerBlock = 256,
                                  std::uint32_t spaceCapacity = 1, bool parallel = false) {
        m_world = mgfx::CCollisionWorld::create(&m_allocator, spaceCapacity, nullptr,
                                                proxiesPerBlock, parallel);
    }
    ~ScopedCollisionWorld() {
        if (m_world != nullptr) m_world->release();
    }
    ScopedCollisionWorld(const ScopedCollisionWorld&) = delete;
    ScopedCollisionWorld& operator=(const ScopedCollisionWorld&) = delete;

    mgfx::CCollisionWorld* world() const { return m_world; }
    mgfx::CCollisionWorld* operator->() const { return m_world; }
    FailingAllocator& allocator() { return m_allocator; }
    // Makes the next request of the allocator fail.
    void failNextAllocation() { m_allocator.failAt(m_allocator.requests()); }
    // Releases the world early (the destructor then does nothing).
    void release() {
        if (m_world != nullptr) m_world->release();
        m_world = nullptr;
    }

private:
    FailingAllocator m_allocator;
    mgfx::CCollisionWorld* m_world = nullptr;
};

}  // namespace z64test
