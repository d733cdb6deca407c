# Tests of the data layer and the sum record, on the real embedded Firebird engine.
if(TARGET kitlet_history)
  kitlet_add_test(tst_data_compose kitlet_history)
  kitlet_add_test(tst_data kitlet_history)
  find_program(KITLET_ISQL_FOR_TESTS NAMES isql-fb isql)
  target_compile_definitions(tst_data PRIVATE KITLET_ISQL="${KITLET_ISQL_FOR_TESTS}")
endif()
