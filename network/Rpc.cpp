/*
 * Turns a method call on a networked component into JSON bytes and back, and runs it through a
 * table keyed by class and method name. BuildTable must have filled that table before a call is
 * made, because both directions look methods up in it. Going out, Rpc::detail::Invoke finds the
 * entry, then runs it here, sends it, or does both. Coming in, ParseRpc decodes the packet, finds
 * the component, checks the sender and the class, then runs the entry. Arguments stay in the Value
 * variant between wire and method, and a malformed call or an unfitting argument surfaces as an
 * RpcException.
 */
#include "network/Rpc.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "network/NetworkPackage.h"

namespace GameSparks::NetworkFramework {

using Attributes::RpcDeclarations;
using Attributes::RpcMethodEntry;
using Attributes::RpcParameter;
using Data::RpcException;
using Data::RpcMethodCallInfo;
using engine::Json;
using Value = RpcMethodCallInfo::Value;

namespace {
// These numbers go on the wire, so peers must agree on them. ArgumentJson writes them and
// ArgumentFromJson switches on them.
constexpr int kInt = 0, kFloat = 1, kDouble = 2, kBool = 3, kVector2 = 50, kVector3 = 51, kVector4 = 52,
              kQuaternion = 53;
constexpr const char* kEnumKind = "EnumWrapper";

[[noreturn]] void Malformed(const std::string& why) { throw RpcException("RPC| Malformed call: " + why); }

bool FitsInt(const Json& v) {
    if (!v.is_number_integer()) return false;
    // An unsigned value above INT64_MAX would change when read as int64_t, so it is compared
    // unsigned: 2147483647 passes and 2147483648 fails.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
    const std::int64_t x = v.get<std::int64_t>();
    return x >= INT32_MIN && x <= INT32_MAX;
}

const Json& Member(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) Malformed(std::string("no \"") + key + "\"");
    return *it;
}

float Component(const Json& object, const char* key) {
    const Json& v = Member(object, key);
    if (!v.is_number()) Malformed(std::string("vector component \"") + key + "\" is not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) Malformed("vector component out of range");
    return static_cast<float>(d);
}

Json VectorJson(std::initializer_list<std::pair<const char*, float>> components) {
    Json j = Json::object();
    for (const auto& [name, value] : components) j[name] = value;
    return j;
}

Json ArgumentJson(const Value& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            // The branch is picked at compile time for each alternative. Enumerations carry a text
            // tag where the other kinds carry a number, which is how ArgumentFromJson tells them
            // apart.
            if constexpr (std::is_same_v<V, RpcMethodCallInfo::EnumWrapper>) {
                return Json{{"$type", kEnumKind}, {"EnumType", v.EnumType}, {"EnumObject", v.EnumObject}};
            } else if constexpr (std::is_same_v<V, engine::Vector2>) {
                ::Network::Serializable::SerializableVector2 s(v);
                return Json{{"$type", kVector2}, {"value", VectorJson({{"x", s.x}, {"y", s.y}})}};
            } else if constexpr (std::is_same_v<V, engine::Vector3>) {
                ::Network::Serializable::SerializableVector3 s(v);
                return Json{{"$type", kVector3}, {"value", VectorJson({{"x", s.x}, {"y", s.y}, {"z", s.z}})}};
            } else if constexpr (std::is_same_v<V, engine::Vector4>) {
                ::Network::Serializable::SerializableVector4 s(v);
                return Json{{"$type", kVector4},
                            {"value", VectorJson({{"x", s.x}, {"y", s.y}, {"z", s.z}, {"w", s.w}})}};
            } else if constexpr (std::is_same_v<V, engine::Quaternion>) {
                ::Network::Serializable::SerializableQuaternion s(v);
                return Json{{"$type", kQuaternion},
                            {"value", VectorJson({{"x", s.x}, {"y", s.y}, {"z", s.z}, {"w", s.w}})}};
            } else {
                // Only int, float, double and bool get here, and at() finds each of them in the
                // table. An int 3 becomes {"$type":0,"value":3}.
                return Json{{"$type", RpcMethodCallInfo::SupportedTypes().at(typeid(V))}, {"value", v}};
            }
        },
        value);
}

