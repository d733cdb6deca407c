# Tests of the options store and the application shell.
if(TARGET kitlet_options)
  kitlet_add_test(tst_options kitlet_options)
endif()
