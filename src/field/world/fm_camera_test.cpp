// The field's camera holder and the field's answer to the cameras and post effects.
#include <gtest/gtest.h>

#include "camera/camera_field_services.h"
#include "field/world/field_camera_services.h"
#include "field/world/fm_camera.h"
#include "gfx/model/camera.h"

namespace {

TEST(FieldCameraHolder, ServicesAnswerTheHeldCameraOnlyWhileAHolderExists) {
    mgfx::CCamera camera;
    const ScopedCameraFieldServices installed(&fieldCameraServices());
    ASSERT_EQ(FMCamera::instance(), nullptr);
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr);

    FMCamera* holder = FMCamera::create();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(FMCamera::create(), holder) << "one holder";
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr) << "no camera held yet";
    holder->setCamera(&camera);
    EXPECT_EQ(cameraFieldServices().fieldCamera(), &camera);

    FMCamera::destroy();
    EXPECT_EQ(FMCamera::instance(), nullptr);
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr);
    FMCamera::destroy();  // none: nothing
}

TEST(FieldCameraHolder, NeutralServicesKnowNoCamera) {
    FMCamera* holder = FMCamera::create();
    mgfx::CCamera camera;
    holder->setCamera(&camera);
    {
        const ScopedCameraFieldServices installed(&fieldCameraServices());
        EXPECT_EQ(cameraFieldServices().fieldCamera(), &camera);
    }
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr);
    FMCamera::destroy();
}

}  // namespace
