# The reference generated from the library headers' comments: option QX_DOCS adds the target
# `docs`, which runs Doxygen over every library folder (not tests, benchmarks or examples) into
# <build>/docs/html. Any Doxygen warning fails the target.
option(QX_DOCS "Add the target docs: the reference generated from the headers (needs Doxygen)" OFF)
if(NOT QX_DOCS)
  return()
endif()

find_package(Doxygen REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Doxygen starts the filter once per header and pass: name the interpreter itself, not a
# wrapper script that may stand in front of it on PATH (a version manager's shim costs seconds
# a start).
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                OUTPUT_VARIABLE qx_python OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QX_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
set(QX_DOCS_STRIP ${PROJECT_SOURCE_DIR})
# A class's page shows the include as a user writes it against the install: qxbase's headers
# keep their folder (include/qx/qxbase/...), a library's headers are installed without it
# (include/qx/Data/...), so each library's folder is stripped (Doxygen strips the longest
# prefix that matches).
set(QX_DOCS_INC_STRIP ${PROJECT_SOURCE_DIR})
set(QX_DOCS_FILTER "${qx_python} ${PROJECT_SOURCE_DIR}/scripts/doxygen_filter.py")
# The README is the main page.
set(QX_DOCS_MAINPAGE ${PROJECT_SOURCE_DIR}/README.md)
set(QX_DOCS_INPUT "${QX_DOCS_MAINPAGE} ${PROJECT_SOURCE_DIR}/qxbase")
foreach(d IN LISTS QX_DELIVERABLES)
  string(APPEND QX_DOCS_INPUT " ${PROJECT_SOURCE_DIR}/${d}")
  string(APPEND QX_DOCS_INC_STRIP " ${PROJECT_SOURCE_DIR}/${d}")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${QX_DOCS_OUTPUT}/Doxyfile @ONLY)
add_custom_target(docs
  COMMAND ${DOXYGEN_EXECUTABLE} ${QX_DOCS_OUTPUT}/Doxyfile
  WORKING_DIRECTORY ${QX_DOCS_OUTPUT}
  COMMENT "Generating the reference from the headers into ${QX_DOCS_OUTPUT}/html"
  VERBATIM)
