# The administrator's guide as both installers take it: the page
# (docs/guide/index.html) and the pictures it shows, read from the page
# itself, so that a picture added to the guide is installed with it. The page
# links them as ../screenshots/NAME.png; installed, the guide keeps that
# layout: guide/index.html beside screenshots/.
set(ELEVE_GUIDE_PAGE ${CMAKE_SOURCE_DIR}/docs/guide/index.html)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ELEVE_GUIDE_PAGE})
file(STRINGS ${ELEVE_GUIDE_PAGE} picture_lines REGEX "<img ")
set(ELEVE_GUIDE_PICTURES)
foreach(line ${picture_lines})
  if(NOT line MATCHES "src=\"\\.\\./screenshots/([^\"/]+\\.png)\"")
    message(FATAL_ERROR "the guide shows a picture that is not ../screenshots/NAME.png: ${line}")
  endif()
  list(APPEND ELEVE_GUIDE_PICTURES ${CMAKE_SOURCE_DIR}/docs/screenshots/${CMAKE_MATCH_1})
endforeach()
list(REMOVE_DUPLICATES ELEVE_GUIDE_PICTURES)
