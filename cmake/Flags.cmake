# Project-wide compiler flags: warnings for our own targets, sanitizers on request.
add_library(kiosk_warnings INTERFACE)
target_compile_options(kiosk_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)

# Debug information is line tables: what a backtrace, a sanitizer's report and a profile
# need (function, file and line of each frame). The full debugging view of
# every template instance (asio, gRPC, protobuf, json, Qt) cost a quarter of the compile time
# and made the objects four times larger; the code is the same either way.
add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)

# Programs link with mold: each test program carries the whole engine, and a link is the one
# step the compiler cache cannot spare, so the default linker's pace set the floor of every
# rebuild. Shared libraries and modules keep the system linker: the engine core's link map
# is read in its format, and mold 1.10 packs relocations without marking them for glibc.
if(NOT CMAKE_CROSSCOMPILING)
  find_program(KIOSK_MOLD mold)
  if(KIOSK_MOLD)
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-fuse-ld=mold>)
  endif()
endif()

if(KIOSK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # At -O0 every inline function a source file uses (protobuf's, gRPC's, asio's) brings its
  # own copy of the checks' data, which is not merged at link: the engine's test program
  # carried 330 MB of it, and each test paid a second at start and at exit registering and
  # scanning it. -Og keeps the debugging view and drops close to half of that data.
  add_compile_options(-Og)
  # Sanitized code is full of relative relocations (every check's source location); packing
  # them keeps the shared engine module hundreds of MB smaller, and links faster. Programs
  # sit at a fixed address (below) and have none to pack.
  add_link_options(-fsanitize=address,undefined
    $<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-Wl,-z,pack-relative-relocs>)
  # Programs at a fixed address have no relocations to apply at start, which halves the
  # start of a sanitized test program (each test is a process of its own). The code stays
  # position-independent, so Qt's own programs keep one address per function.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  # The sanitizers read their defaults from the program itself, so every run of a program
  # (tests, their listing at build time, scripts) has them, not only runs through ctest.
  add_library(kiosk_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp)
  link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:kiosk_sanitizer_defaults>)
endif()

option(KIOSK_TSAN "Build with the thread sanitizer" OFF)
if(KIOSK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
