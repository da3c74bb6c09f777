# The pedagogy database through the Firebird client, loaded at the first
# connect with dlopen (never linked at build time).
target_sources(stores PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FirebirdClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirebirdText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirebirdSession.cpp
)
foreach(part SourceDatabase.cpp SourceField.cpp SourceStatements.cpp)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${part})
    target_sources(stores PRIVATE ${CMAKE_CURRENT_LIST_DIR}/${part})
  endif()
endforeach()
find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h PATHS /usr/include REQUIRED)
target_include_directories(stores PUBLIC ${FIREBIRD_INCLUDE_DIR} ${FIREBIRD_INCLUDE_DIR}/firebird)
target_link_libraries(stores PUBLIC ${CMAKE_DL_LIBS})
