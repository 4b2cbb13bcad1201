// The field's camera holder: the camera it owns and the field's answer to the cameras.
#include "field/world/fm_camera.h"

#include <gtest/gtest.h>

#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera_field_services.h"
#include "field/world/field_camera_services.h"
#include "scene/collision/collision_scene.h"

namespace {

// Checks the camera holder together with the field's camera services: its creation, its first
// frame, what the services answer while it exists and its destruction. The services are installed
// through a scoped object, so they apply only until that object's block ends. The holder is shared
// by the whole program, so each test destroys it at the end, and the second one asserts that none
// exists when it starts.
TEST(FieldCameraHolder, OwnsAFieldCameraOfKind8AndForwardsItsFrame) {
    const ScopedCameraFieldServices installed(&fieldCameraServices());
    FMCamera* holder = FMCamera::create();
    ASSERT_NE(holder, nullptr);
    Camera* camera = holder->camera();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->controller(), nullptr);
    EXPECT_EQ(camera->controller()->getKind(), 8);
    EXPECT_FLOAT_EQ(camera->fovY, 0.39269908f);
    EXPECT_FLOAT_EQ(camera->nearDistance, 50.0f);
    EXPECT_FLOAT_EQ(camera->farDistance, 100000.0f);
    EXPECT_FLOAT_EQ(camera->eye[0], 1.0f) << "field set-up before the first frame";

    // The first frame places the plain orbit: 1500 behind the raised followed point.
    EXPECT_TRUE(holder->update(1.0f / 30.0f));
    // Eye and target share the height 150, so the first view is level, with the eye 1500 along
    // negative z.
    EXPECT_FLOAT_EQ(camera->target[1], 150.0f);
    EXPECT_FLOAT_EQ(camera->eye[1], 150.0f);
    EXPECT_FLOAT_EQ(camera->eye[2], -1500.0f);
    EXPECT_TRUE(holder->handleInput(1.0f / 30.0f));
    // The controller reads its eye and target back through the holder.
    EXPECT_FLOAT_EQ(camera->controller()->getPoint(0).z, -1500.0f);
    FMCamera::destroy();
}

TEST(FieldCameraHolder, ServicesAnswerTheHeldCameraAndSceneOnlyWhileAHolderExists) {
    const ScopedCameraFieldServices installed(&fieldCameraServices());
    ASSERT_EQ(FMCamera::instance(), nullptr);
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr);
    EXPECT_EQ(cameraFieldServices().collisionScene(), nullptr);

    FMCamera* holder = FMCamera::create();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(FMCamera::create(), holder) << "one holder";
    EXPECT_EQ(cameraFieldServices().fieldCamera(), holder->camera());
    EXPECT_EQ(cameraFieldServices().collisionScene(), nullptr) << "no scene held yet";
    // The holder only borrows the scene. The local outlives that use because the holder is
    // destroyed before the test ends.
    vantor::VNCollisionScene scene;
    holder->setCollisionScene(&scene);
    EXPECT_EQ(cameraFieldServices().collisionScene(), &scene);

    FMCamera::destroy();
    EXPECT_EQ(FMCamera::instance(), nullptr);
    // The field's services are still installed here, so the null comes from the missing holder.
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr);
    EXPECT_EQ(cameraFieldServices().collisionScene(), nullptr);
    FMCamera::destroy();  // none: nothing
}

TEST(FieldCameraHolder, NeutralServicesKnowNoCamera) {
    FMCamera* holder = FMCamera::create();
    ASSERT_NE(holder, nullptr);
    {
        const ScopedCameraFieldServices installed(&fieldCameraServices());
        EXPECT_EQ(cameraFieldServices().fieldCamera(), holder->camera());
    }
    // The opposite case: the holder still lives, and the null comes from the services that answer
    // once the scoped ones are gone.
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr);
    FMCamera::destroy();
}

}  // namespace
