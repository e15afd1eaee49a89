// Run-time defaults of every program the sanitizer tree links; ASAN_OPTIONS adds to them.
//
// intercept_tls_get_addr=0: the leak checker learns the dynamic thread-local blocks of
// modules loaded at run time (Qt's plugins, the sound stack) from glibc's __tls_get_addr.
// On this glibc it cannot size them and scans none of them, except when a block happens to
// start 16 bytes past a page boundary: then it takes the word before the block for a
// header of an older glibc, scans the range written there, and the exit-time leak check
// dies with "Tracer caught signal 11". Which block lands there depends on the order of
// allocations, so a loaded machine hits it now and then. Without the interception the
// blocks are still found as heap chunks the thread's vector points at, so no leak goes
// unseen that the interception would have found.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
