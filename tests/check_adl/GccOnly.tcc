// refused: under __clang__. Template definitions that Unvaried.hpp includes only in its branch
// for g++, which no configuration of the check compiles: the check refuses that branch, and
// this file as included only there.
namespace lib {

template <class T>
int gccDefined(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}

}  // namespace lib
