// Sixty-four clients registering at once with the real password cost, each giving up after five
// seconds as a player's client would: every one is answered, and a signed-in client is served
// meanwhile.
#include "tests/backend/service/LoopbackTestSupport.h"

namespace backend::testing {
namespace {

TEST(ServiceSoak, SixtyFourClientsRegisterAtOnce) {
    auto options = LoopbackOptions();
    options.Service.HashCost = PasswordHashCost::Interactive;
    options.Service.PasswordThreads = DefaultPasswordThreads();
    // Room for the 64 clients that register together and the one that is already signed in.
    options.MaxConnections = 65;
    ServerThread server(options, nullptr);
    BackendClientSettings patient;
    patient.RequestTimeoutSeconds = 5.0;
    std::vector<std::unique_ptr<BackendClient>> clients;
    std::vector<BackendClient*> all;
    for (int i = 0; i < 65; ++i) {
        clients.push_back(std::make_unique<BackendClient>(
            MakeLoopbackLink(LoopbackLinkSettings{"127.0.0.1", server.Port, 5000}), patient));
        all.push_back(clients.back().get());
    }
    ASSERT_TRUE(PumpUntil(
        all, [&] { return std::all_of(all.begin(), all.end(), [](BackendClient* c) { return c->IsAvailable(); }); }));
    // The last client, index 64, signs in before the rush. The loop below uses only 0 to 63, so
    // this one stays free to measure with.
    auto& normal = *clients.back();
    auto signedIn = Register(normal, "normal", "pw-normal");
    ASSERT_TRUE(signedIn);
    ASSERT_TRUE(signedIn->Received() && !signedIn->HasErrors()) << signedIn->JsonText();

    // Sized up front and never resized, because the callbacks write into their own slot by
    // reference whenever their answer arrives.
    std::vector<std::optional<AuthAnswer>> answers(64);
    for (int i = 0; i < 64; ++i) {
        const auto name = "player" + std::to_string(i);
        clients[static_cast<std::size_t>(i)]->Register(
            name, name, "pw-" + name, [&answers, i](const AuthAnswer& a) { answers[static_cast<std::size_t>(i)] = a; });
    }
    // Started after all 64 registrations have been issued, so the two seconds measure only how
    // long a signed-in player waits while passwords are being hashed.
    const auto start = std::chrono::steady_clock::now();
    std::optional<Answer> time;
    normal.Send(EventRequest("ServerTimeRequest"), [&](const Answer& a) { time = a; });
    ASSERT_TRUE(PumpUntil(all, [&] { return time.has_value(); }));
    EXPECT_TRUE(time->Received() && !time->HasErrors());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

    // An answer object alone proves little, since the callback also runs when nothing came back.
    // Received, checked below, separates a real reply from a client that gave up after its five
    // seconds.
    ASSERT_TRUE(PumpUntil(
        all, [&] { return std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a.has_value(); }); }));
    for (const auto& answer : answers) {
        EXPECT_TRUE(answer->Received() && !answer->HasErrors()) << answer->JsonText();
    }
}

}  // namespace
}  // namespace backend::testing
