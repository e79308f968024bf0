// The global allocation functions of a test program that watches or fails its allocations.
// Include this in exactly one source file of the program, which defines at global scope
//   void* testAllocate(std::size_t n);
//   void testRelease(void* p) noexcept;
// the first allocating with std::malloc and throwing std::bad_alloc on failure, the second
// freeing with std::free. Every form of operator new goes through testAllocate (the nothrow
// forms give a null pointer where it throws), and every form of operator delete through
// testRelease.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

void* testAllocate(std::size_t n);
void testRelease(void* p) noexcept;

void* operator new(std::size_t n) { return testAllocate(n); }
void* operator new[](std::size_t n) { return testAllocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return testAllocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // the forms above allocate with malloc
void operator delete(void* p) noexcept { testRelease(p); }
void operator delete[](void* p) noexcept { testRelease(p); }
void operator delete(void* p, std::size_t) noexcept { testRelease(p); }
void operator delete[](void* p, std::size_t) noexcept { testRelease(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { testRelease(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { testRelease(p); }
#pragma GCC diagnostic pop
