#pragma once
// The grammar of relay messages: operation codes, the package layout of a networked
// component's message (slot 1 its kind, payload from slot 2) and vector values in records.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "backend/relay/RelayPacket.h"
#include "backend/relay/RelayRecord.h"
#include "backend/relay/RelayRecordPool.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace GameSparks::NetworkFramework::Enums {

enum NetworkCommandTypes : int { Instantiate = 800, Destroy = 801, Rpc = 802, UserDisconnected = 803 };

}  // namespace GameSparks::NetworkFramework::Enums

namespace GameSparks::NetworkFramework::Extention {

// Vector values of a relay record.
struct RTDataExtensions {
    static backend::RelayRecord& SetVector2(backend::RelayRecord& record, std::uint32_t index,
                                            const engine::Vector2& v);
    static backend::RelayRecord& SetVector3(backend::RelayRecord& record, std::uint32_t index,
                                            const engine::Vector3& v);
    static backend::RelayRecord& SetVector4(backend::RelayRecord& record, std::uint32_t index,
                                            const engine::Vector4& v);
    // Nothing when the slot holds no vector or lacks the last component asked for.
    static std::optional<engine::Vector2> GetVector2(const backend::RelayRecord& record, std::uint32_t index);
    static std::optional<engine::Vector3> GetVector3(const backend::RelayRecord& record, std::uint32_t index);
    static std::optional<engine::Vector4> GetVector4(const backend::RelayRecord& record, std::uint32_t index);
};

}  // namespace GameSparks::NetworkFramework::Extention

namespace GameSparks::NetworkFramework::Data {

// A read of a slot without a value of the asked type.
class NetworkPacketException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NetworkPackage {
public:
    // To send: a record from the pool with `packageIndex` in slot 1, cursor at 2. A package that
    // is never sent gives its record back when it goes.
    NetworkPackage(backend::DeliveryIntent intent, int packageIndex);
    // A received record, valid while the relay callback runs; cursor at 2.
    explicit NetworkPackage(const backend::RelayRecord& received);

    NetworkPackage(NetworkPackage&&) noexcept = default;
    NetworkPackage& operator=(NetworkPackage&&) noexcept = default;

    const backend::RelayRecord& Data() const { return _owned ? *_owned : *_view; }
    backend::DeliveryIntent DeliveryIntent() const { return _deliveryIntent; }
    void SetDeliveryIntent(backend::DeliveryIntent i) { _deliveryIntent = i; }
    std::uint32_t Indexer() const { return _indexer; }
    void SetIndexer(std::uint32_t i) { _indexer = i; }
    // The package index of slot 1 (0 when absent).
    int PackageIndex() const { return Data().GetInt(1).value_or(0); }

    NetworkPackage& SetInt(int value);
    NetworkPackage& SetFloat(float value);
    NetworkPackage& SetString(const std::string& value);
    NetworkPackage& SetVector2(const engine::Vector2& value);
    NetworkPackage& SetVector3(const engine::Vector3& value);
    NetworkPackage& SetVector4(const engine::Vector4& value);

    int GetInt();
    float GetFloat();
    std::string GetString();
    engine::Vector2 GetVector2();
    engine::Vector3 GetVector3();
    engine::Vector4 GetVector4();

    // Hands the record over for sending; the package is spent afterwards.
    backend::PooledRecord TakeRecord() { return std::move(_owned); }
    bool IsSent() const { return !_owned && !_view; }

private:
    backend::RelayRecord& Writable();

    backend::PooledRecord _owned;
    const backend::RelayRecord* _view = nullptr;
    backend::DeliveryIntent _deliveryIntent = backend::DeliveryIntent::Reliable;
    std::uint32_t _indexer = 2;
};

}  // namespace GameSparks::NetworkFramework::Data

namespace Network::Serializable {

struct SerializableVector2 {
    float x = 0, y = 0;
    SerializableVector2() = default;
    SerializableVector2(float rX, float rY) : x(rX), y(rY) {}
    SerializableVector2(const engine::Vector2& v) : x(v.x), y(v.y) {}
    operator engine::Vector2() const { return engine::Vector2(x, y); }
    std::string ToString() const;
};
struct SerializableVector3 {
    float x = 0, y = 0, z = 0;
    SerializableVector3() = default;
    SerializableVector3(float rX, float rY, float rZ) : x(rX), y(rY), z(rZ) {}
    SerializableVector3(const engine::Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    operator engine::Vector3() const { return engine::Vector3(x, y, z); }
    std::string ToString() const;
};
struct SerializableVector4 {
    float x = 0, y = 0, z = 0, w = 0;
    SerializableVector4() = default;
    SerializableVector4(float rX, float rY, float rZ, float rW) : x(rX), y(rY), z(rZ), w(rW) {}
    SerializableVector4(const engine::Vector4& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
    operator engine::Vector4() const { return engine::Vector4(x, y, z, w); }
    std::string ToString() const;
};
struct SerializableQuaternion {
    float x = 0, y = 0, z = 0, w = 1;
    SerializableQuaternion() = default;
    SerializableQuaternion(float rX, float rY, float rZ, float rW) : x(rX), y(rY), z(rZ), w(rW) {}
    SerializableQuaternion(const engine::Quaternion& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    operator engine::Quaternion() const { return engine::Quaternion(x, y, z, w); }
    std::string ToString() const;
};

}  // namespace Network::Serializable
