# The library's folders as layers. Every source includes by folder
# ("relocdb/relocdb.h"); a layer's include path is a folder of links to its own
# folder and the folders below it, and nothing else, so a source that includes
# a higher folder fails to build with "No such file or directory".

set(ZEL_LAYERS)
if(WIN32)
  set(ZEL_PLATFORM windows)
else()
  set(ZEL_PLATFORM posix)
endif()

# zel_layer_includes(TARGET LAYER [BELOW lower...] [PUBLIC_HEADERS])
# Gives TARGET the include path of LAYER: LAYER's folder, the folders BELOW it,
# and with PUBLIC_HEADERS the public header folder zel/.
function(zel_layer_includes target layer)
  cmake_parse_arguments(ARG "PUBLIC_HEADERS" "" "BELOW" ${ARGN})
  set(view ${CMAKE_BINARY_DIR}/layers/${layer})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(folder IN ITEMS ${layer} ${ARG_BELOW})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  if(ARG_PUBLIC_HEADERS)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/include/zel ${view}/zel SYMBOLIC)
  endif()
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# zel_layer(LAYER [BELOW lower...] [PUBLIC_HEADERS])
# The object library zel_LAYER of the folder LAYER's sources, linked to the
# layers BELOW it.
function(zel_layer layer)
  cmake_parse_arguments(ARG "PUBLIC_HEADERS" "" "BELOW" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.cc)
  # A layer's operating-system code: LAYER/platform/*.h declare it once,
  # LAYER/platform/posix/ and LAYER/platform/windows/ implement it.
  file(GLOB platform_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/platform/${ZEL_PLATFORM}/*.cc)
  list(APPEND sources ${platform_sources})
  add_library(zel_${layer} OBJECT ${sources})
  target_link_libraries(zel_${layer} PUBLIC zel_settings)
  foreach(lower IN LISTS ARG_BELOW)
    target_link_libraries(zel_${layer} PUBLIC zel_${lower})
  endforeach()
  set(public_headers)
  if(ARG_PUBLIC_HEADERS)
    set(public_headers PUBLIC_HEADERS)
  endif()
  zel_layer_includes(zel_${layer} ${layer} BELOW ${ARG_BELOW} ${public_headers})
  set(ZEL_LAYERS ${ZEL_LAYERS} ${layer} PARENT_SCOPE)
endfunction()
