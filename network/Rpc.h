#pragma once
// Remote procedure calls: a networked component calls one of its own remote-callable methods
// here, on the other peers, or both. A call travels as operation 802: a JSON record (method
// key, typed arguments, the component's instance id) sent as ASCII bytes.
//
// A method becomes remote-callable by declaring it next to its class:
//
//   class Turret : public NetworkBehaviour { public: void Aim(engine::Vector3 at, int slot); };
//   QUORVEX_RPC_METHOD(Turret, Aim);
//   ...
//   Rpc::RPCInvoke(turret, "Aim", RpcTargetTypes::All, engine::Vector3(1, 0, 2), 3);
//
// The receiving side only runs methods its own table holds, on a component of exactly the
// declared class, converting each argument to the declared parameter type. The wire names
// value kinds from a closed list and never a type to create; an enumeration argument must
// name the enumeration the parameter declares.
#include <cstdint>
#include <functional>
#include <istream>
#include <limits>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "backend/relay/RelayPacket.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "network/NetworkBehaviour.h"
#include "network/NetworkManager.h"

namespace GameSparks::NetworkFramework::Enums {

enum class RpcTargetTypes : int { Me = 0, Other = 1, All = 2 };

}  // namespace GameSparks::NetworkFramework::Enums

namespace GameSparks::NetworkFramework::Rpc::detail {
// Full class name with namespaces, as the method keys use it ("Ns::Turret").
std::string ClassName(const std::type_info& type);
template <class T>
std::string TypeName() {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, std::string>)
        return "std::string";
    else
        return ClassName(typeid(D));
}
}  // namespace GameSparks::NetworkFramework::Rpc::detail

namespace GameSparks::NetworkFramework::Data {

// Every failure of the remote-call path carries one of the fixed messages.
class RpcException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RpcMethodCallInfo {
public:
    // An enumeration value: the enumeration's full name and the value as an integer.
    struct EnumWrapper {
        std::string EnumType;
        std::int64_t EnumObject = 0;
        EnumWrapper() = default;
        template <class E>
        requires std::is_enum_v<E>
        explicit EnumWrapper(E value)
            : EnumType(Rpc::detail::TypeName<E>()), EnumObject(static_cast<std::int64_t>(value)) {}
        bool operator==(const EnumWrapper&) const = default;
    };

    // The supported argument kinds, in the order of their codes below (enumerations last).
    using Value = std::variant<int, float, double, bool, engine::Vector2, engine::Vector3, engine::Vector4,
                               engine::Quaternion, EnumWrapper>;

    // Wire code of each kind: int 0, float 1, double 2, bool 3, Vector2 50, Vector3 51,
    // Vector4 52, Quaternion 53; an enumeration travels as an EnumWrapper.
    static const std::map<std::type_index, int>& SupportedTypes();

    RpcMethodCallInfo() = default;
    RpcMethodCallInfo(std::string methodName, std::vector<Value> arguments, int instanceId)
        : InstanceId(instanceId), MethodName(std::move(methodName)), Arguments(std::move(arguments)) {}

    // One argument as a wire value; any other type throws "UnsupportedTypeException! Type: "
    // followed by its name.
    template <class A>
    static Value ToValue(A&& argument) {
        using D = std::decay_t<A>;
        if constexpr (std::is_same_v<D, int> || std::is_same_v<D, float> || std::is_same_v<D, double> ||
                      std::is_same_v<D, bool> || std::is_same_v<D, engine::Vector2> ||
                      std::is_same_v<D, engine::Vector3> || std::is_same_v<D, engine::Vector4> ||
                      std::is_same_v<D, engine::Quaternion>)
            return Value(std::in_place_type<D>, argument);
        else if constexpr (std::is_enum_v<D>)
            return Value(EnumWrapper(argument));
        else
            throw RpcException("UnsupportedTypeException! Type: " + Rpc::detail::TypeName<D>());
    }

    // The JSON text of the call as ASCII bytes.
    std::vector<std::uint8_t> ToByteArray() const;
    // Reads a call back; anything that is not a well-formed call of the supported kinds throws
    // an RpcException saying what was wrong.
    static RpcMethodCallInfo FromByteArray(std::span<const std::uint8_t> bytes);

    int InstanceId = 0;
    std::string MethodName;  // class full name + "/" + method name
    std::vector<Value> Arguments;
};

}  // namespace GameSparks::NetworkFramework::Data

