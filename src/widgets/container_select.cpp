// The least item container screen.
#include "widgets/container_select.h"

void ContainerSelect::setPosition(std::int32_t x, std::int32_t y) {
    m_x = x;
    m_y = y;
}

void ContainerSelect::updateInput() { ++m_inputUpdates; }

bool ContainerSelect::isMenuDecided() {
    const bool decided = m_decided;
    // Cleared only after the read, so several decideMenu() calls before one poll still give a
    // single true.
    m_decided = false;
    return decided;
}

void ContainerSelect::update(float) { ++m_updates; }

void ContainerSelect::draw() { ++m_draws; }
