# bench_floors: the whole headless run against reading alone and writing alone,
# for 1,000, 10,000 and 100,000 students, and (with bench_window) the window's
# run against the headless one. Run by hand: scripts/bench.sh
if(TARGET sample_source AND TARGET sample_target)
  add_executable(bench_floors ${CMAKE_CURRENT_LIST_DIR}/bench_floors.cpp)
  target_link_libraries(bench_floors PRIVATE sample_source sample_target transfer)
endif()
if(TARGET ui)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Svg)
  add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/bench_window.cpp)
  target_link_libraries(bench_window PRIVATE ui)
endif()
