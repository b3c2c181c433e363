/*
 * Stores a record as a vector of filled slots sorted by index, so empty slots take no space and
 * lookups are binary searches. The setters all write through Put, which keeps the order and
 * rejects bad indexes, while the typed getters read through FindAs and Find, which answer null
 * instead. Nested records sit in heap boxes that are cloned on copy.
 */
#include "backend/relay/RelayRecord.h"

#include <algorithm>

namespace backend {

RelayIndexError::RelayIndexError(std::uint32_t index)
    : std::out_of_range("relay record slot " + std::to_string(index) + " is past 127"), _index(index) {}

RelayRecord::Nested::Nested(RelayRecord value) : _value(std::make_unique<RelayRecord>(std::move(value))) {}

// The other box must still hold its record: one that has been moved from is null and cannot be
// copied.
RelayRecord::Nested::Nested(const Nested& other) : _value(std::make_unique<RelayRecord>(*other._value)) {}

RelayRecord::Nested& RelayRecord::Nested::operator=(const Nested& other) {
    if (this != &other) {
        // The new copy is complete before the old record is released, so a copy that throws leaves
        // this box unchanged.
        _value = std::make_unique<RelayRecord>(*other._value);
    }
    return *this;
}

RelayRecord::Nested::~Nested() = default;

bool operator==(const RelayRecord::Nested& a, const RelayRecord::Nested& b) { return *a._value == *b._value; }

// Sorted slots make this independent of write order: setting 3 then 1 equals setting 1 then 3.
bool operator==(const RelayRecord& a, const RelayRecord& b) { return a._slots == b._slots; }

const RelayRecord::Value* RelayRecord::Find(std::uint32_t index) const {
    if (index >= SlotCount) {
        return nullptr;
    }
    auto it = std::lower_bound(_slots.begin(), _slots.end(), index,
                               [](const Slot& slot, std::uint32_t i) { return slot.Index < i; });
    if (it == _slots.end() || it->Index != index) {
        return nullptr;
    }
    return &it->Data;
}

void RelayRecord::Put(std::uint32_t index, Value value) {
    // Checked before the index is narrowed to 8 bits, where 256 would land in slot 0.
    if (index >= SlotCount) {
        throw RelayIndexError(index);
    }
    // Writers fill slots in increasing order, so appending is the common case.
    if (_slots.empty() || _slots.back().Index < index) {
        _slots.push_back(Slot{static_cast<std::uint8_t>(index), std::move(value)});
        return;
    }
    // With slots 1, 4 and 7 filled, index 4 replaces the value in place, while index 5 finds slot
    // 7 and is inserted before it.
    auto it = std::lower_bound(_slots.begin(), _slots.end(), index,
                               [](const Slot& slot, std::uint32_t i) { return slot.Index < i; });
    if (it != _slots.end() && it->Index == index) {
        it->Data = std::move(value);
    } else {
        _slots.insert(it, Slot{static_cast<std::uint8_t>(index), std::move(value)});
    }
}

RelayRecord& RelayRecord::SetInt(std::uint32_t index, std::int32_t value) {
    Put(index, value);
    return *this;
}

RelayRecord& RelayRecord::SetFloat(std::uint32_t index, float value) {
    Put(index, value);
    return *this;
}

RelayRecord& RelayRecord::SetString(std::uint32_t index, std::string value) {
    Put(index, std::move(value));
    return *this;
}

RelayRecord& RelayRecord::SetVector(std::uint32_t index, RelayVector value) {
    Put(index, value);
    return *this;
}

RelayRecord& RelayRecord::SetRecord(std::uint32_t index, RelayRecord value) {
    Put(index, Nested(std::move(value)));
    return *this;
}

namespace {
template <class T>
std::optional<T> CopyOf(const T* value) {
    return value != nullptr ? std::optional<T>(*value) : std::nullopt;
}
}  // namespace

template <class T>
const T* RelayRecord::FindAs(std::uint32_t index) const {
    const Value* v = Find(index);
    // get_if gives null for another type, so nothing is converted: a slot holding an int has no
    // float value.
    return v != nullptr ? std::get_if<T>(v) : nullptr;
}

std::optional<std::int32_t> RelayRecord::GetInt(std::uint32_t index) const {
    return CopyOf(FindAs<std::int32_t>(index));
}

std::optional<float> RelayRecord::GetFloat(std::uint32_t index) const { return CopyOf(FindAs<float>(index)); }

std::optional<std::string> RelayRecord::GetString(std::uint32_t index) const {
    return CopyOf(FindAs<std::string>(index));
}

std::optional<RelayVector> RelayRecord::GetVector(std::uint32_t index) const {
    return CopyOf(FindAs<RelayVector>(index));
}

const RelayRecord* RelayRecord::GetRecord(std::uint32_t index) const {
    const auto* v = FindAs<Nested>(index);
    return v != nullptr ? &v->Get() : nullptr;
}

RelaySlotType RelayRecord::TypeAt(std::uint32_t index) const {
    const Value* v = Find(index);
    if (v == nullptr) {
        return RelaySlotType::Empty;
    }
    // The numbers are positions in the Value variant, so reordering or adding alternatives there
    // means changing these cases too.
    switch (v->index()) {
        case 0: return RelaySlotType::Int;
        case 1: return RelaySlotType::Float;
        case 2: return RelaySlotType::String;
        case 3: return RelaySlotType::Vector;
        default: return RelaySlotType::Record;
    }
}

void RelayRecord::Clear(std::uint32_t index) {
    // An index past 127 matches no slot and is ignored, unlike in a write, which throws.
    auto it = std::find_if(_slots.begin(), _slots.end(), [index](const Slot& s) { return s.Index == index; });
    if (it != _slots.end()) {
        _slots.erase(it);
    }
}

// The vector keeps its capacity, so a record that is reused can be filled again without growing
// it.
void RelayRecord::Clear() { _slots.clear(); }

}  // namespace backend
