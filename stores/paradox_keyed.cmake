# Keyed tables: the primary and secondary index files, key order per sort order, validity files.
target_sources(stores PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ParadoxIndexTableFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParadoxIndex.cpp)
target_sources(stores PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ParadoxValidity.cpp)
target_sources(stores PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ParadoxCollation.cpp)
target_sources(stores PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ParadoxKeyedBlocks.cpp)
target_sources(stores PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ParadoxSecondaryIndex.cpp)
