# Tests of the options store and the application shell.
if(TARGET kitlet_options)
  kitlet_add_test(tst_options kitlet_options)
endif()
if(TARGET kitlet_shell)
  kitlet_add_test(tst_shell_widgets kitlet_shell)
  target_include_directories(tst_shell_widgets PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
