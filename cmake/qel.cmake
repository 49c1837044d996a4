# Small helpers shared by the CMakeLists of the tree.

# What every test of the sanitizer build's run is given: this build's
# programs (QEL_TEST_BIN_DIR), also where the test's own code is the normal
# build's (qel_test_executable), and its sweeps at their smaller size
# (QEL_SANITIZER_RUN, qeltest::scaled).
set(QEL_SANITIZER_TEST_ENV "QEL_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QEL_SANITIZER_RUN=1")

# qel_test(NAME SOURCES... LIBS libs... [LABELS labels...] [PROGRAMS targets...]
#          [UNSANITIZED gtest-patterns] [SHARDS n])
# A GoogleTest executable registered with CTest, one CTest test per test
# case (in the sanitizer build, a few shards of cases: SHARDS, default 4;
# more for a long executable).  QEL_BIN_DIR points the end-to-end tests at
# the built programs, which PROGRAMS names so that they are built first.
#
# Labels: LABELS (default unit) and, on the tests the sanitizer run takes,
# sanitize.  That is every test but those matching UNSANITIZED (a
# ':'-separated list of gtest filter patterns); the normal run takes them all.
function(qel_test name)
  cmake_parse_arguments(T "" "UNSANITIZED;SHARDS" "SOURCES;LIBS;LABELS;PROGRAMS" ${ARGN})
  # An executable none of whose cases the sanitizer run takes is not built
  # there (the terminal tests: two executables less to compile and link).
  if(QEL_SANITIZE AND T_UNSANITIZED STREQUAL "*")
    return()
  endif()
  # In the sanitizer build an end-to-end executable of the normal build
  # (QEL_E2E_FROM, its folder) drives this build's programs: what the
  # sanitizers watch there is the programs, and the test's own code is not
  # compiled a second time (a fifth of the sanitizer build).
  if(QEL_SANITIZE AND QEL_E2E_FROM AND name MATCHES "_e2e_tests$")
    if(T_PROGRAMS)
      add_custom_target(${name}_programs ALL)
      add_dependencies(${name}_programs ${T_PROGRAMS})
    endif()
    set(labels unit)
    if(T_LABELS)
      set(labels ${T_LABELS})
    endif()
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    qel_test_shards(${name} "${T_UNSANITIZED}" "${labels};sanitize" "${T_SHARDS}"
      "${QEL_E2E_FROM}/${rel}/${name}")
    return()
  endif()
  qel_test_executable(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  if(T_PROGRAMS)
    add_dependencies(${name} ${T_PROGRAMS})
  endif()
  set(labels unit)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  if(QEL_SANITIZE)
    qel_test_shards(${name} "${T_UNSANITIZED}" "${labels};sanitize" "${T_SHARDS}")
  elseif(T_UNSANITIZED)
    qel_discover_tests(${name} "-${T_UNSANITIZED}" "${labels};sanitize")
    qel_discover_tests(${name} "${T_UNSANITIZED}" "${labels}")
  else()
    qel_discover_tests(${name} "" "${labels};sanitize")
  endif()
endfunction()

# qel_test_executable(NAME SOURCES... LIBS libs...) - a test executable:
# its own files (qel_test_compile) and the libraries under test.  The tests'
# own code is built alike in both builds (-O0, no sanitizer: tests/
# CMakeLists.txt), so it is compiled once: the normal build compiles it into
# an object library, NAME_code, and lists the objects in NAME.objects; the
# sanitizer build links those objects (QEL_E2E_FROM, when the list is there)
# with its own sanitized libraries.  That was a seventh of the two builds'
# compiling on a fresh clone.  The objects name the normal build's program
# folder (QEL_BIN_DIR): the sanitizer build runs them with its own
# (QEL_TEST_BIN_DIR, qel_test_shards).
function(qel_test_executable name)
  cmake_parse_arguments(E "" "" "SOURCES;LIBS" ${ARGN})
  if(QEL_SANITIZE AND QEL_E2E_FROM)
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set(list "${QEL_E2E_FROM}/${rel}/${name}.objects")
    if(EXISTS ${list})
      file(READ ${list} objects)
      set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
      add_executable(${name} ${objects})
      set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
      target_link_libraries(${name} PRIVATE ${E_LIBS} GTest::gtest GTest::gtest_main)
      return()
    endif()
  endif()
  add_library(${name}_code OBJECT ${E_SOURCES})
  qel_test_compile(${name}_code ${E_SOURCES})
  target_include_directories(${name}_code PRIVATE ${QEL_ROOT} ${QEL_ROOT}/tests)
  target_link_libraries(${name}_code PRIVATE ${E_LIBS} GTest::gtest)
  target_compile_definitions(${name}_code PRIVATE
    QEL_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    QEL_SOURCE_DIR="${QEL_ROOT}")
  add_executable(${name} $<TARGET_OBJECTS:${name}_code>)
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${name} PRIVATE ${E_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT QEL_SANITIZE)
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.objects
      CONTENT "$<TARGET_OBJECTS:${name}_code>")
  endif()
endfunction()

# qel_test_compile(TARGET SOURCES...) - how a test executable's own files
# are compiled.  They take the precompiled GoogleTest header
# (tests/CMakeLists.txt); a library file a test compiles itself stays as it
# is.  And its test files (*_test.cpp) are compiled together, a batch of them
# to one compiler run (CMake's unity build): each parses GoogleTest, the
# standard library and the core's headers once for the batch, not once per
# file (in make test, the tests' files took 354 CPU-seconds of the normal
# build in place of 815, and 630 of the sanitizer build in place of 905;
# batches of 16 saved no more).  So that the names of two files of a batch
# never meet, each test file keeps all it defines in a namespace named after
# the file; only what the linker binds by name (a hook of the core, a
# replaced operator new) stands outside.
function(qel_test_compile target)
  target_precompile_headers(${target} REUSE_FROM qeltestpch)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    if(NOT path MATCHES "^${QEL_ROOT}/tests/")
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    if(NOT path MATCHES "_test\\.cpp$")
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # GCC takes a fixture of a file's anonymous namespace, which a test of
  # that same file derives from, for another file's once the two are
  # compiled together, and warns of a type of wider linkage than its base.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# The sanitizer build runs each test executable in a few processes (gtest
