/*
 * Hands a result to the caller, either as a blocking window message or as a call of the receiver's
 * function with its context.
 */
#include "ResultSink.h"

#include "VstSndRcvPtrmDLL/VstSndRcvPtrm.h"

namespace vst::port {

void DeliverResult(ResultTarget target, unsigned message, std::intptr_t wParam,
                   std::intptr_t lParam) {
  // A null target drops the result.
  if (target == nullptr) return;
#ifdef _WIN32
  SendMessageA(static_cast<HWND>(target), message, static_cast<WPARAM>(wParam),
               static_cast<LPARAM>(lParam));
#else
  const auto* receiver = static_cast<const VstResultReceiver*>(target);
  // A receiver without a function also drops it.
  if (receiver->deliver != nullptr) receiver->deliver(receiver->context, message, wParam, lParam);
#endif
}

void PumpSentMessages() {
#ifdef _WIN32
  MSG msg;
  // Peeking dispatches the messages other threads sent to this thread's windows.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
#endif
}

}  // namespace vst::port
