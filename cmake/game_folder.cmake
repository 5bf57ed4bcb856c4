# Assembles the game folder: the program, and each folder of demo/ packed into
# an archive of the same name (demo/cfg -> cfg.pak) with tools/pack. Built with
# the default target; the folder is made afresh each time so removed data does
# not linger.
set(GAME_FOLDER ${CMAKE_BINARY_DIR}/game)
file(GLOB GAME_DEMO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*/*)
file(GLOB GAME_DEMO_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*)
set(GAME_PACK_COMMANDS)
set(GAME_PACKS)
foreach(dir IN LISTS GAME_DEMO_DIRS)
  if(IS_DIRECTORY ${dir})
    get_filename_component(name ${dir} NAME)
    list(APPEND GAME_PACK_COMMANDS COMMAND $<TARGET_FILE:pack> create ${dir} ${GAME_FOLDER}/${name}.pak)
    list(APPEND GAME_PACKS ${GAME_FOLDER}/${name}.pak)
  endif()
endforeach()
add_custom_command(
  OUTPUT ${GAME_FOLDER}/game ${GAME_PACKS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GAME_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:game> ${GAME_FOLDER}/game
  ${GAME_PACK_COMMANDS}
  DEPENDS game pack ${GAME_DEMO_FILES}
  COMMENT "Assembling the game folder ${GAME_FOLDER}"
  VERBATIM)
add_custom_target(game_folder ALL DEPENDS ${GAME_FOLDER}/game ${GAME_PACKS})
