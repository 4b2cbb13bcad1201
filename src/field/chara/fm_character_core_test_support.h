// Test helpers of the character manager: characters that write their frame slots into the
// manager's record, a brain whose busy answers tests set, and a lender that hands characters a
// test owns to the manager for a scope and takes them back before they or the manager die.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "app/modes/core/object_heap.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/chara/fm_object.h"
#include "field/chara/fm_player.h"
#include "field/script/fm_brain.h"

namespace fm_character_core_test {

// A character made as the manager's are; the test fails when memory runs out.
template <class T, class... Args>
T* made(Args&&... args) {
    T* p = vantor::newObject<T>(std::forward<Args>(args)...);
    EXPECT_NE(p, nullptr);
    return p;
}

inline void note(const std::string& line) {
    if (FMCharacterCore* core = FMCharacterCore::instance()) core->calls.add(line);
}

// A person that records its update and its activations.
class ProbeNpc : public FMNpc {
public:
    explicit ProbeNpc(std::int32_t id, const FieldNpcData* record = nullptr)
        : FMNpc(id, kMotionFWait, kBrainKindNpc, 0, -1, record) {}
    bool update(float dt) override {
        note("person " + std::to_string(charaId) + " update");
        return FMNpc::update(dt);
    }
    void activate(bool immediate) override {
        ++activations;
        lastImmediate = immediate;
        FMNpc::activate(immediate);
    }
    std::int32_t activations = 0;
    bool lastImmediate = false;
};

// An enemy symbol that records its three slots; its update notes whether the manager raised
// lateUpdated before it.
class ProbeEnemy : public FMEnemy {
public:
    ProbeEnemy(std::int32_t id, std::int32_t symbol) : FMEnemy(symbol, id, id) {}
    bool preUpdate(float dt) override {
        note("symbol " + std::to_string(getSymbolId()) + " pre");
        return FMEnemy::preUpdate(dt);
    }
    bool update(float dt) override {
        note("symbol " + std::to_string(getSymbolId()) + " update late " +
             std::to_string(lateUpdated));
        return FMEnemy::update(dt);
    }
    bool lateUpdate(float dt) override {
        note("symbol " + std::to_string(getSymbolId()) + " late");
        return FMEnemy::lateUpdate(dt);
    }
};

class ProbeObject : public FMObject {
public:
    explicit ProbeObject(std::int32_t id) : FMObject(id, 0, -1, true) {}
    bool update(float dt) override {
        note("object " + std::to_string(charaId) + " update");
        return FMObject::update(dt);
    }
};

class ProbePlayer : public FMPlayer {
public:
    bool update(float dt) override {
        note("player update");
        return FMPlayer::update(dt);
    }
};

// A base brain whose jump and swing answers the test sets.
class BusyBrain : public FMIBrain {
public:
    explicit BusyBrain(FMICharacter* owner) : FMIBrain(owner) {}
    bool isJumping() const override { return jumping; }
    bool isSwinging() const override { return swinging; }
    bool jumping = false;
    bool swinging = false;
};

// Characters a test owns, in the manager's lists for the lender's scope.
class LentCharacters {
public:
    explicit LentCharacters(FMCharacterCore& core) : m_core(core) {}
    ~LentCharacters() { takeBack(); }
    LentCharacters(const LentCharacters&) = delete;
    LentCharacters& operator=(const LentCharacters&) = delete;

    void player(FMPlayer* p) { m_core.player = p; }
    void person(FMNpc* p) { m_core.people.push_back(p); }
    void enemy(FMEnemy* e) { m_core.enemies.push_back(e); }
    // Every list emptied: the manager is to hold nothing but lent characters.
    void takeBack() {
        m_core.player = nullptr;
        m_core.people.clear();
        m_core.talkingCharacters.clear();
        m_core.enemies.clear();
        m_core.objects.clear();
    }

private:
    FMCharacterCore& m_core;
};

}  // namespace fm_character_core_test
