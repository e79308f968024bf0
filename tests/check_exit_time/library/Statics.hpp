// The fixture of scripts/check_exit_time.py --self-test, standing for a library's header: the
// declarations marked "found" need a destructor at exit (or at a thread's end) and must be
// reported; those marked "kept" must not be.
#pragma once

#include <string>
#include <vector>

#include "qxbase/NoDestroy.hpp"

namespace fixture {

inline const std::string name = "a name long enough to live on the heap";  // found
inline thread_local std::string perThread;                                 // found

inline const std::string& word() {
  static const std::string w = "word";  // found
  return w;
}

template <class T>
const std::vector<T>& none() {
  static const std::vector<T> v;  // found
  return v;
}

inline const std::string& kept() {
  static const base::NoDestroy<std::string> w("kept");  // kept
  return *w;
}

inline const int plain = 1;  // kept

// An intended exception, marked where it is declared.
QX_EXIT_TIME_DESTRUCTOR_BEGIN
inline const std::string destroyed = "destroyed at exit on purpose";  // kept
QX_EXIT_TIME_DESTRUCTOR_END

}  // namespace fixture
