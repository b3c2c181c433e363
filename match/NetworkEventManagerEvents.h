#pragma once
// Hands the bots over to the new match owner when the owner leaves, and drops the relay
// session once the main menu has loaded. Lives once, after the framework's event hub.
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

class NetworkEventManagerEvents : public engine::Component {
public:
    // This client has just become the match owner: it takes over every networked component
    // of the bots.
    void OnSetAsRootClient();
    // Another client became the match owner: the bots' components name it as their owner.
    void OnRootMigrate(int peer);
    void OnSceneLoaded(engine::Scene& scene);

protected:
    void Awake() override;
    void Start() override;
};