namespace GameSparks::NetworkFramework::Attributes {

using Value = Data::RpcMethodCallInfo::Value;

// What a parameter accepts: a wire code, or for an enumeration its name and value range.
struct RpcParameter {
    int Code = 0;  // as in RpcMethodCallInfo::SupportedTypes(); -1 for an enumeration
    std::string EnumType;
    std::int64_t EnumMin = 0;
    std::int64_t EnumMax = 0;
};

// One remote-callable method of one class.
struct RpcMethodEntry {
    std::string Key;  // class full name + "/" + method name
    std::type_index Class = typeid(void);
    std::vector<RpcParameter> Parameters;
    // Runs the method on `target` (already known to be of `Class`) with the arguments
    // converted to the parameter types; a value that does not fit its parameter throws.
    std::function<void(NetworkBehaviour& target, const std::vector<Value>& arguments)> Invoke;
};

namespace detail {
template <class F>
struct MemberFunction;
template <class R, class B, class... P>
struct MemberFunction<R (B::*)(P...)> {
    using Params = std::tuple<P...>;
};
template <class R, class B, class... P>
struct MemberFunction<R (B::*)(P...) const> : MemberFunction<R (B::*)(P...)> {};
template <class R, class B, class... P>
struct MemberFunction<R (B::*)(P...) noexcept> : MemberFunction<R (B::*)(P...)> {};
template <class R, class B, class... P>
struct MemberFunction<R (B::*)(P...) const noexcept> : MemberFunction<R (B::*)(P...)> {};

template <class P>
constexpr bool IsSupportedParameter =
    std::is_same_v<P, int> || std::is_same_v<P, float> || std::is_same_v<P, double> || std::is_same_v<P, bool> ||
    std::is_same_v<P, engine::Vector2> || std::is_same_v<P, engine::Vector3> || std::is_same_v<P, engine::Vector4> ||
    std::is_same_v<P, engine::Quaternion> || std::is_enum_v<P>;

template <class P>
RpcParameter Describe() {
    RpcParameter p;
    if constexpr (std::is_enum_v<P>) {
        using U = std::underlying_type_t<P>;
        p.Code = -1;
        p.EnumType = Rpc::detail::TypeName<P>();
        p.EnumMin = static_cast<std::int64_t>(std::numeric_limits<U>::min());
        if constexpr (std::is_unsigned_v<U> && sizeof(U) >= sizeof(std::int64_t))
            p.EnumMax = std::numeric_limits<std::int64_t>::max();
        else
            p.EnumMax = static_cast<std::int64_t>(std::numeric_limits<U>::max());
    } else {
        p.Code = Data::RpcMethodCallInfo::SupportedTypes().at(typeid(P));
    }
    return p;
}

// Throws "RPC| Invalid type of argument N!" when the value does not fit.
int ToInt(const Value& v, std::size_t index);
float ToFloat(const Value& v, std::size_t index);
double ToDouble(const Value& v, std::size_t index);
bool ToBool(const Value& v, std::size_t index);
engine::Vector2 ToVector2(const Value& v, std::size_t index);
engine::Vector3 ToVector3(const Value& v, std::size_t index);
engine::Vector4 ToVector4(const Value& v, std::size_t index);
engine::Quaternion ToQuaternion(const Value& v, std::size_t index);
std::int64_t ToEnum(const Value& v, std::size_t index, const RpcParameter& parameter);

template <class P>
P Convert(const Value& v, std::size_t index, const RpcParameter& parameter) {
    if constexpr (std::is_same_v<P, int>)
        return ToInt(v, index);
    else if constexpr (std::is_same_v<P, float>)
        return ToFloat(v, index);
    else if constexpr (std::is_same_v<P, double>)
        return ToDouble(v, index);
    else if constexpr (std::is_same_v<P, bool>)
        return ToBool(v, index);
    else if constexpr (std::is_same_v<P, engine::Vector2>)
        return ToVector2(v, index);
    else if constexpr (std::is_same_v<P, engine::Vector3>)
        return ToVector3(v, index);
    else if constexpr (std::is_same_v<P, engine::Vector4>)
        return ToVector4(v, index);
    else if constexpr (std::is_same_v<P, engine::Quaternion>)
        return ToQuaternion(v, index);
    else
        return static_cast<P>(ToEnum(v, index, parameter));
}

[[noreturn]] void ThrowInvalidCount();
}  // namespace detail

// A list of declared methods. Global() is the program's; tests may build their own.
class RpcDeclarations {
public:
    static RpcDeclarations& Global();

    template <class C, auto Method>
    bool Add(const std::string& methodName) {
        static_assert(std::is_base_of_v<NetworkBehaviour, C>, "remote-callable methods belong to networked components");
        using Params = typename detail::MemberFunction<decltype(Method)>::Params;
        Add<C, Method>(methodName, static_cast<Params*>(nullptr),
                       std::make_index_sequence<std::tuple_size_v<Params>>{});
        return true;
    }

