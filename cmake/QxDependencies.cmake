# Locates the Debian packages the libraries, tests and benchmarks use.

# GMP, fmt and Threads are usage requirements of libqxbase.so; the installed package
# configuration (cmake/qxConfig.cmake.in) finds them the same way for its users.
set(QX_GMP_SCOPE GLOBAL)  # visible to a parent project that adds this tree as a subdirectory
include(QxGmp)
if(NOT QX_GMP_FOUND)
  message(FATAL_ERROR "GMP (gmp.h and libgmp) not found: install libgmp-dev")
endif()
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)

# xxHash is used inside libqxbase.so only.
find_path(XXHASH_INCLUDE_DIR xxhash.h REQUIRED)
find_library(XXHASH_LIBRARY xxhash REQUIRED)
add_library(qx_xxhash INTERFACE)
target_include_directories(qx_xxhash INTERFACE ${XXHASH_INCLUDE_DIR})
target_link_libraries(qx_xxhash INTERFACE ${XXHASH_LIBRARY})

if(QX_TESTS)
  find_package(GTest REQUIRED)
  find_package(rapidcheck REQUIRED)
endif()
# Google Benchmark and the benchmarks' peers, looked for only when the benchmarks are asked for.
if(QX_BENCH)
  include(QxBenchDependencies)
endif()
