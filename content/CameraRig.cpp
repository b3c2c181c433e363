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
    // High above the player with the rig's narrow lens: the view is nearly straight down and
    // about 24 m wide zoomed out (12 m zoomed in), wider than a rifle's reach.
    rig->Height = 70.0f;
    const engine::Vector3 centre = engine::Vector3::zero;
    rigObject->transform().SetPosition(rig->FollowPosition(centre));
    rigObject->transform().LookAt(centre);

    engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->transform().SetParent(&rigObject->transform(), false);
    auto* cam = camObject->AddComponent<engine::Camera>();
    cam->farClipPlane = 300.0f;
    camObject->AddComponent<SimpleCameraShaker>();

    auto* touch = engine::GameObject::Create("TouchInputController")->AddComponent<TouchInputController>();
    hub.LevelCameraController = rig;
    hub.TouchInputController = touch;
}

}  // namespace content
