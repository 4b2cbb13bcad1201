// The sequence stack: push, pop, request handling and the per-frame calls of the top sequence.
#include "app/framework/sequence.h"

#include <algorithm>

namespace vantor {

namespace {
void (*g_resetFrameTimer)() = nullptr;
}  // namespace

void setFrameTimerResetHook(void (*hook)()) { g_resetFrameTimer = hook; }

VNSequenceBase::~VNSequenceBase() = default;
void VNSequenceBase::preUpdate(float) {}
void VNSequenceBase::update(float) {}
void VNSequenceBase::draw() {}

VNSequenceManager::VNSequenceManager() : VNTask(0, TASK_PASS_ALL, 7) {}

// Popping one by one means that each destructor runs while the sequences below it are still alive.
VNSequenceManager::~VNSequenceManager() {
    while (!m_stack.empty()) pop();
}

// A refused sequence is not deleted and stays with the caller, and the timer hook is not called. A
// sequence listed twice would be deleted twice by pop.
void VNSequenceManager::push(VNSequenceBase* sequence) {
    if (!sequence || std::find(m_stack.begin(), m_stack.end(), sequence) != m_stack.end()) return;
    m_stack.push_back(sequence);
    if (g_resetFrameTimer) g_resetFrameTimer();
}

void VNSequenceManager::pop() {
    if (m_stack.empty()) return;
    VNSequenceBase* sequence = m_stack.back();
    // Taken off before it is deleted, so a destructor that asks for the top never gets the
    // sequence being destroyed.
    m_stack.pop_back();
    delete sequence;
}

VNSequenceBase* VNSequenceManager::top() const {
    return m_stack.empty() ? nullptr : m_stack.back();
}

void VNSequenceManager::preUpdate(float frameTime) {
    VNSequenceBase* current = top();
    if (!current) return;
    // Both values are copied first, because the reset below wipes them and a pop deletes the
    // sequence that holds them.
    const std::int32_t request = current->request();
    VNSequenceBase* argument = current->requestArgument();
    if (request != VNSequenceBase::REQUEST_NONE) {
        // Has to come before the switch: after a pop the sequence is gone, and after a push an
        // uncleared request would fire again when this sequence returns to the top.
        current->setRequest(VNSequenceBase::REQUEST_NONE, nullptr);
        switch (request) {
            case VNSequenceBase::REQUEST_PUSH:
                push(argument);
                break;
            case VNSequenceBase::REQUEST_POP:
                pop();
                break;
            case VNSequenceBase::REQUEST_REPLACE:
                // Otherwise pop would delete the sequence and push would then list a dead pointer.
                // A null argument turns the replacement into a plain pop, since push refuses null.
                if (argument != current) {  // replacing a sequence by itself changes nothing
                    pop();
                    push(argument);
                }
                break;
            default:
                break;
        }
    }
    // The top is asked for again because the request may have changed it, so a new sequence gets
    // its pre-update in the same frame. A request made in there waits for the next frame.
    if (VNSequenceBase* next = top()) next->preUpdate(frameTime);
}

void VNSequenceManager::update(float frameTime) {
    if (VNSequenceBase* current = top()) current->update(frameTime);
}

void VNSequenceManager::draw() {
    if (VNSequenceBase* current = top()) current->draw();
}

}  // namespace vantor
