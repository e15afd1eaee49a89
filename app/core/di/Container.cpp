/*
 * Gives the process-wide container, made on first call and kept until exit.
 */
#include "di/Container.h"

namespace kiosk {

Container& Container::global() {
  static Container container;
  return container;
}

}  // namespace kiosk
