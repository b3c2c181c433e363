/*
 * Exercises remote method calls between several clients in one process: the typed sending side,
 * the JSON text on the wire and the checks a receiver makes before it runs a method. Probe
 * behaviours record what ran, and their methods are looked up by a "Class/Method" key. The fixture
 * lets client 0 spawn a probe and finds its copies on the other clients by instance id. Calls then
 * go out typed through Invoke or as hand-written text through SendRaw. Delivery takes frames, so a
 * test steps the clients before it looks at a copy, and collected log lines show why a received
 * call was refused.
 */
#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "NetFixture.h"
#include "engine/core/Json.h"
#include "network/Rpc.h"

using namespace engine;
using GameSparks::NetworkFramework::Attributes::RpcDeclarations;
using GameSparks::NetworkFramework::Data::RpcException;
using GameSparks::NetworkFramework::Data::RpcMethodCallInfo;
using GameSparks::NetworkFramework::Enums::RpcTargetTypes;
using GameSparks::NetworkFramework::Extention::StreamClass;
namespace Rpc = GameSparks::NetworkFramework::Rpc;
using ::testing::ElementsAre;

// Blue is 7, not 2, so a test that sends it shows that the number travels and not the position in
// the list.
enum class Shade : int { Red = 0, Green = 1, Blue = 7 };
// One unsigned byte holds 0 to 255: the 300 in a raw call below cannot be a Size, while Large at
// 200 would turn negative if it were read as a signed byte.
enum class Size : std::uint8_t { Small = 1, Large = 200 };

// Records every remote-callable call with its typed arguments.
class RpcProbe : public NetworkBehaviour {
public:
    void Ping() { calls.push_back("Ping"); }
    // The value becomes part of the text, so one string comparison checks the call and its
    // argument: 42 gives "Count 42".
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    // The arguments are kept as values because std::to_string prints six decimals and would turn
    // 1e-7f into "0.000000".
    void Place(Vector3 at, float speed, bool loud) {
        calls.push_back("Place");
        lastAt = at;
        lastSpeed = speed;
        lastLoud = loud;
    }
    void Paint(Shade shade, double weight, Size size) {
        calls.push_back("Paint");
        lastShade = shade;
        lastWeight = weight;
        lastSize = size;
    }
    // Takes its first argument by const reference where the other probe methods take values, so
    // registration has to handle both forms.
    void Turn(const Quaternion& q, Vector2 flat, Vector4 wide) {
        calls.push_back("Turn");
        lastTurn = q;
        lastFlat = flat;
        lastWide = wide;
    }
    // Not declared remote-callable.
    void Hidden() { calls.push_back("Hidden"); }

    // Kept in the order the calls ran, so ElementsAre checks order as well as number. A test that
    // runs several cases on one probe must clear it between them.
    std::vector<std::string> calls;
    Vector3 lastAt;
    // The starting values here and below differ from what the tests send (false against true, Red
    // against Blue, Small against Large), so a match shows that the argument arrived.
    float lastSpeed = 0;
    bool lastLoud = false;
    Shade lastShade = Shade::Red;
    double lastWeight = 0;
    Size lastSize = Size::Small;
    Quaternion lastTurn;
    Vector2 lastFlat;
    Vector4 lastWide;
};
// A method is callable by name because of its line here. Hidden has none, and the tests for
// undeclared methods depend on that.
QUORVEX_RPC_METHOD(RpcProbe, Ping);
QUORVEX_RPC_METHOD(RpcProbe, Count);
QUORVEX_RPC_METHOD(RpcProbe, Place);
QUORVEX_RPC_METHOD(RpcProbe, Paint);
QUORVEX_RPC_METHOD(RpcProbe, Turn);

// Has a Ping like RpcProbe, which shows that the class is part of the key: "OtherProbe/Ping" aimed
// at an RpcProbe object is refused.
class OtherProbe : public NetworkBehaviour {
public:
    void Ping() { ++pings; }
    int pings = 0;
};
QUORVEX_RPC_METHOD(OtherProbe, Ping);

