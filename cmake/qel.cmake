# Small helpers shared by the CMakeLists of the tree.

# qel_test(NAME SOURCES... LIBS libs... [LABELS labels...])
# A GoogleTest executable registered with CTest.  QEL_BIN_DIR points the
# end-to-end tests at the built programs.
function(qel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${QEL_ROOT} ${QEL_ROOT}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QEL_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    QEL_SOURCE_DIR="${QEL_ROOT}")
  set(labels unit)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${labels}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# qel_program(NAME SOURCES...) - one deliverable; the binary lands in bin/.
function(qel_program name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${QEL_ROOT})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
