# bench_restore: a level of 10,000 students transferred from a gbak backup
# (restored into a private copy, then read) against the same level read from
# the restored database file directly. Run by hand: build/bench_restore
if(TARGET sample_source AND TARGET sample_target)
  add_executable(bench_restore ${CMAKE_CURRENT_LIST_DIR}/bench_restore.cpp)
  target_include_directories(bench_restore PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(bench_restore PRIVATE transfer sample_source sample_target)
endif()