namespace {
const char* kProbePath = "Prefabs/Test/RpcProbe";

// The type is kept with the text because severity is part of what is checked: an unknown object is
// an Error, a bad argument an Exception, a call by a non-owner a Warning.
struct LogLine {
    LogType type;
    std::string text;
};

class RemoteCalls : public NetFixture {
protected:
    // Both registrations use the path that SpawnProbe later hands to NetworkInstantiate, so they
    // must be done before a test spawns.
    void SetUp() override {
        NetFixture::SetUp();
        Resources::RegisterTemplate(kProbePath, [](GameObject& root) { root.AddComponent<RpcProbe>(); });
        NetworkManager::RegisterNetworkTemplate(kProbePath);
        Log::MessageReceived().Subscribe([this](const std::string& text, const std::string&, LogType type) {
            logs.push_back({type, text});
        });
    }

    // A match of three; client 0 (peer 1) spawns the probe, the others get copies.
    void SpawnProbe() {
        StartMatch(3);
        GameObject* root = clients[0].In(
            [&] { return NetworkManager::NetworkInstantiate(kProbePath, Vector3::zero, Quaternion::identity, true); });
        ASSERT_NE(root, nullptr);
        mine = root->GetComponent<RpcProbe>();
        // The copies appear only once the spawn has travelled, so frames pass before they are
        // looked up.
        StepAll(2);
        for (std::size_t i = 1; i < clients.size(); ++i) {
            RpcProbe* copy = Copy(i);
            ASSERT_NE(copy, nullptr);
        }
    }
    // Finds the copy by the instance id that the original and its copies share, so SpawnProbe must
    // have set mine first. The probe's C++ address differs on each client.
    RpcProbe* Copy(std::size_t client) {
        return clients[client].In([&] { return clients[client].manager->GetBehaviour<RpcProbe>(mine->InstanceId()); });
    }
    // The argument types are deduced from the call, and they decide what is sent: 42 is an int,
    // 0.1f a float and 0.1 a double.
    template <class... A>
    void Invoke(std::size_t client, RpcProbe* probe, const std::string& method, RpcTargetTypes target, A... args) {
        clients[client].In([&] {
            Rpc::RPCInvoke(*probe, method, target, args...);
            // In hands back what its callable returns, so a callable with no result of its own
            // returns 0.
            return 0;
        });
    }
    // Raw call text from client 0 to client 1 (peer 2) only.
    void SendRaw(const std::string& text) {
        // The bytes are sent as written, past the checks in RPCInvoke, so malformed text can reach
        // the receiver.
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        clients[0].In([&] {
            // 802 is the operation number that the ownership warning also names. The list at the
            // end holds peer numbers, which are one higher than the index in clients.
            return clients[0].manager->NetworkStream()->Client().SendBytes(802, backend::DeliveryIntent::Reliable,
                                                                           bytes, {2});
        });
    }
    // Pastes the arguments in unescaped, as the inside of a JSON list. Call("RpcProbe/Ping", "",
    // 4242) gives {"InstanceId":4242,"MethodName":"RpcProbe/Ping","Arguments":[]}. An id of 0
    // stands for the spawned probe's own id.
    std::string Call(const std::string& method, const std::string& arguments, int id = 0) {
        return R"({"InstanceId":)" + std::to_string(id ? id : mine->InstanceId()) + R"(,"MethodName":")" + method +
               R"(","Arguments":[)" + arguments + "]}";
    }
    // Type and complete text must match on the same line. Other lines and their order do not
    // matter.
    bool Logged(LogType type, const std::string& text) const {
        for (const LogLine& l : logs)
            if (l.type == type && l.text == text) return true;
        return false;
    }
    std::string Logs() const {
        std::string all;
        for (const LogLine& l : logs) all += std::string(Log::TypeName(l.type)) + ": " + l.text + "\n";
        return all;
    }

    // Client 0's original, null until SpawnProbe has run.
    RpcProbe* mine = nullptr;
    // Lines carry no client number, so a match tells that something was logged but not by which
    // client.
    std::vector<LogLine> logs;
};
}  // namespace

