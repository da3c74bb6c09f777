# The pedagogy database through the Firebird client, loaded at the first
# connect with dlopen (never linked at build time).
target_sources(stores PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FirebirdClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirebirdPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirebirdRestore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirebirdText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OdsHeader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirebirdSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SourceCursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SourceDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SourceField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SourceStatements.cpp
)
# iconv conversions, shared by the database's text columns and the code pages
# of the Paradox table.
target_sources(stores PRIVATE ${CMAKE_CURRENT_LIST_DIR}/IconvConverter.cpp)
find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h PATHS /usr/include REQUIRED)
target_include_directories(stores PUBLIC ${FIREBIRD_INCLUDE_DIR} ${FIREBIRD_INCLUDE_DIR}/firebird)
target_link_libraries(stores PUBLIC ${CMAKE_DL_LIBS})
