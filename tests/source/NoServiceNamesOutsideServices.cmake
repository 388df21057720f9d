# Fails when a file outside download/services/ names a particular data
# service (its name, its identifiers or its command-line code), or when a
# layer below the services layer includes a service folder. Everything one
# service is stands in its own folder; the rest of the program loops over the
# registry, so a new service is one folder and one registry line.
#
#   cmake -DSOURCE_DIR=<folder> -P NoServiceNamesOutsideServices.cmake
#
# SOURCE_DIR is src/ (or a sample folder laid out like it).

cmake_minimum_required(VERSION 3.20)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is not a folder: '${SOURCE_DIR}'")
endif()

# Spellings of the services as names, identifiers, codes and hosts.
set(names "Tiingo|tiingo|TIINGO")
set(names "${names}|Alpha ?Vantage|alphavantage|ALPHAVANTAGE|AlphaV|optAlphaV")
set(names "${names}|EODHD|EodHd|Eodhd|eodhd")
set(names "${names}|Market ?Stack|Marketstack|marketstack|MARKETSTACK|MktStack|mktstack")
set(names "${names}|Market ?Data|marketdata|MARKETDATA|MktData|mktdata")
set(names "${names}|Market ?Watch|MktWatch|mktwatch")
set(service_name "(${names})")

# Files that still name services, each with its reason. Keep this short.
set(allowed
  # Language-table line names (the tables' own lines name the services).
  core/i18n/TextIds.h
)

# Layers below the services layer: they must not include a service folder.
set(lower_layers "core/(base|i18n|system|model|download|convert)/")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(found 0)
foreach(source IN LISTS sources)
  if(source MATCHES "^core/download/services/")
    continue()
  endif()
  file(READ "${SOURCE_DIR}/${source}" text)
  if(source MATCHES "^${lower_layers}" AND text MATCHES "#include \"download/services/")
    message("${source}: includes a service folder from a layer below the services layer")
    math(EXPR found "${found} + 1")
  endif()
  if(source IN_LIST allowed)
    continue()
  endif()
  string(REGEX MATCHALL "${service_name}" matches "${text}")
  if(matches)
    list(REMOVE_DUPLICATES matches)
    list(JOIN matches ", " shown)
    message("${source}: names ${shown}")
    math(EXPR found "${found} + 1")
  endif()
endforeach()

if(found GREATER 0)
  message(FATAL_ERROR "found ${found} places outside download/services that name a service or include one; "
    "move that knowledge into the service's folder and read it through the registry")
endif()
message(STATUS "no file outside download/services names a service")