TEST_F(RemoteCalls, TargetsRunHereOnTheOtherPeersOrBoth) {
    SpawnProbe();
    struct Case {
        RpcTargetTypes target;
        std::vector<std::string> here;
        std::vector<std::string> there;
    };
    // The last row casts 3, which is none of the targets above it. Such a call must run nowhere
    // and must not throw.
    const Case cases[] = {
        {RpcTargetTypes::Me, {"Ping"}, {}},
        {RpcTargetTypes::Other, {}, {"Ping"}},
        {RpcTargetTypes::All, {"Ping"}, {"Ping"}},
        {static_cast<RpcTargetTypes>(3), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.target));
        // The same three probes serve every row, so without clearing, the calls of one row would
        // count in the next.
        mine->calls.clear();
        Copy(1)->calls.clear();
        Copy(2)->calls.clear();
        Invoke(0, mine, "Ping", c.target);
        // Checked before any frame is stepped, so the local run has to happen inside RPCInvoke
        // itself.
        EXPECT_EQ(mine->calls, c.here) << "runs at once";
        StepAll(3);
        // For All, a call that came back to its sender would make this list {"Ping", "Ping"}.
        EXPECT_EQ(mine->calls, c.here) << "never sent back to the caller";
        EXPECT_EQ(Copy(1)->calls, c.there);
        EXPECT_EQ(Copy(2)->calls, c.there);
    }
}

TEST_F(RemoteCalls, CallsWithNoneOneAndThreeArgumentsReachTheMethodOnAnotherClient) {
    SpawnProbe();
    Invoke(0, mine, "Ping", RpcTargetTypes::Other);
    Invoke(0, mine, "Count", RpcTargetTypes::Other, 42);
    // 1e-7f and 0.1f have no exact binary form, so digits lost in the text would show in the exact
    // comparisons below.
    Invoke(0, mine, "Place", RpcTargetTypes::Other, Vector3(1.5f, -2.0f, 1e-7f), 0.1f, true);
    StepAll(3);
    for (std::size_t i = 1; i < 3; ++i) {
        RpcProbe* copy = Copy(i);
        // The three calls were sent in this order within one frame, and they must also run in it.
        EXPECT_THAT(copy->calls, ElementsAre("Ping", "Count 42", "Place"));
        EXPECT_EQ(copy->lastAt.x, 1.5f);
        EXPECT_EQ(copy->lastAt.y, -2.0f);
        EXPECT_EQ(copy->lastAt.z, 1e-7f);
        EXPECT_EQ(copy->lastSpeed, 0.1f) << "a float keeps every bit";
        EXPECT_TRUE(copy->lastLoud);
    }
}

TEST_F(RemoteCalls, VectorsQuaternionsAndEnumerationsArriveAsTheSameValues) {
    SpawnProbe();
    const Quaternion turn = Quaternion::Euler(10, 20, 30);
    Invoke(0, mine, "Paint", RpcTargetTypes::Other, Shade::Blue, 0.1, Size::Large);
    Invoke(0, mine, "Turn", RpcTargetTypes::Other, turn, Vector2(3, 4), Vector4(1, 2, 3, 4));
    StepAll(3);
    RpcProbe* copy = Copy(1);
    EXPECT_THAT(copy->calls, ElementsAre("Paint", "Turn"));
    EXPECT_EQ(copy->lastShade, Shade::Blue);
    EXPECT_EQ(copy->lastWeight, 0.1) << "a double keeps every bit";
    EXPECT_EQ(copy->lastSize, Size::Large);
    EXPECT_EQ(copy->lastTurn.x, turn.x);
    EXPECT_EQ(copy->lastTurn.w, turn.w);
    EXPECT_EQ(copy->lastFlat, Vector2(3, 4));
    EXPECT_EQ(copy->lastWide, Vector4(1, 2, 3, 4));
}

