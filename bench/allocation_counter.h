/// Counts every heap allocation of the benchmark process, so a benchmark can report how many fall
/// on its frames. Include it in exactly one source file of a benchmark binary: it replaces the
/// global operator new and delete.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {

/// Allocations made so far by the whole process.
inline std::atomic<long> allocationCount{0};

/// The number of allocations made so far.
inline long allocations() { return allocationCount.load(std::memory_order_relaxed); }

}  // namespace bench

// GCC sees the replaced pair inlined into one place and takes malloc/free for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
