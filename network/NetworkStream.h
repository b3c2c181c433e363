#pragma once
// The relay client as a component on the replication manager's object: it owns the backend
// relay client and pumps it once per frame, so every callback runs on the main thread. What the
// frame sent goes out together at the end of the frame.
#include <memory>

#include "backend/relay/InProcessRelay.h"
#include "backend/relay/RelayClient.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"

namespace GameSparks::NetworkFramework {

class NetworkStream : public engine::Component {
public:
    NetworkStream();
    ~NetworkStream() override;

    backend::RelayClient& Client() { return *_client; }

    // When set, new streams connect to this in-process relay instead of over the network
    // (offline tests and single-process matches).
    static void SetInProcessRelay(std::shared_ptr<backend::InProcessRelay> relay);
    static std::shared_ptr<backend::InProcessRelay> InProcessRelayInUse();

    void Update() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Task FlushAtEndOfFrames();

    std::unique_ptr<backend::RelayClient> _client;
    engine::TaskHandle _flush;
};

}  // namespace GameSparks::NetworkFramework
