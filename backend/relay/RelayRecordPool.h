#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "backend/relay/RelayRecord.h"

namespace backend {

class RelayRecordPool;

// A record on loan from a pool. Move-only; the record goes back to its pool, emptied, when the
// handle is destroyed or reset, whether or not it was sent.
class PooledRecord {
public:
    PooledRecord() = default;
    PooledRecord(PooledRecord&& other) noexcept;
    PooledRecord& operator=(PooledRecord&& other) noexcept;
    PooledRecord(const PooledRecord&) = delete;
    PooledRecord& operator=(const PooledRecord&) = delete;
    ~PooledRecord();

    RelayRecord& operator*() const { return *_record; }
    RelayRecord* operator->() const { return _record.get(); }
    RelayRecord* Get() const { return _record.get(); }
    explicit operator bool() const { return _record != nullptr; }

    // Gives the record back now; the handle is empty afterwards.
    void Reset();

private:
    friend class RelayRecordPool;
    PooledRecord(RelayRecordPool* pool, std::unique_ptr<RelayRecord> record);

    RelayRecordPool* _pool = nullptr;
    std::unique_ptr<RelayRecord> _record;
};

// Recycles records so packages cost no allocation once warm. Thread-safe. Usable without any
// relay session: offline play builds packages too.
class RelayRecordPool {
public:
    explicit RelayRecordPool(std::size_t maxIdle = 256);
    RelayRecordPool(const RelayRecordPool&) = delete;
    RelayRecordPool& operator=(const RelayRecordPool&) = delete;
    // Handles still on loan must be gone by then.
    ~RelayRecordPool() = default;

    // The process-wide pool that relay clients hand out; it lives until the process ends.
    static RelayRecordPool& Shared();

    // An empty record.
    PooledRecord Take();

    std::size_t IdleCount() const;
    std::size_t InUseCount() const;

private:
    friend class PooledRecord;
    void Return(std::unique_ptr<RelayRecord> record);

    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<RelayRecord>> _idle;
    std::size_t _maxIdle;
    std::size_t _inUse = 0;
};

}  // namespace backend
