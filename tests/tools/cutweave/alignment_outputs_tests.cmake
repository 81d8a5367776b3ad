# Tests of the alignment map and the HTML report.
find_package(nlohmann_json 3 REQUIRED)

cutweave_add_test(cutweave_alignment_outputs_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/alignment_rows_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/map_writer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/html_page_test.cpp
  LIBS cutweave_alignment_outputs nlohmann_json::nlohmann_json)
