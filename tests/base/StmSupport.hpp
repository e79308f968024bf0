// A value whose destructor runs a transaction of its own, shared by the transaction tests.
#pragma once

#include <utility>

#include "qxbase/STM.hpp"

namespace stmtest {

// The live value (not moved from) adds one to *counter, in a transaction of its own, when it
// is destroyed. Its move may throw, so a variable holds it in an evaluated cell of its own
// (holdInCell) and reads hand out that cell: no copy is made.
struct ReleaseCounted {
  ReleaseCounted(long v, const base::TVar<long>* c) : n(v), counter(c) {}
  ReleaseCounted(const ReleaseCounted&) = default;
  ReleaseCounted(ReleaseCounted&& o) : n(o.n), counter(std::exchange(o.counter, nullptr)) {}
  ReleaseCounted& operator=(const ReleaseCounted&) = default;
  ReleaseCounted& operator=(ReleaseCounted&& o) {
    n = o.n;
    counter = std::exchange(o.counter, nullptr);
    return *this;
  }
  ~ReleaseCounted() {
    if (counter == nullptr) return;
    const base::TVar<long>* c = counter;
    base::atomically(base::STM<base::Unit>([c] {
      c->write(c->read().force() + 1);
      return base::unit;
    })).run();
  }
  long n;
  const base::TVar<long>* counter;
};

}  // namespace stmtest
