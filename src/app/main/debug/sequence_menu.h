// Development sequence: a layout test of code-built list menus, one per menu style name, each
// with twenty lines of which rows 3 and 5 cannot be confirmed. It leaves on pad button 9 or the
// development exit key. Nothing in the game makes it. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/framework/sequence.h"

namespace vantor {
class SimpleMenu;
}

class SequenceMenuTest : public vantor::VNSequenceBase {
public:
    static constexpr std::int32_t kItemsPerMenu = 20;
    static constexpr std::uint32_t kEndButton = 9;
    static constexpr float kMenuSpacing = 400.0f;

    SequenceMenuTest();
    ~SequenceMenuTest() override;

    void preUpdate(float frameTime) override;
    void update(float frameTime) override;
    void draw() override;

    const std::vector<vantor::SimpleMenu*>& getMenus() const { return m_menus; }

private:
    std::vector<vantor::SimpleMenu*> m_menus;
};
