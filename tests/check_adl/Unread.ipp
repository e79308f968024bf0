// refused: a file of C++ that the check does not read. Its suffix is no header's the check
// reads (.hpp, .h), and no header of the fixture includes it (Fixture.inl, which Fixture.hpp
// includes, is read): the call below would go unchecked, so the check fails naming the file.
namespace lib {

template <class T>
int unread(const T& t) {
  return h(t);
}

}  // namespace lib
