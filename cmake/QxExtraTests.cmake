# Test programs that must be executables of their own (for example because they replace a C
# library function for the whole process): each tests/<deliverable>/programs/<name>.cpp becomes
# the executable <deliverable>_<name>, linked against the deliverable, registered with ctest.
foreach(d IN LISTS QX_DELIVERABLES)
  file(GLOB progs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${d}/programs/*.cpp)
  foreach(src IN LISTS progs)
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${d}_${stem})
    add_executable(${exe} ${src})
    target_link_libraries(${exe} PRIVATE ${d} GTest::gtest GTest::gtest_main Threads::Threads)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${exe} COMMAND ${exe})
  endforeach()
endforeach()
