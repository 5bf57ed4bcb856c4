# Shared build rules of the engine.

# Flags for every target of the project (not for third-party code).
add_compile_options(-Wall -Wextra -ffp-contract=off)
# Debug sections compressed: the four build folders of a full test run
# otherwise take about 12 GB of disk.
add_compile_options(-gz)
add_link_options(-gz)
# Engine string literals are Shift-JIS bytes. Only GCC converts the execution
# character set; the clang build (fuzz targets) keeps UTF-8 literals.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP932)
endif()

if(ENGINE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ENGINE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

find_package(Threads REQUIRED)

# engine_add_all_subdirectories(<root>): add every folder below <root> that holds a
# CMakeLists.txt, in sorted order.
function(engine_add_all_subdirectories root)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(dir ${l} DIRECTORY)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endforeach()
endfunction()

# engine_library(<name> [SOURCES ...] [LIBS ...] [PUBLIC_LIBS ...])
# One static library per engine folder; headers are included as "folder/file.h"
# relative to src/. Without SOURCES every .cpp of the folder is compiled.
function(engine_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} Threads::Threads PRIVATE ${A_LIBS})
  if(ENGINE_FUZZ)
    # Every engine library gives the fuzz targets coverage and is checked by the
    # sanitizers; whatever links it then needs their runtimes too.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(${name} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# engine_fuzz(<name> LIBS ...): the libFuzzer target <name> from <name>.cpp of the
# current folder (fuzz preset, clang). Its seed inputs are in corpus/<name>/ of
# that folder; the target `fuzz_targets` builds every one.
function(engine_fuzz name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  add_executable(${name} ${name}.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
endfunction()

# engine_test(<folder> [SOURCES ...] LIBS ... [PROPERTIES ...]): one GoogleTest
# executable per folder, labelled with the folder name (ctest -L <folder>). Without
# SOURCES every .cpp of the folder is compiled; PROPERTIES are more test properties.
function(engine_test folder)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(target test_${folder})
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  find_package(GTest REQUIRED)
  target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${folder}
               ${A_PROPERTIES}
               # One variable a property: the discovery passes the properties on
               # as a flat list, where a ';' inside a value would split it.
               ENVIRONMENT "SDL_VIDEODRIVER=offscreen"
               ENVIRONMENT_MODIFICATION "SDL_AUDIODRIVER=set:dummy"
    DISCOVERY_TIMEOUT 60)
endfunction()

# engine_bench(<name> SOURCES ... LIBS ...): a Google Benchmark executable.
function(engine_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${name} ${A_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(bench_${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ENGINE_BENCHMARKS bench_${name})
endfunction()
