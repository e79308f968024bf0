# Google Benchmark and the peers the benchmarks measure against: the bench set of
# scripts/deps.sh. Read only when the benchmarks are asked for (QX_BENCH). Every package that
# is missing is named in one message here, before anything is built, instead of by the compiler
# or the linker halfway through the build.

set(qx_bench_missing "")
set(qx_bench_peers "")

find_package(benchmark CONFIG QUIET)
if(NOT benchmark_FOUND)
  list(APPEND qx_bench_missing "libbenchmark-dev (Google Benchmark): CMake package benchmark")
endif()

# qx_bench_peer(peer package title PROGRAMS regex HEADER header [SUFFIX dir] [LIBRARY name]):
# finds the header (below an include directory, or its SUFFIX subdirectory) and the library of
# one peer. Found, they make the interface target qx_bench_<peer>, added to qx_bench_peers,
# which bench/CMakeLists.txt links into the programs whose names (bench/<name>.cpp) match
# PROGRAMS. Otherwise the package, with what of it is missing, joins qx_bench_missing. The
# places found are cached in QX_BENCH_<PEER>_INCLUDE_DIR and QX_BENCH_<PEER>_LIBRARY; a cached
# place that does not hold the file counts as missing.
function(qx_bench_peer peer package title)
  cmake_parse_arguments(P "" "PROGRAMS;HEADER;SUFFIX;LIBRARY" "" ${ARGN})
  string(TOUPPER "QX_BENCH_${peer}" var)
  string(REPLACE "-" "_" var "${var}")
  set(lacks "")
  find_path(${var}_INCLUDE_DIR ${P_HEADER} PATH_SUFFIXES ${P_SUFFIX})
  if(NOT ${var}_INCLUDE_DIR)
    list(APPEND lacks "header ${P_HEADER}")
  elseif(NOT EXISTS "${${var}_INCLUDE_DIR}/${P_HEADER}")
    list(APPEND lacks "header ${P_HEADER} (not in ${var}_INCLUDE_DIR=${${var}_INCLUDE_DIR})")
  endif()
  if(P_LIBRARY)
    find_library(${var}_LIBRARY ${P_LIBRARY})
    if(NOT ${var}_LIBRARY)
      list(APPEND lacks "library lib${P_LIBRARY}")
    elseif(NOT EXISTS "${${var}_LIBRARY}")
      list(APPEND lacks "library lib${P_LIBRARY} (no file ${var}_LIBRARY=${${var}_LIBRARY})")
    endif()
  endif()
  if(lacks)
    list(JOIN lacks ", " lacks)
    set(qx_bench_missing ${qx_bench_missing} "${package} (${title}): ${lacks}" PARENT_SCOPE)
    return()
  endif()
  add_library(qx_bench_${peer} INTERFACE)
  target_include_directories(qx_bench_${peer} SYSTEM INTERFACE ${${var}_INCLUDE_DIR})
  if(P_LIBRARY)
    target_link_libraries(qx_bench_${peer} INTERFACE ${${var}_LIBRARY})
  endif()
  set_target_properties(qx_bench_${peer} PROPERTIES QX_BENCH_PROGRAMS "${P_PROGRAMS}")
  set(qx_bench_peers ${qx_bench_peers} qx_bench_${peer} PARENT_SCOPE)
endfunction()

qx_bench_peer(date libhowardhinnant-date-dev "the date library"
              PROGRAMS "^(almanar_format|base_calendar)$" HEADER date/date.h)
qx_bench_peer(utfcpp libutfcpp-dev "utfcpp"
              PROGRAMS "^brevetta_" HEADER utf8.h SUFFIX utf8cpp)
qx_bench_peer(lcms2 liblcms2-dev "Little CMS"
              PROGRAMS "^colour_lab$" HEADER lcms2.h LIBRARY lcms2)
qx_bench_peer(uuid uuid-dev "libuuid"
              PROGRAMS "^quorvid_" HEADER uuid/uuid.h LIBRARY uuid)
qx_bench_peer(boost-url libboost-url1.81-dev "Boost.URL"
              PROGRAMS "^ostrel_" HEADER boost/url.hpp LIBRARY boost_url)
qx_bench_peer(uriparser liburiparser-dev "uriparser"
              PROGRAMS "^ostrel_" HEADER uriparser/Uri.h LIBRARY uriparser)
qx_bench_peer(fast-float libfast-float-dev "fast_float"
              PROGRAMS "^scientific_text$" HEADER fast_float/fast_float.h)
qx_bench_peer(range-v3 librange-v3-dev "range-v3"
              PROGRAMS "^pairwick_zip$" HEADER range/v3/view/zip.hpp)

if(qx_bench_missing)
  list(JOIN qx_bench_missing "\n  " missing)
  message(FATAL_ERROR "The benchmarks (QX_BENCH=ON) need packages that are not installed:\n"
                      "  ${missing}\n"
                      "Install them with `bash scripts/deps.sh bench` (as root or through sudo) "
                      "and configure again, or configure with -DQX_BENCH=OFF.")
endif()

# The hash map and set benchmarks also compare with abseil's flat hash containers when it is
# installed (libabsl-dev, in the same set); without it they leave that peer out.
find_package(absl CONFIG QUIET)
if(NOT TARGET absl::flat_hash_map)
  message(STATUS "abseil (libabsl-dev) not found: the hash map and set benchmarks leave out its "
                 "flat hash containers (bash scripts/deps.sh bench installs it)")
endif()
