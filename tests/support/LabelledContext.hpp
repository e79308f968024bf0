// A context of the caller's own for operations that yield in any context that performs
// actions: an action together with a label, which its lift sets to "lifted".
#pragma once

#include <string>
#include <utility>

#include "qxbase/IO.hpp"

namespace qx_test {

template <class A>
struct Labelled {
  std::string label;
  base::IO<A> action;
};

}  // namespace qx_test

template <>
struct base::MonadIO<qx_test::Labelled<base::Hole>> {
  template <class T>
  static qx_test::Labelled<T> liftIO(IO<T> a) {
    return {"lifted", std::move(a)};
  }
};
