# Project-wide compiler flags: warnings for our own targets, sanitizers on request.
add_library(kiosk_warnings INTERFACE)
target_compile_options(kiosk_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)

if(KIOSK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Sanitized code at -O0 is full of relative relocations (every check's source location);
  # packing them takes about 300 MB off each large test program, and links faster.
  add_link_options(-fsanitize=address,undefined LINKER:-z,pack-relative-relocs)
endif()

option(KIOSK_TSAN "Build with the thread sanitizer" OFF)
if(KIOSK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
