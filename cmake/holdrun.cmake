# Shared compile settings for our own targets. Third-party headers come in as
# SYSTEM includes so their warnings never fail a -Werror build.

add_library(holdrun_options INTERFACE)
target_include_directories(holdrun_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(holdrun_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers
  # Same float results on every build: no fused multiply-add contraction.
  -ffp-contract=off
  # g++ 12 at -O2 and above takes some std::string concatenations for overlapping copies (a
  # fault of that compiler, gone in g++ 13); there it says nothing about our code.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
# Warnings fail the build only where we choose so (the developer and CI
# presets): a packager's plain build with another compiler or other flags
# still builds and shows them.
if(HOLDRUN_WERROR)
  target_compile_options(holdrun_options INTERFACE -Werror)
endif()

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
