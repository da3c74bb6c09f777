# The tests of what the run reads once and reuses live in tests/perf; until
# the tests' own list of areas names that folder, they are added from here so
# that ctest runs them (once: a folder already added is left alone).
if(NOT TARGET reuse_tests AND EXISTS ${CMAKE_SOURCE_DIR}/tests/perf/CMakeLists.txt)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/perf ${CMAKE_BINARY_DIR}/tests/perf)
endif()
