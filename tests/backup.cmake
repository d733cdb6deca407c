# Tests of the backup engine (real embedded Firebird engine, no display) and
# of the backup settings dialog and the restore window (offscreen).
if(TARGET kitlet_backup AND TARGET kitlet_history)
  kitlet_add_test(tst_backup kitlet_backup kitlet_history)
  find_program(KITLET_GFIX_FOR_TESTS NAMES gfix gfix-fb REQUIRED)
  target_compile_definitions(tst_backup PRIVATE KITLET_GFIX="${KITLET_GFIX_FOR_TESTS}")
endif()
if(TARGET kitlet_backup_ui AND TARGET kitlet_app)
  kitlet_add_test(tst_backup_ui kitlet_backup_ui kitlet_app kitlet_history)
  target_include_directories(tst_backup_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
