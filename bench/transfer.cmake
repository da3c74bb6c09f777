# bench_transfer: students per second of a whole run (start request included),
# on the sample school and on a level of 10,000 students. Run by hand:
#   build/bench_transfer
if(TARGET sample_source AND TARGET sample_target)
  add_executable(bench_transfer ${CMAKE_CURRENT_LIST_DIR}/bench_transfer.cpp)
  target_include_directories(bench_transfer PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(bench_transfer PRIVATE transfer sample_source sample_target)
endif()
