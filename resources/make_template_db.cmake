# Creates the template database OUT from the schema script SCHEMA and the
# upgrade scripts UPGRADES (a list; their statements are separated by lines
# of "---", as the upgrade runs them) with Firebird's isql on the embedded
# engine (no server).
# Run as: cmake -DISQL= -DSCHEMA= -DUPGRADES= -DOUT= -P
file(READ "${SCHEMA}" schema)
set(upgrades "")
foreach(script IN LISTS UPGRADES)
  file(READ "${script}" text)
  string(REGEX REPLACE "\n---[ \t\r]*\n" "^\n" text "${text}")
  string(APPEND upgrades "${text}^\n")
endforeach()
set(tmp_db "${OUT}.tmp")
set(tmp_sql "${OUT}.sql")
file(REMOVE "${tmp_db}" "${OUT}")
file(WRITE "${tmp_sql}"
  "SET SQL DIALECT 3;\n"
  "CREATE DATABASE '${tmp_db}' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;\n"
  "${schema}\n"
  "SET TERM ^ ;\n${upgrades}SET TERM ; ^\nCOMMIT;\n")
# The system configuration is enough here: one process creates a fresh file.
unset(ENV{FIREBIRD})
execute_process(COMMAND "${ISQL}" -q -b -i "${tmp_sql}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE "${tmp_sql}")
if(NOT rc EQUAL 0 OR NOT EXISTS "${tmp_db}")
  file(REMOVE "${tmp_db}")
  message(FATAL_ERROR "isql could not create the template database (${rc}):\n${out}\n${err}")
endif()
file(RENAME "${tmp_db}" "${OUT}")
