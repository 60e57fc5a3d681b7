// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Allocations larger than a limit fail while a test asks for it, so that running out of memory
// happens at a place of the test's choosing, the same on every machine. This header replaces
// the program's operator new and delete: include it in one file of a test program only.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> failAbove{0};  // 0: nothing fails

void* Allocate(std::size_t size) {
    const std::size_t limit = failAbove;
    if (limit != 0 && size > limit) throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* pointer) noexcept { std::free(pointer); }
void operator delete[](void* pointer) noexcept { std::free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { std::free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { std::free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { std::free(pointer); }

namespace {

// Allocations above `bytes` fail while it lives.
class ScopedAllocationLimit {
public:
    explicit ScopedAllocationLimit(std::size_t bytes) { failAbove = bytes; }
    ~ScopedAllocationLimit() { failAbove = 0; }
    ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
    ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;
};

}  // namespace
