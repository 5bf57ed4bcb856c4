# Assembles the game folder: the program, each folder of demo/ packed into an
# archive of the same name (demo/cfg -> cfg.pak) with tools/pack, and the
# pictures and sounds tools/demogen generates from demo/assets, packed the same
# way per top folder. Movies stay loose files: the movie graph opens only files
# on disk. Built with the default target; the folder is made afresh each time
# so removed data does not linger.
set(GAME_FOLDER ${CMAKE_BINARY_DIR}/game)
file(GLOB GAME_DEMO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*/*)
file(GLOB GAME_DEMO_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*)
set(GAME_PACK_COMMANDS)
set(GAME_PACKS)
foreach(dir IN LISTS GAME_DEMO_DIRS)
  # demo/assets holds the generator's recipes and demo/scenario the text form
  # of the scenario scripts, not game data.
  if(IS_DIRECTORY ${dir} AND NOT dir STREQUAL "${CMAKE_SOURCE_DIR}/demo/assets"
     AND NOT dir STREQUAL "${CMAKE_SOURCE_DIR}/demo/scenario")
    get_filename_component(name ${dir} NAME)
    list(APPEND GAME_PACK_COMMANDS COMMAND $<TARGET_FILE:pack> create ${dir} ${GAME_FOLDER}/${name}.pak)
    list(APPEND GAME_PACKS ${GAME_FOLDER}/${name}.pak)
  endif()
endforeach()
# The scenario scripts, compiled by tools/advscript into the scr folder (the
# sources' folders below demo/scenario kept) and packed as scr.pak.
file(GLOB_RECURSE GAME_SCENARIO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/scenario/*.txt)
set(GAME_SCENARIO_DIR ${CMAKE_BINARY_DIR}/demo_scr/scr)
set(GAME_SCENARIO_SCRIPTS)
foreach(source IN LISTS GAME_SCENARIO_SOURCES)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/demo/scenario ${source})
  set(compiled ${GAME_SCENARIO_DIR}/${relative})
  get_filename_component(compiled_dir ${compiled} DIRECTORY)
  add_custom_command(
    OUTPUT ${compiled}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compiled_dir}
    COMMAND $<TARGET_FILE:advscript> ${source} ${compiled}
    DEPENDS advscript ${source}
    VERBATIM)
  list(APPEND GAME_SCENARIO_SCRIPTS ${compiled})
endforeach()
list(APPEND GAME_PACK_COMMANDS COMMAND $<TARGET_FILE:pack> create ${GAME_SCENARIO_DIR} ${GAME_FOLDER}/scr.pak)
list(APPEND GAME_PACKS ${GAME_FOLDER}/scr.pak)
# The generator's top folders (tools/demogen/main.cpp lists what each holds).
set(GAME_ASSETS ${CMAKE_BINARY_DIR}/demo_assets)
foreach(name bgm obj parts se sys voice)
  list(APPEND GAME_PACK_COMMANDS COMMAND $<TARGET_FILE:pack> create ${GAME_ASSETS}/${name} ${GAME_FOLDER}/${name}.pak)
  list(APPEND GAME_PACKS ${GAME_FOLDER}/${name}.pak)
endforeach()
add_custom_command(
  OUTPUT ${GAME_FOLDER}/game ${GAME_PACKS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GAME_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:game> ${GAME_FOLDER}/game
  ${GAME_PACK_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${GAME_ASSETS}/movie ${GAME_FOLDER}/movie
  DEPENDS game pack ${GAME_DEMO_FILES} ${GAME_SCENARIO_SCRIPTS} ${CMAKE_BINARY_DIR}/demo_assets.stamp
  COMMENT "Assembling the game folder ${GAME_FOLDER}"
  VERBATIM)
add_custom_target(game_folder ALL DEPENDS ${GAME_FOLDER}/game ${GAME_PACKS})
add_dependencies(game_folder demo_assets)
