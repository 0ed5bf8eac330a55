# Include roots. Headers are included as "folder/Header.h", but the project
# root itself is on no include path: it also holds the stand-in's testing and
# internal headers and the tests. Each root is a directory of the build tree
# with one link per source folder it shows, so a target sees exactly the
# folders of the roots it is given. Every folder is compiled with the layer
# root of its entry in layers.txt (below); besides, a few targets name
#
#   module   module/, for the module's tests
#   host     host/, for the host's library and its users
#   tests    support/ (tests/support), the test-support library
#
# The stand-in adds its testing root (win32/testing, the "w32test/Testing.h"
# umbrella) and the host's administration root (win32/admin) to the targets
# that link qv_win32_testing or qv_win32_admin; its internal root
# (win32/internal) is on the stand-in's own include path only.

# qv_include_root(<var> <name> <link>=<folder>...): makes the root <name> and
# sets <var> to its path.
function(qv_include_root var name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(pair ${ARGN})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 link)
    list(GET pair 1 folder)
    if(NOT IS_SYMLINK ${root}/${link})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${link} SYMBOLIC)
    endif()
  endforeach()
  set(${var} ${root} PARENT_SCOPE)
endfunction()

qv_include_root(QV_MODULE_ROOT module module=module)
qv_include_root(QV_HOST_ROOT host host=host)
qv_include_root(QV_TESTS_ROOT tests support=tests/support)

# The layer roots: what each folder may include, as layers.txt lists it, is
# also all its compiler can see. Each entry of the list gets a root of its
# own under build/include/layer/ with one link per folder it may use (its
# own folder included), and the stand-in's roots for the stand-in's names
# it lists; a library of a folder is compiled with that root alone, so an
# include the list does not allow fails to compile. The list is read each
# time the build is configured (a change to it configures again), and a
# root loses the links its entry no longer names. scripts/check_layers.py
# checks the same list file by file, and against what each library links.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/layers.txt)
file(STRINGS ${PROJECT_SOURCE_DIR}/layers.txt _qv_layer_lines)
set(QV_LAYER_ENTRIES "")
foreach(line ${_qv_layer_lines})
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([^:]+):(.*)$")
    message(FATAL_ERROR "layers.txt: expected \"folder: folders...\", not \"${line}\"")
  endif()
  set(entry "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" uses)
  string(STRIP "${entry}" entry)
  string(REGEX REPLACE "/+$" "" entry "${entry}")
  string(REGEX REPLACE "[ \t]+" ";" uses "${uses}")
  string(MAKE_C_IDENTIFIER "${entry}" key)
  set(QV_LAYER_USES_${key} "${uses}")
  list(APPEND QV_LAYER_ENTRIES "${entry}")
endforeach()

# The include roots of the stand-in's names, and the folders whose files
# are included under another name, as in scripts/check_layers.py.
set(QV_LAYER_NAME_ROOT_win32 ${PROJECT_SOURCE_DIR}/win32/include)
set(QV_LAYER_NAME_ROOT_w32test ${PROJECT_SOURCE_DIR}/win32/testing)
set(QV_LAYER_NAME_ROOT_w32host ${PROJECT_SOURCE_DIR}/win32/admin)
set(QV_LAYER_NAME_ROOT_w32detail ${PROJECT_SOURCE_DIR}/win32/internal)
set(QV_LAYER_NAME_FOLDER_support tests/support)
set(QV_LAYER_OWN_NAME_win32_include win32)
set(QV_LAYER_OWN_NAME_win32_testing w32test)
set(QV_LAYER_OWN_NAME_win32_admin w32host)
set(QV_LAYER_OWN_NAME_win32_internal w32detail)
set(QV_LAYER_OWN_NAME_tests_support support)
set(QV_LAYER_OWN_NAME_tests "")

