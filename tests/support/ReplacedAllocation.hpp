// The global allocation functions of a test program that watches or fails its allocations.
// Include this in exactly one source file of the program, which defines at global scope
//   void* testAllocate(std::size_t n);
// allocating with std::malloc and throwing std::bad_alloc on failure. Every form of operator
// new goes through it (the nothrow forms give a null pointer where it throws), and every form
// of operator delete frees with std::free.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

void* testAllocate(std::size_t n);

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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
