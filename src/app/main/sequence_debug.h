// Debug: the item-container test sequence. It fills the container (item box kind 1) with 60
// random items and shows the container screen until pad button 9 or until the player leaves
// the screen's menu, then asks to be popped. Nothing in the game makes it. Game thread only.
#pragma once

#include <cstdint>

#include "app/framework/sequence.h"

class ContainerSelect;

class SequenceItemContainerTest : public vantor::VNSequenceBase {
public:
    static constexpr std::int32_t kItemCount = 60;
    static constexpr std::int32_t kLastItemId = 946;
    static constexpr std::int32_t kScreenX = 60;
    static constexpr std::int32_t kScreenY = 80;
    static constexpr std::uint32_t kEndButton = 9;

    SequenceItemContainerTest();
    ~SequenceItemContainerTest() override;

    void preUpdate(float frameTime) override;
    void update(float frameTime) override;
    void draw() override;

    ContainerSelect* getContainerSelect() const { return m_select; }
    bool isDone() const { return m_done != 0; }

private:
    ContainerSelect* m_select = nullptr;
    std::int32_t m_done = 0;
};
