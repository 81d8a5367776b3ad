# The alignment map (--map) and the HTML report (--html) of the cutweave command.
find_package(nlohmann_json 3 REQUIRED)

add_library(cutweave_alignment_outputs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/review_mark.cpp
  ${CMAKE_CURRENT_LIST_DIR}/review_mark.h
  ${CMAKE_CURRENT_LIST_DIR}/contact_sheet.h
  ${CMAKE_CURRENT_LIST_DIR}/html_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/html_page.h
  ${CMAKE_CURRENT_LIST_DIR}/html_report.h
  ${CMAKE_CURRENT_LIST_DIR}/map_timing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/map_timing.h
  ${CMAKE_CURRENT_LIST_DIR}/map_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/map_writer.h
  ${CMAKE_CURRENT_LIST_DIR}/path_plot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_plot.h
)
target_link_libraries(cutweave_alignment_outputs
  PUBLIC cutweave_align cutweave_output cutweave_host_interface
  PRIVATE nlohmann_json::nlohmann_json)
if(FFMPEG_FOUND)
  target_sources(cutweave_alignment_outputs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/contact_sheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/html_report.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thumbnails.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thumbnails.h)
  target_link_libraries(cutweave_alignment_outputs PRIVATE cutweave_ffmpeg_handles)
else()
  target_sources(cutweave_alignment_outputs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/html_report_unavailable.cpp)
endif()
