// Delivery of asynchronous results to the caller: the window message 0x412 sent to
// the caller's window on Windows, a call of the caller's registered receiver
// (`VstResultReceiver`) elsewhere.
//
// `DeliverResult` returns once the caller has handled the result; it runs on the
// library's receive thread and must be called with no lock held. `PumpSentMessages`
// lets messages sent to the calling thread's windows through while that thread
// waits for the receive thread (without it, both would wait for each other).
#pragma once

#include <cstdint>

namespace vst::port {

using ResultTarget = void*;

inline constexpr unsigned kResultMessage = 0x412;

void DeliverResult(ResultTarget target, unsigned message, std::intptr_t wParam,
                   std::intptr_t lParam);
void PumpSentMessages();

}  // namespace vst::port
