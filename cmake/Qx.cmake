# Helpers that turn a deliverable directory into lib<name>.so and its tests into one binary.
set(QX_DELIVERABLES "" CACHE INTERNAL "")
set_property(GLOBAL PROPERTY QX_LIBRARY_TARGETS "")

# qx_generated_source(path text): writes a source file the build generates, text as given
# (nothing in it is substituted: `@NAME@`, `${NAME}` and `#cmakedefine` stay as written), but
# only when it differs from what the file holds. Every configure run (and the scripts configure
# before each build) would otherwise give the file a new time stamp, and ninja would compile it
# again and relink every target that uses it, with nothing changed.
# cmake/QxGeneratedSourceCheck.cmake checks both (CI runs it).
function(qx_generated_source path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

# The shared libraries' SONAME version: the major version, or while that is 0 the major and
# minor versions (lib<name>.so.0.1), since every 0.x release may break the interface.
if(qx_VERSION_MAJOR EQUAL 0)
  set(QX_SOVERSION ${qx_VERSION_MAJOR}.${qx_VERSION_MINOR})
else()
  set(QX_SOVERSION ${qx_VERSION_MAJOR})
endif()

# The libraries reach their thread-local variables through TLS descriptors (GCC's
# -mtls-dialect=gnu2), in the general-dynamic model: no library needs a place in the static TLS
# block, so each can also be opened at run time (dlopen, a language binding), when the C library
# keeps only a small surplus of that block for all such libraries together. Loaded at start, a
# descriptor resolves to the variable's offset from the thread pointer, and a read costs an
# indirect call that returns it; the default dialect would call __tls_get_addr instead. clang 16
# lacks the option and keeps that default. Only the libraries' own code gets it: a user's code
# that reads a header's thread-local compiles in the user's own model.
# (A script that includes this file for its functions, run by `cmake -P`, has no compilers to
# ask.)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  include(CheckCompilerFlag)
  check_compiler_flag(CXX -mtls-dialect=gnu2 QX_CXX_TLS_DESCRIPTORS)
  check_compiler_flag(C -mtls-dialect=gnu2 QX_C_TLS_DESCRIPTORS)
endif()
function(qx_tls_descriptors target)
  if(QX_CXX_TLS_DESCRIPTORS)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-mtls-dialect=gnu2>)
  endif()
  if(QX_C_TLS_DESCRIPTORS)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C>:-mtls-dialect=gnu2>)
  endif()
endfunction()

# With QX_LIBRARY_PCH, the standard headers that most library sources include are compiled
# once, as the precompiled header of an object library of their own (position-independent, as
# the libraries' objects are), and every library reuses it: about 95% of what a library source
# reads is standard headers, and a source of a sanitizer build compiles in half the time with
# them precompiled. Off by default, so that a build without it checks that every source
# includes what it uses.
function(qx_library_pch target)
  if(NOT QX_LIBRARY_PCH)
    return()
  endif()
  if(NOT TARGET qx_library_pch)
    set(stub ${PROJECT_BINARY_DIR}/stubs/library_pch.cpp)
    qx_generated_source(${stub}
                        "// Holds the libraries' precompiled header; compiles to nothing.\n")
    add_library(qx_library_pch OBJECT ${stub})
    target_compile_features(qx_library_pch PRIVATE cxx_std_20)
    target_compile_options(qx_library_pch PRIVATE -ffp-contract=off)
    qx_tls_descriptors(qx_library_pch)  # the libraries' flags, so that they can reuse it
    target_precompile_headers(qx_library_pch PRIVATE
      <algorithm> <array> <atomic> <bit> <charconv> <cmath> <compare> <concepts> <cstddef>
      <cstdint> <cstring> <functional> <initializer_list> <iterator> <limits> <memory> <new>
      <optional> <ranges> <span> <stdexcept> <string> <string_view> <tuple> <type_traits>
      <utility> <variant> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM qx_library_pch)
endfunction()

# qx_library_target(name description [qx libraries it links]): what every library target of
# the tree shares. Users get C++20 and -ffp-contract=off (the floating-point results are bit-exact
# only without contraction) as usage requirements, the installed headers as include directory,
# and the name qx::<name>, the same in a subdirectory build as in the installed package. The
# description and the libraries linked go into its pkg-config file and its package component
# (cmake/QxInstall.cmake).
# The libraries with per-thread spares given back at a thread's end (qxbase/ThreadEnd.hpp).
set(QX_THREAD_END_LIBRARIES qxbase tarnel holmcat tessaly)

