/*
 * Writes and reads the values of a relay message through a cursor that moves one slot per call, so
 * the reader must ask for the same types in the order the sender wrote them. A package either owns
 * a pooled record, which it fills, or views a received one, which it can only read. Vector values
 * pass through the record extensions, which turn engine vectors into relay vectors with optional
 * components. The serializable structs at the end are separate from this path and provide text and
 * JSON forms.
 */
#include "network/NetworkPackage.h"

#include <sstream>

#include "engine/core/Json.h"

namespace GameSparks::NetworkFramework::Extention {

using backend::RelayRecord;
using backend::RelayVector;

// Components beyond the vector's size stay empty rather than zero, which lets the getters tell a
// short vector from one whose last values are 0.
RelayRecord& RTDataExtensions::SetVector2(RelayRecord& r, std::uint32_t i, const engine::Vector2& v) {
    return r.SetVector(i, RelayVector{v.x, v.y, std::nullopt, std::nullopt});
}
RelayRecord& RTDataExtensions::SetVector3(RelayRecord& r, std::uint32_t i, const engine::Vector3& v) {
    return r.SetVector(i, RelayVector{v.x, v.y, v.z, std::nullopt});
}
RelayRecord& RTDataExtensions::SetVector4(RelayRecord& r, std::uint32_t i, const engine::Vector4& v) {
    return r.SetVector(i, RelayVector{v.x, v.y, v.z, v.w});
}
// A wider vector is accepted and its extra components are dropped: (1, 2, 3) reads as (1, 2). A
// narrower one gives nothing.
std::optional<engine::Vector2> RTDataExtensions::GetVector2(const RelayRecord& r, std::uint32_t i) {
    auto v = r.GetVector(i);
    if (!v || !v->X || !v->Y) return std::nullopt;
    return engine::Vector2(*v->X, *v->Y);
}
std::optional<engine::Vector3> RTDataExtensions::GetVector3(const RelayRecord& r, std::uint32_t i) {
    auto v = r.GetVector(i);
    if (!v || !v->X || !v->Y || !v->Z) return std::nullopt;
    return engine::Vector3(*v->X, *v->Y, *v->Z);
}
std::optional<engine::Vector4> RTDataExtensions::GetVector4(const RelayRecord& r, std::uint32_t i) {
    auto v = r.GetVector(i);
    if (!v || !v->X || !v->Y || !v->Z || !v->W) return std::nullopt;
    return engine::Vector4(*v->X, *v->Y, *v->Z, *v->W);
}

}  // namespace GameSparks::NetworkFramework::Extention

namespace GameSparks::NetworkFramework::Data {

using Extention::RTDataExtensions;

// Slot 1 is taken by the index, so payload starts at 2: index 7, then SetInt(5) and
// SetFloat(1.5f), fills slots 1 to 3 and leaves the cursor at 4.
NetworkPackage::NetworkPackage(backend::DeliveryIntent intent, int packageIndex)
    : _owned(backend::RelayRecordPool::Shared().Take()), _deliveryIntent(intent), _indexer(2) {
    _owned->SetInt(1, packageIndex);
}

// Keeps a pointer, not a copy, and leaves the owned record empty, which is what makes the setters
// throw.
NetworkPackage::NetworkPackage(const backend::RelayRecord& received) : _view(&received), _indexer(2) {}

// Every setter goes through here. The owned record is missing both for a received package and
// after TakeRecord has moved it out, hence the two reasons in the message.
backend::RelayRecord& NetworkPackage::Writable() {
    if (!_owned) throw NetworkPacketException("NetworkPacket - package is read-only or already sent!");
    return *_owned;
}

NetworkPackage& NetworkPackage::SetInt(int value) {
    Writable().SetInt(_indexer++, value);
    return *this;
}
NetworkPackage& NetworkPackage::SetFloat(float value) {
    Writable().SetFloat(_indexer++, value);
    return *this;
}
NetworkPackage& NetworkPackage::SetString(const std::string& value) {
    Writable().SetString(_indexer++, value);
    return *this;
}
NetworkPackage& NetworkPackage::SetVector2(const engine::Vector2& value) {
    RTDataExtensions::SetVector2(Writable(), _indexer++, value);
    return *this;
}
NetworkPackage& NetworkPackage::SetVector3(const engine::Vector3& value) {
    RTDataExtensions::SetVector3(Writable(), _indexer++, value);
    return *this;
}
NetworkPackage& NetworkPackage::SetVector4(const engine::Vector4& value) {
    RTDataExtensions::SetVector4(Writable(), _indexer++, value);
    return *this;
}

// The cursor advances before the value is checked, so a failed read still consumes its slot; a
// caller that catches the exception and wants to retry must reset the indexer.
int NetworkPackage::GetInt() {
    auto v = Data().GetInt(_indexer++);
    if (!v) throw NetworkPacketException("NetworkPacket - GetInt is null!");
    return *v;
}
float NetworkPackage::GetFloat() {
    auto v = Data().GetFloat(_indexer++);
    if (!v) throw NetworkPacketException("NetworkPacket - GetFloat is null!");
    return *v;
}
std::string NetworkPackage::GetString() {
    auto v = Data().GetString(_indexer++);
    if (!v) throw NetworkPacketException("NetworkPacket - GetString is null!");
    return *v;
}
engine::Vector2 NetworkPackage::GetVector2() {
    auto v = RTDataExtensions::GetVector2(Data(), _indexer++);
    if (!v) throw NetworkPacketException("NetworkPacket - GetVector2 is null!");
    return *v;
}
engine::Vector3 NetworkPackage::GetVector3() {
    auto v = RTDataExtensions::GetVector3(Data(), _indexer++);
    if (!v) throw NetworkPacketException("NetworkPacket - GetVector3 is null!");
    return *v;
}
engine::Vector4 NetworkPackage::GetVector4() {
    auto v = RTDataExtensions::GetVector4(Data(), _indexer++);
    if (!v) throw NetworkPacketException("NetworkPacket - GetVector4 is null!");
    return *v;
}

}  // namespace GameSparks::NetworkFramework::Data

namespace Network::Serializable {

namespace {
// Default stream formatting keeps about six significant digits, so the text suits display rather
// than exact round trips: {1, 2.5} gives "[1, 2.5]".
std::string Join(std::initializer_list<float> values) {
    std::ostringstream out;
    out << "[";
    bool first = true;
    for (float v : values) {
        if (!first) out << ", ";
        out << v;
        first = false;
    }
    out << "]";
    return out.str();
}
}  // namespace

std::string SerializableVector2::ToString() const { return Join({x, y}); }
std::string SerializableVector3::ToString() const { return Join({x, y, z}); }
std::string SerializableVector4::ToString() const { return Join({x, y, z, w}); }
std::string SerializableQuaternion::ToString() const { return Join({x, y, z, w}); }

// These stay in the structs' namespace so that the JSON library finds them by argument-dependent
// lookup. A key missing on read takes the struct's default, so a quaternion without w gets 1.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SerializableVector2, x, y)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SerializableVector3, x, y, z)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SerializableVector4, x, y, z, w)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SerializableQuaternion, x, y, z, w)

}  // namespace Network::Serializable
