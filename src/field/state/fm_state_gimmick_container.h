// The screens a gimmick opens over the field through the game-mode manager, polled each frame
// until no mode of their type is left in layer 0; the state finishes in the first update that
// finds none. The storage container (type 20) opens the main menu (16) with start parameter 3.
// The discard state (type 43) opens the discard screen (29); its begin puts the player at rest,
// applies the queued music and switches the field sounds on. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

class FMStateGimmickContainer : public FMIState {
public:
    static constexpr std::int32_t kMenuMode = 16;
    static constexpr std::int32_t kMenuParameter = 3;

    FMStateGimmickContainer();
    ~FMStateGimmickContainer() override;
    FMStateGimmickContainer(const FMStateGimmickContainer&) = delete;
    FMStateGimmickContainer& operator=(const FMStateGimmickContainer&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    // Stored by the request; not otherwise used.
    std::int32_t gimmickId = -1;

private:
    void enterOpen();
    std::int32_t updateWait(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickContainer>* m_mode = nullptr;  // owned; default heap, object tag
};

class FMStateThrowContainer : public FMIState {
public:
    static constexpr std::int32_t kDiscardMode = 29;

    FMStateThrowContainer();
    ~FMStateThrowContainer() override;
    FMStateThrowContainer(const FMStateThrowContainer&) = delete;
    FMStateThrowContainer& operator=(const FMStateThrowContainer&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

private:
    void enterOpen();
    std::int32_t updateWait(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateThrowContainer>* m_mode = nullptr;  // owned; default heap, object tag
};
