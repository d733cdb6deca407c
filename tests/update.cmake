# Tests of the online update: the library against a local HTTP server, the
# windows on the offscreen platform, and a whole update of a program copy.
if(TARGET kitlet_update)
  kitlet_add_test(tst_update kitlet_update PkgConfig::LIBZIP)
  target_include_directories(tst_update PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(tst_update PRIVATE
    KITLET_TEST_KEY_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data/update_test_key")
endif()
if(TARGET kitlet_update_ui AND TARGET kitlet_app AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tst_update_ui.cpp)
  kitlet_add_test(tst_update_ui kitlet_update_ui kitlet_app PkgConfig::LIBZIP)
  target_include_directories(tst_update_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(tst_update_ui PRIVATE
    KITLET_TEST_KEY_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data/update_test_key"
    KITLET_MAIN_EXE="$<TARGET_FILE:Kitlets_001_Sum>"
    KITLET_MAKE_UPDATE="$<TARGET_FILE:make-update>")
  add_dependencies(tst_update_ui Kitlets_001_Sum make-update)
endif()
