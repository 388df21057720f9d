# Fails when code asks the language tables for a line by its bare number
# instead of its TextId name (src/core/i18n/TextIds.h): Line(29), LangLine(29),
# LanguageLine(language, 29), TextId{29} or static_cast<TextId>(...).
#
#   cmake -DSOURCE_DIR=<folder> -P NoBareLineNumbers.cmake

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is not a folder: '${SOURCE_DIR}'")
endif()

set(by_number "(^|[^A-Za-z0-9_])(Line|LangLine)\\([ \t]*-?[0-9]+")
set(by_number "${by_number}|LanguageLine\\([^,();]*,[ \t]*-?[0-9]+")
set(by_number "${by_number}|TextId[ \t]*{[ \t]*-?[0-9]+")
set(by_number "${by_number}|static_cast<[ \t]*(tv::)?TextId[ \t]*>")

file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(found 0)
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  string(REGEX MATCHALL "${by_number}" matches "${text}")
  foreach(match IN LISTS matches)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    string(STRIP "${match}" match)
    message("${shown}: ${match}")
    math(EXPR found "${found} + 1")
  endforeach()
endforeach()

if(found GREATER 0)
  message(FATAL_ERROR "found ${found} language table lines asked for by number; use their TextId names")
endif()
message(STATUS "no language table line asked for by number")
