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
