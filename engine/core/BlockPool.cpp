#include "engine/core/BlockPool.h"

#include <mutex>
#include <vector>

namespace engine::detail {

void* AllocatePoolChunk(std::size_t bytes) {
    // Kept in a list that is never destroyed, so the chunks stay reachable to the end.
    static std::mutex* mutex = new std::mutex;
    static std::vector<void*>* chunks = new std::vector<void*>;
    void* chunk = ::operator new(bytes);
    std::lock_guard<std::mutex> lock(*mutex);
    chunks->push_back(chunk);
    return chunk;
}

}  // namespace engine::detail
