# One target that carries the language level, warnings and Qt's safety defines for every target.
add_library(vantorel_config INTERFACE)
target_compile_features(vantorel_config INTERFACE cxx_std_20)
target_compile_options(vantorel_config INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor
  $<$<BOOL:${VANTOREL_WERROR}>:-Werror>)
target_compile_definitions(vantorel_config INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER)

# A build's identity comes from its source, not from when or where it was built: the commit
# configured, the folders mapped out of the debug and assert texts. (No __DATE__ or __TIME__ in
# the code; the packages take their file times from SOURCE_DATE_EPOCH, see scripts/package.sh.)
find_package(Git QUIET)
set(VANTOREL_COMMIT "unknown")
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=12 HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE VANTOREL_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

# A build that checks memory and undefined behaviour at run time (scripts/test-sanitized.sh).
option(VANTOREL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VANTOREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A build that checks the worker threads' hand-offs at run time (scripts/test-threads.sh). One
# program cannot carry this and the sanitizers above at once.
option(VANTOREL_SANITIZE_THREADS "Build with ThreadSanitizer" OFF)
if(VANTOREL_SANITIZE_THREADS)
  if(VANTOREL_SANITIZE)
    message(FATAL_ERROR "VANTOREL_SANITIZE_THREADS and VANTOREL_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Coverage instrumentation for the libFuzzer targets in fuzz/ (clang only).
option(VANTOREL_FUZZ "Build the fuzz targets (clang, libFuzzer)" OFF)
if(VANTOREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VANTOREL_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
