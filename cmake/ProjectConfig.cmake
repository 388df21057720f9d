# One interface target carries the language standard, warnings and hardening
# flags; every target of the project links it.
add_library(tallyvane_config INTERFACE)
target_compile_features(tallyvane_config INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

target_compile_options(tallyvane_config INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Wno-unused-parameter
  -fstack-protector-strong)
# The test script (and so CI) builds with warnings as errors, so a warning
# cannot land; a person building with another compiler is not stopped by one.
option(TALLYVANE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(TALLYVANE_WARNINGS_AS_ERRORS)
  target_compile_options(tallyvane_config INTERFACE -Werror)
endif()
if(NOT TALLYVANE_SANITIZE)
  target_compile_definitions(tallyvane_config INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
target_compile_definitions(tallyvane_config INTERFACE _GLIBCXX_ASSERTIONS)
target_link_options(tallyvane_config INTERFACE -Wl,-z,relro,-z,now)

if(TALLYVANE_SANITIZE)
  target_compile_options(tallyvane_config INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tallyvane_config INTERFACE -fsanitize=address,undefined)
endif()

if(TALLYVANE_FUZZ)
  target_compile_options(tallyvane_config INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(tallyvane_config INTERFACE -fsanitize=address,undefined)
endif()
