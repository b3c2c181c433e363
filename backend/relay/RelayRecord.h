#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace backend {

// A vector value: up to four float components, each present or not.
struct RelayVector {
    std::optional<float> X;
    std::optional<float> Y;
    std::optional<float> Z;
    std::optional<float> W;

    friend bool operator==(const RelayVector&, const RelayVector&) = default;
};

enum class RelaySlotType : std::uint8_t { Empty, Int, Float, String, Vector, Record };

// Thrown by a write to a slot index of 128 or more.
class RelayIndexError : public std::out_of_range {
public:
    explicit RelayIndexError(std::uint32_t index);
    std::uint32_t Index() const { return _index; }

private:
    std::uint32_t _index;
};

// The relay's indexed data record: slots 0 to 127, each empty or holding one typed value.
// Getters answer no value for an empty slot, a slot of another type or an index past 127.
// Copies are deep.
class RelayRecord {
public:
    static constexpr std::uint32_t SlotCount = 128;

    RelayRecord() = default;
    RelayRecord(const RelayRecord&) = default;
    RelayRecord(RelayRecord&&) noexcept = default;
    RelayRecord& operator=(const RelayRecord&) = default;
    RelayRecord& operator=(RelayRecord&&) noexcept = default;
    ~RelayRecord() = default;

    // Each returns the record so writes chain; an index past 127 throws RelayIndexError.
    RelayRecord& SetInt(std::uint32_t index, std::int32_t value);
    RelayRecord& SetFloat(std::uint32_t index, float value);
    RelayRecord& SetString(std::uint32_t index, std::string value);
    RelayRecord& SetVector(std::uint32_t index, RelayVector value);
    RelayRecord& SetRecord(std::uint32_t index, RelayRecord value);

    std::optional<std::int32_t> GetInt(std::uint32_t index) const;
    std::optional<float> GetFloat(std::uint32_t index) const;
    std::optional<std::string> GetString(std::uint32_t index) const;
    std::optional<RelayVector> GetVector(std::uint32_t index) const;
    // The nested record lives in this one: the pointer is valid until the slot is written or
    // this record changes or dies. Null when the slot holds no record.
    const RelayRecord* GetRecord(std::uint32_t index) const;

    RelaySlotType TypeAt(std::uint32_t index) const;
    bool Has(std::uint32_t index) const { return TypeAt(index) != RelaySlotType::Empty; }
    void Clear(std::uint32_t index);
    void Clear();
    // Number of slots holding a value.
    std::size_t Size() const { return _slots.size(); }
    bool Empty() const { return _slots.empty(); }

    friend bool operator==(const RelayRecord&, const RelayRecord&);

    // Boxes a nested record so that a record can hold records and still copy deeply.
    class Nested {
    public:
        explicit Nested(RelayRecord value);
        Nested(const Nested& other);
        Nested(Nested&&) noexcept = default;
        Nested& operator=(const Nested& other);
        Nested& operator=(Nested&&) noexcept = default;
        ~Nested();
        const RelayRecord& Get() const { return *_value; }
        friend bool operator==(const Nested& a, const Nested& b);

    private:
        std::unique_ptr<RelayRecord> _value;
    };

    using Value = std::variant<std::int32_t, float, std::string, RelayVector, Nested>;
    struct Slot {
        std::uint8_t Index;
        Value Data;
        friend bool operator==(const Slot&, const Slot&) = default;
    };

    // The filled slots in increasing index order (for the wire encoding).
    const std::vector<Slot>& Slots() const { return _slots; }

private:
    const Value* Find(std::uint32_t index) const;
    // The slot's value when it holds a T, else null.
    template <class T>
    const T* FindAs(std::uint32_t index) const;
    void Put(std::uint32_t index, Value value);

    std::vector<Slot> _slots;  // sorted by index; records hold few slots
};

}  // namespace backend
