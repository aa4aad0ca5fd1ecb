#pragma once

// Counts every allocation of the program, so a benchmark can show that its hot path
// allocates nothing. Include it in one source file of a benchmark: it replaces the
// global operator new and delete.

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> allocations {0};

void *operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}