// Only the kinds of the closed list are read; nothing on the wire names a type to create.
Value ArgumentFromJson(const Json& a) {
    if (!a.is_object()) Malformed("an argument is not an object");
    const Json& kind = Member(a, "$type");
    if (kind.is_string()) {
        if (kind.get<std::string>() != kEnumKind) Malformed("unsupported argument kind");
        const Json& type = Member(a, "EnumType");
        const Json& object = Member(a, "EnumObject");
        if (!type.is_string()) Malformed("enumeration name is not text");
        // An unsigned value above INT64_MAX would turn negative when read as int64_t, so
        // 9223372036854775808 is refused while 9223372036854775807 passes.
        if (!object.is_number_integer() || (object.is_number_unsigned() && object.get<std::uint64_t>() > INT64_MAX))
            Malformed("enumeration value is not an integer");
        RpcMethodCallInfo::EnumWrapper w;
        w.EnumType = type.get<std::string>();
        w.EnumObject = object.get<std::int64_t>();
        return w;
    }
    if (!kind.is_number_integer()) Malformed("unsupported argument kind");
    const Json& v = Member(a, "value");
    switch (kind.get<std::int64_t>()) {
        case kInt: {
            if (!FitsInt(v)) Malformed("int argument is not an integer in range");
            return static_cast<int>(v.get<std::int64_t>());
        }
        case kFloat:
        case kDouble: {
            if (!v.is_number()) Malformed("number argument is not a number");
            const double d = v.get<double>();
            if (kind.get<std::int64_t>() == kFloat) return static_cast<float>(d);
            return d;
        }
        case kBool:
            if (!v.is_boolean()) Malformed("bool argument is not a boolean");
            return v.get<bool>();
        case kVector2:
            if (!v.is_object()) Malformed("vector argument is not an object");
            return engine::Vector2(Component(v, "x"), Component(v, "y"));
        case kVector3:
            if (!v.is_object()) Malformed("vector argument is not an object");
            return engine::Vector3(Component(v, "x"), Component(v, "y"), Component(v, "z"));
        case kVector4:
            if (!v.is_object()) Malformed("vector argument is not an object");
            return engine::Vector4(Component(v, "x"), Component(v, "y"), Component(v, "z"), Component(v, "w"));
        case kQuaternion:
            if (!v.is_object()) Malformed("quaternion argument is not an object");
            return engine::Quaternion(Component(v, "x"), Component(v, "y"), Component(v, "z"), Component(v, "w"));
        default: Malformed("unsupported argument kind");
    }
}

[[noreturn]] void InvalidType(std::size_t index) {
    throw RpcException("RPC| Invalid type of argument " + std::to_string(index) + "!");
}

template <class Out, class V>
bool Number(const V& v, Out& out) {
    // The comma expression assigns first and then returns true. Bool is not among the alternatives
    // tried, so a bool given for a numeric parameter is refused by the callers.
    if (const int* i = std::get_if<int>(&v)) return out = static_cast<Out>(*i), true;
    if (const float* f = std::get_if<float>(&v)) return out = static_cast<Out>(*f), true;
    if (const double* d = std::get_if<double>(&v)) return out = static_cast<Out>(*d), true;
    return false;
}

template <class T>
const T& Exactly(const Value& v, std::size_t index) {
    // Nothing is converted here: an int 1 does not pass for a bool, nor a Vector3 for a Vector2.
    // The returned reference points into v.
    const T* t = std::get_if<T>(&v);
    if (!t) InvalidType(index);
    return *t;
}

struct RpcState {
    Rpc::MethodTable table;
};
}  // namespace

// ---------------------------------------------------------------- call record

const std::map<std::type_index, int>& RpcMethodCallInfo::SupportedTypes() {
    // Built on first use, because declarations run during static initialization and Describe reads
    // this map then, possibly before the statics of this source file are set up.
    static const std::map<std::type_index, int> codes = {
        {typeid(int), kInt},
        {typeid(float), kFloat},
        {typeid(double), kDouble},
        {typeid(bool), kBool},
        {typeid(engine::Vector2), kVector2},
        {typeid(engine::Vector3), kVector3},
        {typeid(engine::Vector4), kVector4},
        {typeid(engine::Quaternion), kQuaternion},
    };
    return codes;
}

