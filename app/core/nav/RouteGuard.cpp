/*
 * Implements the admin PIN check behind AdminGuard. unlock compares the entered PIN with the
 * setting, counts wrong attempts in a row and sets lock ends, reading and writing them through
 * loadAttempts and storeAttempts, in the local box or in memory. A successful unlock grants one
 * pass, which takePass uses up.
 */
#include "nav/RouteGuard.h"

#include <QByteArray>
#include <algorithm>

#include "boxes/LocalBoxClient.h"

namespace kiosk {
namespace {

// Time depends on the lengths only, never on where the texts differ.
bool sameInConstantTime(const QByteArray& a, const QByteArray& b) {
  // A length mismatch counts as a difference from the start; the shorter text is padded with zeros
  // so the loop always covers the longer length.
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

qint64 AdminAccess::lockLengthMs(qint64 wrongInARow) {
  const qint64 locks = wrongInARow / kAttemptsPerLock;
  if (locks == 0) return 0;
  // Example: 5 wrong attempts make one lock of 30000 ms, 10 make 60000 ms, and from 55 on the
  // shift stays at 10, giving 30720000 ms.
  return kFirstLockSeconds * 1000 * (qint64(1) << std::min<qint64>(locks - 1, 10));
}

AdminAccess::Attempts AdminAccess::loadAttempts() const {
  if (!LocalBoxClient::isOpen()) return attempts_;
  const auto [wrong, until] = LocalBoxClient::getPinAttempts();
  return {wrong, until};
}

void AdminAccess::storeAttempts(const Attempts& attempts) {
  attempts_ = attempts;
  if (LocalBoxClient::isOpen()) LocalBoxClient::setPinAttempts(attempts.wrongInARow, attempts.lockedUntilMs);
}

qint64 AdminAccess::lockedSeconds() const {
  const Attempts attempts = loadAttempts();
  if (attempts.lockedUntilMs == 0) return 0;
  // Capping by the lock's own length keeps a clock set backwards from stretching the lock.
  const qint64 left = std::min(attempts.lockedUntilMs - clock().toMSecsSinceEpoch(),
                               lockLengthMs(attempts.wrongInARow));
  // Rounded up: 1500 ms left reads as 2 s, and 1 ms as 1 s.
  return left <= 0 ? 0 : (left + 999) / 1000;
}

bool AdminAccess::unlock(const QString& pin) {
  if (lockedSeconds() > 0) return false;
  Attempts attempts = loadAttempts();
  const QString expected = pin_ ? pin_() : QString();
  // An empty setting also counts as a wrong attempt.
  if (expected.isEmpty() || !sameInConstantTime(pin.toUtf8(), expected.toUtf8())) {
    ++attempts.wrongInARow;
    // Only every 5th miss sets a new lock end; misses in between keep the old end, which has
    // already passed because unlock refuses while locked.
    if (attempts.wrongInARow % kAttemptsPerLock == 0)
      attempts.lockedUntilMs = clock().toMSecsSinceEpoch() + lockLengthMs(attempts.wrongInARow);
    storeAttempts(attempts);
    return false;
  }
  // Writes only when there is a streak or a lock end to clear.
  if (attempts.wrongInARow != 0 || attempts.lockedUntilMs != 0) storeAttempts({});
  pass_ = true;
  return true;
}

bool AdminAccess::takePass() { return std::exchange(pass_, false); }

}  // namespace kiosk
