# Shared helpers: one static library per folder, sources found by glob so a
# new file needs no build edit.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(RL_PCH_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory>
  <mutex> <optional> <string> <string_view> <unordered_map> <vector>
  <nlohmann/json.hpp>)

# rl_batch(<target> <size>): the target's files compiled in batches of at
# most <size>, spread evenly over their folder's batches. A batch never
# crosses a folder, so a file added or removed moves only its own folder's
# batches (the others stay compiled and cached), and no batch is a remnant
# of one or two files. A file with options of its own (marked
# SKIP_UNITY_BUILD_INCLUSION, or with its own flags or definitions) compiles
# alone; mark it before the call so that it is not counted. Names at file
# scope must be unique within the target.
function(rl_batch target size)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${RL_UNITY} UNITY_BUILD_MODE GROUP)
  # Batched files count as included ones, so a lambda capturing a type of an
  # unnamed namespace warns.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  get_target_property(srcs ${target} SOURCES)
  set(folders "")
  foreach(src IN LISTS srcs)
    set(alone OFF)
    foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${src} ${property})
      if(value)
        set(alone ON)
      endif()
    endforeach()
    if(alone)
      continue()
    endif()
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
    string(MAKE_C_IDENTIFIER "${dir}" key)
    list(APPEND folders ${key})
    list(APPEND files_${key} ${src})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(key IN LISTS folders)
    list(LENGTH files_${key} count)
    math(EXPR batches "(${count} + ${size} - 1) / ${size}")
    set(index 0)
    foreach(src IN LISTS files_${key})
      math(EXPR batch "${index} * ${batches} / ${count}")
      set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${key}_${batch}")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
endfunction()

# rl_library(<target> <folder> [BATCH <size>] [DEPS ...] [PKG ...]): BATCH
# defaults to RL_UNITY_BATCH; a file to compile alone is marked
# SKIP_UNITY_BUILD_INCLUSION before the call.
function(rl_library target folder)
  cmake_parse_arguments(ARG "" "BATCH" "DEPS;PKG" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PKG})
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_PKG})
  # Most of a file's compile time is the headers it shares with its neighbours,
  # so files are compiled in small batches.
  if(NOT ARG_BATCH)
    set(ARG_BATCH ${RL_UNITY_BATCH})
  endif()
  rl_batch(${target} ${ARG_BATCH})
  if(RL_PCH)
    target_precompile_headers(${target} PRIVATE ${RL_PCH_HEADERS})
  endif()
endfunction()

# rl_test(<target> <folder> [DEPS ...] [ENV NAME=VALUE...] [FIXTURES ...]):
# one GoogleTest program per folder; its CTest tests get ENV and require the
# CTest fixtures FIXTURES (made once per run before the first of them).
# A listed folder that does not exist stops the configure (a typo, or tests
# moved away), unless it is in RL_TESTS_TO_COME; one without test files yet
# is reported and skipped.
function(rl_test target folder)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV;FIXTURES" ${ARGN})
  if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    if(folder IN_LIST RL_TESTS_TO_COME)
      message(STATUS "${target}: tests/${folder} comes with its first code")
      return()
    endif()
    message(FATAL_ERROR "${target}: tests/${folder} is listed but does not exist")
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    message(STATUS "${target}: tests/${folder} has no test files yet")
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE rl_test_support ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  # Test files share one heavy set of headers (GoogleTest, JSON, the app's), so
  # compiling them in batches costs a fraction of compiling each alone. Names at
  # file scope must therefore be unique within a test folder.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${RL_UNITY} UNITY_BUILD_BATCH_SIZE ${RL_UNITY_TEST_BATCH})
  # Batched files count as included ones, so fixtures in unnamed namespaces warn.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  if(RL_PCH)
    target_precompile_headers(${target} PRIVATE ${RL_PCH_HEADERS} <gtest/gtest.h>)
  endif()
  # Entry points ("DISABLED_<Suite>Entry": of child processes, see
  # tests/support/ChildProcess.h, or of a fixture's set-up) are run by their
  # parent test or fixture only, so CTest does not list them.
  set(env "RL_SOURCE_DIR=${PROJECT_SOURCE_DIR};RL_BUILD_DIR=${PROJECT_BINARY_DIR}" ${ARG_ENV})
  if(RL_CTEST_PER_TEST)
    set(fixtures "")
    if(ARG_FIXTURES)
      set(fixtures FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_FILTER "-DISABLED_*Entry.*"
      PROPERTIES ENVIRONMENT "${env}" ${fixtures})
    return()
  endif()
  # One CTest test per suite (cmake/RLSuiteTests.cmake says why).
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(RL_EXE [==[$<TARGET_FILE:${target}>]==])
set(RL_LIST [==[${list_file}]==])
set(RL_TARGET [==[${target}]==])
set(RL_ENV [==[${env}]==])
set(RL_SKIP [==[^DISABLED_]==])
set(RL_SHARDED [==[^RunnerEndToEnd$]==])
set(RL_SHARDS 4)
set(RL_FIXTURES [==[${ARG_FIXTURES}]==])
set(RL_COSTS [==[${RL_SUITE_COSTS}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/RLSuiteTests.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# rl_bench(<target> <source> [DEPS ...])
function(rl_bench target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
