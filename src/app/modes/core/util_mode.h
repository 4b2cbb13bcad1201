// Step sequencer behind the game's state machines: an owner declares steps (enter, update,
// leave member functions), changes or pushes them, and runs the sequencer once per frame.
//
// The newest pending entry is the current step; a step's id is its index in the declared steps.
// An update result of 1 or 2 finishes the step, which also ends the steps below it down to and
// including the nearest entry pushed with stop set. The pad input is refreshed at every step
// boundary. A run does at most kMaxCycles cycles. Game thread only.
#pragma once

#include <cstdint>
#include <deque>

#include "app/input/input.h"
#include "app/memory/std_allocator.h"

template <class T>
class UtilMode {
public:
    using Hook = void (T::*)();
    using UpdateHook = void (T::*)(float);
    using StepUpdate = std::int32_t (T::*)(float);

    struct Entry {
        std::int32_t id = 0;
        bool stop = false;
    };
    struct Step {
        std::int32_t id = 0;
        Hook enter = nullptr;
        StepUpdate update = nullptr;
        Hook leave = nullptr;
    };

    static constexpr int kMaxCycles = 128;

    explicit UtilMode(T* owner) : owner(owner) {}
    virtual ~UtilMode() = default;
    UtilMode(const UtilMode&) = delete;
    UtilMode& operator=(const UtilMode&) = delete;

    void addStep(Hook enter, StepUpdate update, Hook leave) {
        steps.push_back(Step{static_cast<std::int32_t>(steps.size()), enter, update, leave});
    }

    void changeStep(std::int32_t id) {
        bool stop = false;
        if (!pending.empty()) {
            stop = pending.back().stop;
            callLeave(pending.back().id);
            if (!pending.empty()) pending.pop_back();
        }
        pending.push_back(Entry{id, stop});
        vantor::refreshPadInput();
        entering = true;
        if (onStepChanged) (owner->*onStepChanged)();
    }

    // The current step's id; -1 before the first change.
    std::int32_t currentStepId() const { return pending.empty() ? -1 : pending.back().id; }

    void pushStep(Entry entry) {
        pending.push_back(entry);
        vantor::refreshPadInput();
    }

    void run(float dt) {
        const bool chain = chainSteps;
        bool again = entering;
        int cycles = 0;
        do {
            ++cycles;
            if (preUpdate) (owner->*preUpdate)(dt);
            const Step* found = findCurrentState();
            if (!found) continue;
            // A copy: the callbacks may declare steps and move the vector.
            const Step step = *found;
            if (entering && step.enter) {
                entering = false;
                vantor::refreshPadInput();
                (owner->*step.enter)();
            }
            if (step.update) {
                lastResult = (owner->*step.update)(dt);
                currentId = step.id;
            } else {
                lastResult = 0;
            }
            again = entering;
            if (lastResult == 1 || lastResult == 2) {
                vantor::refreshPadInput();
                if (onStepChanged) (owner->*onStepChanged)();
                finishStep();
            }
        } while (chain && again && cycles < kMaxCycles);
    }

    // The declared step named by the newest pending entry; null when none.
    Step* findCurrentState() {
        if (pending.empty()) return nullptr;
        return findStep(pending.back().id);
    }

    void finishStep() {
        if (!pending.empty()) {
            for (;;) {
                const Entry entry = pending.back();
                callLeave(entry.id);
                // A leave that emptied the list has nothing more to end.
                if (pending.empty()) break;
                pending.pop_back();
                if (entry.stop || pending.empty()) break;
            }
            if (!pending.empty()) return;
        }
        if (onEmpty) (owner->*onEmpty)();
    }

    void draw() {
        if (drawHook) (owner->*drawHook)();
    }

    T* owner;
    Hook callback1 = nullptr;  // not called by the sequencer
    Hook onEmpty = nullptr;
    Hook callback3 = nullptr;  // not called by the sequencer
    UpdateHook preUpdate = nullptr;
    Hook drawHook = nullptr;
    Hook onStepChanged = nullptr;
    std::deque<Entry, vantor::StdAllocator<Entry>> pending;
    vantor::Vector<Step> steps;
    bool entering = true;
    bool chainSteps = false;
    std::int32_t lastResult = 0;
    std::int32_t currentId = -1;

private:
    Step* findStep(std::int32_t id) {
        for (Step& step : steps) {
            if (step.id == id) return &step;
        }
        return nullptr;
    }
    void callLeave(std::int32_t id) {
        const Step* step = findStep(id);
        if (step && step->leave) (owner->*step->leave)();
    }
};
