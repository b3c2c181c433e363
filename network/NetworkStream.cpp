/*
 * Drives one relay client through the component callbacks: Update polls it, an end-of-frame
 * coroutine flushes it, and OnDestroy disconnects it.
 */
#include "network/NetworkStream.h"

namespace GameSparks::NetworkFramework {

namespace {
std::shared_ptr<backend::InProcessRelay>& InProcess() {
    static std::shared_ptr<backend::InProcessRelay> relay;
    return relay;
}
}  // namespace

// The relay is chosen once, here, so SetInProcessRelay has to run before a stream is constructed
// to affect it.
NetworkStream::NetworkStream()
    : _client(InProcess() ? std::make_unique<backend::RelayClient>(InProcess())
                          : std::make_unique<backend::RelayClient>()) {}

NetworkStream::~NetworkStream() = default;

void NetworkStream::SetInProcessRelay(std::shared_ptr<backend::InProcessRelay> relay) {
    InProcess() = std::move(relay);
}
std::shared_ptr<backend::InProcessRelay> NetworkStream::InProcessRelayInUse() { return InProcess(); }

void NetworkStream::Update() { _client->Poll(); }

void NetworkStream::OnEnable() {
    // Enabling again while the coroutine still runs must not start a second flush loop.
    if (!IsRunning(_flush)) _flush = StartCoroutine(FlushAtEndOfFrames());
}

void NetworkStream::OnDisable() { _client->Flush(); }

engine::Task NetworkStream::FlushAtEndOfFrames() {
    for (;;) {
        co_await engine::WaitForEndOfFrame();
        _client->Flush();
    }
}

void NetworkStream::OnDestroy() { _client->Disconnect(); }

}  // namespace GameSparks::NetworkFramework
