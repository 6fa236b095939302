# cmake -DSOURCE_DIR=<repository> -P CheckDeviceKindCases.cmake
#
# Fails when a source file of the main program outside app/document/ has a
# `case` on a device kind (kDeviceKind...): the views and the program ask a
# device's family (app/document/device_family.h) instead, so that a new
# family needs no switch anywhere else.

cmake_policy(SET CMP0007 NEW)

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/app/*.cpp")
set(failures "")
foreach(file IN LISTS files)
  if(file MATCHES "^app/document/")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "case[ \t]+kDeviceKind")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REPLACE ";" "" line "${line}")
    list(APPEND failures "${file}: ${line}")
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "A case on a device kind outside app/document/ (ask the family):\n${text}")
endif()
message(STATUS "No case on a device kind outside app/document/")
