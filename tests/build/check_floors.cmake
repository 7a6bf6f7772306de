# Folders are floors: a file of src/ includes headers of its own folder and of
# the folders this table lets it include, never of a sibling or of a floor
# above. Run with -DSOURCE_DIR=<dir holding src/>.
#
#   io          the line layer, no geochemistry
#   model       the records
#   aqueous, gas, runfiles
#               the three phases, each over the records alone
#   run         the run object and the driver, over the phases
#   interpret   figures from plain concentrations: nothing of the dialogue
#   summary     over the run's result and the interpretation
#   batch       the table reader and the runner, over runs and summaries
#   app         main, the command line and the check
cmake_minimum_required(VERSION 3.25)
set(may_include_io "")
set(may_include_model io)
set(may_include_aqueous model io)
set(may_include_gas model io)
set(may_include_runfiles model io)
set(may_include_run aqueous gas runfiles model io)
set(may_include_interpret io)
set(may_include_summary run interpret model io)
set(may_include_batch summary run interpret aqueous gas runfiles model io)
set(may_include_app batch summary run interpret aqueous gas runfiles model io)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.hpp ${SOURCE_DIR}/src/*.cpp)
set(wrong)
foreach(f IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder ${f})
  if(NOT DEFINED may_include_${folder})
    list(APPEND wrong "${f}: folder ${folder} is not in the table")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" to ${line})
    if(to STREQUAL folder)
      continue()
    elseif(NOT DEFINED may_include_${to})
      list(APPEND wrong "${f}: includes from ${to}, which is not in the table")
    elseif(NOT to IN_LIST may_include_${folder})
      list(APPEND wrong "${f}: ${folder} includes ${to}, which it may not")
    endif()
  endforeach()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "includes against the floors:\n  ${text}")
endif()
list(LENGTH files n)
message(STATUS "${n} files keep to their floors")
