/*
 * Checks the package format and the small records around it, without a connection. Values written
 * to a package are read back from its raw record or through a second package built on that record,
 * which shows both the slot layout and the moving cursor. Further tests cover the limits of a
 * record, its return to the shared pool, the player list made from a match message, and the
 * ownership events of a component.
 */
#include <gmock/gmock.h>

#include "NetFixture.h"

using GameSparks::NetworkFramework::Data::NetworkPacketException;
using GameSparks::NetworkFramework::Extention::RTDataExtensions;
using namespace engine;

// Slot 0 stays unused and slot 1 holds the package index, so the six values fill slots 2 to 7: 7
// in slot 2, 2.5 in slot 3, "hi" in slot 4 and the vectors after them.
TEST(Package, WritesOccupySlotsFromTwoAndReadBackInOrder) {
    NetworkPackage out(backend::DeliveryIntent::Reliable, 3);
    out.SetInt(7)
        .SetFloat(2.5f)
        .SetString("hi")
        .SetVector2(Vector2(1, 2))
        .SetVector3(Vector3(1, 2, 3))
        .SetVector4(Vector4(1, 2, 3, 4));
    const backend::RelayRecord& r = out.Data();
    EXPECT_EQ(r.GetInt(1), 3);
    EXPECT_EQ(r.GetInt(2), 7);
    EXPECT_EQ(r.GetFloat(3), 2.5f);
    EXPECT_EQ(r.GetString(4), "hi");
    EXPECT_FALSE(r.Has(0));

    // A package built on a record begins reading at slot 2, just behind the index.
    NetworkPackage in(r);
    EXPECT_EQ(in.PackageIndex(), 3);
    EXPECT_EQ(in.GetInt(), 7);
    EXPECT_FLOAT_EQ(in.GetFloat(), 2.5f);
    EXPECT_EQ(in.GetString(), "hi");
    EXPECT_EQ(in.GetVector2(), Vector2(1, 2));
    EXPECT_EQ(in.GetVector3(), Vector3(1, 2, 3));
    EXPECT_EQ(in.GetVector4(), Vector4(1, 2, 3, 4));
    // The six reads have used up slots 2 to 7, so this one looks at slot 8, which is empty.
    EXPECT_THROW(in.GetInt(), NetworkPacketException);
}

