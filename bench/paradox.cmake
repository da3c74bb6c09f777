# The Paradox engine's posting speed and file size (run by hand).
add_executable(bench_paradox ${CMAKE_CURRENT_LIST_DIR}/bench_paradox.cpp)
target_include_directories(bench_paradox PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_paradox PRIVATE sample_target stores_paradox)
