# Run by CTest before the tests (the test program may be newer than the list): the CTest entries of
# a test program. Neighbouring test suites share an entry up to QB_TESTS_AN_ENTRY tests, and their
# tests run one after the other in one process, as the test program runs them: under the sanitizers
# a process costs more to start and end than most tests take. An entry is named after its suites
# ("chart/series/SeriesMarks,SeriesSort"), so `ctest -R SeriesSort` finds it. Each entry writes its
# results as XML, named after its first suite, from which scripts/test.sh counts the tests that ran.
#
# qb_write_suite_tests(EXECUTABLE <program> PREFIX <folder> CTEST_FILE <file> XML_DIR <dir>
#                      ENVIRONMENT <k=v;...> SERIAL <Suite.* ...> ALONE <Suite.* ...>
#                      OWN <Suite.* ...> TIMEOUT <seconds a test>)
# SERIAL: suites that run with no other test beside them, in an entry of their own.
# ALONE: suites whose tests each need a process of their own (an entry per test).
# OWN: suites that need a process of their own, shared with no other suite.
# SHARDS: "Suite.*=N": an OWN suite that walks many forms runs as N entries side by side, entry i
# told QB_WALK_SHARD=i/N and walking only its share (each entry counts its tests).
# LAUNCHER: a program each entry's command is given to (scripts/one_processor.sh).
set(QB_TESTS_AN_ENTRY 32)

function(qb_write_suite_tests)
  cmake_parse_arguments(ARG "" "EXECUTABLE;PREFIX;CTEST_FILE;XML_DIR;TIMEOUT;LAUNCHER" "ENVIRONMENT;SERIAL;ALONE;OWN;SHARDS" ${ARGN})
  set(command "[==[${ARG_EXECUTABLE}]==]")
  if(ARG_LAUNCHER)
    set(command "[==[${ARG_LAUNCHER}]==] ${command}")
  endif()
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
  # Entries: lists of suites joined by "," (a test of a suite that runs alone stands by itself).
  set(entries "")
  set(group "")
  set(group_count 0)
  foreach(suite IN LISTS suites)
    string(REGEX REPLACE "\\..*" "" suite_name "${suite}")
    list(FIND ARG_SERIAL "${suite_name}.*" serial)
    list(FIND ARG_OWN "${suite_name}.*" own_process)
    set(serial_${suite} FALSE)
    if(serial GREATER -1)
      set(serial_${suite} TRUE)
    endif()
    set(own FALSE)
    if(suite MATCHES "\\." OR serial_${suite} OR own_process GREATER -1)
      set(own TRUE)
    endif()
    set(walk_${suite} FALSE)
    if(own_process GREATER -1)
      set(walk_${suite} TRUE)
    endif()
    math(EXPR joined "${group_count} + ${count_${suite}}")
    if(group AND (own OR joined GREATER QB_TESTS_AN_ENTRY))
      list(APPEND entries "${group}")
      set(group "")
      set(group_count 0)
    endif()
    if(own)
      list(APPEND entries "${suite}")
    elseif(group)
      string(APPEND group ",${suite}")
      math(EXPR group_count "${group_count} + ${count_${suite}}")
    else()
      set(group "${suite}")
      set(group_count ${count_${suite}})
    endif()
  endforeach()
  if(group)
    list(APPEND entries "${group}")
  endif()
  set(content "")
  foreach(entry IN LISTS entries)
    set(name "${ARG_PREFIX}/${entry}")
    string(REPLACE "," ";" entry_suites "${entry}")
    list(GET entry_suites 0 first)
    string(REPLACE "/" "_" xml_suite "${first}")
    set(filter "")
    set(count 0)
    foreach(suite IN LISTS entry_suites)
      if(suite MATCHES "\\.")
        list(APPEND filter "${suite}")  # one test of a suite that runs alone
      else()
        list(APPEND filter "${suite}.*")
      endif()
      math(EXPR count "${count} + ${count_${suite}}")
    endforeach()
    string(REPLACE ";" ":" filter "${filter}")
    # A hung test is caught after its own share; a long entry gets the sum of its tests' shares.
    math(EXPR timeout "${ARG_TIMEOUT} + 60 * (${count} - 1)")
    # A suite given an entry of its own walks every form or class: minutes on two cores, more
    # while other entries run beside it.
    if(walk_${first})
      math(EXPR timeout "${ARG_TIMEOUT} * 3")
    endif()
    set(shards 0)
    foreach(sharded IN LISTS ARG_SHARDS)
      if(sharded MATCHES "^${first}\\.\\*=([0-9]+)$")
        set(shards ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(shards GREATER 1)
      foreach(shard RANGE 1 ${shards})
        set(properties "ENVIRONMENT [==[${ARG_ENVIRONMENT};QB_WALK_SHARD=${shard}/${shards}]==] TIMEOUT ${timeout}")
        string(APPEND content
          "add_test([==[${name}/${shard}of${shards}]==] ${command} [==[--gtest_filter=${filter}]==] "
          "[==[--gtest_output=xml:${ARG_XML_DIR}/${xml_prefix}_${xml_suite}_${shard}of${shards}.xml]==])\n"
          "set_tests_properties([==[${name}/${shard}of${shards}]==] PROPERTIES ${properties})\n")
      endforeach()
      continue()
    endif()
    set(properties "ENVIRONMENT [==[${ARG_ENVIRONMENT}]==] TIMEOUT ${timeout}")
    if(serial_${first})  # a serial suite has an entry of its own
      string(APPEND properties " RUN_SERIAL TRUE")
    endif()
    string(APPEND content
      "add_test([==[${name}]==] ${command} [==[--gtest_filter=${filter}]==] "
      "[==[--gtest_output=xml:${ARG_XML_DIR}/${xml_prefix}_${xml_suite}.xml]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
  endforeach()
  file(WRITE "${ARG_CTEST_FILE}" "${content}")
endfunction()
