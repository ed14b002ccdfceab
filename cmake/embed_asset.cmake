# Writes a C++ source that holds one asset file's bytes as a NUL-terminated
# array named by a `const char* const` of the given namespace, so that a page's
# style sheet and scripts are kept and diffed as the files they are and built
# into the library unchanged. Run at build time by zel_embed_assets (below):
#   cmake -DASSET=<file> -DOUTPUT=<file.cc> -DSYMBOL=<name> -DNAMESPACE=<ns>
#         -DHEADER=<header declaring SYMBOL> -P embed_asset.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${ASSET}" bytes HEX)
  string(LENGTH "${bytes}" hex_length)
  math(EXPR length "${hex_length} / 2")
  # Sixteen bytes a line keep the generated file readable.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," cells "${bytes}")
  set(line "")
  foreach(i RANGE 1 16)
    string(APPEND line "'\\\\x[0-9a-f][0-9a-f]',")
  endforeach()
  string(REGEX REPLACE "(${line})" "\\1\n    " cells "${cells}")
  file(WRITE "${OUTPUT}.new"
    "// Made at build time from ${ASSET} (${length} bytes): edit that file.\n"
    "#include \"${HEADER}\"\n\n"
    "namespace ${NAMESPACE} {\n"
    "namespace {\n"
    "constexpr char kBytes[] = {\n    ${cells}'\\0'};\n"
    "}  // namespace\n"
    "const char* const ${SYMBOL} = kBytes;\n"
    "}  // namespace ${NAMESPACE}\n")
  # Only a changed asset rebuilds what is made from it.
  file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUTPUT}.new")
  return()
endif()

# The source tree's root, for a build (the fuzz targets') whose own source
# folder is another.
get_filename_component(ZEL_EMBED_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# zel_embed_assets(TARGET NAMESPACE ns HEADER header ASSETS file=SYMBOL...)
# Adds to TARGET one generated source per asset (a path relative to the source
# tree), defining SYMBOL, declared in HEADER, as the asset's text.
function(zel_embed_assets target)
  cmake_parse_arguments(ARG "" "NAMESPACE;HEADER" "ASSETS" ${ARGN})
  foreach(pair IN LISTS ARG_ASSETS)
    string(REPLACE "=" ";" fields "${pair}")
    list(GET fields 0 asset)
    list(GET fields 1 symbol)
    set(input ${ZEL_EMBED_ROOT}/${asset})
    string(MAKE_C_IDENTIFIER "${asset}" stem)
    set(output ${CMAKE_BINARY_DIR}/embedded/${stem}.cc)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DASSET=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
              -DNAMESPACE=${ARG_NAMESPACE} -DHEADER=${ARG_HEADER}
              -P ${ZEL_EMBED_ROOT}/cmake/embed_asset.cmake
      DEPENDS ${input} ${ZEL_EMBED_ROOT}/cmake/embed_asset.cmake
      COMMENT "Embedding ${asset}"
      VERBATIM)
    target_sources(${target} PRIVATE ${output})
  endforeach()
endfunction()

# The pages' style sheet and scripts (pages/page_template.h), added to TARGET.
function(zel_embed_pages_assets target)
  zel_embed_assets(${target} NAMESPACE zel_api HEADER pages/page_template.h ASSETS
    pages/assets/page.css=kPageStyle
    pages/assets/review.js=kReviewScript
    pages/assets/siting.js=kSitingScript
    pages/assets/scenarios.css=kScenarioStyle)
endfunction()
