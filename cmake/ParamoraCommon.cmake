# One interface target carries the language level, warnings and Qt's strictness
# defines; every Paramora target links it.
add_library(pm_common INTERFACE)
target_compile_features(pm_common INTERFACE cxx_std_20)
target_compile_options(pm_common INTERFACE -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(pm_common INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH QT_USE_QSTRINGBUILDER)
target_include_directories(pm_common INTERFACE ${PROJECT_SOURCE_DIR})

include(GoogleTest)

# pm_add_test(name SOURCES ... LIBS ... [GUI] [XVFB]): one GoogleTest
# executable whose cases are registered with CTest one by one. GUI tests get a
# QApplication, the offscreen platform and a fixed 96 DPI; XVFB tests run the
# window under xvfb-run instead (OpenGL views need a real X server). Both may
# save screenshots under PARAMORA_SCREENSHOT_DIR (build/screenshots).
function(pm_add_test name)
  cmake_parse_arguments(T "GUI;XVFB" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI OR T_XVFB)
    set(testmain pm_guitestmain)
  else()
    set(testmain pm_testmain)
  endif()
  target_link_libraries(${name} PRIVATE pm_common ${testmain} ${T_LIBS} GTest::gtest GTest::gmock)
  # Tests may write plain string literals where the code needs QString.
  target_compile_options(${name} PRIVATE -UQT_NO_CAST_FROM_ASCII)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(environment "PARAMORA_BIN_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    "PARAMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "PARAMORA_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots"
    "QT_FONT_DPI=96" "QT_ENABLE_HIGHDPI_SCALING=0" "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime")
  if(NOT T_XVFB)
    list(APPEND environment "QT_QPA_PLATFORM=offscreen")
  endif()
  set(properties TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  if(T_XVFB)
    # One xvfb-run per test executable: its cases share one X server.
    add_test(NAME ${name}
      COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${name}>)
    # The environment is a list itself: set it apart from the other
    # properties so that its items are not taken for property names.
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
    set_property(TEST ${name} PROPERTY ENVIRONMENT ${environment})
    if(T_LABELS)
      set_property(TEST ${name} PROPERTY LABELS ${T_LABELS})
    endif()
  else()
    # gtest_discover_tests expands the properties' lists once more, which
    # would leave ENVIRONMENT with its first entry only: the cases (and their
    # listing at build time) run through env instead.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${environment}")
    set(discovered TIMEOUT ${T_TIMEOUT})
    if(T_LABELS)
      list(APPEND discovered LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${discovered})
  endif()
endfunction()
