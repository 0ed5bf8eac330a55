# Run by CTest as "layers.roots": shows that the layer roots hold when
# compiling. A source that includes a header of FOLDER is preprocessed with
# the include directories of a library whose entry in layers.txt does not
# name FOLDER (BELOW), which must fail for want of the header, and with
# those of one whose entry does (ABOVE), which must succeed. With SEEN, an
# entry of BELOW names that one header of FOLDER alone: BELOW must find it,
# and still no other header of the folder.
#   cmake -DCXX=... -DSOURCE_DIR=... -DWORK=... -DFOLDER=pdl
#         -DBELOW=<dirs> -DABOVE=<dirs> [-DSEEN=folder/Header.h] -P CheckLayerRoots.cmake
file(GLOB headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${FOLDER}/*.h)
if(DEFINED SEEN)
  list(REMOVE_ITEM headers ${SEEN})
endif()
list(SORT headers)
list(GET headers 0 header)
file(MAKE_DIRECTORY ${WORK})
string(MAKE_C_IDENTIFIER "${FOLDER}" name)
set(source ${WORK}/includes-${name}.cpp)
file(WRITE ${source} "#include \"${header}\"\n")

function(preprocess dirs result output)
  set(flags -std=c++20 -E -o /dev/null)
  foreach(dir ${dirs})
    list(APPEND flags -I${dir})
  endforeach()
  execute_process(COMMAND ${CXX} ${flags} ${source} RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${errors}" PARENT_SCOPE)
endfunction()

preprocess("${BELOW}" status errors)
if(status EQUAL 0)
  message(FATAL_ERROR "\"${header}\" was found with the include directories of a library that may not use ${FOLDER}: ${BELOW}")
endif()
if(NOT errors MATCHES "${header}")
  message(FATAL_ERROR "preprocessing failed, but not for want of \"${header}\":\n${errors}")
endif()
if(DEFINED SEEN)
  set(hidden ${source})
  set(source ${WORK}/includes-${name}-seen.cpp)
  file(WRITE ${source} "#include \"${SEEN}\"\n")
  preprocess("${BELOW}" status errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "\"${SEEN}\" was not found with the include directories of a library whose entry names it:\n${errors}")
  endif()
  set(source ${hidden})
endif()
preprocess("${ABOVE}" status errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "\"${header}\" was not found with the include directories of a library that may use ${FOLDER}:\n${errors}")
endif()
message(STATUS "\"${header}\": hidden below, seen above")