TEST_F(RemoteCalls, CallerMistakesThrowTheFixedMessages) {
    SpawnProbe();
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    // A std::string variable and not a literal, because the expected message names the argument's
    // type.
    const std::string text = "hello";
    // The calls are wrapped in lambdas so that each one throws inside the try below, with client 0
    // current, and not while the table is built.
    const Case cases[] = {
        {"empty name", [&] { Rpc::RPCInvoke(*mine, "", RpcTargetTypes::All); },
         "SendRpc -> methodName can't be empty!"},
        {"undeclared method", [&] { Rpc::RPCInvoke(*mine, "Hidden", RpcTargetTypes::All); },
         R"(Method: "RpcProbe/Hidden" not found. Missing "RPCMethodAttribute"?)"},
        {"text argument", [&] { Rpc::RPCInvoke(*mine, "Count", RpcTargetTypes::Other, text); },
         "UnsupportedTypeException! Type: std::string"},
        {"unsigned argument", [&] { Rpc::RPCInvoke(*mine, "Count", RpcTargetTypes::Other, 5u); },
         "UnsupportedTypeException! Type: unsigned int"},
        {"wrong count here", [&] { Rpc::RPCInvoke(*mine, "Count", RpcTargetTypes::Me); },
         "RPC| Invalid count of arguments!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clients[0].In([&] {
            try {
                c.call();
                ADD_FAILURE() << "no exception";
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            return 0;
        });
    }
    StepAll(3);
    // The first two rows target All, so an empty list here also shows that the name is checked
    // before the local run.
    EXPECT_TRUE(mine->calls.empty());
    EXPECT_TRUE(Copy(1)->calls.empty()) << "a refused call sends nothing";
}

// Each bad call is logged on the receiver and dropped; the method never runs, and the next
// good call still does.
TEST_F(RemoteCalls, ReceivedCallsRunOnlyDeclaredMethodsWithFittingArguments) {
    SpawnProbe();
    struct Case {
        const char* what;
        std::string text;
        LogType type;
        std::string message;
    };
    // An argument is an object whose "$type" is either a number code or "EnumWrapper". The
    // enumeration form carries the type's name and its number, here 7 for Blue.
    const std::string enumArg = R"({"$type":"EnumWrapper","EnumType":"Shade","EnumObject":7})";
    const std::string two = R"({"$type":2,"value":1.0})";
    const std::string small = R"({"$type":"EnumWrapper","EnumType":"Size","EnumObject":1})";
    // Argument positions in the messages count from 0. In the row with 300 the first two arguments
    // fit, so the message names argument 2. The int row sends 10000000000, beyond the 2147483647
    // that a 32-bit int can hold.
    const Case cases[] = {
        {"unknown object", Call("RpcProbe/Ping", "", 4242), LogType::Error, "Object: 4242 missing!"},
        {"undeclared method", Call("RpcProbe/Hidden", ""), LogType::Exception,
         R"(Object: "RpcProbe/Hidden" is missing!)"},
        {"another class's method", Call("OtherProbe/Ping", ""), LogType::Exception,
         R"(Object: "OtherProbe/Ping" is missing!)"},
        {"wrong count", Call("RpcProbe/Count", ""), LogType::Exception, "RPC| Invalid count of arguments!"},
        {"unknown kind code", Call("RpcProbe/Count", R"({"$type":99,"value":1})"), LogType::Exception,
         "RPC| Malformed call: unsupported argument kind"},
        {"a type named on the wire",
         Call("RpcProbe/Count", R"({"$type":"System.Diagnostics.Process, System","value":1})"), LogType::Exception,
         "RPC| Malformed call: unsupported argument kind"},
        {"another enumeration",
         Call("RpcProbe/Paint", R"({"$type":"EnumWrapper","EnumType":"Size","EnumObject":7},)" + two + "," + small),
         LogType::Exception, "RPC| Invalid type of argument 0!"},
        {"enumeration value out of range",
         Call("RpcProbe/Paint", enumArg + "," + two + R"(,{"$type":"EnumWrapper","EnumType":"Size","EnumObject":300})"),
         LogType::Exception, "RPC| Invalid type of argument 2!"},
        {"vector for an int", Call("RpcProbe/Count", R"({"$type":51,"value":{"x":1,"y":2,"z":3}})"), LogType::Exception,
         "RPC| Invalid type of argument 0!"},
        {"int out of range", Call("RpcProbe/Count", R"({"$type":0,"value":10000000000})"), LogType::Exception,
         "RPC| Malformed call: int argument is not an integer in range"},
        {"vector without z",
         Call("RpcProbe/Place", R"({"$type":51,"value":{"x":1,"y":2}},{"$type":1,"value":1},{"$type":3,"value":true})"),
         LogType::Exception, R"(RPC| Malformed call: no "z")"},
        {"not JSON", "{\"InstanceId\":", LogType::Exception, "RPC| Malformed call: not a JSON object"},
        {"not ASCII", "{\"InstanceId\":1,\"MethodName\":\"\xc3\xa9\",\"Arguments\":[]}", LogType::Exception,
         "RPC| Malformed call: not ASCII text"},
        {"arguments not a list", R"({"InstanceId":1,"MethodName":"RpcProbe/Ping","Arguments":{}})", LogType::Exception,
         "RPC| Malformed call: arguments are not a list"},
    };
    RpcProbe* copy = Copy(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two rows expect the same "unsupported argument kind" text, so a line left from the first
        // would let the second pass without its own.
        logs.clear();
        SendRaw(c.text);
        StepAll(2);
        EXPECT_TRUE(Logged(c.type, c.message)) << Logs();
        EXPECT_TRUE(copy->calls.empty());
    }
    // The weight is sent with the int code and arrives as the double 2.0. Below it, 2.6 for an int
    // parameter becomes 3, so it is rounded; cutting off the fraction would give 2.
    SendRaw(Call("RpcProbe/Paint", enumArg + "," + R"({"$type":0,"value":2})" + "," + small));
    SendRaw(Call("RpcProbe/Count", R"({"$type":2,"value":2.6})"));
    StepAll(2);
    EXPECT_THAT(copy->calls, ElementsAre("Paint", "Count 3")) << "numbers become the parameter's number type";
    EXPECT_EQ(copy->lastWeight, 2.0);
}

