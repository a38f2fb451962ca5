# One interface target carries the language level, warnings and Qt's strictness
# defines; every Paramora target links it.
add_library(pm_common INTERFACE)
target_compile_features(pm_common INTERFACE cxx_std_20)
target_compile_options(pm_common INTERFACE -Wall -Wextra)
target_compile_definitions(pm_common INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH QT_USE_QSTRINGBUILDER)
target_include_directories(pm_common INTERFACE ${PROJECT_SOURCE_DIR})

include(GoogleTest)

# pm_add_test(name SOURCES ... LIBS ...): one GoogleTest executable whose
# cases are registered with CTest one by one.
function(pm_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE pm_common pm_testmain ${T_LIBS} GTest::gtest GTest::gmock)
  # Tests may write plain string literals where the code needs QString.
  target_compile_options(${name} PRIVATE -UQT_NO_CAST_FROM_ASCII)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(properties TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PARAMORA_BIN_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY};PARAMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
