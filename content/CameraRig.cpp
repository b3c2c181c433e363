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
    const engine::Vector3 centre = engine::Vector3::zero;
    rigObject->transform().SetPosition(rig->FollowPosition(centre));
    rigObject->transform().LookAt(centre);

    engine::GameObject* camObject = engine::GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    camObject->transform().SetParent(&rigObject->transform(), false);
    auto* cam = camObject->AddComponent<engine::Camera>();
    cam->farClipPlane = 200.0f;
    camObject->AddComponent<SimpleCameraShaker>();

    auto* touch = engine::GameObject::Create("TouchInputController")->AddComponent<TouchInputController>();
    hub.LevelCameraController = rig;
    hub.TouchInputController = touch;
}

}  // namespace content
