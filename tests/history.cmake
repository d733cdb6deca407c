# Saving results and the history window, on the real database.
if(TARGET kitlet_history_ui AND TARGET kitlet_app)
  kitlet_add_test(tst_history kitlet_history_ui kitlet_app)
  target_include_directories(tst_history PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
if(TARGET kitlet_history_ui)
  kitlet_add_test(tst_history_find kitlet_history_ui)
  target_include_directories(tst_history_find PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
