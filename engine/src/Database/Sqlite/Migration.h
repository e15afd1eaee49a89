// One step of a schema upgrade: from startVersion to endVersion by running `migrate` on the
// open connection. Steps run inside the open's version transaction, so a throwing step
// undoes itself and every step before it.
#pragma once

#include <functional>

namespace pelmo::sqlite {

class Connection;

struct Migration {
  int startVersion = 0;
  int endVersion = 0;
  std::function<void(Connection&)> migrate;
};

}  // namespace pelmo::sqlite
