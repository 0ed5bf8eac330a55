# How the libraries and the test programs are compiled for speed, given to
# every target that qv_folder_library and qv_test_program make, so a new
# library or test program gets it without doing anything.
#
# Unity build: the sources of a target are compiled in batches, each batch
# one translation unit, so the headers they share are parsed, and the
# templates they share instantiated and optimised, once per batch instead of
# once per file. Names local to one file (anonymous namespaces, static
# functions and constants) must therefore differ between the files of one
# target. A file that cannot share a batch is taken out with the source
# property SKIP_UNITY_BUILD_INCLUSION, with the reason beside it.
# A build with QV_UNITY=OFF checks that each file still names everything
# it uses itself; QV_UNITY_LIBRARIES=OFF does so for the product's libraries
# alone, keeping the test programs in batches.
option(QV_UNITY "Compile the libraries and the test programs in batches of sources" ON)
option(QV_UNITY_LIBRARIES "With QV_UNITY, compile the product's libraries in batches as well" ON)
set(QV_UNITY_BATCH 8 CACHE STRING "How many sources one batch of a unity build holds")

# A batch compiles a file that misses an include, or uses a file-local name
# that only another file of its batch defines, without a word. With
# QV_STANDALONE_CHECK (off by default; the test command sets it for the
# sanitizer build), each source of a library compiled in batches is also
# checked on its own: the library gets a companion object library,
# <target>_standalone, of the same sources, include paths, definitions and
# options, compiled file by file as a syntax check only
# (cmake/syntax-only.sh, which writes no code). That costs a fraction of a
# file-by-file compile, and the build redoes a file's check only when the
# file or a header it includes changes.
option(QV_STANDALONE_CHECK "Check that each source of a library compiled in batches also compiles on its own" OFF)
# The standard headers the check precompiles for each library: those the
# product's files include most.
set(QV_STANDALONE_STD_HEADERS <cstdint> <cstddef> <cstring> <cstdio> <cstdlib> <cmath>
  <new> <utility> <string> <vector> <memory> <algorithm> <map> <mutex> <atomic>
  <optional> <functional>)

# qv_fast_compile(<target> [LIBRARY])
function(qv_fast_compile target)
  if(QV_UNITY AND NOT ("${ARGV1}" STREQUAL "LIBRARY" AND NOT QV_UNITY_LIBRARIES))
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH})
    if(QV_STANDALONE_CHECK AND "${ARGV1}" STREQUAL "LIBRARY")
      qv_standalone_check(${target})
    endif()
  endif()
endfunction()

# qv_standalone_check(<target>): the companion syntax check of a library's
# sources, one file at a time. Its settings are read from the library when
# the build is generated, so what a folder adds to its library after making
# it (include paths, definitions, options) is checked with too.
function(qv_standalone_check target)
  get_target_property(sources ${target} SOURCES)
  set(check ${target}_standalone)
  add_library(${check} OBJECT ${sources})
  set_target_properties(${check} PROPERTIES
    UNITY_BUILD OFF
    CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/syntax-only.sh
    C_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/syntax-only.sh)
  target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
  # The standard headers are parsed once per library, not once per source:
  # about half of each file's check. What the check looks for, a product
  # header or a file-local name that only a batch supplied, is not hidden
  # by them; a source that leans on a standard header it does not include
  # is (the standard library's own headers include one another too freely
  # for a check of those to mean much).
  target_precompile_headers(${check} PRIVATE ${QV_STANDALONE_STD_HEADERS})
  # Headers a library's build generates exist once its own dependencies
  # are built.
  add_dependencies(${check} ${target})
endfunction()

# Precompiled headers: a target precompiles the headers that at least
# QV_PCH_SHARE percent of its sources include (the product's headers it
# tests, the standard library's), found by reading the sources' include
# lines when the build is configured; GoogleTest's header is precompiled
# for every test program. Such a header is then seen by every source of
# the target, included or not.
set(QV_PCH_SHARE 30 CACHE STRING "The share of a target's sources (percent) that must include a header for it to be precompiled")

# qv_common_headers(<var> <sources>...): the headers at least QV_PCH_SHARE
# percent of <sources> include, in the order first seen, as include-line
# operands ("<folder/Header.h>", "<vector>").
function(qv_common_headers var)
  set(seen "")
  list(LENGTH ARGN count)
  foreach(src ${ARGN})
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    set(mine "")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
      # Only headers found through the include paths: a folder-qualified
      # product header or a standard one, never one beside the source.
      if(header MATCHES "/" OR NOT header MATCHES "\\.")
        list(APPEND mine ${header})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES mine)
    foreach(header ${mine})
      string(MAKE_C_IDENTIFIER "${header}" key)
      if(NOT DEFINED _n_${key})
        set(_n_${key} 0)
        list(APPEND seen ${header})
      endif()
      math(EXPR _n_${key} "${_n_${key}} + 1")
    endforeach()
  endforeach()
  set(common "")
  foreach(header ${seen})
    string(MAKE_C_IDENTIFIER "${header}" key)
    math(EXPR share "${_n_${key}} * 100 / ${count}")
    if(count GREATER 1 AND share GREATER_EQUAL QV_PCH_SHARE)
      list(APPEND common "<${header}>")
    endif()
  endforeach()
  set(${var} ${common} PARENT_SCOPE)
endfunction()

# qv_precompile_common_headers(<target> <sources>...)
function(qv_precompile_common_headers target)
  qv_common_headers(headers ${ARGN})
  if(headers)
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()
