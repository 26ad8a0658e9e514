# Every header of the engine and the client compiles on its own: one translation unit per
# header that includes nothing else, outside any unity batch, so a header that leans on what an
# earlier include happened to declare fails the test build, naming itself. The standard headers
# every target precompiles come precompiled here too, which keeps the check cheap: what it
# catches is a project declaration a header does not include. It is not part of a plain build
# (an edit of a widely included header would recompile a unit for each header that includes it
# while you work); ./test.sh builds it before the tests run.
file(GLOB_RECURSE ge_public_headers CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/*.h ${PROJECT_SOURCE_DIR}/client/*.h)
set(ge_header_units)
foreach(header ${ge_public_headers})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/standalone-headers/${rel}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${rel}\"\n")
  list(APPEND ge_header_units ${unit})
endforeach()
add_library(ge_standalone_headers OBJECT EXCLUDE_FROM_ALL ${ge_header_units})
set_target_properties(ge_standalone_headers PROPERTIES UNITY_BUILD OFF)
ge_precompile(ge_standalone_headers)
# The road links every library, so its usage requirements give every header its include paths
# and generated files.
target_link_libraries(ge_standalone_headers PRIVATE plaza_road)
target_include_directories(ge_standalone_headers PRIVATE ${PROJECT_SOURCE_DIR})
