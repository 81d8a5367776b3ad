# Tests of the alignment map and the HTML report.
find_package(nlohmann_json 3 REQUIRED)

cutweave_add_test(cutweave_alignment_outputs_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/review_mark_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/map_writer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/html_page_test.cpp
  LIBS cutweave_alignment_outputs nlohmann_json::nlohmann_json)

if(FFMPEG_FOUND)
  add_library(cutweave_headless_chromium STATIC
    ${CMAKE_CURRENT_LIST_DIR}/headless_chromium.cpp
    ${CMAKE_CURRENT_LIST_DIR}/headless_chromium.h)
  target_link_libraries(cutweave_headless_chromium PUBLIC nlohmann_json::nlohmann_json)

  add_library(cutweave_jpeg_decoding STATIC
    ${CMAKE_CURRENT_LIST_DIR}/jpeg_decoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jpeg_decoding.h)
  target_link_libraries(cutweave_jpeg_decoding PRIVATE cutweave_ffmpeg_handles)

  cutweave_add_test(cutweave_html_report_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/html_report_test.cpp ${CMAKE_CURRENT_LIST_DIR}/picture_marks_test.cpp
    LIBS cutweave_alignment_outputs cutweave_thumbnails cutweave_headless_chromium cutweave_jpeg_decoding cutweave_host_runtime)
endif()

# The --map and --html options run end to end through the program and the plug-in module.
if(TARGET cutweave AND FFMPEG_FOUND)
  cutweave_add_test(cutweave_alignment_views_end_to_end_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/alignment_views_end_to_end_test.cpp
    LIBS cutweave_headless_chromium cutweave_jpeg_decoding cutweave_test_video cutweave_program_run nlohmann_json::nlohmann_json)
  add_dependencies(cutweave_alignment_views_end_to_end_tests cutweave_command cutweave)
endif()
