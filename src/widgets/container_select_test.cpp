// The least container screen: its position, and a menu decision reported once.
#include "widgets/container_select.h"

#include <gtest/gtest.h>

namespace {

TEST(ContainerSelectTest, KeepsItsPositionAndReportsADecisionOnce) {
    ContainerSelect screen;
    screen.setPosition(60, 80);
    EXPECT_EQ(screen.x(), 60);
    EXPECT_EQ(screen.y(), 80);
    EXPECT_FALSE(screen.isMenuDecided());
    screen.decideMenu();
    EXPECT_TRUE(screen.isMenuDecided());
    EXPECT_FALSE(screen.isMenuDecided());
    screen.updateInput();
    screen.update(0.1f);
    screen.update(0.1f);
    screen.draw();
    EXPECT_EQ(screen.inputUpdates(), 1);
    EXPECT_EQ(screen.updates(), 2);
    EXPECT_EQ(screen.draws(), 1);
}

}  // namespace
