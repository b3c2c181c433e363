#pragma once
// Fixed-size blocks for the objects the engine makes and frees by the hundred each frame
// (scene objects, their shared life states): carved from large chunks and reused through a
// per-thread free list, so making one costs no heap call. Chunks stay for the life of the
// process, as handles may outlive every engine. Sanitizer builds use the heap directly, so
// a use after free is still caught.
#include <cstddef>
#include <new>

namespace engine::detail {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPoolBlocks = false;
#else
inline constexpr bool kPoolBlocks = true;
#endif

// A fresh chunk of `bytes`, never released.
void* AllocatePoolChunk(std::size_t bytes);

template <std::size_t Size>
class BlockPool {
public:
    static void* Allocate() {
        if constexpr (!kPoolBlocks) return ::operator new(Size);
        FreeBlock*& head = Head();
        if (!head) Refill(head);
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    static void Release(void* p) noexcept {
        if constexpr (!kPoolBlocks) return ::operator delete(p);
        if (!p) return;
        FreeBlock*& head = Head();
        auto* block = static_cast<FreeBlock*>(p);
        block->next = head;
        head = block;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    static constexpr std::size_t kUsed = Size < sizeof(FreeBlock) ? sizeof(FreeBlock) : Size;
    static constexpr std::size_t kBlock = (kUsed + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kPerChunk = 256;

    static FreeBlock*& Head() {
        thread_local FreeBlock* head = nullptr;
        return head;
    }
    static void Refill(FreeBlock*& head) {
        auto* chunk = static_cast<std::byte*>(AllocatePoolChunk(kBlock * kPerChunk));
        for (std::size_t i = kPerChunk; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(chunk + i * kBlock);
            block->next = head;
            head = block;
        }
    }
};

// Allocator for std::allocate_shared: single objects come from the pool of their size.
template <class T>
struct PoolAllocator {
    static_assert(alignof(T) <= alignof(std::max_align_t), "pool blocks are aligned for ordinary types only");
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n == 1) return static_cast<T*>(BlockPool<sizeof(T)>::Allocate());
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1)
            BlockPool<sizeof(T)>::Release(p);
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const {
        return true;
    }
};

}  // namespace engine::detail
