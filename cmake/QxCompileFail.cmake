# Runs one negative-compile test (see QxExtraTests.cmake): builds TARGET in BUILD_DIR and
# succeeds only when the build fails and its output contains the text of SOURCE's
# "// expect: " line (plain text, not a pattern).
file(STRINGS "${SOURCE}" expect REGEX "^// expect: " LIMIT_COUNT 1)
string(REGEX REPLACE "^// expect: " "" expect "${expect}")
if(expect STREQUAL "")
  message(FATAL_ERROR "${SOURCE} has no '// expect: ' line")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled, but must fail with: ${expect}")
endif()
string(FIND "${out}" "${expect}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} failed without the expected text: ${expect}\n${out}")
endif()
message(STATUS "${SOURCE} failed to compile as expected: ${expect}")
