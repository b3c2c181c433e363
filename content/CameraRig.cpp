#include "content/CameraRig.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "foundation/GameControllers.h"
#include "presentation/LevelCameraController.h"
#include "presentation/SimpleCameraShaker.h"
#include "presentation/TouchInputController.h"

namespace content {

void BuildCameraRig(GameControllers& hub) {
    engine::GameObject* rigObject = engine::GameObject::Create("LevelCamera");
    auto* rig = rigObject->AddComponent<LevelCameraController>();
    // The rig stands at its own height over the player; the camera sits far back along the rig's
    // line of sight, so that the narrow lens shows about 30 m of ground from the screen's top to
    // its bottom zoomed out (15 m zoomed in): a bot within any weapon's reach of the player is on
    // screen.
    rig->Height = CameraRigHeight;
    const engine::Vector3 centre = engine::Vector3::zero;
    rigObject->transform().SetPosition(rig->FollowPosition(centre));
    rigObject->transform().LookAt(centre);

    // The shake sets its own object's local position, so the offset is on an arm above it.
    engine::GameObject* arm = engine::GameObject::Create("CameraArm");
    arm->transform().SetParent(&rigObject->transform(), false);
    arm->transform().SetLocalPosition(engine::Vector3(0.0f, 0.0f, -CameraArmLength));
    engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->transform().SetParent(&arm->transform(), false);
    auto* cam = camObject->AddComponent<engine::Camera>();
    cam->farClipPlane = 400.0f;
    camObject->AddComponent<SimpleCameraShaker>();

    auto* touch = engine::GameObject::Create("TouchInputController")->AddComponent<TouchInputController>();
    hub.LevelCameraController = rig;
    hub.TouchInputController = touch;
}

}  // namespace content
