# The frame screen: content/frame.txt is turned into frame_screen.cpp by a
# host tool at build time, so the picture stays editable as text. Included
# from content/CMakeLists.txt; adds the generated source to
# CONTENT_GENERATED_SOURCES for the content library.

add_executable(embed_frame ${CMAKE_CURRENT_LIST_DIR}/tools/embed_frame.cpp)

set(FRAME_SOURCE ${CMAKE_CURRENT_LIST_DIR}/frame.txt)
set(FRAME_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/frame_screen.cpp)

add_custom_command(
  OUTPUT ${FRAME_GENERATED}
  COMMAND embed_frame ${FRAME_SOURCE} ${FRAME_GENERATED}
  DEPENDS embed_frame ${FRAME_SOURCE}
  COMMENT "Embedding the frame screen from frame.txt"
  VERBATIM)

list(APPEND CONTENT_GENERATED_SOURCES ${FRAME_GENERATED})
