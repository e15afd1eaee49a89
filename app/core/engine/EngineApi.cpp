/*
 * Turns the callback `invoke` into an awaitable: the callback settles a Pending with the answer or
 * the error, which the await returns or rethrows.
 */
#include "engine/EngineApi.h"

#include "platform/Pending.h"

namespace kiosk {

QCoro::Task<pelmo::Json> EngineApi::call(QString method, pelmo::Json params, QObject* receiver) {
  Pending<pelmo::Json> answer;
  invoke(method, params, receiver, [answer](std::exception_ptr error, const pelmo::Json& value) {
    if (error) {
      answer.fail(error);
    } else {
      answer.resolve(value);
    }
  });
  co_return co_await answer;
}

}  // namespace kiosk
