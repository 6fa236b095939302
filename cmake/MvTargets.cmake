# Helpers that keep each folder's CMakeLists.txt to a few lines.

# The sanitizer and fuzz builds exist to run tests and fuzzers under
# instrumentation: -O1 with line tables is what the sanitizers are made for
# (readable reports, little slowdown) and compiles in about half the time of
# -O2 -g. The ordinary build keeps the product's -O2 -g.
if(MV_SANITIZE OR MV_FUZZ)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()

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
  mv_test_compile_options(${name})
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
  # The support code is compiled once and linked into every process test.
  if(NOT TARGET mv_client_process)
    add_library(mv_client_process STATIC ${PROJECT_SOURCE_DIR}/tests/server/e2e/client_process.cpp)
    target_include_directories(mv_client_process PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(mv_client_process PUBLIC mv_valdock_client mv_platform GTest::gtest)
    mv_test_compile_options(mv_client_process)
  endif()
  target_link_libraries(${target} PRIVATE mv_client_process)
  foreach(program IN LISTS ARGN)
    string(TOUPPER "${program}" name)
    string(REPLACE "-" "_" name "${name}")
    target_compile_definitions(${target} PRIVATE MV_${name}_PATH="$<TARGET_FILE:${program}>")
    add_dependencies(${target} ${program})
  endforeach()
endfunction()

# mv_fuzzer(<name> SOURCE <file> [ITERATIONS <n>] DEPS <targets>...)
# <file> defines LLVMFuzzerTestOneInput. It is linked to a small driver that
# feeds it <n> (20000 unless given) seeded random inputs and is run by ctest,
# so every build exercises it. With MV_FUZZ and clang it also becomes a libFuzzer program in
# <build>/fuzzers, linked to libraries built with the fuzzer's coverage and the
# sanitizers (see the top of this file); both programs share one compiled
# <file>.
function(mv_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;LABEL;ITERATIONS" "DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL fuzz)
  endif()
  if(NOT ARG_ITERATIONS)
    set(ARG_ITERATIONS 20000)
  endif()
  if(NOT TARGET mv_fuzz_driver)
    add_library(mv_fuzz_driver OBJECT ${PROJECT_SOURCE_DIR}/tests/fuzz_driver.cpp)
  endif()
  set(driver ${name})
  if(MV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_library(${name}_input OBJECT ${ARG_SOURCE})
    target_include_directories(${name}_input PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name}_input PUBLIC ${ARG_DEPS})
    add_executable(${name})
    target_link_libraries(${name} PRIVATE ${name}_input)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
    mv_label_target(fuzzers ${name})
    set(driver ${name}_driver)
    add_executable(${driver})
    target_link_libraries(${driver} PRIVATE ${name}_input)
  else()
    add_executable(${driver} ${ARG_SOURCE})
    target_include_directories(${driver} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${driver} PRIVATE ${ARG_DEPS})
  endif()
  target_link_libraries(${driver} PRIVATE mv_fuzz_driver)
  add_test(NAME ${name} COMMAND ${driver} ${ARG_ITERATIONS})
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300)
  mv_label_target(${ARG_LABEL} ${driver})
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

