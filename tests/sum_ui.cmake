# Tests of the input pages: the memo frame, the sort dialog, the line tools
# and the memo page inside the real main window.
if(TARGET kitlet_sum_ui AND TARGET kitlet_app)
  kitlet_add_test(tst_sum_ui kitlet_sum_ui kitlet_app)
  target_include_directories(tst_sum_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
if(TARGET kitlet_sum_ui AND TARGET kitlet_app)
  kitlet_add_test(tst_sum_grid kitlet_sum_ui kitlet_app)
  target_include_directories(tst_sum_grid PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
