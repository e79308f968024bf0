# The library that the tests of tests/<dir>/ are built against: the deliverable of that name,
# qxbase for tests/base/.
function(qx_tested_library dir out)
  if(dir STREQUAL "base")
    set(${out} qxbase PARENT_SCOPE)
  else()
    set(${out} ${dir} PARENT_SCOPE)
  endif()
endfunction()

# Test programs that must be executables of their own (for example because they replace a C
# library function for the whole process, or must start with one thread): each
# tests/<deliverable>/programs/<name>.cpp becomes the executable <deliverable>_<name>, linked
# against the deliverable, registered with ctest; tests/base/programs/<name>.cpp becomes
# base_<name>, linked against qxbase.
foreach(d IN LISTS QX_DELIVERABLES ITEMS base)
  qx_tested_library(${d} lib)
  file(GLOB progs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${d}/programs/*.cpp)
  foreach(src IN LISTS progs)
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${d}_${stem})
    add_executable(${exe} ${src})
    qx_test_target_options(${exe})
    target_link_libraries(${exe} PRIVATE ${lib} GTest::gtest GTest::gtest_main Threads::Threads)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${exe} COMMAND ${exe})
  endforeach()
endforeach()

# base_thread_keys_first_use makes the first uses of every library that arms a thread's key
# (qxbase/ThreadEnd.hpp) on several threads at once: it links those libraries too.
if(TARGET base_thread_keys_first_use)
  target_link_libraries(base_thread_keys_first_use PRIVATE tarnel holmcat tessaly)
endif()

# A user's module opened at run time: tests/base/dlopen/plugin.cpp, built as a module that
# links libqxbase, is opened through dlopen by base_dlopen_loader, which links no qx library,
# and its checks run on two threads there. GLIBC_TUNABLES is unset for the test, so that the C
# library keeps its default surplus of static TLS for libraries opened late.
add_library(base_dlopen_plugin MODULE ${PROJECT_SOURCE_DIR}/tests/base/dlopen/plugin.cpp)
qx_test_target_options(base_dlopen_plugin)
target_link_libraries(base_dlopen_plugin PRIVATE qxbase)
target_include_directories(base_dlopen_plugin PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Beside the test programs, not among the libraries (which scripts/check_dlopen.sh opens).
set_target_properties(base_dlopen_plugin PROPERTIES PREFIX ""
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
add_executable(base_dlopen_loader ${PROJECT_SOURCE_DIR}/tests/base/dlopen/loader.cpp)
qx_test_target_options(base_dlopen_loader)
target_link_libraries(base_dlopen_loader PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
add_dependencies(base_dlopen_loader base_dlopen_plugin)
add_test(NAME base_dlopen COMMAND base_dlopen_loader $<TARGET_FILE:base_dlopen_plugin>)
set_tests_properties(base_dlopen PROPERTIES ENVIRONMENT_MODIFICATION GLIBC_TUNABLES=unset:
                     TIMEOUT 120)

# Sources that must not compile: each tests/<deliverable>/compile_fail/<name>.cpp becomes the
# object library <deliverable>_compile_fail_<name> (tests/base/compile_fail/<name>.cpp:
# base_compile_fail_<name>, against qxbase), excluded from every default build, and the
# ctest test of the same name builds it through QxCompileFail.cmake: the test passes when the
# compilation fails and the compiler's output contains the text of the file's "// expect: "
# line. The expected texts appear in both GCC's and clang's diagnostics, so the tests are
# registered in GCC and clang builds that build the whole suite (not the thread sanitizer
# build, nor one restricted by QX_TEST_FILES). They share the build directory, so they run one
# at a time.
if(QX_TESTS AND NOT QX_TSAN AND NOT QX_TEST_FILES
   AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  foreach(d IN LISTS QX_DELIVERABLES ITEMS base)
    qx_tested_library(${d} lib)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${d}/compile_fail/*.cpp)
    foreach(src IN LISTS sources)
      get_filename_component(stem ${src} NAME_WE)
      set(target ${d}_compile_fail_${stem})
      add_library(${target} OBJECT EXCLUDE_FROM_ALL ${src})
      target_link_libraries(${target} PRIVATE ${lib})
      add_test(NAME ${target}
               COMMAND ${CMAKE_COMMAND} -DSOURCE=${src} -DTARGET=${target}
                       -DBUILD_DIR=${PROJECT_BINARY_DIR} -P
                       ${PROJECT_SOURCE_DIR}/cmake/QxCompileFail.cmake)
      set_tests_properties(${target} PROPERTIES RESOURCE_LOCK qx_build_directory TIMEOUT 600)
    endforeach()
  endforeach()
endif()
