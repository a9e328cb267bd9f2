# Shared compile settings for our own targets. Third-party headers come in as
# SYSTEM includes so their warnings never fail our -Werror build.

add_library(holdrun_options INTERFACE)
target_include_directories(holdrun_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(holdrun_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers
  # Same float results on every build: no fused multiply-add contraction.
  -ffp-contract=off
  # g++ 12 at -O3 reports std::string copies as overlapping (a known false
  # positive); keep it a warning so optimised builds still build.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-error=restrict>)

# holdrun_module(NAME SOURCES... DEPS ...): one static library per room.
function(holdrun_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_link_libraries(${name} PUBLIC holdrun_options ${M_DEPS})
endfunction()

# holdrun_test(NAME SOURCES... DEPS ...): one GoogleTest executable per room.
function(holdrun_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE holdrun_options ${T_DEPS} holdrun_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE HOLDRUN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "HOLDRUN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
