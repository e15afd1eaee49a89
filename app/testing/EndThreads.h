// The orderly end of a test program's threads, called by the test mains after the last test.
//
// LeakSanitizer stops every thread of the process at exit to scan their stacks; a thread that
// is still ending then (an idle pool thread expiring, the engine's workers winding down) can
// crash its tracer, which fails a program whose tests all passed. So the threads the tests
// may have started are stopped and joined here, while main still runs: objects queued for
// deletion, Qt's global thread pool, the engine's thread and workers.
#pragma once

namespace kiosk::testing {

void endThreads();

}  // namespace kiosk::testing
