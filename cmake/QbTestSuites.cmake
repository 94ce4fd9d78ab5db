# Run by CTest before the tests (the test program may be newer than the list): one CTest entry
# per test suite of a test program. The suite's tests run one after the other in one process, as
# the test program runs them; a process per test cost more in start-up than most tests take.
# Each entry writes its results as XML, from which scripts/test.sh counts the tests that ran.
#
# qb_write_suite_tests(EXECUTABLE <program> PREFIX <folder> CTEST_FILE <file> XML_DIR <dir>
#                      ENVIRONMENT <k=v;...> SERIAL <Suite.* ...> ALONE <Suite.* ...>
#                      TIMEOUT <seconds a test>)
# ALONE: suites whose tests each need a process of their own (an entry per test).
function(qb_write_suite_tests)
  cmake_parse_arguments(ARG "" "EXECUTABLE;PREFIX;CTEST_FILE;XML_DIR;TIMEOUT" "ENVIRONMENT;SERIAL;ALONE" ${ARGN})
  # The test programs start offscreen unless told otherwise.
  execute_process(COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARG_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
      list(FIND ARG_ALONE "${suite}.*" alone)
      if(alone EQUAL -1)
        list(APPEND suites "${suite}")
        set(count_${suite} 0)
      endif()
    elseif(line MATCHES "^  ([^ ]+)" AND suite)
      if(alone EQUAL -1)
        math(EXPR count_${suite} "${count_${suite}} + 1")
      else()
        list(APPEND suites "${suite}.${CMAKE_MATCH_1}")
        set(count_${suite}.${CMAKE_MATCH_1} 1)
      endif()
    endif()
  endforeach()
  string(REPLACE "/" "_" xml_prefix "${ARG_PREFIX}")
  set(content "")
  foreach(suite IN LISTS suites)
    set(name "${ARG_PREFIX}/${suite}")
    string(REPLACE "/" "_" xml_suite "${suite}")
    set(filter "${suite}.*")
    if(suite MATCHES "\\.")
      set(filter "${suite}")  # one test of a suite that runs alone
    endif()
    # A hung test is caught after its own share; a long suite gets the sum of its tests' shares.
    math(EXPR timeout "${ARG_TIMEOUT} + 60 * (${count_${suite}} - 1)")
    set(properties "ENVIRONMENT [==[${ARG_ENVIRONMENT}]==] TIMEOUT ${timeout}")
    string(REGEX REPLACE "\\..*" "" suite_name "${suite}")
    list(FIND ARG_SERIAL "${suite_name}.*" serial)
    if(serial GREATER -1)
      string(APPEND properties " RUN_SERIAL TRUE")
    endif()
    string(APPEND content
      "add_test([==[${name}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==] "
      "[==[--gtest_output=xml:${ARG_XML_DIR}/${xml_prefix}_${xml_suite}.xml]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
  endforeach()
  file(WRITE "${ARG_CTEST_FILE}" "${content}")
endfunction()
