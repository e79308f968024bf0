# Locates the Debian packages the libraries, tests and benchmarks use.
find_path(GMP_INCLUDE_DIR gmp.h REQUIRED)
find_library(GMP_LIBRARY gmp REQUIRED)
add_library(qx_gmp INTERFACE)
target_include_directories(qx_gmp INTERFACE ${GMP_INCLUDE_DIR})
target_link_libraries(qx_gmp INTERFACE ${GMP_LIBRARY})

find_path(XXHASH_INCLUDE_DIR xxhash.h REQUIRED)
find_library(XXHASH_LIBRARY xxhash REQUIRED)
add_library(qx_xxhash INTERFACE)
target_include_directories(qx_xxhash INTERFACE ${XXHASH_INCLUDE_DIR})
target_link_libraries(qx_xxhash INTERFACE ${XXHASH_LIBRARY})

find_package(fmt REQUIRED)
find_package(Threads REQUIRED)

if(QX_TESTS)
  find_package(GTest REQUIRED)
  find_package(rapidcheck REQUIRED)
endif()
if(QX_BENCH)
  find_package(benchmark REQUIRED)
  find_package(absl QUIET)
endif()
