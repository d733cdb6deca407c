# The memo page under big texts, on the offscreen platform.
if(TARGET kitlet_sum_ui)
  add_executable(bench_memo bench_memo.cpp)
  target_link_libraries(bench_memo PRIVATE kitlet_sum_ui Qt6::Test)
endif()
if(TARGET kitlet_sum_ui)
  add_executable(bench_grid bench_grid.cpp)
  target_link_libraries(bench_grid PRIVATE kitlet_sum_ui Qt6::Test)
endif()