TEST(Package, MissingOrMistypedSlotsThrowTheGettersMessages) {
    struct Case {
        const char* message;
        std::function<void(NetworkPackage&)> read;
    };
    std::vector<Case> cases = {
        {"NetworkPacket - GetInt is null!", [](NetworkPackage& p) { p.GetInt(); }},
        {"NetworkPacket - GetFloat is null!", [](NetworkPackage& p) { p.GetFloat(); }},
        {"NetworkPacket - GetString is null!", [](NetworkPackage& p) { p.GetString(); }},
        {"NetworkPacket - GetVector2 is null!", [](NetworkPackage& p) { p.GetVector2(); }},
        {"NetworkPacket - GetVector3 is null!", [](NetworkPackage& p) { p.GetVector3(); }},
        {"NetworkPacket - GetVector4 is null!", [](NetworkPackage& p) { p.GetVector4(); }},
    };
    NetworkPackage empty(backend::DeliveryIntent::Reliable, 1);  // index only: every getter fails
    NetworkPackage vector2(backend::DeliveryIntent::Reliable, 1);
    vector2.SetVector2(Vector2(1, 1));
    for (const auto& c : cases) {
        // Each case needs a new reader. All of them then fail at slot 2 and leave the cursor at 3,
        // where a shared reader would have moved further on with every case.
        NetworkPackage in(empty.Data());
        try {
            c.read(in);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const NetworkPacketException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(in.Indexer(), 3u);  // the cursor moves on a failed read too
    }
    // A two-component vector has no z: read as a Vector3 it fails.
    NetworkPackage in(vector2.Data());
    EXPECT_THROW(in.GetVector3(), NetworkPacketException);
    // The extension functions look at a given slot and report a mismatch through an empty
    // optional, where the package getters throw.
    EXPECT_FALSE(RTDataExtensions::GetVector3(vector2.Data(), 2).has_value());
    EXPECT_TRUE(RTDataExtensions::GetVector2(vector2.Data(), 2).has_value());
}

TEST(Package, UnsentPackageReturnsItsRecordToThePool) {
    auto& pool = backend::RelayRecordPool::Shared();
    // The pool is shared by the whole process, so the counts are compared with the value found
    // here and not with zero. The package holds one record from its construction until the end of
    // the block.
    const auto inUse = pool.InUseCount();
    {
        NetworkPackage p(backend::DeliveryIntent::Reliable, 1);
        p.SetInt(1);
        EXPECT_EQ(pool.InUseCount(), inUse + 1);
    }
    EXPECT_EQ(pool.InUseCount(), inUse);
}

TEST(Package, PayloadBeyondSlot127Fails) {
    NetworkPackage p(backend::DeliveryIntent::Reliable, 1);
    // Writing starts at slot 2, so 126 values fill slots 2 to 127: i = 0 goes to slot 2 and i =
    // 125 to slot 127. The next write would need slot 128 and throws.
    for (int i = 0; i < 126; ++i) p.SetInt(i);
    EXPECT_THROW(p.SetInt(126), std::out_of_range);
}

TEST(SessionInfo, ParticipantsOwnRecordAndServerRecord) {
    backend::MatchFoundMessage m = MatchMessage("tok", 3);
    // A participant without a peer id is reported in the log and left out, so the four entries
    // here give a list of three players.
    m.Participants.push_back({"player-x", "NoPeer", std::nullopt});
    std::vector<std::string> errors;
    engine::Log::SetStderrEnabled(false);
    // The handler writes to a local vector, so it is unsubscribed as soon as the constructor has
    // run.
    auto sub = engine::Log::MessageReceived().Subscribe(
        [&](const std::string& text, const std::string&, engine::LogType) { errors.push_back(text); });
    NetworkSessionInfo info(m, "player-2");
    engine::Log::MessageReceived().Unsubscribe(sub);
    engine::Log::SetStderrEnabled(true);
    ASSERT_EQ(info.PlayerList().size(), 3u);
    EXPECT_THAT(errors, ::testing::Contains("GameSparks doesnt has peerId!"));
    ASSERT_TRUE(info.Player());
    EXPECT_EQ(info.Player()->PeerId(), 2);
    // Compares pointers: the client's own player is the very record in the list, so a change to
    // one is seen through the other.
    EXPECT_EQ(info.Player(), info.PlayerList()[1]);
    EXPECT_EQ(info.MatchOwnerPeerId(), 1);
    EXPECT_EQ(info.PortId(), 1);
    // Peer 0 stands for the server, which is not in the player list. Each lookup makes a new
    // record, so two results differ as pointers and have to be compared with Equals.
    auto s1 = info.GetPlayerByPeerId(0);
    auto s2 = info.GetPlayerByPeerId(0);
    EXPECT_NE(s1, s2);
    EXPECT_EQ(s1->DisplayName(), "Server");
    EXPECT_EQ(s1->GamesparksId(), "0");
    EXPECT_TRUE(s1->Equals(s2.get()));
    EXPECT_EQ(info.GetPlayerByPeerId(9), nullptr);
    // Equality goes by peer and id and ignores the name: A and B share peer 2 and are equal, while
    // the second A has peer 3 and is not.
    NetworkPlayer a("A", 2, "id"), b("B", 2, "id"), c("A", 3, "id");
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(&c));
    EXPECT_EQ(a.ToString(), "Name: A, Index: 2, GameSparks ID: id");
}

TEST(OwnerEvents, RaisedOnlyOnChangeAndBeforeTheValueIsStored) {
    engine::Engine engine;
    auto* probe = engine::GameObject::Create("p")->AddComponent<Probe>();
    std::vector<std::string> seen;
    // The handler notes the new type next to the one the component still reports. "type1 was0"
    // therefore proves that subscribers run before the value is stored and can still read the old
    // one.
    probe->OnOwnerTypeChanged.Subscribe([&](NetworkBehaviour::NetworkOwnerType t) {
        seen.push_back("type" + std::to_string(static_cast<int>(t)) + " was" +
                       std::to_string(static_cast<int>(probe->OwnerType())));
    });
    probe->OnNetworkOwnerChanged.Subscribe(
        [&](const std::shared_ptr<NetworkPlayer>& p) { seen.push_back("owner" + p->DisplayName()); });
    probe->SetOwnerType(NetworkBehaviour::NetworkOwnerType::Mine);  // unchanged
    probe->SetOwnerType(NetworkBehaviour::NetworkOwnerType::Remote);
    probe->SetNetworkOwner(std::make_shared<NetworkPlayer>("A", 1, "x"));
    // Another object with another name, but with the stored peer and id. It counts as the same
    // owner, so no event is raised.
    probe->SetNetworkOwner(std::make_shared<NetworkPlayer>("A-again", 1, "x"));  // equal record
    probe->SetNetworkOwner(std::make_shared<NetworkPlayer>("B", 2, "x"));
    EXPECT_THAT(seen, ::testing::ElementsAre("type1 was0", "ownerA", "ownerB"));
    EXPECT_FALSE(probe->IsNetworkMatch());
}
