# cmake -DSOURCE_DIR=<repository> -DDIRS=<folder;folder;...> -P CheckIncludeDirection.cmake
#
# Fails when a source folder includes a header of a folder listed after it
# in DIRS (the source folders lowest first, as MV_SOURCE_DIRS lists them).
# A header belongs to the longest listed folder its path starts with, so a
# library's subfolder that is a library of its own counts as that library.

function(owner_of path result)
  set(best "")
  foreach(dir IN LISTS DIRS)
    string(LENGTH "${dir}" dir_length)
    string(LENGTH "${best}" best_length)
    string(FIND "${path}" "${dir}/" at)
    if(at EQUAL 0 AND dir_length GREATER best_length)
      set(best "${dir}")
    endif()
  endforeach()
  set(${result} "${best}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(dir IN LISTS DIRS)
  list(FIND DIRS "${dir}" rank)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${dir}/*.h"
       "${SOURCE_DIR}/${dir}/*.cpp")
  foreach(file IN LISTS files)
    owner_of("${file}" file_owner)
    if(NOT file_owner STREQUAL dir)
      continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^#include \"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      owner_of("${header}" header_owner)
      if(header_owner STREQUAL "")
        continue()
      endif()
      list(FIND DIRS "${header_owner}" header_rank)
      if(header_rank GREATER rank)
        list(APPEND failures "${file} includes ${header} (${header_owner} is above ${dir})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Includes against the folder direction:\n${text}")
endif()
message(STATUS "Every source folder includes only folders below it")
