// The picture layer's cross fade, its front picture and the hide that drops it.
#include "widgets/ipu_manager.h"

#include <gtest/gtest.h>

namespace {

TEST(IpuManagerFade, CrossFadeShowsTheNumberAndFadesForItsSeconds) {
    IpuManager layer;
    EXPECT_FALSE(layer.isAnyFading());
    EXPECT_EQ(layer.frontPicture()->index, -1);

    layer.crossFade(2, 0.5f);
    EXPECT_EQ(layer.picture(), 2);
    EXPECT_EQ(layer.frontPicture()->index, 2);
    EXPECT_TRUE(layer.isAnyFading());
    layer.update(0.25f);
    EXPECT_TRUE(layer.isAnyFading());
    layer.update(0.25f);
    EXPECT_FALSE(layer.isAnyFading());
    EXPECT_EQ(layer.picture(), 2);

    // Zero seconds and showPicture show at once, ending a fade under way.
    layer.crossFade(1, 0.0f);
    EXPECT_FALSE(layer.isAnyFading());
    EXPECT_EQ(layer.frontPicture()->index, 1);
    layer.crossFade(3, 1.0f);
    layer.showPicture(4);
    EXPECT_FALSE(layer.isAnyFading());
    EXPECT_EQ(layer.frontPicture()->index, 4);

    // The front fade counts too.
    layer.front(0.1f);
    EXPECT_TRUE(layer.isAnyFading());
    layer.update(0.2f);
    EXPECT_FALSE(layer.isAnyFading());
}

TEST(IpuManagerFade, AHiddenFrontPictureGoesOnTheNextUpdate) {
    IpuManager layer;
    layer.crossFade(2, 1.0f);
    layer.frontPicture()->hide();
    EXPECT_EQ(layer.frontPicture()->index, -1);
    EXPECT_EQ(layer.picture(), 2);
    layer.update(0.01f);
    EXPECT_EQ(layer.picture(), -1);
    EXPECT_FALSE(layer.isAnyFading());
    EXPECT_FALSE(layer.draw());

    layer.showPicture(5);
    layer.update(0.01f);
    EXPECT_EQ(layer.picture(), 5);
}

}  // namespace
