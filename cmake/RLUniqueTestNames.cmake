# Fails when two CTest tests share a name. CTest keeps both, but a property
# set on a name lands on every test of that name: a suite named like another
# program's suite gets that program's fixtures and environment too. The names
# are read as CTest lists them (ctest -N, which makes the programs' suite lists
# as a run does), so a suite of any program, a tour or a fixture counts. The
# listing must hold this check itself: one that fails or lists nothing fails.
#
#   cmake -DRL_CTEST=<ctest> -DRL_DIR=<build folder> -DRL_SELF=<this test's name>
#         -DRL_WORK=<a folder of its own> -P RLUniqueTestNames.cmake
#
# CTest is run in RL_WORK over RL_DIR's tests, so that it writes its log there
# and not over the log of the run this check is part of.
cmake_minimum_required(VERSION 3.20)
foreach(var RL_CTEST RL_DIR RL_SELF RL_WORK)
  if(NOT ${var})
    message(FATAL_ERROR "RLUniqueTestNames: ${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${RL_WORK}")
file(MAKE_DIRECTORY "${RL_WORK}")
file(WRITE "${RL_WORK}/CTestTestfile.cmake" "subdirs([==[${RL_DIR}]==])\n")
execute_process(COMMAND "${RL_CTEST}" -N WORKING_DIRECTORY "${RL_WORK}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR errors MATCHES "CMake Error")
  message(FATAL_ERROR "ctest -N in ${RL_DIR} failed (${status}):\n${errors}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *Test +#[0-9]+: (.+)$")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT RL_SELF IN_LIST names)
  message(FATAL_ERROR "ctest -N in ${RL_DIR} does not list ${RL_SELF} itself; it said:\n${listing}\n${errors}")
endif()
list(SORT names)
set(previous "")
set(twins "")
foreach(name IN LISTS names)
  if(name STREQUAL previous AND NOT name IN_LIST twins)
    list(APPEND twins "${name}")
  endif()
  set(previous "${name}")
endforeach()
if(twins)
  list(JOIN twins "\n  " shown)
  message(FATAL_ERROR "CTest test names named twice (give each suite a name of its own program's subject; "
                      "ctest -N -V -R '^NAME$' shows whose):\n  ${shown}")
endif()
