// The acknowledgement of one uploaded row, shared by the business logic's sync hooks.
//
// A row found by its key is marked uploaded, and takes the server's revision time, only
// while it still carries the revision time that was sent (`unsent`: what a row without one
// was sent as). A row gone since, or changed since it was read for the upload, stays
// waiting for the next upload. Engine thread only; database errors pass through.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmo {

template <class Dao, class Row>
void markUploaded(Dao& dao, std::optional<Row> row, std::string_view uploaded,
                  const std::string& server, std::string_view unsent = "") {
  if (!row || row->lastRevisionDatetime.value_or(std::string(unsent)) != uploaded) return;
  row->synchronizedYn = true;
  row->lastRevisionDatetime = server;
  dao.updateOne(*row);
}

}  // namespace pelmo
