# Shared helpers for every library's CMakeLists.txt.

set(QUORVANE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Tests marked ASAN also run in the AddressSanitizer build; this target builds just them.
add_custom_target(asan_tests)

# quorvane_test(<name> SOURCES ... LIBS ... [ASAN [OPTIMIZED]] [LABELS label] [TIMEOUT seconds]
#               [SPLIT suite ...])
# OPTIMIZED: the test sources do heavy work themselves (header templates of the
# code under test) and keep -O1 in the sanitizer build.
# SPLIT: suites whose tests run as a process each (long tests that would
# otherwise run one after another at the end of a parallel run).
function(quorvane_test name)
  cmake_parse_arguments(T "ASAN;OPTIMIZED" "TIMEOUT" "SOURCES;LIBS;LABELS;SPLIT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # A test's own code runs once: optimising it harder costs more compile time
  # than it saves (the code under test keeps its libraries' flags). -Og
  # compiles the test sources a fifth to a third faster than -O1; at -Og GCC 12
  # warns of a maybe-uninitialized member inside the standard library's
  # std::stop_source, a known false positive of that level.
  if(NOT QUORVANE_ASAN AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo,Release>:-Og;-Wno-maybe-uninitialized>")
  elseif(QUORVANE_ASAN AND NOT T_OPTIMIZED)
    # The instrumented libraries keep -O1; instrumented test sources compile
    # two to three times faster unoptimised.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # One label per test program.
  set(label unit)
  if(T_LABELS)
    list(GET T_LABELS 0 label)
  endif()
  if(T_ASAN)
    set(label asan)
    add_dependencies(asan_tests ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # One ctest test per suite, listed when ctest starts (after the program is
  # built). A process per test spent most of the test time starting processes:
  # the Qt, media and BLAS libraries load in about 0.2 CPU-seconds, against a
  # few milliseconds for most tests. OpenBLAS runs with one thread: it starts a
  # thread per CPU when it loads, for products the interpreter never hands to it.
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(EXISTS [==[$<TARGET_FILE:${name}>]==])
  if(NOT EXISTS [==[${base}_suites.cmake]==] OR
     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${name}>]==] OR
     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN \${CMAKE_CURRENT_LIST_FILE} OR
     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN [==[${QUORVANE_CMAKE_DIR}/quorvane_test_suites.cmake]==])
    include([==[${QUORVANE_CMAKE_DIR}/quorvane_test_suites.cmake]==])
    quorvane_write_suite_tests([==[$<TARGET_FILE:${name}>]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      ${label} ${T_TIMEOUT} [==[${base}_suites.cmake]==] [==[${T_SPLIT}]==])
  endif()
  include([==[${base}_suites.cmake]==])
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# quorvane_test_paths(<target> <macro> <path> [<macro> <path> ...]): defines each
# macro as its path relative to the folder of the target's program, which
# test_support::besideProgram() makes whole at run time. A compiled-in absolute
# path would differ in every clone, so no clone could reuse another's objects.
function(quorvane_test_paths target)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(folder ${target} BINARY_DIR)
  endif()
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name path)
    file(RELATIVE_PATH relative ${folder} ${path})
    if(relative STREQUAL "")
      set(relative .)
    endif()
    target_compile_definitions(${target} PRIVATE ${name}="${relative}")
  endwhile()
endfunction()

# quorvane_benchmark(<name> SOURCES ... LIBS ...): built, never run by ctest.
function(quorvane_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QUORVANE_BENCHMARKS OR QUORVANE_ASAN_SUBSET)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# Adds every immediate sub-folder of the current folder that has a CMakeLists.txt.
function(quorvane_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND NOT child STREQUAL "tests"
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# quorvane_fuzzer(<name> SOURCES ... LIBS ... [SECONDS n] [MAX_LEN bytes] [CORPUS seed-folder])
# libFuzzer targets exist only in the clang AddressSanitizer build, where a short
# run of each is part of the test suite.
function(quorvane_fuzzer name)
  cmake_parse_arguments(F "" "SECONDS;CORPUS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT QUORVANE_ASAN OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 15)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  # Coverage counters in the libraries the fuzzer drives: without them libFuzzer sees only the
  # fuzzer's own code and mutates blindly.
  foreach(lib IN LISTS F_LIBS)
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(aliased ${lib} ALIASED_TARGET)
      if(NOT imported AND NOT aliased)
        target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
      endif()
    endif()
  endforeach()
  add_dependencies(asan_tests ${name})
  # libFuzzer writes the inputs it finds into the first corpus folder it is given
  # and only reads the others: a folder of the build tree, emptied before every
  # run, comes first and the seeds in the sources after it. So fuzzing never
  # writes into the sources, and no run starts from what an earlier run (or an
  # older tree's seeds) left behind, whose slow inputs would stretch every run.
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
  set(corpus_args ${found})
  if(F_CORPUS)
    list(APPEND corpus_args ${F_CORPUS})
  endif()
  # Readers of nested formats need inputs long enough to nest past their depth limit,
  # which libFuzzer otherwise keeps to the longest seed (4 KiB without seeds).
  if(F_MAX_LEN)
    list(PREPEND corpus_args -max_len=${F_MAX_LEN})
  endif()
  add_test(NAME fuzz.${name}
    COMMAND sh -c "rm -rf \"$0\" && mkdir -p \"$0\" && exec \"$@\""
      ${found} $<TARGET_FILE:${name}> -max_total_time=${F_SECONDS} -rss_limit_mb=2048 -print_final_stats=0 ${corpus_args})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS "asan;fuzz" TIMEOUT 300)
endfunction()

# Turns on unity builds (batches of eight sources) for every library and program
# defined in or below one of the given folders (relative to the source root).
function(quorvane_use_unity_builds folders)
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${children})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    foreach(folder IN LISTS folders)
      if(rel STREQUAL folder OR rel MATCHES "^${folder}/")
        foreach(target IN LISTS targets)
          get_target_property(type ${target} TYPE)
          if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
          endif()
        endforeach()
        break()
      endif()
    endforeach()
  endwhile()
endfunction()
