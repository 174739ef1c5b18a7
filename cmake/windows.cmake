# The Windows build: the same system sources over the platform's own headers, linked into
# glimmerkins.scr with the resource script, plus the tests that need nothing but the
# platform. Included from the top CMakeLists.txt when the target system is Windows.
enable_language(RC)

add_compile_options(-Wall -Wextra -Wno-cast-function-type)
if(GLIMMERKINS_WERROR)
  add_compile_options(-Werror)
endif()
# One self-contained file: no runtime DLLs to ship beside the saver.
add_link_options(-static -static-libgcc -static-libstdc++)

# The system: host, animation and settings, and what the platform lacks (platform/windows).
file(GLOB SYSTEM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/*.cpp ${CMAKE_SOURCE_DIR}/animation/*.cpp
     ${CMAKE_SOURCE_DIR}/settings/*.cpp ${CMAKE_SOURCE_DIR}/platform/windows/*.cpp)
list(REMOVE_ITEM SYSTEM_SOURCES ${CMAKE_SOURCE_DIR}/host/main.cpp)
add_library(glimmerkins_system STATIC ${SYSTEM_SOURCES})
target_include_directories(glimmerkins_system PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(glimmerkins_system PUBLIC user32 gdi32 kernel32 advapi32)

# The pictures are named relative to the script.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I ${CMAKE_SOURCE_DIR}/resources")
file(GLOB GLIMMERKINS_ARTWORK CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.bmp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/glimmerkins.rc PROPERTIES OBJECT_DEPENDS
                                                                                   "${GLIMMERKINS_ARTWORK}")

add_executable(glimmerkins WIN32 host/main.cpp resources/glimmerkins.rc)
target_link_libraries(glimmerkins PRIVATE glimmerkins_system)
set_target_properties(glimmerkins PROPERTIES SUFFIX ".scr")
install(TARGETS glimmerkins RUNTIME DESTINATION bin)

if(NOT GLIMMERKINS_TESTS)
  return()
endif()

# Programs that print what the platform does with profile files and with a window's messages
# (the Wine checks compare their output with the same programs built over the stand-in), and
# the driver that runs generated scenarios on the platform.
foreach(probe profile_probe window_probe scenario_driver)
  add_executable(${probe} tests/windows/${probe}.cpp)
  target_include_directories(${probe} PRIVATE ${CMAKE_SOURCE_DIR})
endforeach()

# GoogleTest from the sources Debian ships, built with this toolchain.
set(GLIMMERKINS_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources to build for Windows")
if(NOT EXISTS ${GLIMMERKINS_GTEST_SOURCE}/CMakeLists.txt)
  message(STATUS "No GoogleTest sources at ${GLIMMERKINS_GTEST_SOURCE}: Windows tests not built")
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${GLIMMERKINS_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# A test file builds here when it, and the test folder's own headers it includes, reach only
# platform/platform.h, the system's headers and the standard library: anything from the Linux
# stand-in or from POSIX keeps it on Linux.
function(glimmerkins_reaches_only_platform file result)
  file(READ ${file} text)
  if(text MATCHES "#include \"platform/linux/" OR text MATCHES "#include <(sys/|unistd\\.h|spawn\\.h|dlfcn\\.h|ucontext\\.h|pwd\\.h|fcntl\\.h)")
    set(${result} FALSE PARENT_SCOPE)
    return()
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  string(REGEX MATCHALL "#include \"[^\"/]+\"" local_includes "${text}")
  foreach(include ${local_includes})
    string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" header "${include}")
    if(EXISTS ${folder}/${header})
      glimmerkins_reaches_only_platform(${folder}/${header} header_ok)
      if(NOT header_ok)
        set(${result} FALSE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# Paths the tests are given, in the form a program under Wine opens (drive Z: is /).
set(GLIMMERKINS_WINDOWS_SOURCE_DIR "Z:${CMAKE_SOURCE_DIR}")
set(GLIMMERKINS_WINDOWS_BINARY_DIR "Z:${CMAKE_BINARY_DIR}")

set(GLIMMERKINS_WINDOWS_TESTS "")
foreach(area host animation settings windows)
  file(GLOB area_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${area}/*_test.cpp)
  set(portable_sources "")
  set(skipped_sources "")
  foreach(source ${area_sources})
    glimmerkins_reaches_only_platform(${source} portable)
    get_filename_component(name ${source} NAME)
    if(portable)
      list(APPEND portable_sources ${source})
    else()
      list(APPEND skipped_sources ${name})
    endif()
  endforeach()
  if(skipped_sources)
    message(STATUS "Windows ${area}_tests leave out (they need the Linux stand-in): ${skipped_sources}")
  endif()
  if(portable_sources)
    add_executable(${area}_tests ${portable_sources} resources/glimmerkins.rc)
    target_link_libraries(${area}_tests PRIVATE glimmerkins_system gtest gtest_main)
    target_include_directories(${area}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/${area})
    target_compile_definitions(${area}_tests PRIVATE
                               GLIMMERKINS_EXECUTABLE="${GLIMMERKINS_WINDOWS_BINARY_DIR}/glimmerkins.scr"
                               GLIMMERKINS_SOURCE_DIR="${GLIMMERKINS_WINDOWS_SOURCE_DIR}"
                               GLIMMERKINS_BINARY_DIR="${GLIMMERKINS_WINDOWS_BINARY_DIR}")
    list(APPEND GLIMMERKINS_WINDOWS_TESTS ${area}_tests)
  endif()
endforeach()
# The Wine check script reads this list to know which programs to run.
file(WRITE ${CMAKE_BINARY_DIR}/windows_tests.txt "")
foreach(test ${GLIMMERKINS_WINDOWS_TESTS})
  file(APPEND ${CMAKE_BINARY_DIR}/windows_tests.txt "${test}.exe\n")
endforeach()