std::vector<std::uint8_t> RpcMethodCallInfo::ToByteArray() const {
    Json arguments = Json::array();
    for (const Value& v : Arguments) arguments.push_back(ArgumentJson(v));
    Json call{{"InstanceId", InstanceId}, {"MethodName", MethodName}, {"Arguments", std::move(arguments)}};
    // Escaped to ASCII: the record travels as ASCII bytes.
    const std::string text = call.dump(-1, ' ', true);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

RpcMethodCallInfo RpcMethodCallInfo::FromByteArray(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes)
        if (b >= 0x80) Malformed("not ASCII text");
    const std::string text(bytes.begin(), bytes.end());
    // With exceptions turned off, bad text gives a discarded value instead of a parser exception,
    // and the next line reports it as an RpcException.
    Json call = Json::parse(text, nullptr, false);
    if (call.is_discarded() || !call.is_object()) Malformed("not a JSON object");
    const Json& id = Member(call, "InstanceId");
    const Json& name = Member(call, "MethodName");
    const Json& arguments = Member(call, "Arguments");
    if (!FitsInt(id)) Malformed("bad instance id");
    if (!name.is_string()) Malformed("method name is not text");
    if (!arguments.is_array()) Malformed("arguments are not a list");
    RpcMethodCallInfo info;
    info.InstanceId = static_cast<int>(id.get<std::int64_t>());
    info.MethodName = name.get<std::string>();
    for (const Json& a : arguments) info.Arguments.push_back(ArgumentFromJson(a));
    return info;
}

// ---------------------------------------------------------------- declarations

namespace Attributes {

RpcDeclarations& RpcDeclarations::Global() {
    // A function static exists by the time the first declaration adds to it, whichever source file
    // is initialized first.
    static RpcDeclarations declarations;
    return declarations;
}

namespace detail {

void ThrowInvalidCount() { throw RpcException("RPC| Invalid count of arguments!"); }

int ToInt(const Value& v, std::size_t index) {
    if (const int* i = std::get_if<int>(&v)) return *i;
    double d = 0;
    // NaN has to be stopped here: both comparisons of the range check are false for it, and the
    // cast to int would then be undefined.
    if (!Number(v, d) || !std::isfinite(d)) InvalidType(index);
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // Rounding precedes the range check, so 2147483647.4 fits, while 2147483647.5 becomes
    // 2147483648 and is refused.
    d = std::nearbyint(d);
    if (d < static_cast<double>(INT32_MIN) || d > static_cast<double>(INT32_MAX)) InvalidType(index);
    return static_cast<int>(d);
}
float ToFloat(const Value& v, std::size_t index) {
    float f = 0;
    if (!Number(v, f)) InvalidType(index);
    return f;
}
double ToDouble(const Value& v, std::size_t index) {
    double d = 0;
    if (!Number(v, d)) InvalidType(index);
    return d;
}
bool ToBool(const Value& v, std::size_t index) { return Exactly<bool>(v, index); }
engine::Vector2 ToVector2(const Value& v, std::size_t index) { return Exactly<engine::Vector2>(v, index); }
engine::Vector3 ToVector3(const Value& v, std::size_t index) { return Exactly<engine::Vector3>(v, index); }
engine::Vector4 ToVector4(const Value& v, std::size_t index) { return Exactly<engine::Vector4>(v, index); }
engine::Quaternion ToQuaternion(const Value& v, std::size_t index) { return Exactly<engine::Quaternion>(v, index); }

std::int64_t ToEnum(const Value& v, std::size_t index, const RpcParameter& parameter) {
    const auto& w = Exactly<RpcMethodCallInfo::EnumWrapper>(v, index);
    // The parameter's own enumeration, by its declared name; the wire's name is only compared.
    if (w.EnumType != parameter.EnumType) InvalidType(index);
    // Describe takes these bounds from the underlying type, not from the named enumerators: with a
    // uint8_t enumeration 200 passes even if no enumerator has that value, and 256 fails.
    if (w.EnumObject < parameter.EnumMin || w.EnumObject > parameter.EnumMax) InvalidType(index);
    return w.EnumObject;
}

}  // namespace detail
}  // namespace Attributes

// ---------------------------------------------------------------- streams

std::vector<std::uint8_t> Extention::StreamClass::ReadFully(std::istream& input) {
    constexpr std::size_t kChunk = 16384;
    std::vector<std::uint8_t> all;
    char buffer[kChunk];
    while (input) {
        input.read(buffer, kChunk);
        const auto n = static_cast<std::size_t>(input.gcount());
        all.insert(all.end(), buffer, buffer + n);
        // A short read means the stream ended or failed, and its bytes are already kept. A stream
        // of 20000 bytes gives 16384 and then 3616; one of exactly 16384 needs a second read that
        // yields 0.
        if (n < kChunk) break;
    }
    return all;
}

// ---------------------------------------------------------------- calls

namespace Rpc {

std::string detail::ClassName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, hence std::free as the deleter. If it fails, the raw
    // type name is used. Keys match between peers only if both produce the same text for a class.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return (status == 0 && demangled) ? std::string(demangled.get()) : std::string(type.name());
}

