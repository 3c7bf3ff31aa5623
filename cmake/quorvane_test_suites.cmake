# Run by ctest before the tests (see quorvane_test): lists a test program's
# tests and writes one ctest test per suite into <ctest_file>, named
# <program>/<suite>: two programs may have suites of one name. The suites in
# <split> run one test per process instead (<program>/<suite>.<test>): their
# tests are long enough that one process for all of them would end the run last.
# ctest reads this with the oldest policies; the function keeps today's.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
function(quorvane_write_suite_tests exe workdir label timeout ctest_file split)
  execute_process(COMMAND "${exe}" --gtest_list_tests
    WORKING_DIRECTORY "${workdir}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${exe} failed (${rc}):\n${errors}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  get_filename_component(program "${exe}" NAME)
  set(content "")
  set(suites "")
  set(suite "")
  set(count 0)
  set(tests "")
  set(properties "WORKING_DIRECTORY [==[${workdir}]==] LABELS ${label}")
  # The last line is empty, which ends the last suite.
  foreach(line IN LISTS lines ITEMS "")
    if(line MATCHES "^  ([^ ]+)")
      math(EXPR count "${count} + 1")
      list(APPEND tests "${CMAKE_MATCH_1}")
      continue()
    endif()
    if(suite IN_LIST split AND count GREATER 0)
      foreach(test IN LISTS tests)
        string(APPEND content
          "add_test([==[${program}/${suite}.${test}]==] [==[${exe}]==] [==[--gtest_filter=${suite}.${test}]==])\n"
          "set_tests_properties([==[${program}/${suite}.${test}]==] PROPERTIES ${properties}"
          " TIMEOUT ${timeout} ENVIRONMENT OPENBLAS_NUM_THREADS=1)\n")
      endforeach()
    elseif(NOT suite STREQUAL "" AND count GREATER 0 AND NOT suite IN_LIST suites)
      list(APPEND suites "${suite}")
      # A suite's tests run one after another: a test's limit, and 30 s more
      # for each further test.
      math(EXPR limit "${timeout} + 30 * (${count} - 1)")
      if(limit GREATER 1800)
        set(limit 1800)
      endif()
      string(APPEND content
        "add_test([==[${program}/${suite}]==] [==[${exe}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${program}/${suite}]==] PROPERTIES ${properties}"
        " TIMEOUT ${limit} ENVIRONMENT OPENBLAS_NUM_THREADS=1)\n")
    endif()
    set(suite "")
    set(count 0)
    set(tests "")
    # "Suite." or "Prefix/Suite/0.  # TypeParam = ..."
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${ctest_file}" "${content}")
endfunction()
cmake_policy(POP)
