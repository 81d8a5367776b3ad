# Tests of the alignment map and the HTML report.
find_package(nlohmann_json 3 REQUIRED)

cutweave_add_test(cutweave_alignment_outputs_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/alignment_rows_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/map_writer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/html_page_test.cpp
  LIBS cutweave_alignment_outputs nlohmann_json::nlohmann_json)

if(FFMPEG_FOUND)
  add_library(cutweave_headless_chromium STATIC
    ${CMAKE_CURRENT_LIST_DIR}/headless_chromium.cpp
    ${CMAKE_CURRENT_LIST_DIR}/headless_chromium.h)
  target_include_directories(cutweave_headless_chromium PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(cutweave_headless_chromium PUBLIC nlohmann_json::nlohmann_json)

  cutweave_add_test(cutweave_html_report_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/html_report_test.cpp
    LIBS cutweave_alignment_outputs cutweave_headless_chromium cutweave_host_runtime cutweave_ffmpeg_handles)
endif()
