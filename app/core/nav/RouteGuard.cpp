#include "nav/RouteGuard.h"

#include <QByteArray>

namespace kiosk {
namespace {

// Time depends on the lengths only, never on where the texts differ.
bool sameInConstantTime(const QByteArray& a, const QByteArray& b) {
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  const qsizetype length = std::max(a.size(), b.size());
  for (qsizetype i = 0; i < length; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    difference |= static_cast<unsigned char>(x ^ y);
  }
  return difference == 0;
}

}  // namespace

bool AdminAccess::unlock(const QString& pin) {
  const QString expected = pin_ ? pin_() : QString();
  if (expected.isEmpty() || !sameInConstantTime(pin.toUtf8(), expected.toUtf8())) return false;
  pass_ = true;
  return true;
}

bool AdminAccess::takePass() { return std::exchange(pass_, false); }

}  // namespace kiosk