function(qx_library_target name description)
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_compile_options(${name} PUBLIC -ffp-contract=off)
  qx_tls_descriptors(${name})
  # Once opened, a library that gives a thread's spares back at its end stays loaded (dlclose
  # leaves it in place): the key of the C library and the exit handler that do it call the
  # library's code when a thread ends or the process exits (qxbase/ThreadEnd.hpp).
  if(name IN_LIST QX_THREAD_END_LIBRARIES)
    target_link_options(${name} PRIVATE LINKER:-z,nodelete)
  endif()
  target_include_directories(${name} PUBLIC
                             $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/qx>)
  # Installed side by side, each library finds the ones it links next to itself.
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name} INSTALL_RPATH "$ORIGIN"
                        VERSION ${qx_VERSION} SOVERSION ${QX_SOVERSION})
  add_library(qx::${name} ALIAS ${name})
  qx_library_pch(${name})
  set_property(GLOBAL APPEND PROPERTY QX_LIBRARY_TARGETS ${name})
  set_property(GLOBAL PROPERTY QX_DESCRIPTION_${name} "${description}")
  set_property(GLOBAL PROPERTY QX_LINKS_${name} ${ARGN})
endfunction()

# qx_install_headers(dir destination): installs the headers below dir, keeping their module
# paths, so that "Data/HashMap/Lazy.hpp" is included the same way from the installed tree.
function(qx_install_headers dir destination)
  install(DIRECTORY ${dir}/ DESTINATION ${destination}
          FILES_MATCHING PATTERN "*.hpp" PATTERN "*.h")
endfunction()

# qx_deliverable(name DESCRIPTION text [LINKS other ...]): every .cpp below <name>/ goes into
# lib<name>.so, which links libqxbase.so and the libraries named. A directory that does not
# exist yet is skipped, so deliverables join as their sources land.
function(qx_deliverable name)
  cmake_parse_arguments(QD "" "DESCRIPTION" "LINKS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/${name})
  if(NOT EXISTS ${dir})
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT srcs)
    set(stub ${PROJECT_BINARY_DIR}/stubs/${name}.cpp)
    qx_generated_source(${stub} "// ${name} is header-only so far.\n")
    set(srcs ${stub})
  endif()
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${dir}>)
  target_link_libraries(${name} PUBLIC qxbase)
  set(links qxbase)
  foreach(l IN LISTS QD_LINKS)
    if(TARGET ${l})
      target_link_libraries(${name} PUBLIC ${l})
      list(APPEND links ${l})
    endif()
  endforeach()
  qx_library_target(${name} "${QD_DESCRIPTION}" ${links})
  qx_install_headers(${dir} ${CMAKE_INSTALL_INCLUDEDIR}/qx)
  set(QX_DELIVERABLES ${QX_DELIVERABLES} ${name} CACHE INTERNAL "")
endfunction()

