# The alignment map (--map) and the HTML report (--html) of the cutweave command.
find_package(nlohmann_json 3 REQUIRED)

add_library(cutweave_alignment_outputs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/review_mark.cpp
  ${CMAKE_CURRENT_LIST_DIR}/review_mark.h
  ${CMAKE_CURRENT_LIST_DIR}/contact_sheet.h
  ${CMAKE_CURRENT_LIST_DIR}/frame_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_pass.h
  ${CMAKE_CURRENT_LIST_DIR}/html_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/html_page.h
  ${CMAKE_CURRENT_LIST_DIR}/html_report.h
  ${CMAKE_CURRENT_LIST_DIR}/map_timing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/map_timing.h
  ${CMAKE_CURRENT_LIST_DIR}/map_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/map_writer.h
  ${CMAKE_CURRENT_LIST_DIR}/path_plot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_signature.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_signature.h
  ${CMAKE_CURRENT_LIST_DIR}/shift_refinement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shift_refinement.h
  ${CMAKE_CURRENT_LIST_DIR}/picture_marks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_marks.h
  ${CMAKE_CURRENT_LIST_DIR}/picture_sampler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_sampler.h
  ${CMAKE_CURRENT_LIST_DIR}/path_plot.h
  ${CMAKE_CURRENT_LIST_DIR}/sheet_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheet_pages.h
)
target_link_libraries(cutweave_alignment_outputs
  PUBLIC cutweave_library cutweave_host_interface cutweave_tool_common
  PRIVATE nlohmann_json::nlohmann_json)
target_sources(cutweave_alignment_outputs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/thumbnail_size.cpp)
if(FFMPEG_FOUND)
  # The report asks for thumbnails through ThumbnailEncoder. The coder and the
  # contact sheet, both over libavcodec, go into the video module and the
  # tests; the program reaches them through the module.
  target_sources(cutweave_alignment_outputs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/html_report.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thumbnails.h)
  add_library(cutweave_thumbnails OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/contact_sheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thumbnails.cpp)
  target_link_libraries(cutweave_thumbnails PUBLIC cutweave_alignment_outputs PRIVATE cutweave_ffmpeg_handles)
  add_library(cutweave_thumbnails_by_module OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/contact_sheet_by_module.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thumbnails_by_module.cpp)
  target_link_libraries(cutweave_thumbnails_by_module PUBLIC cutweave_alignment_outputs cutweave_video_module_loader)
else()
  target_sources(cutweave_alignment_outputs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/html_report_unavailable.cpp)
endif()
