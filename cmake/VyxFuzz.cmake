# Fuzz targets. With clang they are libFuzzer programs: the sources named in INSTRUMENT are compiled
# with coverage, address and undefined-behaviour checks and take the place of their members in the
# program's static libraries; everything else links from those. Without clang the same sources are built with this
# build's compiler into a plain driver that runs every seed and fixed mutations of it.
# Each target becomes a test that fuzzes for a few seconds from its seed corpus.
find_program(VYX_CLANGXX clang++)
set(VYX_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs in the test suite")

function(vyx_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "SOURCE" "INSTRUMENT;SEEDS" ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}_fuzz)
  # Inputs of faults found before stay seeds for good.
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/fuzz/regressions/${name})
    list(APPEND FUZZ_SEEDS ${CMAKE_SOURCE_DIR}/tests/fuzz/regressions/${name})
  endif()
  set(sources ${FUZZ_SOURCE})
  foreach(src ${FUZZ_INSTRUMENT})
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${src})
  endforeach()
  set(libs platform support engine wincore core sound shape)
  if(VYX_CLANGXX)
    set(lib_files)
    foreach(lib ${libs})
      list(APPEND lib_files $<TARGET_FILE:${lib}>)
    endforeach()
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${VYX_CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
              -fno-sanitize-recover=undefined -I${CMAKE_SOURCE_DIR} ${sources}
              -Wl,--start-group ${lib_files} -Wl,--end-group
              ${SDL2_LINK_LIBRARIES} ${FREETYPE_LINK_LIBRARIES} ${FONTCONFIG_LINK_LIBRARIES} -lpthread -ldl
              -o ${output}
      DEPENDS ${sources} ${libs}
      COMMAND_EXPAND_LISTS
      COMMENT "Building fuzz target ${name}")
    add_custom_target(fuzz_${name} ALL DEPENDS ${output})
  else()
    add_executable(fuzz_${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/fuzz/plaindriver.cpp)
    set_target_properties(fuzz_${name} PROPERTIES OUTPUT_NAME ${name}_fuzz)
    target_link_libraries(fuzz_${name} PRIVATE vyx_all)
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME fuzz.${name}
           COMMAND ${CMAKE_COMMAND} -E env ${output} -max_total_time=${VYX_FUZZ_SECONDS} -rss_limit_mb=2048
                   -timeout=10 -print_final_stats=1 ${corpus} ${FUZZ_SEEDS})
endfunction()
