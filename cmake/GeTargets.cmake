# Helpers that turn a folder of sources into a library or a test executable, so that
# adding a file never needs an edit here.

# The standard headers most sources include, parsed once per target into a precompiled header
# instead of once per translation unit; a target adds its heavy third-party headers to them.
set(GE_PCH_STANDARD <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <map> <memory> <mutex> <string> <unordered_map> <utility> <vector>)

function(ge_precompile target)
  if(GE_PCH)
    target_precompile_headers(${target} PRIVATE ${GE_PCH_STANDARD} ${ARGN})
  endif()
endfunction()

# ge_add_library(NAME ROOT [EXCLUDE dir...] [DEPS target...] [PCH header...] [BATCH n])
# Every .cpp/.c below ROOT (minus the EXCLUDE sub-folders) goes into the library NAME: shared
# with GE_SHARED_LIBS (so an edit relinks the one library, not every executable), else static.
# No source- or build-folder path is compiled into a library (the product finds its files
# through the resource tree), so the compiler cache can share objects between checkouts.
# PCH names third-party headers to precompile beside the standard ones; BATCH is the number of
# sources per unity file (16 unless a library's sources are heavy enough to need fewer).
function(ge_add_library name root)
  cmake_parse_arguments(ARG "" "BATCH" "EXCLUDE;DEPS;PCH" ${ARGN})
  if(NOT ARG_BATCH)
    set(ARG_BATCH 16)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.c)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${root}/${ex}/")
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    if(GE_SHARED_LIBS)
      add_library(${name} SHARED ${sources})
    else()
      add_library(${name} STATIC ${sources})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(GE_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
    endif()
    ge_precompile(${name} ${ARG_PCH})
    set(kind PUBLIC)
  else()
    # Nothing built yet in this folder: an interface target keeps the dependency chain whole.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    set(kind INTERFACE)
  endif()
  target_include_directories(${name} ${kind} ${root})
endfunction()

# Test files go into unity files of this many: most of a test file's cost is the headers and
# GoogleTest's templates every file instantiates again.
set(GE_TEST_UNITY_BATCH 8)

function(ge_test_unity target)
  if(GE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${GE_TEST_UNITY_BATCH})
  endif()
endfunction()

# ge_register_test_shards(TARGET NAME COUNT FILTER LABELS...)
# A test binary is COUNT CTest entries NAME.1ofCOUNT ..., each running its share of the tests
# FILTER selects in one process (tools/run-test-shard.py); one entry is plain NAME. Names start
# with "gtest." so that ./test.sh -R, which filters the tests inside, keeps every shard.
function(ge_register_test_shards target name count filter)
  foreach(i RANGE 1 ${count})
    math(EXPR index "${i} - 1")
    if(count EQUAL 1)
      set(entry gtest.${name})
    else()
      set(entry gtest.${name}.${i}of${count})
    endif()
    add_test(NAME ${entry}
      COMMAND ${GE_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/run-test-shard.py
        $<TARGET_FILE:${target}> ${index} ${count} ${filter}
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
    set_tests_properties(${entry} PROPERTIES TIMEOUT 900)
    if(ARGN)
      set_tests_properties(${entry} PROPERTIES LABELS "${ARGN}")
    endif()
  endforeach()
endfunction()

# ge_add_tests(NAME ROOT [EXCLUDE dir...] DEPS target... [PCH header...] [SHARDS n] [PEER_SHARDS n])
# One GoogleTest executable from every .cpp below ROOT, run as SHARDS CTest entries (1 when
# not given). GoogleTest's header, the heaviest one every test includes, is precompiled with
# the rest.
function(ge_add_tests name root)
  cmake_parse_arguments(ARG "" "SHARDS;PEER_SHARDS" "EXCLUDE;DEPS;PCH" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_PEER_SHARDS)
    set(ARG_PEER_SHARDS 1)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${root}/${ex}/")
  endforeach()
  # Tests that talk to the peers of tools/sim (files *PeerTest.cpp) go into ${name}_peers,
  # labelled "peers" so they can be run alone (ctest -L peers) or left out (-LE peers).
  set(peer_sources ${sources})
  list(FILTER peer_sources INCLUDE REGEX "PeerTest\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "PeerTest\\.cpp$")
  if(peer_sources)
    add_executable(${name}_peers ${peer_sources})
    target_link_libraries(${name}_peers PRIVATE ${ARG_DEPS} ge_test_support
      GTest::gtest GTest::gmock ge_test_main)
    target_include_directories(${name}_peers PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    ge_precompile(${name}_peers <gtest/gtest.h> ${ARG_PCH})
    ge_test_unity(${name}_peers)
    # Tests named slow... (minutes or seconds of waiting on purpose) run in an entry of their
    # own, which also has the label "slow".
    ge_register_test_shards(${name}_peers ${name}_peers ${ARG_PEER_SHARDS} "-*.slow*" peers)
    ge_register_test_shards(${name}_peers ${name}_peers.slow 1 "*.slow*" peers slow)
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ge_test_support
    GTest::gtest GTest::gmock ge_test_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  ge_precompile(${name} <gtest/gtest.h> ${ARG_PCH})
  ge_test_unity(${name})
  # Test code gains nothing from -O2 but compiles twice as fast at -O1.
  target_compile_options(${name} PRIVATE -O1)
  ge_register_test_shards(${name} ${name} ${ARG_SHARDS} "*")
endfunction()
