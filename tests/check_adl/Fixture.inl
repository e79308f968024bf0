// Templates of the fixture in a file of another extension, included by Fixture.hpp.
namespace lib {

template <class T>
int included(const T& t) {
  return h(t) + lib::h(t);  // reported: h
}

}  // namespace lib
