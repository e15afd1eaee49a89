// The demo store that the standalone simulator serves: one store with two kiosk
// terminals, one login domain and short terms texts, as standing replies of the
// store, terminal, domain and terms queries and of the supplier list, and a registration
// refused ("EC4001") unless it names one of those terminals.
#pragma once

#include "BackOfficeSim.h"

namespace backoffice {

void installDemoStore(BackOfficeSim& sim);

}  // namespace backoffice
