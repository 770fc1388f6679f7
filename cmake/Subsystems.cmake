# ov_subsystem(<name> [LINKS targets...])
# Builds the static library ov_<name> from every .cpp in the calling folder (sub-folders
# included). A folder with no sources yet still gets a library, so others can link it.
function(ov_subsystem name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "// ${name}: no sources yet\n")
    set(sources ${placeholder})
  endif()
  add_library(ov_${name} STATIC ${sources})
  target_link_libraries(ov_${name} PUBLIC ov_options ${ARG_LINKS})
endfunction()

# ov_test_suite(<name> [LINKS targets...])
# One GoogleTest executable ov_tests_<name> from every .cpp in the calling folder.
function(ov_test_suite name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(ov_tests_${name} ${sources})
  target_link_libraries(ov_tests_${name} PRIVATE ov_options ov_test_support ${ARG_LINKS}
                        GTest::gmock GTest::gtest_main)
  gtest_discover_tests(ov_tests_${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "OV_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# ov_embed(<target> <file> <symbol>)
# Compiles the bytes of <file> into <target> as `ov::embedded::<symbol>` and `<symbol>_size`
# (cmake/EmbedFile.cmake), regenerated whenever the file changes.
function(ov_embed target file symbol)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DNAME=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${symbol}")
  target_sources(${target} PRIVATE ${out})
endfunction()
