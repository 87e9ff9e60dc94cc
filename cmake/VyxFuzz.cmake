# libFuzzer targets, built with clang when it is present (the rest of the build may use g++).
# The sources named in INSTRUMENT are compiled with coverage and address checks and take the
# place of their members in the program's static libraries; everything else links from those.
# Each target becomes a test that fuzzes for a few seconds from its seed corpus.
find_program(VYX_CLANGXX clang++)
set(VYX_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs in the test suite")

function(vyx_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "SOURCE;SEEDS" "INSTRUMENT" ${ARGN})
  if(NOT VYX_CLANGXX)
    return()
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}_fuzz)
  set(sources ${FUZZ_SOURCE})
  foreach(src ${FUZZ_INSTRUMENT})
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${src})
  endforeach()
  set(libs platform support engine wincore core sound shape)
  set(lib_files)
  foreach(lib ${libs})
    list(APPEND lib_files $<TARGET_FILE:${lib}>)
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${VYX_CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address -I${CMAKE_SOURCE_DIR} ${sources}
            -Wl,--start-group ${lib_files} -Wl,--end-group
            ${SDL2_LINK_LIBRARIES} ${FREETYPE_LINK_LIBRARIES} ${FONTCONFIG_LINK_LIBRARIES} -lpthread -ldl -o ${output}
    DEPENDS ${sources} ${libs}
    COMMAND_EXPAND_LISTS
    COMMENT "Building fuzz target ${name}")
  add_custom_target(fuzz_${name} ALL DEPENDS ${output})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  add_test(NAME fuzz.${name}
           COMMAND ${CMAKE_COMMAND} -E env ${output} -max_total_time=${VYX_FUZZ_SECONDS} -rss_limit_mb=2048
                   -print_final_stats=1 ${corpus} ${FUZZ_SEEDS})
endfunction()
