// The sequence stack that carries the game's top level: only the top sequence runs.
//
// VNSequenceManager is a task (key 0, all three passes) that owns its sequences: pop and the
// manager's deletion delete them. A sequence asks for a change through its request, which the
// manager applies in its pre-update hook; the argument of a push or replace then passes to the
// manager. Every push calls the frame-timer reset hook. Game thread only.
#pragma once

#include <cstdint>
#include <deque>

#include "app/memory/std_allocator.h"
#include "scene/task/task.h"

namespace vantor {

// Called by every push; the framework installs a function that makes the next frame's time 0.
// Null: nothing is called.
void setFrameTimerResetHook(void (*hook)());

class VNSequenceBase {
public:
    enum Request : std::int32_t {
        REQUEST_NONE = -1,
        REQUEST_PUSH = 0,     // push the argument above this sequence
        REQUEST_POP = 1,      // pop this sequence
        REQUEST_REPLACE = 2,  // pop this sequence and push the argument
    };

    VNSequenceBase() = default;
    virtual ~VNSequenceBase();
    VNSequenceBase(const VNSequenceBase&) = delete;
    VNSequenceBase& operator=(const VNSequenceBase&) = delete;

    virtual void preUpdate(float frameTime);
    virtual void update(float frameTime);
    virtual void draw();

    void setRequest(std::int32_t request, VNSequenceBase* argument) {
        m_request = request;
        m_requestArgument = argument;
    }
    std::int32_t request() const { return m_request; }
    VNSequenceBase* requestArgument() const { return m_requestArgument; }

protected:
    std::int32_t m_request = REQUEST_NONE;
    VNSequenceBase* m_requestArgument = nullptr;
};

class VNSequenceManager : public VNTask {
public:
    VNSequenceManager();

    // Pushes the sequence on top (taking ownership) and calls the frame-timer reset hook.
    // Null and a sequence already on the stack are refused.
    void push(VNSequenceBase* sequence);
    // Deletes the top sequence; nothing when empty.
    void pop();
    // The top sequence; null when empty.
    VNSequenceBase* top() const;

    // Applies the top's request, then runs the new top's pre-update.
    void preUpdate(float frameTime) override;
    void update(float frameTime) override;
    void draw() override;

protected:
    // Deletes every sequence from the top down.
    ~VNSequenceManager() override;

private:
    std::deque<VNSequenceBase*, StdAllocator<VNSequenceBase*>> m_stack;  // back is the top
};

}  // namespace vantor
