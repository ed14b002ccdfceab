# The layer rule, shown on the build's own include views (cmake/layers.cmake):
# a source of a layer that includes a header of a higher folder does not
# compile, and one that includes its own or a lower folder's header does.
#   cmake -DCXX=... -DVIEWS=<build>/layers -P layer_rules.cmake
#
# Each case: the layer the source belongs to, the header it includes, and
# whether that builds.
set(cases
  "report|host/text_buffer.h|builds"
  "host|report/report.h|fails"
  "relocdb|report/report.h|builds"
  "relocdb|relocation/zel_object.h|fails"
  "relocation|relocdb/country_data_cache.h|builds"
  "relocation|cards/card_rows.h|fails"
  "cards|relocation/zel_object.h|builds"
  "cards|relocdb/relocdb_check.h|builds"
  "relocation|cards/card_table.h|fails"
  "relocdb|cards/card_table.h|fails"
  "cards|scaling/multipliers.h|fails"
  "scaling|relocdb/currency_rates.h|builds"
  "scaling|cards/card_rows.h|fails"
  "scaling|study/siting_study.h|fails"
  "study|scaling/multipliers.h|builds"
  "study|exports/entry_points.h|fails"
  "exports|relocation/zel_object.h|builds"
  "exports|api/host_checks.h|fails"
  "pages|study/siting_chart.h|builds"
  "pages|cards/field_table.h|builds"
  "study|pages/review_page.h|fails"
  "pages|exports/entry_points.h|fails"
  "pages|api/guarded_run.h|fails"
  "pages|zel/zel.h|fails"
  "exports|pages/changes.h|fails"
  "api|pages/review_page.h|builds"
  "exports|zel/zel.h|fails"
  "api|zel/zel.h|builds"
  "api|cli/library_calls.h|fails")

set(work ${CMAKE_CURRENT_BINARY_DIR}/layer-probes)
file(MAKE_DIRECTORY ${work})
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 layer)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  string(MAKE_C_IDENTIFIER "${layer}_${header}" probe_name)
  set(probe ${work}/${probe_name}.cc)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -I${VIEWS}/${layer} ${probe}
    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  if(expected STREQUAL "builds")
    if(NOT status EQUAL 0)
      message(SEND_ERROR "${layer} including ${header} should build:\n${errors}")
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    string(FIND "${errors}" "${header}: No such file or directory" refused)
    if(status EQUAL 0 OR refused EQUAL -1)
      message(SEND_ERROR "${layer} including ${header} should fail as an upward include:\n${errors}")
      math(EXPR failures "${failures} + 1")
    endif()
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layer rule case(s) did not hold")
endif()
