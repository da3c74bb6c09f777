# Reading a whole level through the source datasets (run by hand).
add_executable(bench_source ${CMAKE_CURRENT_LIST_DIR}/bench_source.cpp)
target_link_libraries(bench_source PRIVATE sample_source transfer)
