// The field camera holder: the camera it owns, its controller, and nothing without a camera.
#include "field/chara/fm_camera.h"

#include <gtest/gtest.h>

#include "camera/camera/camera.h"
#include "camera/camera/camera_c_field_map.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera_field_services.h"
#include "field/chara/field_camera_services.h"
#include "scene/collision/collision_scene.h"

namespace {

// Installs the field's services for each test. The holders are locals of the test bodies, so they
// are destroyed before this member and the services are still installed while a camera is deleted.
class FieldCameraHolder : public ::testing::Test {
protected:
    const ScopedCameraFieldServices installed{&fieldCameraServices()};
};

TEST_F(FieldCameraHolder, WithoutACameraEveryOperationDoesNothing) {
    FMCamera holder;
    // Constructing the holder is enough to register it as the singleton, which is how the services
    // find it.
    ASSERT_EQ(FMCamera::instance(), &holder);
    EXPECT_EQ(holder.camera(), nullptr);
    EXPECT_FALSE(holder.update(1.0f / 30.0f));
    EXPECT_FALSE(holder.handleInput(1.0f / 30.0f));
    holder.setControllerKind(FMCamera::kFieldMapController);
    EXPECT_FALSE(holder.hasController());
    EXPECT_EQ(holder.getController(), nullptr);
    holder.callControllerSlot5();
    holder.destroyCamera();
    EXPECT_EQ(holder.camera(), nullptr);
    // The holder exists here, so the null comes from its missing camera and not from a missing
    // holder.
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr);
}

// Follows one camera from creation through the choice of a controller and its first frame to a
// second choice of the same kind. The eye's x of 1 marks the starting view, so seeing it again at
// the end proves the reset.
TEST_F(FieldCameraHolder, TheFieldControllerTakesTheCameraAfterKind8) {
    FMCamera holder;
    ASSERT_TRUE(holder.createCamera());
    Camera* camera = holder.camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(holder.hasController()) << "no controller before a kind is chosen";
    EXPECT_EQ(holder.getController(), nullptr);
    // This is 22.5 degrees in radians.
    EXPECT_FLOAT_EQ(camera->fovY, 0.39269908f);
    EXPECT_FLOAT_EQ(camera->nearDistance, 50.0f);
    EXPECT_FLOAT_EQ(camera->farDistance, 100000.0f);

    holder.setControllerKind(FMCamera::kFieldMapController);
    ASSERT_TRUE(holder.hasController());
    CameraC* controller = holder.getController();
    EXPECT_NE(dynamic_cast<CameraCFieldMap*>(controller), nullptr);
    EXPECT_EQ(controller, camera->controller());
    EXPECT_FLOAT_EQ(camera->eye[0], 1.0f) << "the field's starting view before the first frame";

    // The first frame places the plain orbit: 1500 behind the raised followed point.
    EXPECT_TRUE(holder.update(1.0f / 30.0f));
    EXPECT_FLOAT_EQ(camera->target[1], 150.0f);
    EXPECT_FLOAT_EQ(camera->eye[2], -1500.0f);
    EXPECT_TRUE(holder.handleInput(1.0f / 30.0f));
    // The controller's point 0 is the eye, so it must agree with the z the camera was given.
    EXPECT_FLOAT_EQ(controller->getPoint(0).z, -1500.0f);
    holder.callControllerSlot5();

    // The same kind again resets the view and keeps the controller.
    holder.setControllerKind(FMCamera::kFieldMapController);
    // The same pointer shows that the controller was not made anew, although the view around it
    // was reset.
    EXPECT_EQ(holder.getController(), controller);
    EXPECT_FLOAT_EQ(camera->eye[0], 1.0f);
}

TEST_F(FieldCameraHolder, DestroyCameraTwiceDeletesOnceThenDoesNothing) {
    FMCamera holder;
    ASSERT_TRUE(holder.createCamera());
    holder.setControllerKind(FMCamera::kFieldMapController);
    holder.destroyCamera();
    EXPECT_EQ(holder.camera(), nullptr);
    EXPECT_FALSE(holder.hasController());
    // The first call already cleared the pointer, so the second has no camera left to delete.
    holder.destroyCamera();
    EXPECT_EQ(holder.camera(), nullptr);
    EXPECT_FALSE(holder.update(0.1f));

    // A new camera after the reset starts without a controller again.
    ASSERT_TRUE(holder.createCamera());
    EXPECT_FALSE(holder.hasController());
}

TEST_F(FieldCameraHolder, ServicesAnswerTheHeldCameraAndSceneOnlyWhileTheHolderLives) {
    // No holder may be left from an earlier test, or the null answers below would prove nothing.
    ASSERT_EQ(FMCamera::instance(), nullptr);
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr);
    EXPECT_EQ(cameraFieldServices().collisionScene(), nullptr);
    // Declared outside the inner block so that it outlives the holder, which keeps only a plain
    // pointer to it.
    vantor::VNCollisionScene scene;
    {
        FMCamera holder;
        ASSERT_TRUE(holder.createCamera());
        EXPECT_EQ(cameraFieldServices().fieldCamera(), holder.camera());
        EXPECT_EQ(cameraFieldServices().collisionScene(), nullptr) << "no scene held yet";
        holder.setCollisionScene(&scene);
        EXPECT_EQ(cameraFieldServices().collisionScene(), &scene);
        // Gives the camera a controller, so leaving the block also tests deleting the two together
        // with the services installed.
        holder.setControllerKind(FMCamera::kFieldMapController);
    }  // the holder deletes its camera and controller
    EXPECT_EQ(FMCamera::instance(), nullptr);
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr);
    EXPECT_EQ(cameraFieldServices().collisionScene(), nullptr);
}

// Does not use the fixture, so the field's services are installed only inside the inner block.
TEST(FieldCameraHolderServices, NeutralServicesKnowNoCamera) {
    FMCamera holder;
    ASSERT_TRUE(holder.createCamera());
    {
        const ScopedCameraFieldServices installed(&fieldCameraServices());
        EXPECT_EQ(cameraFieldServices().fieldCamera(), holder.camera());
    }
    // The holder and its camera are still alive here, so the null shows that leaving the block
    // took the field's services out again.
    EXPECT_EQ(cameraFieldServices().fieldCamera(), nullptr);
}

}  // namespace
