# Checks qx_generated_source (cmake/Qx.cmake); CI runs it as
#   cmake -P cmake/QxGeneratedSourceCheck.cmake
# The text is written as given, nothing in it substituted (`@NAME@`, `${NAME}`, `#cmakedefine`
# and `#cmakedefine01` stay as written, with NAME a variable that is set), into a file whose
# directory does not exist yet; a second call with the same text leaves the file untouched (its
# time stamp too, so ninja finds nothing to rebuild after a second configure); a changed text is
# written. The files go to a directory of their own below $TMPDIR (or /tmp), removed at the end.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Qx.cmake)

string(RANDOM LENGTH 12 qx_id)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(qx_dir "$ENV{TMPDIR}/qx_generated_source_check_${qx_id}")
else()
  set(qx_dir "/tmp/qx_generated_source_check_${qx_id}")
endif()
set(qx_path "${qx_dir}/stubs/generated.cpp")

function(qx_check_failed message)
  file(REMOVE_RECURSE "${qx_dir}")
  message(FATAL_ERROR "qx_generated_source: ${message}")
endfunction()

function(qx_check_holds expected what)
  file(READ "${qx_path}" found)
  if(NOT found STREQUAL expected)
    qx_check_failed("${what}: the file holds\n${found}\ninstead of\n${expected}")
  endif()
endfunction()

# Names that a substitution would replace, and a text that names them in every form.
set(NAME substituted)
set(ON_NAME ON)
string(CONCAT text "// @NAME@ \${NAME} @ON_NAME@\n#cmakedefine ON_NAME\n#cmakedefine01 ON_NAME\n"
                   "#cmakedefine NAME @NAME@\nconst char* s = \"a;b\\\\c\";\n")
qx_generated_source("${qx_path}" "${text}")
qx_check_holds("${text}" "a text holding @NAME@ and #cmakedefine")

# The same text again: the file is not written. Its time stamp is set back first (a second
# has not passed since the write), and must stay there.
execute_process(COMMAND touch -d @86400 "${qx_path}" RESULT_VARIABLE touched)
if(NOT touched EQUAL 0)
  qx_check_failed("could not set the time stamp of ${qx_path}")
endif()
qx_generated_source("${qx_path}" "${text}")
file(TIMESTAMP "${qx_path}" stamp "%s" UTC)
if(NOT stamp STREQUAL "86400")
  qx_check_failed("the same text was written again (time stamp ${stamp})")
endif()
qx_check_holds("${text}" "the same text again")

# A changed text is written.
set(changed "// changed @NAME@\n")
qx_generated_source("${qx_path}" "${changed}")
qx_check_holds("${changed}" "a changed text")
file(TIMESTAMP "${qx_path}" stamp "%s" UTC)
if(stamp STREQUAL "86400")
  qx_check_failed("a changed text left the time stamp as it was")
endif()

file(REMOVE_RECURSE "${qx_dir}")
message(STATUS "qx_generated_source: the text is written as given, and only when it changes")
