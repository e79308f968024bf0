// Memory with an owner: ForeignPtr<T> is an address together with a shared, reference-counted
// handle on the owner of the memory there. The owner releases the memory (frees it, or runs
// the finalizer it was given) once, when the last ForeignPtr that shares it is dropped, so a
// view of caller memory keeps that memory alive. withForeignPtr runs a function on the address
// while it holds the owner itself, so the memory cannot be released under the function even
// when the function drops the caller's own handle.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "qxbase/RefCount.hpp"
#include "qxbase/Storable.hpp"

namespace base {

// The owner of a block of memory; its destructor releases the memory. Owners are held
// through Ref<MemoryOwner> and destroyed on the thread that drops the last reference.
class MemoryOwner : public RefCounted {
 public:
  MemoryOwner() = default;
  MemoryOwner(const MemoryOwner&) = delete;
  MemoryOwner& operator=(const MemoryOwner&) = delete;
  virtual ~MemoryOwner() = default;
};

namespace detail {
// An owner of n fresh bytes, all zero, aligned to align (a power of two); their address is
// stored in *address. std::bad_alloc when the memory cannot be had.
Ref<MemoryOwner> allocateOwned(std::size_t n, std::size_t align, void** address);

template <class T, class F>
class FinalizerOwner final : public MemoryOwner {
 public:
  FinalizerOwner(Ptr<T> p, F f) : p_(p), f_(std::move(f)) {}
  ~FinalizerOwner() override { std::invoke(f_, p_); }

 private:
  Ptr<T> p_;
  F f_;
};
}  // namespace detail

template <class T>
class ForeignPtr {
 public:
  // The null address without an owner.
  ForeignPtr() noexcept = default;
  // The address p inside memory that owner keeps alive (a view into owned memory may point
  // anywhere in it).
  ForeignPtr(Ptr<T> p, Ref<MemoryOwner> owner) noexcept : p_(p), owner_(std::move(owner)) {}

  // The address. It stays valid only while this ForeignPtr, or another sharing its owner, is
  // alive; withForeignPtr is the way to use it safely.
  Ptr<T> unsafePtr() const noexcept { return p_; }
  const Ref<MemoryOwner>& owner() const noexcept { return owner_; }
  explicit operator bool() const noexcept { return static_cast<bool>(p_); }

  // Equality and ordering are those of the addresses.
  friend bool operator==(const ForeignPtr& a, const ForeignPtr& b) noexcept { return a.p_ == b.p_; }
  friend std::strong_ordering operator<=>(const ForeignPtr& a, const ForeignPtr& b) noexcept {
    return a.p_ <=> b.p_;
  }

 private:
  Ptr<T> p_;
  Ref<MemoryOwner> owner_;
};

// Fresh owned memory for one T: sizeOf<T>() bytes (at least one), aligned to alignment<T>(),
// all zero; freed when the last handle goes.
template <StorableType T>
ForeignPtr<T> mallocForeignPtr() {
  constexpr std::size_t align = base::alignment<T>();
  static_assert(align != 0 && (align & (align - 1)) == 0, "alignment must be a power of two");
  void* address = nullptr;
  Ref<MemoryOwner> owner = detail::allocateOwned(base::sizeOf<T>(), align, &address);
  return ForeignPtr<T>(Ptr<T>(address), std::move(owner));
}

// Memory at p that the caller owns, handed over with the function that releases it: the
// finalizer is called with p exactly once, when the last handle goes. It must not throw. If
// this call fails (no memory for the owner), nothing is handed over and the finalizer is not
// called.
template <class T, class F>
  requires(std::is_invocable_v<F&, Ptr<T>>)
ForeignPtr<T> newForeignPtr(Ptr<T> p, F finalizer) {
  using Owner = detail::FinalizerOwner<T, F>;
  return ForeignPtr<T>(p, Ref<MemoryOwner>::adopt(new Owner(p, std::move(finalizer))));
}

// Memory at p that stays alive by other means: a handle without an owner.
template <class T>
ForeignPtr<T> newForeignPtr_(Ptr<T> p) noexcept {
  return ForeignPtr<T>(p, nullptr);
}

// Calls f with the address while holding its own reference to the owner, and returns what f
// returns: the memory stays alive for the whole call, whatever f does to fp.
template <class T, class F>
  requires std::is_invocable_v<F, Ptr<T>>
decltype(auto) withForeignPtr(const ForeignPtr<T>& fp, F&& f) {
  const ForeignPtr<T> keep = fp;
  return std::invoke(std::forward<F>(f), keep.unsafePtr());
}

}  // namespace base