# mv_test_compile_options(<target>)
# Test code needs little optimisation and only line tables: it compiles in
# about half the time.
function(mv_test_compile_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
endfunction()

# ---- Build speed ----------------------------------------------------------
# Every target of a source folder and of its tests' twin gets, after the
# folder is added (mv_speed_up_targets from the top CMakeLists.txt), so that
# folders written with the helpers above or with plain add_library/
# add_executable inherit it: a precompiled header of the standard library
# (libraries), of GoogleTest (test programs) and of Qt Widgets (targets that
# use Qt), each compiled once and reused by every target of its kind; and the
# Qt code generators only where Qt is used.
option(MV_PCH "Precompiled headers for the standard library, GoogleTest and Qt" ON)
if(MV_PCH)
  add_compile_options(-Winvalid-pch)  # a header the compiler refuses is no silent slowdown
endif()

# Test programs compile their files in batches of eight (one translation
# unit each) with MV_UNITY_TESTS, which the CI's whole-suite build turns on:
# the headers and GoogleTest's templates are then compiled once per batch,
# not once per file. Off by default, so that editing one test recompiles one
# file. The test programs listed here define file-local helpers of the same
# name in several files and compile file by file.
option(MV_UNITY_TESTS "Compile each test program's files in batches" OFF)
set(MV_UNITY_SEPARATE display_controls_tests formula_tests platform_rpc_tests
    server_archive_tests server_core_tests server_e2e_tests server_tests views_display_tests)

set(MV_PCH_STD <algorithm> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory>
               <mutex> <optional> <set> <span> <string> <string_view> <thread> <unordered_map>
               <utility> <vector>)
set(MV_PCH_TEST ${MV_PCH_STD} <gtest/gtest.h> <gmock/gmock.h>)
set(MV_PCH_QT <QtWidgets>)

# The ccache of scripts/lib.sh caches compilations that use a precompiled
# header only when told the header's time stamps may differ.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$" AND MV_PCH)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fpch-preprocess)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-Xclang -fno-pch-timestamp)
  endif()
endif()

# mv_pch_host(<kind>): the target whose precompiled header every target of
# <kind> (lib, test, qt_lib, qt_test) reuses, made on first use. It is
# compiled with the same options as its users, which a header needs to be
# accepted.
function(mv_pch_host kind out)
  set(host mv_pch_${kind})
  if(NOT TARGET ${host})
    set(source ${PROJECT_BINARY_DIR}/mv_pch/${kind}.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "// The precompiled header's host.\n")
    add_library(${host} STATIC EXCLUDE_FROM_ALL ${source})
    set_target_properties(${host} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${host} PRIVATE Threads::Threads)
    if(kind MATCHES "test")
      target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock)
      mv_test_compile_options(${host})
    endif()
    if(kind MATCHES "qt")
      target_link_libraries(${host} PRIVATE Qt6::Widgets)
    endif()
    # Not QtTest: it reads a definition that differs from target to target
    # (QT_TESTCASE_BUILDDIR), which would make every user refuse the header.
    if(kind STREQUAL "qt_test")
      target_precompile_headers(${host} PRIVATE ${MV_PCH_TEST} ${MV_PCH_QT})
    elseif(kind STREQUAL "test")
      target_precompile_headers(${host} PRIVATE ${MV_PCH_TEST})
    elseif(kind STREQUAL "qt_lib")
      target_precompile_headers(${host} PRIVATE ${MV_PCH_STD} ${MV_PCH_QT})
    else()
      target_precompile_headers(${host} PRIVATE ${MV_PCH_STD})
    endif()
  endif()
  set(${out} ${host} PARENT_SCOPE)
endfunction()

# mv_uses_target(<target> <wanted> <out>): whether <target> links <wanted>,
# directly or through the libraries it links.
function(mv_uses_target target wanted out)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue AND NOT found)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    set(links "")
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      if(link STREQUAL wanted)
        set(found TRUE)
      elseif(TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# mv_speed_up_targets(<dir>)
# Gives every library and program defined in <dir> and its subfolders the
# precompiled header of its kind, and turns the Qt code generators off for
# those that do not use Qt (see above).
function(mv_speed_up_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR target MATCHES "^mv_pch_")
      continue()
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(imported)
      continue()
    endif()
    set(kind lib)
    mv_uses_target(${target} GTest::gtest test)
    if(test)
      set(kind test)
    endif()
    set(qt FALSE)
    if(MV_GUI)
      mv_uses_target(${target} Qt6::Widgets qt)
    endif()
    if(qt)
      set(kind qt_${kind})
    else()
      set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
    if(MV_UNITY_TESTS AND type STREQUAL "EXECUTABLE" AND kind MATCHES "test$"
       AND NOT target IN_LIST MV_UNITY_SEPARATE)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
    endif()
    get_target_property(pch ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT MV_PCH OR pch OR reused OR NOT type STREQUAL "STATIC_LIBRARY" AND kind STREQUAL "lib")
      continue()  # a program's or object library's one or two files gain nothing
    endif()
    # GCC 12 loses the silence of system headers through a precompiled
    # header and then warns falsely about std::string at -O2
    # (-Warray-bounds, -Wstringop-overflow): the ordinary build's libraries
    # go without one; its test programs, at -O1, keep theirs.
    if(kind MATCHES "lib$" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
       AND NOT (MV_SANITIZE OR MV_FUZZ))
      continue()
    endif()
    mv_pch_host(${kind} host)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${host})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    mv_speed_up_targets(${subdir})
  endforeach()
endfunction()
