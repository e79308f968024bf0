// Opens the module named by its argument (tests/base/dlopen/plugin.cpp, which links libqxbase)
// through dlopen, as a language binding opens its extension, in a process that links no qx
// library, and runs the module's checks on the main thread, on a thread started after the
// opening, and on the main thread again. A library that reads a thread-local in the
// initial-exec model needs room in the static TLS block, which the C library keeps only a
// small surplus of for libraries opened late: then dlopen fails. GLIBC_TUNABLES, which can
// enlarge that surplus, must not be set (ctest unsets it for this test).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Run = const char* (*)();

bool passes(Run run, const char* where) {
  if (const char* failure = run()) {
    std::printf("%s: %s\n", where, failure);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: %s MODULE\n", argv[0]);
    return 2;
  }
  if (std::getenv("GLIBC_TUNABLES")) {
    std::printf("GLIBC_TUNABLES is set: the static TLS surplus may not be the default one\n");
    return 1;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::printf("dlopen: %s\n", dlerror());
    return 1;
  }
  const auto run = reinterpret_cast<Run>(dlsym(module, "qx_dlopen_plugin_run"));
  if (!run) {
    std::printf("dlsym: %s\n", dlerror());
    return 1;
  }
  bool ok = passes(run, "main thread, the process's only one");
  std::thread([&] { ok = passes(run, "a thread started after the opening") && ok; }).join();
  ok = passes(run, "main thread, after a second thread ran") && ok;
  if (!ok) return 1;
  std::printf(
      "the module and libqxbase opened through dlopen; every check passed on both threads\n");
  return 0;
}