TEST_F(RemoteCalls, WithTheEmptyTableEveryCallIsRefused) {
    SpawnProbe();
    for (auto& c : clients)
        c.In([] {
            // Building from no declarations replaces the earlier entries and does not add to them,
            // which is why Ping is unknown afterwards.
            Rpc::BuildTable(Rpc::MethodsWithRpc(), RpcDeclarations{});
            return 0;
        });
    clients[0].In([&] {
        // The target is Me, so no sending is involved and the failed lookup alone makes it throw.
        EXPECT_THROW(Rpc::RPCInvoke(*mine, "Ping", RpcTargetTypes::Me), RpcException);
        return 0;
    });
    // Sent as raw text because RPCInvoke would throw on client 0 before anything left it.
    SendRaw(Call("RpcProbe/Ping", ""));
    StepAll(2);
    EXPECT_TRUE(Logged(LogType::Exception, R"(Object: "RpcProbe/Ping" is missing!)")) << Logs();
    EXPECT_TRUE(Copy(1)->calls.empty());
}

TEST_F(RemoteCalls, OnlyTheOwnersCallsAreRunOnTheOtherCopies) {
    SpawnProbe();
    // Client 2 (peer 3) calls through its copy of peer 1's probe.
    Invoke(2, Copy(2), "Ping", RpcTargetTypes::Other);
    StepAll(3);
    EXPECT_TRUE(mine->calls.empty());
    EXPECT_TRUE(Copy(1)->calls.empty());
    EXPECT_TRUE(
        Logged(LogType::Warning, "Network: dropped operation 802 from peer 3: sender does not own the component"))
        << Logs();
}

TEST_F(RemoteCalls, WithoutASessionTheSendIsSkippedAndWithoutAManagerNothingRuns) {
    TestClient solo = MakeClient();  // a manager, no relay session
    solo.In([&] {
        auto* probe = GameObject::Create("probe")->AddComponent<RpcProbe>();
        EXPECT_NO_THROW(Rpc::RPCInvoke(*probe, "Ping", RpcTargetTypes::Other));
        // With no session, All still does its local half, so "Count 1" is recorded while the Ping
        // above, meant for others, leaves no trace.
        Rpc::RPCInvoke(*probe, "Count", RpcTargetTypes::All, 1);
        EXPECT_THAT(probe->calls, ElementsAre("Count 1"));
        // The second block needs a client without its manager. The probe sits on another object
        // and survives, to be found again by type.
        Object::Destroy(&solo.manager->gameObject());
        return 0;
    });
    solo.engine->Step(1.0f / 60.0f);
    solo.In([&] {
        auto* probe = FindObjectOfType<RpcProbe>();
        // Without a manager even a call to Me is dropped without an exception, so the list still
        // holds just "Count 1".
        Rpc::RPCInvoke(*probe, "Ping", RpcTargetTypes::Me);
        EXPECT_THAT(probe->calls, ElementsAre("Count 1"));
        EXPECT_THROW(Rpc::RPCInvoke(*probe, "", RpcTargetTypes::Me), RpcException) << "the name is checked first";
        return 0;
    });
}

