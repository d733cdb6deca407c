# Speed of a backup of a 100 MB data.fdb against a plain file copy.
if(TARGET kitlet_backup AND TARGET kitlet_history)
  add_executable(bench_backup bench_backup.cpp)
  target_link_libraries(bench_backup PRIVATE kitlet_backup kitlet_history)
endif()
