# Helpers that keep each folder's CMakeLists.txt to a few lines.

# The fuzz build instruments every library, not only the harnesses: the
# fuzzer's coverage guides it into the code under test, and AddressSanitizer
# and UndefinedBehaviorSanitizer turn what it finds there into failures.
if(MV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Clang checks the lock contracts of platform/thread_annotations.h; a broken
# one fails the build.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wthread-safety -Werror=thread-safety)
endif()

# mv_library(<target> [DEPS <targets>...] [QT])
# A static library of every .cpp in the current folder (not its subfolders).
# The repository root is the include root: #include "common/channel_id.h".
function(mv_library target)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
  else()
    add_library(${target} INTERFACE ${headers})
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
  if(ARG_QT)
    target_link_libraries(${target} PUBLIC Qt6::Widgets)
  endif()
endfunction()

# mv_tests(<name> [DEPS <targets>...] [LABEL <label>] [QT])
# One test program of every .cpp in the current folder except the fuzz targets
# (*_fuzz.cpp, see mv_fuzzer), each GoogleTest case registered with ctest.
# Window tests run on the offscreen platform.
function(mv_tests name)
  cmake_parse_arguments(ARG "QT" "LABEL" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_fuzz\\.cpp$")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::Widgets Qt6::Test)
  endif()
  # Test code needs little optimisation and only line tables: it compiles in about half the time.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  mv_label_target(${ARG_LABEL} ${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# mv_test_programs(<test target> <program targets>...)
# For process tests that start the suite's programs: each program is built
# before the tests and its path given to them as MV_<PROGRAM>_PATH (valdock-client
# as MV_VALDOCK_CLIENT_PATH), and the support code that drives valdock-client
# processes (tests/server/e2e/client_process.cpp) is compiled in.
function(mv_test_programs target)
  if(NOT TARGET ${target})
    return()
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/server/e2e/client_process.cpp)
  foreach(program IN LISTS ARGN)
    string(TOUPPER "${program}" name)
    string(REPLACE "-" "_" name "${name}")
    target_compile_definitions(${target} PRIVATE MV_${name}_PATH="$<TARGET_FILE:${program}>")
    add_dependencies(${target} ${program})
  endforeach()
endfunction()

# mv_fuzzer(<name> SOURCE <file> DEPS <targets>...)
# <file> defines LLVMFuzzerTestOneInput. With MV_FUZZ and clang it becomes a
# libFuzzer program in <build>/fuzzers, linked to libraries built with the
# fuzzer's coverage and the sanitizers (see the top of this file); otherwise it is linked to a small driver that feeds it
# seeded random inputs and is run by ctest, so every build exercises it.
function(mv_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;LABEL" "DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL fuzz)
  endif()
  if(MV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${ARG_SOURCE})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
    mv_label_target(fuzzers ${name})
  else()
    add_executable(${name} ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/tests/fuzz_driver.cpp)
    add_test(NAME ${name} COMMAND ${name} 20000)
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300)
    mv_label_target(${ARG_LABEL} ${name})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# mv_label_target(<label> <target>)
# Makes <target> part of the build target `label_<label>`, so a build folder
# that runs only some labels (the sanitizer and fuzzer builds) compiles only
# what those labels test: `cmake --build <dir> --target label_server`.
function(mv_label_target label target)
  if(NOT TARGET label_${label})
    add_custom_target(label_${label})
  endif()
  add_dependencies(label_${label} ${target})
endfunction()

# mv_label_libraries(<dir>)
# Makes every static library defined in <dir> and its subfolders part of
# `label_libraries`: it compiles the product's code and nothing else, so the
# clang build checks the lock contracts without building tests or programs.
function(mv_label_libraries dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      mv_label_target(libraries ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    mv_label_libraries(${subdir})
  endforeach()
endfunction()