TEST(RemoteCallRecord, KeepsEachValueKindThroughTheBytes) {
    RpcMethodCallInfo call("RpcProbe/Any",
                           {RpcMethodCallInfo::ToValue(3), RpcMethodCallInfo::ToValue(2.5f),
                            RpcMethodCallInfo::ToValue(0.1), RpcMethodCallInfo::ToValue(false),
                            RpcMethodCallInfo::ToValue(Vector3(1, 2, 3)), RpcMethodCallInfo::ToValue(Shade::Green)},
                           77);
    const std::vector<std::uint8_t> bytes = call.ToByteArray();
    // Bytes under 0x80 are plain ASCII. The receiving side refuses anything else, as the "not
    // ASCII" row above shows.
    for (std::uint8_t b : bytes) ASSERT_LT(b, 0x80);
    const RpcMethodCallInfo back = RpcMethodCallInfo::FromByteArray(bytes);
    EXPECT_EQ(back.InstanceId, 77);
    EXPECT_EQ(back.MethodName, "RpcProbe/Any");
    ASSERT_EQ(back.Arguments.size(), 6u);
    // std::get throws when the variant holds another type, so these lines check the kind as well
    // as the value: 3 must come back as an int, not a double.
    EXPECT_EQ(std::get<int>(back.Arguments[0]), 3);
    EXPECT_EQ(std::get<float>(back.Arguments[1]), 2.5f);
    EXPECT_EQ(std::get<double>(back.Arguments[2]), 0.1);
    EXPECT_EQ(std::get<bool>(back.Arguments[3]), false);
    EXPECT_EQ(std::get<Vector3>(back.Arguments[4]), Vector3(1, 2, 3));
    // An enumeration comes back as its type's name and number, not as a Shade; Green is 1.
    const auto& shade = std::get<RpcMethodCallInfo::EnumWrapper>(back.Arguments[5]);
    EXPECT_EQ(shade.EnumType, "Shade");
    EXPECT_EQ(shade.EnumObject, 1);
    // Parsed again as plain JSON to pin the wire layout itself, since a round trip would also pass
    // if writer and reader changed together.
    const Json wire = Json::parse(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(wire["Arguments"][4]["$type"], 51);
    EXPECT_EQ(wire["Arguments"][4]["value"], Json::parse(R"({"x":1.0,"y":2.0,"z":3.0})"));
}

TEST(RemoteCallTable, TwoMethodsOfOneKeyFailAndStreamsAreReadWhole) {
    RpcDeclarations declarations;
    // The same key is added twice on purpose. Add accepts it, and the clash is reported when the
    // table is built.
    declarations.Add<OtherProbe, &OtherProbe::Ping>("Ping");
    declarations.Add<OtherProbe, &OtherProbe::Ping>("Ping");
    // A table of its own leaves the shared one from MethodsWithRpc() untouched.
    Rpc::MethodTable table;
    EXPECT_THROW(Rpc::BuildTable(table, declarations), std::invalid_argument);

    // The marks sit at the last place of the first 16384 characters and at the very end, so a
    // lost, repeated or cut-off stretch shows in the comparison.
    std::string big(40000, 'x');
    big[16383] = 'a';
    big[39999] = 'z';
    std::istringstream in(big);
    const std::vector<std::uint8_t> all = StreamClass::ReadFully(in);
    EXPECT_EQ(std::string(all.begin(), all.end()), big);
}
