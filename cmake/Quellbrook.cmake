# Helpers shared by every folder of the tree.
#
# A layout folder is one static library; its sources are the .cpp files of the folder
# (subfolders are separate libraries), so adding a module needs no CMake edit.

set(QB_ROOT ${CMAKE_SOURCE_DIR})
# Where each test program's suites write their results (scripts/test.sh counts the tests there).
set(QB_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)
# The environment every test runs in: no display, leaks reported (less those of the system's
# libraries), undefined behaviour with the stack that led to it.
set(QB_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1"
    "LSAN_OPTIONS=suppressions=${QB_ROOT}/tests/support/lsan.supp:print_suppressions=0")

# qb_add_library(<target> <folder relative to the root> [DEPS <targets...>] [PCH widgets])
# PCH widgets: the library's sources start from the Qt Widgets headers, precompiled once for
# every widget library. (Measured: it pays for widget code; for the chart model layers, whose
# files include little of Qt, loading a precompiled header costs more than it saves.)
function(qb_add_library target folder)
  cmake_parse_arguments(ARG "" "PCH" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${QB_ROOT}/${folder}/*.cpp ${QB_ROOT}/${folder}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${QB_ROOT})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_PCH)
    qb_shared_pch(${ARG_PCH})
    target_precompile_headers(${target} REUSE_FROM qb_${ARG_PCH}_pch)
  endif()
endfunction()

# The precompiled headers of one kind of library, made on first use.
function(qb_shared_pch kind)
  if(TARGET qb_${kind}_pch)
    return()
  endif()
  if(kind STREQUAL "widgets")
    set(qt Qt6::Widgets)
    set(headers <QDialog> <QLabel> <QLineEdit> <QPushButton> <QVBoxLayout> <QWidget> <QPainter>)
  else()
    message(FATAL_ERROR "qb_add_library: PCH is widgets, not ${kind}")
  endif()
  set(source ${CMAKE_BINARY_DIR}/qb_${kind}_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The shared precompiled headers are built with this file.\n")
  add_library(qb_${kind}_pch STATIC ${source})
  target_link_libraries(qb_${kind}_pch PUBLIC ${qt})
  target_precompile_headers(qb_${kind}_pch PRIVATE ${headers}
    <algorithm> <cmath> <functional> <map> <memory> <stdexcept> <string> <vector>)
endfunction()

# qb_check_unwind(<target>): an optimised link fails when two unwind entries share a start
# address (scripts/check_unwind.py); exceptions thrown there would end the program.
function(qb_check_unwind target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${QB_ROOT}/scripts/check_unwind.py $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# qb_add_tests(<folder relative to tests/> DEPS <targets...>)
# One test program per test folder: its support_*.cpp files are compiled once into a small
# library, its test_*.cpp files into the program. CTest lists one entry per test suite (its tests
# run in one process), so `ctest -R` names the suite and the failure output the test.
function(qb_add_tests folder)
  # SERIAL: suites ("Suite.*") that judge the real clock; they run with no other test beside.
  # ALONE: suites whose tests each need a process of their own.
  # OWN: suites that need a process of their own (they judge the state a fresh process starts in).
  # SHARDS: OWN suites ("Suite.*=N") that walk many forms, split into N entries.
  # ONE_PROCESSOR: each entry runs on a processor of its own (scripts/one_processor.sh).
  cmake_parse_arguments(ARG "ONE_PROCESSOR" "" "DEPS;SOURCES;EXCLUDE;SERIAL;ALONE;OWN;SHARDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${QB_ROOT}/tests/${folder}/test_*.cpp)
  if(NOT tests AND NOT ARG_SOURCES)
    return()  # a folder whose first tests are still to come
  endif()
  file(GLOB support CONFIGURE_DEPENDS ${QB_ROOT}/tests/${folder}/support_*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM support ${QB_ROOT}/tests/${excluded})
  endforeach()
  string(REPLACE "/" "_" prefix ${folder})
  set(target ${prefix}_tests)
  set(libs ${ARG_DEPS} qb_test_main GTest::gtest GTest::gmock)
  if(support)
    add_library(${prefix}_support STATIC ${support})
    target_link_libraries(${prefix}_support PUBLIC ${libs})
    qb_test_target_settings(${prefix}_support "${support}")
    list(PREPEND libs ${prefix}_support)
  endif()
  add_executable(${target} ${tests} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${libs})
  # Every test starts the program anew: a fixed-address program skips most of the start-up
  # relocations of a large sanitizer build.
  target_link_options(${target} PRIVATE -no-pie)
  qb_test_target_settings(${target} "${tests}")
  qb_check_unwind(${target})
  set(launcher "")
  if(ARG_ONE_PROCESSOR)
    set(launcher LAUNCHER ${QB_ROOT}/scripts/one_processor.sh)
  endif()
  qb_add_suite_tests(${target} ${folder} SERIAL ${ARG_SERIAL} ALONE ${ARG_ALONE} OWN ${ARG_OWN} SHARDS ${ARG_SHARDS}
    ${launcher})
endfunction()

# Shared settings of test code: the precompiled test headers, and moc only where a file
# declares a Q_OBJECT class.
function(qb_test_target_settings target sources)
  target_precompile_headers(${target} REUSE_FROM qb_test_pch)
  set(needs_moc OFF)
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${QB_ROOT}/tests/${source})
    endif()
    file(STRINGS ${source} lines REGEX "Q_OBJECT")
    if(lines)
      set(needs_moc ON)
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${needs_moc})
endfunction()

# qb_wrap_source(<out var> <source> <wrapper name> <before> <after>): a source that includes
# <source> inside a namespace of its own (<wrapper name>'s file name with "_local"), with the
# lines <before> and <after> around it, so that sources which each were a program of their own
# compile in batches of one target: their file-local names no longer meet. The wrapper includes
# the source's headers first, outside the namespace; the source's own includes of them are then
# empty.
function(qb_wrap_source out source wrapper_name before after)
  get_filename_component(source_path ${source} ABSOLUTE)
  get_filename_component(source_dir ${source_path} DIRECTORY)
  get_filename_component(local ${wrapper_name} NAME)
  file(STRINGS ${source_path} includes REGEX "^#include ")
  # Paths relative to the wrapper keep the compiler cache's hits in a checkout elsewhere.
  set(wrapper ${CMAKE_CURRENT_BINARY_DIR}/${wrapper_name}.cpp)
  get_filename_component(wrapper_dir ${wrapper} DIRECTORY)
  file(RELATIVE_PATH source_from_wrapper ${wrapper_dir} ${source_path})
  file(RELATIVE_PATH dir_from_wrapper ${wrapper_dir} ${source_dir})
  set(head "")
  foreach(line ${includes})
    if(line MATCHES "^#include \"([^\"]+)\"")
      if(EXISTS ${source_dir}/${CMAKE_MATCH_1})
        set(line "#include \"${dir_from_wrapper}/${CMAKE_MATCH_1}\"")
      endif()
    endif()
    string(APPEND head "${line}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${wrapper} CONTENT
"@head@@before@namespace ${local}_local {
#include \"${source_from_wrapper}\"
}
@after@" @ONLY)
  # A header added to the source is placed in the wrapper's head at the next configure.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source_path})
  set(${out} ${wrapper} PARENT_SCOPE)
endfunction()

# qb_add_fuzzer(<name> <source> DEPS <targets...>)
# With QB_FUZZ (clang) a libFuzzer program; in every other test build the source joins the
# seed replay program, which CTest runs over tests/data/fuzz/<name>/.
function(qb_add_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(QB_FUZZ)
    add_executable(${name} ${source} ${QB_ROOT}/tests/support/FuzzLeaks.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_include_directories(${name} PRIVATE ${QB_ROOT}/tests)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # scripts/fuzz.sh runs the targets from the top of the build folder.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    return()
  endif()
  # Each target's entry points get names of their own, so all of them fit in one program.
  qb_wrap_source(wrapper ${source} fuzz_replay/${name}
"#define LLVMFuzzerTestOneInput ${name}_TestOneInput
#define LLVMFuzzerInitialize ${name}_Initialize
" "#undef LLVMFuzzerTestOneInput
#undef LLVMFuzzerInitialize
")
  # Compiled on its own, as the fuzz build compiles it: in a unity batch another source's
  # includes would hide one the target lacks.
  set_source_files_properties(${wrapper} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  set_property(GLOBAL APPEND PROPERTY QB_FUZZERS ${name})
  set_property(GLOBAL APPEND PROPERTY QB_FUZZER_SOURCES ${wrapper})
  set_property(GLOBAL APPEND PROPERTY QB_FUZZER_DEPS ${ARG_DEPS})
endfunction()

# The seed replay program of every fuzz target, and one CTest entry per target.
function(qb_add_fuzz_replay)
  if(QB_FUZZ)
    return()
  endif()
  get_property(names GLOBAL PROPERTY QB_FUZZERS)
  get_property(sources GLOBAL PROPERTY QB_FUZZER_SOURCES)
  get_property(deps GLOBAL PROPERTY QB_FUZZER_DEPS)
  list(REMOVE_DUPLICATES deps)
  set(declarations "")
  set(rows "")
  foreach(name ${names})
    string(APPEND declarations
      "extern \"C\" int ${name}_TestOneInput(const uint8_t*, size_t);\n"
      "extern \"C\" int ${name}_Initialize(int*, char***) __attribute__((weak));\n")
    string(APPEND rows "    {\"${name}\", ${name}_TestOneInput, ${name}_Initialize},\n")
  endforeach()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/FuzzTargets.cpp)
  file(CONFIGURE OUTPUT ${table} CONTENT
"#include \"support/FuzzReplay.h\"
@declarations@
const std::vector<qbtest::FuzzTarget>& qbtest::FuzzTargets()
{
    static const std::vector<FuzzTarget> targets = {
@rows@    };
    return targets;
}
" @ONLY)
  add_executable(qb_fuzz_replay support/FuzzReplay.cpp support/FuzzLeaks.cpp ${table} ${sources})
  target_include_directories(qb_fuzz_replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(qb_fuzz_replay PRIVATE ${deps})
  target_link_options(qb_fuzz_replay PRIVATE -no-pie)
  qb_check_unwind(qb_fuzz_replay)
  foreach(name ${names})
    add_test(NAME fuzz/${name} COMMAND qb_fuzz_replay ${name} ${CMAKE_CURRENT_SOURCE_DIR}/data/fuzz/${name})
    set_tests_properties(fuzz/${name} PROPERTIES
      ENVIRONMENT "${QB_TEST_ENVIRONMENT}" TIMEOUT 300)
  endforeach()
endfunction()

# qb_add_suite_tests(<test program> <folder> [SERIAL|ALONE|OWN <Suite.* ...>]): CTest lists the program's
# suites when it runs (cmake/QbTestSuites.cmake), anew whenever the program or that script changed.
function(qb_add_suite_tests target folder)
  cmake_parse_arguments(ARG "" "LAUNCHER" "SERIAL;ALONE;OWN;SHARDS" ${ARGN})
  string(REPLACE "/" "_" base ${folder})
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${base}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${base}_suites_include.cmake)
  set(environment "${QB_TEST_ENVIRONMENT}")
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS \"$<TARGET_FILE:${target}>\")
  if(NOT EXISTS \"${tests_file}\" OR NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\"
     OR NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\"
     OR NOT \"${tests_file}\" IS_NEWER_THAN \"${QB_ROOT}/cmake/QbTestSuites.cmake\")
    include([==[${QB_ROOT}/cmake/QbTestSuites.cmake]==])
    qb_write_suite_tests(EXECUTABLE [==[$<TARGET_FILE:${target}>]==] PREFIX [==[${folder}]==]
      CTEST_FILE [==[${tests_file}]==] XML_DIR [==[${QB_TEST_RESULTS}]==] TIMEOUT 300
      ENVIRONMENT [==[${environment}]==] SERIAL [==[${ARG_SERIAL}]==] ALONE [==[${ARG_ALONE}]==]
      OWN [==[${ARG_OWN}]==] SHARDS [==[${ARG_SHARDS}]==] LAUNCHER [==[${ARG_LAUNCHER}]==])
  endif()
  include(\"${tests_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
