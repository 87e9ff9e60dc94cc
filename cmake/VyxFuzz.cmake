# Fuzz targets. In the sanitizer build (clang with VYX_SANITIZE) they are libFuzzer programs linked
# with that build's libraries, so all the code they run has the address and undefined-behaviour
# checks; the sources named in INSTRUMENT are compiled into the program once more with libFuzzer's
# coverage and take the place of their members in the static libraries. In every other build the
# same sources are built with this build's compiler into a plain driver that runs every seed and
# fixed mutations of it. Each target becomes a test that fuzzes for a few seconds from its seed
# corpus.
set(VYX_FUZZ_SECONDS 5 CACHE STRING "Seconds each fuzz target runs in the test suite")
if(VYX_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(VYX_LIBFUZZER ON)
else()
  set(VYX_LIBFUZZER OFF)
endif()

function(vyx_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "SOURCE" "INSTRUMENT;SEEDS" ${ARGN})
  # Inputs of faults found before stay seeds for good.
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/fuzz/regressions/${name})
    list(APPEND FUZZ_SEEDS ${CMAKE_SOURCE_DIR}/tests/fuzz/regressions/${name})
  endif()
  set(sources ${FUZZ_SOURCE})
  foreach(src ${FUZZ_INSTRUMENT})
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${src})
  endforeach()
  if(VYX_LIBFUZZER)
    add_executable(fuzz_${name} ${sources})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(fuzz_${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/fuzz/plaindriver.cpp)
  endif()
  set_target_properties(fuzz_${name} PROPERTIES OUTPUT_NAME ${name}_fuzz)
  target_link_libraries(fuzz_${name} PRIVATE vyx_all)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME fuzz.${name}
           COMMAND $<TARGET_FILE:fuzz_${name}> -max_total_time=${VYX_FUZZ_SECONDS} -rss_limit_mb=2048
                   -timeout=10 -print_final_stats=1 ${corpus} ${FUZZ_SEEDS})
  if(VYX_LIBFUZZER)
    # libFuzzer's driver puts the C++ library ahead of the shared sanitizer runtime, which must be
    # the first library loaded: it is preloaded.
    set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "LD_PRELOAD=${VYX_ASAN_RUNTIME}")
  endif()
endfunction()
