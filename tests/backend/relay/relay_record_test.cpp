/*
 * Tests the slot record that relay packets carry and the pool that recycles such records. One
 * table of writes, covering five value types, feeds both the index limit test and the typed getter
 * test, so each type meets the same checks. The pool tests follow handles through taking, moving,
 * resetting and leaving scope, and read the in-use and idle counts to tell where the records are.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/relay/RelayRecord.h"
#include "backend/relay/RelayRecordPool.h"

namespace backend {
namespace {

using Write = std::function<void(RelayRecord&, std::uint32_t)>;

// One row of the table: Apply writes a value at the given index, Type is what TypeAt must report
// afterwards, and Name labels a failure.
struct NamedWrite {
    const char* Name;
    Write Apply;
    RelaySlotType Type;
};

std::vector<NamedWrite> AllWrites() {
    return {
        {"int", [](RelayRecord& r, std::uint32_t i) { r.SetInt(i, 7); }, RelaySlotType::Int},
        {"float", [](RelayRecord& r, std::uint32_t i) { r.SetFloat(i, 2.5f); }, RelaySlotType::Float},
        {"string", [](RelayRecord& r, std::uint32_t i) { r.SetString(i, "abc"); }, RelaySlotType::String},
        {"vector",
         [](RelayRecord& r, std::uint32_t i) {
             r.SetVector(i, RelayVector{1.0f, 2.0f, {}, {}});
         },
         RelaySlotType::Vector},
        {"record", [](RelayRecord& r, std::uint32_t i) { r.SetRecord(i, RelayRecord().SetInt(1, 5)); },
         RelaySlotType::Record},
    };
}

TEST(RelayRecord, EveryWriteAboveSlot127FailsAndLeavesTheRecordAlone) {
    for (const auto& write : AllWrites()) {
        SCOPED_TRACE(write.Name);
        RelayRecord record;
        // 127 is the highest index a write accepts. It also gives the record one slot, against
        // which the failed writes are measured.
        write.Apply(record, 127);
        EXPECT_EQ(record.TypeAt(127), write.Type);
        for (std::uint32_t index : {128u, 129u, 1000u}) {
            // Caught by hand because the index inside the exception is checked too, not only its
            // type.
            try {
                write.Apply(record, index);
                ADD_FAILURE() << "write to " << index << " did not fail";
            } catch (const RelayIndexError& e) {
                EXPECT_EQ(e.Index(), index);
            }
        }
        EXPECT_EQ(record.Size(), 1u);
    }
}

TEST(RelayRecord, GettersAnswerOnlyForTheirOwnType) {
    for (const auto& write : AllWrites()) {
        SCOPED_TRACE(write.Name);
        RelayRecord record;
        write.Apply(record, 4);
        // Each comparison holds both ways: the matching getter must answer and the others must
        // not. A slot written as an int gives no float, so values are not converted on reading.
        EXPECT_EQ(record.GetInt(4).has_value(), write.Type == RelaySlotType::Int);
        EXPECT_EQ(record.GetFloat(4).has_value(), write.Type == RelaySlotType::Float);
        EXPECT_EQ(record.GetString(4).has_value(), write.Type == RelaySlotType::String);
        EXPECT_EQ(record.GetVector(4).has_value(), write.Type == RelaySlotType::Vector);
        EXPECT_EQ(record.GetRecord(4) != nullptr, write.Type == RelaySlotType::Record);
        // Neighbouring and impossible slots stay empty.
        EXPECT_FALSE(record.Has(3));
        EXPECT_FALSE(record.Has(5));
        // Reading beyond the limit gives an empty result, while writing there throws.
        EXPECT_FALSE(record.GetInt(500).has_value());
        EXPECT_EQ(record.TypeAt(500), RelaySlotType::Empty);
    }
}

TEST(RelayRecord, ValuesReadBackAndRewritesReplaceTheType) {
    RelayRecord record;
    record.SetInt(9, -3).SetString(2, "Привет").SetFloat(5, 0.25f).SetVector(3, RelayVector{{}, 1.0f, {}, 4.0f});
    record.SetRecord(1, RelayRecord().SetInt(2, 42));
    EXPECT_EQ(record.GetInt(9), -3);
    EXPECT_EQ(record.GetString(2), "Привет");
    EXPECT_EQ(record.GetFloat(5), 0.25f);
    EXPECT_EQ(record.GetVector(3), (RelayVector{{}, 1.0f, {}, 4.0f}));
    ASSERT_NE(record.GetRecord(1), nullptr);
    EXPECT_EQ(record.GetRecord(1)->GetInt(2), 42);

    // Slots stay in index order whatever the order of the writes.
    std::vector<int> order;
    for (const auto& slot : record.Slots()) {
        order.push_back(slot.Index);
    }
    // The writes above went 9, 2, 5, 3, 1.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 9}));

    record.SetString(9, "now a string");
    EXPECT_FALSE(record.GetInt(9).has_value());
    EXPECT_EQ(record.GetString(9), "now a string");
    // Slot 9 was overwritten and not added again, so the size is still 5. Clearing slot 2 then
    // removes it and leaves 4.
    EXPECT_EQ(record.Size(), 5u);

    record.Clear(2);
    EXPECT_FALSE(record.Has(2));
    EXPECT_EQ(record.Size(), 4u);
}

TEST(RelayRecord, CopiesAreDeep) {
    RelayRecord inner;
    inner.SetInt(1, 1);
    RelayRecord outer;
    outer.SetRecord(1, inner);
    RelayRecord copy = outer;
    EXPECT_EQ(copy, outer);
    copy.SetRecord(1, RelayRecord().SetInt(1, 2));
    EXPECT_EQ(outer.GetRecord(1)->GetInt(1), 1);
    // Equality looks into nested records: the two differ only in the inner value, 2 against 1.
    EXPECT_NE(copy, outer);
}

TEST(RelayRecordPool, ARecordTakenAndDroppedGoesBackEmpty) {
    RelayRecordPool pool;
    RelayRecord* first = nullptr;
    {
        PooledRecord record = pool.Take();
        record->SetInt(1, 3).SetString(2, "x");
        // Kept only to compare addresses later; it is not dereferenced once the handle has given
        // the record back.
        first = record.Get();
        EXPECT_EQ(pool.InUseCount(), 1u);
        EXPECT_EQ(pool.IdleCount(), 0u);
    }
    EXPECT_EQ(pool.InUseCount(), 0u);
    EXPECT_EQ(pool.IdleCount(), 1u);

    PooledRecord again = pool.Take();
    // The same address shows that the idle record was reused, and its being empty shows that the
    // two slots written before were cleared.
    EXPECT_EQ(again.Get(), first);
    EXPECT_TRUE(again->Empty());
}

TEST(RelayRecordPool, MovedHandlesReturnOnceAndResetReturnsEarly) {
    RelayRecordPool pool;
    PooledRecord a = pool.Take();
    PooledRecord b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(pool.InUseCount(), 1u);

    PooledRecord c = pool.Take();
    c = std::move(b);  // c's own record goes back, b's moves in
    // Two records were in use before the move. One went idle and the other changed hands, which
    // gives 1 and 1; a leaked record would leave 2 in use.
    EXPECT_EQ(pool.InUseCount(), 1u);
    EXPECT_EQ(pool.IdleCount(), 1u);

    c.Reset();
    EXPECT_FALSE(c);
    EXPECT_EQ(pool.InUseCount(), 0u);
    EXPECT_EQ(pool.IdleCount(), 2u);
}

TEST(RelayRecordPool, KeepsNoMoreIdleRecordsThanItsLimit) {
    // The limit bounds idle records and not how many can be taken: five are out at once. When the
    // vector is destroyed, two of them are kept for reuse and the other three are not.
    RelayRecordPool pool(2);
    {
        std::vector<PooledRecord> taken;
        for (int i = 0; i < 5; ++i) {
            taken.push_back(pool.Take());
        }
        EXPECT_EQ(pool.InUseCount(), 5u);
    }
    EXPECT_EQ(pool.InUseCount(), 0u);
    EXPECT_EQ(pool.IdleCount(), 2u);
}

}  // namespace
}  // namespace backend