# Test objects carry line tables only in a RelWithDebInfo build (-g1 after the configuration's
# -g): failures, backtraces and sanitizer reports still name function, file and line, while
# full debug information of the template-heavy test files took about 40% of their compile time.
# A Debug build keeps full debug information for stepping through a test.
function(qx_test_target_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# Headers that nearly every test file includes, compiled once as the precompiled header of a
# small executable of their own that every test binary reuses (an executable, so that the
# compile flags match; it does nothing and is never run).
function(qx_test_pch)
  set(stub ${PROJECT_BINARY_DIR}/stubs/test_pch.cpp)
  qx_generated_source(${stub} "int main() { return 0; }\n")
  add_executable(qx_test_pch ${stub})
  qx_test_target_options(qx_test_pch)
  target_link_libraries(qx_test_pch PRIVATE qxbase GTest::gtest rapidcheck rapidcheck_gtest)
  target_precompile_headers(qx_test_pch PRIVATE
    <gtest/gtest.h> <rapidcheck.h> <rapidcheck/gtest.h>
    ${PROJECT_SOURCE_DIR}/tests/support/DrawnTypes.hpp
    <algorithm> <cstdint> <functional> <optional> <string> <utility> <vector>
    ${PROJECT_SOURCE_DIR}/qxbase/Error.hpp ${PROJECT_SOURCE_DIR}/qxbase/Hash.hpp
    ${PROJECT_SOURCE_DIR}/qxbase/Lazy.hpp ${PROJECT_SOURCE_DIR}/qxbase/List.hpp
    ${PROJECT_SOURCE_DIR}/qxbase/Show.hpp)
endfunction()

# The test helpers of tests/support/ that are compiled once (the shared RapidCheck runner of the
# law checks and what else is worth instantiating once), linked into every test binary.
function(qx_test_support)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  add_library(qx_test_support STATIC ${srcs})
  # The test programs' global allocation functions (Faults.cpp) stand under every allocation,
  # in place of the standard library's, which are optimised: compiled unoptimised (and
  # instrumented) in a sanitizer build they would add two large frames to each allocation, and
  # the tests that measure how much stack a guarded recursion leaves count on the usual cost.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/Faults.cpp
    TARGET_DIRECTORY qx_test_support PROPERTIES COMPILE_OPTIONS "-O2")
  qx_test_target_options(qx_test_support)
  target_include_directories(qx_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(qx_test_support PUBLIC qxbase GTest::gtest rapidcheck)
endfunction()

# qx_tests(name): tests/<name>/*_test.cpp become one binary <name>_tests, run by ctest in shards
# named <name>.shard<i>, so `ctest -R <name>` runs one library's tests. The other .cpp files of
# tests/<name>/ are helpers the test files share (generators compiled once instead of in every
# file that uses them): they join the binary whichever test files it holds.
function(qx_tests name)
  set(dir ${PROJECT_SOURCE_DIR}/tests/${name})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    list(REMOVE_ITEM helpers ${srcs})
  endif()
  if(QX_TEST_FILES)
    # Only the test files named in QX_TEST_FILES (paths below tests/), e.g. a thread sanitizer
    # build that runs a few threaded suites compiles just the files that hold them.
    set(chosen "")
    foreach(src IN LISTS srcs)
      get_filename_component(file ${src} NAME)
      if("${name}/${file}" IN_LIST QX_TEST_FILES)
        list(APPEND chosen ${src})
      endif()
    endforeach()
    set(srcs ${chosen})
  elseif(QX_TSAN)
    # The thread sanitizer build runs only the tests that share values between threads: it
    # compiles just the test files that include <thread>.
    set(threaded "")
    foreach(src IN LISTS srcs)
      file(STRINGS ${src} uses_threads REGEX "#include <thread>")
      if(uses_threads)
        list(APPEND threaded ${src})
      endif()
    endforeach()
    set(srcs ${threaded})
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs} ${helpers})
  qx_test_target_options(${name}_tests)
  if(name STREQUAL "base")
    target_link_libraries(${name}_tests PRIVATE qxbase)
  else()
    target_link_libraries(${name}_tests PRIVATE ${name})
  endif()
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE GTest::gtest GTest::gtest_main rapidcheck rapidcheck_gtest Threads::Threads)
  if(NOT TARGET qx_test_pch)
    qx_test_pch()
  endif()
  if(NOT TARGET qx_test_support)
    qx_test_support()
  endif()
  target_link_libraries(${name}_tests PRIVATE qx_test_support)
  target_precompile_headers(${name}_tests REUSE_FROM qx_test_pch)
  if(QX_TEST_UNITY)
    # Names a test file keeps to itself (in an anonymous namespace, or brought in by a
    # using-directive) are seen by the files after it in its object, so two files of one
    # directory do not give one name two meanings. A file that compiles a library source under
    # other names (it includes a file of the library's own directory, itself or through a test
    # header of its directory) compiles alone.
    set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
    set(library_source "^#include \"\\.\\./\\.\\./")
    file(GLOB headers ${dir}/*.hpp)
    foreach(header IN LISTS headers)
      file(STRINGS ${header} own_source REGEX "${library_source}")
      if(own_source)
        get_filename_component(header ${header} NAME)
        string(APPEND library_source "|^#include \"${name}/${header}\"")
      endif()
    endforeach()
    foreach(src IN LISTS srcs)
      file(STRINGS ${src} own_source REGEX "${library_source}")
      if(own_source)
        set_source_files_properties(${src} TARGET_DIRECTORY ${name}_tests
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  # A position-dependent executable: a sanitizer build's test binary carries millions of
  # relative relocations as a position-independent one, and applying them at every start
  # doubled the cost of each test process.
  target_link_options(${name}_tests PRIVATE -no-pie)
  # The cases run in shards, one process per shard (GoogleTest's sharding: case k of the
  # binary goes to shard k mod n), since a process start under the sanitizers costs about
  # half a second. ctest lists <name>.shard<i>; one case runs as
  # bin/<name>_tests --gtest_filter=Suite.Case.
  list(LENGTH srcs shards)
  if(shards GREATER 16)
    set(shards 16)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}.shard${i} COMMAND ${name}_tests)
    set_tests_properties(${name}.shard${i} PROPERTIES ENVIRONMENT
      "RC_PARAMS=max_success=200;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
