include(${CMAKE_CURRENT_LIST_DIR}/QvFastCompile.cmake)

# qv_folder_library(<target> [SHARED] [DEPENDS <libs>...] [SUBFOLDERS <dirs>...])
# One library per source folder, made of every .cpp file in it and in the
# subfolders named (where a folder groups its files, as pdl/ its languages).
# A folder without sources yet makes no target. Each static library made is added to
# QV_MODULE_LIBRARIES, lowest first, for the module to link in whole.
#
# SHARED makes a shared library with every symbol visible instead, which the
# module links dynamically: the stand-in for the platform is one, so that the
# module and whoever loads it (the tests, the host) see one platform.
function(qv_folder_library target)
  cmake_parse_arguments(L "SHARED" "" "DEPENDS;SUBFOLDERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(subfolder ${L_SUBFOLDERS})
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${subfolder}/*.cpp)
    list(APPEND sources ${more})
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(L_SHARED)
    add_library(${target} SHARED ${sources})
    set_target_properties(${target} PROPERTIES
      CXX_VISIBILITY_PRESET default C_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
  else()
    add_library(${target} STATIC ${sources})
  endif()
  qv_fast_compile(${target} LIBRARY)
  if(L_DEPENDS)
    target_link_libraries(${target} PUBLIC ${L_DEPENDS})
  endif()
  if(NOT L_SHARED)
    set_property(GLOBAL APPEND PROPERTY QV_MODULE_LIBRARIES ${target})
  endif()
  # The library sees the folders layers.txt lets it use, and no others; the
  # layer check compares the list with what each library links.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  qv_layer_includes(${target} ${folder})
  string(REPLACE ";" "," depends "${L_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY QV_LAYER_GRAPH "${folder}|${target}|${depends}")
endfunction()