    const std::vector<RpcMethodEntry>& Entries() const { return _entries; }

private:
    template <class C, auto Method, class... P, std::size_t... I>
    void Add(const std::string& methodName, std::tuple<P...>*, std::index_sequence<I...>) {
        static_assert((detail::IsSupportedParameter<std::decay_t<P>> && ...),
                      "remote-callable parameters are int, float, double, bool, vectors, quaternions or enumerations");
        RpcMethodEntry entry;
        entry.Key = Rpc::detail::ClassName(typeid(C)) + "/" + methodName;
        entry.Class = typeid(C);
        entry.Parameters = {detail::Describe<std::decay_t<P>>()...};
        entry.Invoke = [parameters = entry.Parameters](NetworkBehaviour& target, const std::vector<Value>& arguments) {
            if (arguments.size() != sizeof...(P)) detail::ThrowInvalidCount();
            C& self = dynamic_cast<C&>(target);
            (self.*Method)(detail::Convert<std::decay_t<P>>(arguments[I], I, parameters[I])...);
        };
        _entries.push_back(std::move(entry));
    }

    std::vector<RpcMethodEntry> _entries;
};

// Marks methods as remote-callable; QUORVEX_RPC_METHOD is the way to use it.
struct RPCMethod {
    template <class C, auto Method>
    static bool Declare(const std::string& methodName) {
        return RpcDeclarations::Global().Add<C, Method>(methodName);
    }
};

}  // namespace GameSparks::NetworkFramework::Attributes

#define QUORVEX_RPC_CONCAT_(a, b) a##b
#define QUORVEX_RPC_CONCAT(a, b) QUORVEX_RPC_CONCAT_(a, b)
// At namespace scope, after the class: makes Class::Method remote-callable.
#define QUORVEX_RPC_METHOD(Class, Method)                                                     \
    [[maybe_unused]] static const bool QUORVEX_RPC_CONCAT(quorvexRpcDeclared_, __COUNTER__) = \
        ::GameSparks::NetworkFramework::Attributes::RPCMethod::Declare<Class, &Class::Method>(#Method)

namespace GameSparks::NetworkFramework::Extention {

struct StreamClass {
    // Every byte to the end of the stream, read in chunks of 16384 bytes.
    static std::vector<std::uint8_t> ReadFully(std::istream& input);
};

}  // namespace GameSparks::NetworkFramework::Extention

namespace GameSparks::NetworkFramework::Rpc {

using Enums::RpcTargetTypes;
using Managers::NetworkManager;
// Method key to method.
using MethodTable = std::map<std::string, Attributes::RpcMethodEntry>;

// The table of the current engine's replication manager (the manager's `_methodsWithRpc`).
MethodTable& MethodsWithRpc();
// Clears `table`, then adds every declared method; two methods of one key throw.
void BuildTable(MethodTable& table, const Attributes::RpcDeclarations& declarations);
// Fills the manager's table from every declared method (the manager's first activation).
void SaveAssemblies(NetworkManager& manager);
// Operation 802 as the manager receives it. Failures throw with the fixed messages; the
// manager's dispatch logs them, so a bad call never stops the messages after it.
void ParseRpc(NetworkManager& manager, const backend::RelayPacket& packet);

namespace detail {
// Steps 3 to 5 of a call once the arguments are wire values.
void Invoke(NetworkBehaviour& self, const std::string& key, RpcTargetTypes target,
            std::vector<Data::RpcMethodCallInfo::Value> arguments);
const Attributes::RpcMethodEntry& FindOrThrow(const std::string& key);
}  // namespace detail

// Calls `methodName` of `self` here (Me), on the other peers (Other) or both (All). Without a
// replication manager it does nothing; without a relay session the send is skipped.
template <class... A>
void RPCInvoke(NetworkBehaviour& self, const std::string& methodName, RpcTargetTypes target, A&&... args) {
    if (methodName.empty()) throw Data::RpcException("SendRpc -> methodName can't be empty!");
    if (!NetworkManager::Instance()) return;
    const std::string key = detail::ClassName(typeid(self)) + "/" + methodName;
    detail::FindOrThrow(key);
    std::vector<Data::RpcMethodCallInfo::Value> values{Data::RpcMethodCallInfo::ToValue(std::forward<A>(args))...};
    detail::Invoke(self, key, target, std::move(values));
}

}  // namespace GameSparks::NetworkFramework::Rpc
