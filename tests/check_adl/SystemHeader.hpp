// Templates of the fixture in a header that says it is a system header, included by
// Fixture.hpp: the check tells the files it reads by their path, so the pragma hides nothing.
#pragma once
#pragma GCC system_header

namespace lib {

template <class T>
int hidden(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}

}  // namespace lib
