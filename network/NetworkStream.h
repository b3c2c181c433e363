#pragma once
// The relay client as a component on the replication manager's object: it owns the backend
// relay client and pumps it once per frame, so every callback runs on the main thread.
#include <memory>

#include "backend/relay/InProcessRelay.h"
#include "backend/relay/RelayClient.h"
#include "engine/core/Component.h"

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

private:
    std::unique_ptr<backend::RelayClient> _client;
};

}  // namespace GameSparks::NetworkFramework
