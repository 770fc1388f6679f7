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

# ov_test_suite(<name> [PER_CASE] [PICTURES] [LINKS targets...])
# One GoogleTest executable ov_tests_<name> from every .cpp in the calling folder. Once it is
# linked, its cases are listed into ctest: one test per suite, or with PER_CASE one per case
# (cmake/ListGtests.cmake says why).
function(ov_test_suite name)
  cmake_parse_arguments(ARG "PER_CASE;PICTURES" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target ov_tests_${name})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ov_options ov_test_support ${ARG_LINKS}
                        GTest::gmock GTest::gtest_main)
  # A test's own code runs once per case: optimising it fully buys little but compile time. The
  # libraries under test keep their build type's optimisation. In the sanitizer build the tests'
  # own code is not optimised at all, which halves its compile time; a suite that compares drawn
  # pictures with kept references (PICTURES) keeps -O1 there: built at -O0, the frame pictures
  # came out different in a few dozen pixels.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  if(NOT ARG_PICTURES)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Asan>:-O0>)
  endif()
  set(mode suite)
  if(ARG_PER_CASE)
    set(mode case)
  endif()
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DOUT=${listed} -DMODE=${mode}
            -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR} -DBINARY_DIR=${CMAKE_BINARY_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/ListGtests.cmake
    BYPRODUCTS ${listed}
    VERBATIM)
  # Until the executable is built, ctest reports it as one failing test rather than nothing.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
       "if(EXISTS [==[${listed}]==])\n  include([==[${listed}]==])\nelse()\n"
       "  add_test([=[${target}.NotBuilt]=] [==[${listed}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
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
