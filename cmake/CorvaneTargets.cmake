# Helpers that give every target the same warnings and keep the layers apart.

function(corvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(CORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CORVANE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  corvane_fuzz_instrumentation(${target})
endfunction()

# Under CORVANE_FUZZ every core library carries libFuzzer's coverage hooks and
# the sanitizers, so a fuzz target sees the branches of the code it drives and
# stops at the first bad memory access or undefined operation.
function(corvane_fuzz_instrumentation target)
  if(NOT CORVANE_FUZZ)
    return()
  endif()
  target_compile_options(${target} PRIVATE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(${target} PRIVATE -fsanitize=address,undefined)
endfunction()

# One libFuzzer program (fuzz/NAME.cpp gives fuzz_NAME in build/fuzz/bin).
function(corvane_fuzz_target name)
  add_executable(fuzz_${name} ${name}.cpp ${ARGN})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  target_compile_options(fuzz_${name} PRIVATE -Wall -Wextra -Wpedantic
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  if(CORVANE_WERROR)
    target_compile_options(fuzz_${name} PRIVATE -Werror)
  endif()
endfunction()

# A core library: standard C++ only. It gets no Qt include path, so a Qt header
# included by a core file fails to compile.
function(corvane_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  corvane_warnings(${name})
endfunction()

# A shell library: may link Qt (moc runs on its headers).
function(corvane_shell_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  corvane_warnings(${name})
endfunction()

function(corvane_executable name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  corvane_warnings(${name})
endfunction()

# A GoogleTest binary; every test case becomes a ctest test. Widget tests run
# on the offscreen platform, so no display is needed. SERIAL runs its cases
# with no other test beside them: for tests whose peer keeps real time on a
# line with no retries, where a starved process would change the outcome.
function(corvane_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SERIAL" "" "")
  set(serial FALSE)
  if(arg_SERIAL)
    set(serial TRUE)
  endif()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  if(NOT CORVANE_CORE_ONLY)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  corvane_warnings(${name})
  target_compile_definitions(${name} PRIVATE
    CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CORVANE_BIN_DIR="${PROJECT_BINARY_DIR}/bin")
  # Under Wine, the first program run (discovery) also sets up the Wine prefix;
  # CORVANE_TEST_FIXTURE keeps its server up around the tests (tests/CMakeLists.txt).
  set(fixture "")
  if(CORVANE_TEST_FIXTURE)
    set(fixture FIXTURES_REQUIRED ${CORVANE_TEST_FIXTURE})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 RUN_SERIAL ${serial}
      ${fixture})
endfunction()
