// Shared helpers of the strict-list tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Rigget.hpp"

namespace rigget_test {

template <class A>
std::vector<A> vec(const Rigget::List<A>& l) {
  return std::vector<A>(l.begin(), l.end());
}

template <class A>
Rigget::List<A> fromVec(const std::vector<A>& v) {
  Rigget::List<A> acc;
  for (auto it = v.rbegin(); it != v.rend(); ++it) acc = Rigget::Cons(*it, std::move(acc));
  return acc;
}

template <class A>
std::vector<A> reversed(std::vector<A> v) {
  return std::vector<A>(v.rbegin(), v.rend());
}

// The address of the k-th cell (from 0) of l.
template <class A>
const void* cellAt(const Rigget::List<A>& l, int k) {
  auto c = l.cell();
  while (k-- > 0) c = c->tail;
  return c;
}

}  // namespace rigget_test
