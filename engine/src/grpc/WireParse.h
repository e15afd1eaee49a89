// All-or-nothing decoding of wire bytes (a reply, an inflated table snapshot).
//
// The protocol-buffer parser leaves a message half-filled when the bytes end early
// or are malformed; callers here get either the whole message or nothing, so a
// truncated snapshot can never be stored as if it were complete. Bytes that are
// not valid UTF-8 in a text field also fail. Pure function, any thread; throws
// only std::bad_alloc.
#pragma once

#include <google/protobuf/arena.h>

#include <climits>
#include <optional>
#include <string_view>

namespace pelmo {

template <class Message>
std::optional<Message> parseWire(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  Message message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return std::nullopt;
  return message;
}

// The same into a message on `arena` (a large snapshot parses much faster there); null
// when the bytes do not decode. The message lives as long as the arena.
template <class Message>
Message* parseWire(std::string_view bytes, google::protobuf::Arena& arena) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  Message* message = google::protobuf::Arena::CreateMessage<Message>(&arena);
  if (!message->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return nullptr;
  return message;
}

}  // namespace pelmo
