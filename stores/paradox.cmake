# Our own Paradox table engine: the target table `Table1`, its reader, table
# creation and the code-page conversion of alpha columns.
target_sources(stores PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CodePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParadoxCreate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParadoxFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParadoxFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParadoxReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParadoxTable.cpp)

# The sample target table (ELEVE.DB of the demo and the tests); the
# eleve-sample tool links it.
add_library(sample_target STATIC ${CMAKE_SOURCE_DIR}/tools/sample/SampleTarget.cpp)
target_include_directories(sample_target PUBLIC ${CMAKE_SOURCE_DIR}/tools/sample)
target_link_libraries(sample_target PUBLIC stores)
