# The resources every Windows program carries: the program's icon, drawn at
# build time from ui/pictures/program.svg, and a version resource taken from
# the project's version.
#
#   eleve_windows_resources(<target> DESCRIPTION <text>)
#
# adds a generated .rc file to <target>. The icon is icon group 1 (what
# Explorer, the taskbar and the Start-menu entry show; a window class loads it
# with LoadIconW(instance, MAKEINTRESOURCEW(1))). The version resource is
# VERSIONINFO 1, language neutral, in UTF-16. With WITH_MANIFEST it carries
# the package's manifest too (program.manifest, asInvoker): every program
# carries the same one, so that none has its writes virtualised; the window
# program and its tests take it from the window's own resources.
# Elsewhere than on Windows the function does nothing.
if(NOT WIN32)
  function(eleve_windows_resources target)
  endfunction()
  return()
endif()

enable_language(RC)

find_program(ELEVE_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ELEVE_ICOTOOL icotool REQUIRED)

set(ELEVE_PROGRAM_ICON ${CMAKE_BINARY_DIR}/packaging/windows/program.ico)
set(ELEVE_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

# The icon's sizes: the small ones for title bars and lists, 48 for the
# desktop, 256 (stored as PNG) for large icon views.
set(icon_svg ${CMAKE_SOURCE_DIR}/ui/pictures/program.svg)
set(icon_dir ${CMAKE_BINARY_DIR}/packaging/windows/icon)
set(icon_pngs)
set(icon_arguments)
foreach(side 16 20 24 32 40 48 64 256)
  set(png ${icon_dir}/program-${side}.png)
  list(APPEND icon_pngs ${png})
  if(side EQUAL 256)
    list(APPEND icon_arguments --raw=${png})
  else()
    list(APPEND icon_arguments ${png})
  endif()
endforeach()
set(draw_commands)
foreach(png ${icon_pngs})
  string(REGEX MATCH "[0-9]+\\.png$" side ${png})
  string(REPLACE ".png" "" side ${side})
  list(APPEND draw_commands
    COMMAND ${ELEVE_RSVG_CONVERT} --width ${side} --height ${side} --output ${png} ${icon_svg})
endforeach()
add_custom_command(OUTPUT ${ELEVE_PROGRAM_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  ${draw_commands}
  COMMAND ${ELEVE_ICOTOOL} --create --output=${ELEVE_PROGRAM_ICON} ${icon_arguments}
  DEPENDS ${icon_svg}
  COMMENT "Drawing the program icon (program.ico)")
add_custom_target(eleve_program_icon DEPENDS ${ELEVE_PROGRAM_ICON})

# FILEVERSION wants four numbers; the project's version has two or three.
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    set(ELEVE_VERSION_${part} 0)
  else()
    set(ELEVE_VERSION_${part} ${PROJECT_VERSION_${part}})
  endif()
endforeach()

function(eleve_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WITH_MANIFEST" "DESCRIPTION" "")
  if(NOT arg_DESCRIPTION)
    message(FATAL_ERROR "eleve_windows_resources(${target}): give DESCRIPTION")
  endif()
  set(ELEVE_RESOURCE_DESCRIPTION ${arg_DESCRIPTION})
  set(ELEVE_RESOURCE_FILE_NAME ${target}.exe)
  set(ELEVE_RESOURCE_INTERNAL_NAME ${target})
  set(ELEVE_RESOURCE_VERSION ${PROJECT_VERSION})
  set(ELEVE_RESOURCE_MANIFEST "")
  if(arg_WITH_MANIFEST)
    # CREATEPROCESS_MANIFEST_RESOURCE_ID (1) of type RT_MANIFEST (24).
    set(ELEVE_RESOURCE_MANIFEST "1 24 \"${ELEVE_RESOURCES_DIR}/program.manifest\"")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc)
  configure_file(${ELEVE_RESOURCES_DIR}/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${ELEVE_PROGRAM_ICON};${ELEVE_RESOURCES_DIR}/program.manifest")
  add_dependencies(${target} eleve_program_icon)
endfunction()
