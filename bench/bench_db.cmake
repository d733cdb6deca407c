# Speed of the sum record at 100,000 rows on the embedded engine.
if(TARGET kitlet_history)
  add_executable(bench_db bench_db.cpp)
  target_link_libraries(bench_db PRIVATE kitlet_history)
endif()
if(TARGET kitlet_history_ui)
  add_executable(bench_history bench_history.cpp)
  target_link_libraries(bench_history PRIVATE kitlet_history_ui Qt6::Test)
endif()