MethodTable& MethodsWithRpc() { return engine::Engine::Current().SingletonSlot<RpcState>().table; }

void BuildTable(MethodTable& table, const RpcDeclarations& declarations) {
    table.clear();
    // A method declared twice gives the same key, such as Ns::Turret/Aim, and emplace then reports
    // false instead of replacing the first entry. QUORVEX_RPC_METHOD declares once in each source
    // file that sees it, so it belongs in just one.
    for (const RpcMethodEntry& entry : declarations.Entries())
        if (!table.emplace(entry.Key, entry).second)
            throw std::invalid_argument("RPC| Two remote-callable methods share the key \"" + entry.Key + "\"");
}

void SaveAssemblies(NetworkManager&) { BuildTable(MethodsWithRpc(), RpcDeclarations::Global()); }

const RpcMethodEntry& detail::FindOrThrow(const std::string& key) {
    const MethodTable& table = MethodsWithRpc();
    auto it = table.find(key);
    if (it == table.end()) throw RpcException("Method: \"" + key + "\" not found. Missing \"RPCMethodAttribute\"?");
    return it->second;
}

namespace {
void SendRpcBytes(const RpcMethodCallInfo& call) {
    NetworkManager* manager = NetworkManager::Instance();
    // No relay session: skipped, as a package send is.
    if (!manager || !manager->NetworkStream()) return;
    const std::vector<std::uint8_t> bytes = call.ToByteArray();
    manager->NetworkStream()->Client().SendBytes(Enums::NetworkCommandTypes::Rpc, backend::DeliveryIntent::Reliable,
                                                 bytes);
}

void RunHere(const RpcMethodEntry& entry, NetworkBehaviour& self, const std::vector<Value>& arguments) {
    if (arguments.size() != entry.Parameters.size()) Attributes::detail::ThrowInvalidCount();
    // The local call uses the same conversions as a received one, so an unfitting argument fails
    // here too, and a double 2.5 given for an int parameter arrives as 2.
    entry.Invoke(self, arguments);
}
}  // namespace

void detail::Invoke(NetworkBehaviour& self, const std::string& key, RpcTargetTypes target,
                    std::vector<Value> arguments) {
    const RpcMethodEntry& entry = FindOrThrow(key);
    switch (target) {
        case RpcTargetTypes::Me: RunHere(entry, self, arguments); break;
        case RpcTargetTypes::Other:
            // The argument count and types are not compared with the entry on this path; the
            // receiving peer does that in ParseRpc.
            SendRpcBytes(RpcMethodCallInfo(key, std::move(arguments), self.InstanceId()));
            break;
        case RpcTargetTypes::All:
            // The local run comes first: the next line moves the arguments away, and an exception
            // here keeps the call from going out.
            RunHere(entry, self, arguments);
            SendRpcBytes(RpcMethodCallInfo(key, std::move(arguments), self.InstanceId()));
            break;
        default: break;
    }
}

void ParseRpc(NetworkManager& manager, const backend::RelayPacket& packet) {
    if (!packet.HasBytes()) Malformed("no byte stream");
    const RpcMethodCallInfo call = RpcMethodCallInfo::FromByteArray(packet.Bytes());
    NetworkBehaviour* target = manager.GetBehaviour(call.InstanceId);
    if (!target) {
        engine::Log::Error("Object: " + std::to_string(call.InstanceId) + " missing!");
        return;
    }
    // Comes before the method lookup, so a refused sender ends in a warning and a return, not in
    // an exception about its method or arguments.
    if (!target->AcceptsPackageFrom(packet.Sender(), Enums::NetworkCommandTypes::Rpc)) {
        engine::Log::Warning("Network: dropped operation 802 from peer " + std::to_string(packet.Sender()) +
                             ": sender does not own the component");
        return;
    }
    const MethodTable& table = MethodsWithRpc();
    // The class test that follows uses the component's dynamic type, so a derived component does
    // not match a method declared for its base. RPCInvoke builds its key from the dynamic type in
    // the same way.
    auto it = table.find(call.MethodName);
    // A key of another class than the addressed component's is as missing as an unknown one.
    if (it == table.end() || it->second.Class != std::type_index(typeid(*target)))
        throw RpcException("Object: \"" + call.MethodName + "\" is missing!");
    if (call.Arguments.size() != it->second.Parameters.size()) Attributes::detail::ThrowInvalidCount();
    // Every argument is converted before the method body starts, so one that does not fit throws
    // without the method having run at all.
    it->second.Invoke(*target, call.Arguments);
}

}  // namespace Rpc
}  // namespace GameSparks::NetworkFramework
