/*
 * Recycles records through handles that give them back when they are reset, overwritten or
 * destroyed. Take hands out an idle record or makes a new one, and Return clears it and keeps it
 * for the next Take if there is room. The mutex guards the idle list and the in-use count.
 */
#include "backend/relay/RelayRecordPool.h"

namespace backend {

PooledRecord::PooledRecord(RelayRecordPool* pool, std::unique_ptr<RelayRecord> record)
    : _pool(pool), _record(std::move(record)) {}

PooledRecord::PooledRecord(PooledRecord&& other) noexcept : _pool(other._pool), _record(std::move(other._record)) {
    other._pool = nullptr;
}

PooledRecord& PooledRecord::operator=(PooledRecord&& other) noexcept {
    if (this != &other) {
        // Gives back the record held so far before taking over the other one.
        Reset();
        _pool = other._pool;
        _record = std::move(other._record);
        other._pool = nullptr;
    }
    return *this;
}

PooledRecord::~PooledRecord() { Reset(); }

void PooledRecord::Reset() {
    if (_record != nullptr && _pool != nullptr) {
        // The move leaves _record null, so a second Reset returns nothing and the in-use count
        // drops once per record.
        _pool->Return(std::move(_record));
    }
    _record.reset();
    _pool = nullptr;
}

RelayRecordPool::RelayRecordPool(std::size_t maxIdle) : _maxIdle(maxIdle) {}

RelayRecordPool& RelayRecordPool::Shared() {
    // Never destroyed, so records returned by other static objects at exit still find it.
    static RelayRecordPool* pool = new RelayRecordPool();
    return *pool;
}

PooledRecord RelayRecordPool::Take() {
    std::unique_ptr<RelayRecord> record;
    {
        std::lock_guard lock(_mutex);
        ++_inUse;
        if (!_idle.empty()) {
            record = std::move(_idle.back());
            _idle.pop_back();
        }
    }
    if (record == nullptr) {
        record = std::make_unique<RelayRecord>();
    }
    return PooledRecord(this, std::move(record));
}

void RelayRecordPool::Return(std::unique_ptr<RelayRecord> record) {
    record->Clear();
    std::lock_guard lock(_mutex);
    --_inUse;
    // Beyond _maxIdle the record is not kept and is freed with the parameter.
    if (_idle.size() < _maxIdle) {
        _idle.push_back(std::move(record));
    }
}

std::size_t RelayRecordPool::IdleCount() const {
    std::lock_guard lock(_mutex);
    return _idle.size();
}

std::size_t RelayRecordPool::InUseCount() const {
    std::lock_guard lock(_mutex);
    return _inUse;
}

}  // namespace backend
