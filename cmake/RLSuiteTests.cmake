# Lists a GoogleTest program's suites to CTest, one CTest test per suite.
# Each test process pays the program's start (loading, fonts, the virtual
# display, the app's registries), which costs more than most tests do, so a
# suite's tests share one process; a failure still names its suite and the
# output names the test. Run at CTest time (like PRE_TEST discovery): the
# list is remade whenever the program (or this script) is newer than it.
#
# Inputs: RL_EXE, RL_LIST (the generated file), RL_TARGET, RL_ENV (a list of
# NAME=VALUE), RL_SKIP (a regex of suites not run, e.g. child entry points),
# RL_SHARDED (a regex of suites of long tests, split into RL_SHARDS processes
# by GoogleTest's sharding so that they spread over the cores while each
# process pays the suite's set-up once), RL_FIXTURES (CTest fixtures every
# suite requires), RL_COSTS (a list of SUITE=SECONDS: the long suites' wall
# time, so that they start first).
#
# CTest starts the costliest tests first. After a run it takes the costs from
# its own record (Testing/Temporary/CTestCostData.txt); on a fresh tree it has
# only the COST property, and tests of equal cost start in the order they are
# listed, so a long suite listed last would run alone at the end. Every suite
# costs 1 unless RL_COSTS names it; a shard costs its suite's cost divided by
# the number of shards.
if(NOT EXISTS "${RL_EXE}")
  add_test("${RL_TARGET}_NOT_BUILT" "${RL_TARGET}_NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${RL_LIST}" OR "${RL_EXE}" IS_NEWER_THAN "${RL_LIST}" OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${RL_LIST}"
   OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${RL_LIST}")
  execute_process(COMMAND "${RL_EXE}" --gtest_list_tests
                  OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(WARNING "${RL_TARGET} could not list its tests (${status}): ${errors}")
    add_test("${RL_TARGET}_NOT_LISTED" "${RL_EXE}" --gtest_list_tests)
    return()
  endif()
  string(REPLACE ";" "\\;" listed "${listed}")
  string(REPLACE "\n" ";" lines "${listed}")
  set(fixtures "")
  if(RL_FIXTURES)
    set(fixtures " FIXTURES_REQUIRED [==[${RL_FIXTURES}]==]")
  endif()
  set(out "")
  foreach(line IN LISTS lines)
    # Suite lines start in column 0 and end with '.', perhaps followed by a
    # "# TypeParam = ..." comment; test lines are indented.
    if(NOT line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    if(RL_SKIP AND suite MATCHES "${RL_SKIP}")
      continue()
    endif()
    set(cost 1)
    foreach(entry IN LISTS RL_COSTS)
      if(entry MATCHES "^([^=]+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
        set(cost ${CMAKE_MATCH_2})
      endif()
    endforeach()
    if(RL_SHARDED AND suite MATCHES "${RL_SHARDED}")
      math(EXPR last "${RL_SHARDS} - 1")
      math(EXPR cost "(${cost} + ${RL_SHARDS} - 1) / ${RL_SHARDS}")
      foreach(shard RANGE ${last})
        set(name "${suite}/${shard}")
        string(APPEND out "add_test([==[${name}]==] [==[${RL_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n")
        string(APPEND out "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT"
                          " [==[${RL_ENV};GTEST_TOTAL_SHARDS=${RL_SHARDS};GTEST_SHARD_INDEX=${shard}]==]"
                          " LABELS [==[${RL_TARGET}]==] COST ${cost}${fixtures})\n")
      endforeach()
      continue()
    endif()
    string(APPEND out "add_test([==[${suite}]==] [==[${RL_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    string(APPEND out "set_tests_properties([==[${suite}]==] PROPERTIES ENVIRONMENT [==[${RL_ENV}]==]"
                      " LABELS [==[${RL_TARGET}]==] COST ${cost}${fixtures})\n")
  endforeach()
  file(WRITE "${RL_LIST}.tmp" "${out}")
  file(RENAME "${RL_LIST}.tmp" "${RL_LIST}")
endif()
include("${RL_LIST}")