# qv_layer_include_dirs(<var> <folder>): the include directories of the
# folder (relative to the project), from the longest entry of layers.txt
# that holds it.
function(qv_layer_include_dirs var folder)
  set(best "")
  foreach(entry ${QV_LAYER_ENTRIES})
    string(LENGTH "${entry}" length)
    string(LENGTH "${best}" best_length)
    if((folder STREQUAL entry OR folder MATCHES "^${entry}/") AND length GREATER best_length)
      set(best "${entry}")
    endif()
  endforeach()
  if(best STREQUAL "")
    message(FATAL_ERROR "layers.txt lists no entry that holds ${folder}")
  endif()
  string(MAKE_C_IDENTIFIER "${best}" key)
  # The folder's own headers, under the name they are included by.
  if(DEFINED QV_LAYER_OWN_NAME_${key})
    set(names ${QV_LAYER_OWN_NAME_${key}})
  else()
    set(names ${best})
  endif()
  list(APPEND names ${QV_LAYER_USES_${key}})

  set(root ${CMAKE_BINARY_DIR}/include/layer/${key})
  file(MAKE_DIRECTORY ${root})
  # Links from an earlier list go; the real directories that hold nested
  # links (ui/, or a folder of which one header is shown) stay.
  file(GLOB_RECURSE old LIST_DIRECTORIES true ${root}/*)
  foreach(path ${old})
    if(IS_SYMLINK ${path})
      file(REMOVE ${path})
    endif()
  endforeach()
  set(dirs ${root})
  set(headers "")
  foreach(name ${names})
    # An entry may name one header ("w32test/Testing.h"): of the stand-in's
    # names its root is shown, of a product folder that header alone (below).
    if(name MATCHES "^(.*)/[^/]*\\.[hH][^/]*$")
      set(folder ${CMAKE_MATCH_1})
      if(DEFINED QV_LAYER_NAME_ROOT_${folder})
        list(APPEND dirs ${QV_LAYER_NAME_ROOT_${folder}})
      else()
        list(APPEND headers ${name})
      endif()
      continue()
    endif()
    if(DEFINED QV_LAYER_NAME_ROOT_${name})
      list(APPEND dirs ${QV_LAYER_NAME_ROOT_${name}})
      continue()
    endif()
    if(DEFINED QV_LAYER_NAME_FOLDER_${name})
      set(source ${PROJECT_SOURCE_DIR}/${QV_LAYER_NAME_FOLDER_${name}})
    else()
      set(source ${PROJECT_SOURCE_DIR}/${name})
    endif()
    if(NOT IS_DIRECTORY ${source})
      message(FATAL_ERROR "layers.txt: ${best} names ${name}, which is no folder of the project")
    endif()
    get_filename_component(parent ${root}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    # A directory that held one header's link under an earlier list.
    if(IS_DIRECTORY ${root}/${name} AND NOT IS_SYMLINK ${root}/${name})
      file(REMOVE_RECURSE ${root}/${name})
    endif()
    file(CREATE_LINK ${source} ${root}/${name} SYMBOLIC)
  endforeach()
  # One header of a folder the entry does not name whole: a directory of
  # the folder's name holding a link to that header and nothing else.
  foreach(name ${headers})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${name} OR IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${name})
      message(FATAL_ERROR "layers.txt: ${best} names ${name}, which is no header of the project")
    endif()
    get_filename_component(parent ${root}/${name} DIRECTORY)
    if(IS_SYMLINK ${parent})
      continue()  # the whole folder is shown already
    endif()
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${name} ${root}/${name} SYMBOLIC)
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(${var} ${dirs} PARENT_SCOPE)
endfunction()

# qv_layer_includes(<target> <folder>): compiles the target with the roots
# its folder may use.
function(qv_layer_includes target folder)
  qv_layer_include_dirs(dirs ${folder})
  target_include_directories(${target} PRIVATE ${dirs})
endfunction()

# qv_layer_directory_includes(<folder>): the same for every target that the
# calling CMakeLists.txt and those below it make.
macro(qv_layer_directory_includes folder)
  qv_layer_include_dirs(_qv_layer_dirs ${folder})
  include_directories(${_qv_layer_dirs})
endmacro()