# shards, its cases dealt round) instead of one process per case: a sanitized
# process takes about a quarter of a second to start and end, which over a
# thousand cases was a third of the sanitizer run.  The cases of one process
# leave no state behind (fixtures restore the globals they change); a failing
# shard's output names its case.
function(qel_test_shards target unsanitized labels shards)
  # ARGV4: the executable of another build to run in place of the target.
  set(command ${target})
  set(env "${QEL_SANITIZER_TEST_ENV};")
  if(ARGC GREATER 4)
    set(command ${ARGV4})
  endif()
  set(args)
  if(unsanitized)
    set(args "--gtest_filter=-${unsanitized}")
  endif()
  # The long executables are dealt into more shards, started first: with two
  # cores the run then ends with short shards on both.
  set(cost 0)
  if(shards)
    set(cost 100)
  else()
    set(shards 4)
  endif()
  math(EXPR last "${shards}-1")
  foreach(i RANGE ${last})
    add_test(NAME ${target}/${i} COMMAND ${command} ${args})
    set_tests_properties(${target}/${i} PROPERTIES LABELS "${labels}" COST ${cost}
      ENVIRONMENT "${env}GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# The test cases of a test executable that match a gtest filter, registered
# with these labels.  The labels are set by a script of their own, run by
# CTest after the discovered list: gtest_discover_tests passes no list values.
function(qel_discover_tests target filter labels)
  get_property(n TARGET ${target} PROPERTY QEL_DISCOVERIES)
  math(EXPR n "${n}+0")
  set(list_var "${target}_${n}_TESTS")
  if(filter)
    gtest_discover_tests(${target} TEST_FILTER "${filter}" TEST_LIST ${list_var}
      DISCOVERY_TIMEOUT 60)
  else()
    gtest_discover_tests(${target} TEST_LIST ${list_var} DISCOVERY_TIMEOUT 60)
  endif()
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_${n}_labels.cmake")
  file(WRITE ${script}
    "if(${list_var})\n"
    "  set_tests_properties(\${${list_var}} PROPERTIES LABELS \"${labels}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  math(EXPR n "${n}+1")
  set_property(TARGET ${target} PROPERTY QEL_DISCOVERIES ${n})
endfunction()

# qel_test_sources(VAR [RECURSE] [E2E]) - the test sources of the calling
# folder: every *_test.cpp, the end-to-end ones (*_e2e_test.cpp) apart.  New
# test files join their folder's executable without an edit here.
function(qel_test_sources var)
  cmake_parse_arguments(S "RECURSE;E2E" "" "" ${ARGN})
  if(S_RECURSE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  else()
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(S_E2E)
    list(FILTER found INCLUDE REGEX "_e2e_test\\.cpp$")
  else()
    list(FILTER found EXCLUDE REGEX "_e2e_test\\.cpp$")
  endif()
  list(SORT found)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# qel_write_sweep_long(TARGET FILTER) - the whole cross product of a
# program's write sweep (tests/support/writesweep.h: every write point under
# every failure and every ending), which every run takes a Latin square of:
# one CTest test, TARGET_write_sweep_long, of the cases FILTER names, under
# the label long (ctest -L long), in the normal build.
function(qel_write_sweep_long target filter)
  if(QEL_SANITIZE)
    return()
  endif()
  add_test(NAME ${target}_write_sweep_long COMMAND ${target} --gtest_filter=${filter})
  set_tests_properties(${target}_write_sweep_long PROPERTIES LABELS long
    ENVIRONMENT QEL_WRITE_SWEEP_FULL=1 TIMEOUT 3600)
endfunction()

# qel_program(NAME SOURCES...) - one deliverable; the binary lands in bin/,
# and the target programs (make programs) builds it.
function(qel_program name)
  add_executable(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QEL_PROGRAMS ${name})
  target_include_directories(${name} PRIVATE ${QEL_ROOT})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# qel_benchmark(NAME SOURCES... [LIBS libs...] [PLAIN] [SMOKE args...]) - one
# benchmark program, built with the tree and run by the target bench (make
# bench).  Each prints its measures, and its ratio where it compares
# (qelbench::reportRatio).  Its smoke run is a CTest test of its own
# (bench/NAME, label bench): the program with QEL_BENCH_SMOKE=1, which takes
# its smallest size, and the arguments SMOKE (by default, unless PLAIN says
# that the program has a main of its own, those that make Google Benchmark
# time each case briefly), so that a benchmark that no longer links or runs
# fails the tests.  Nothing of it is measured.
function(qel_benchmark name)
  cmake_parse_arguments(B "PLAIN" "" "SOURCES;LIBS;SMOKE" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${QEL_ROOT})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE QEL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_property(GLOBAL APPEND PROPERTY QEL_BENCHMARKS ${name})
  if(NOT DEFINED B_SMOKE AND NOT B_PLAIN)
    set(B_SMOKE --benchmark_min_time=0.01)
  endif()
  add_test(NAME bench/${name} COMMAND ${name} ${B_SMOKE})
  set_tests_properties(bench/${name} PROPERTIES LABELS bench TIMEOUT 300
    ENVIRONMENT "QEL_BENCH_SMOKE=1;QEL_BENCH_RATIOS=")
endfunction()
