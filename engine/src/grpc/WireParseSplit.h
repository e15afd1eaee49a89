// Decoding a large message whose fields are all repeated messages (a table snapshot) on
// several threads at once, with the all-or-nothing result of parseWire.
//
// The top-level elements are length-delimited and follow each other, so any run of whole
// elements is itself a valid encoding of the message; the elements are cut into runs of
// about `elementsPerRun`, each run decodes on its own, and the decoded elements are moved
// (not copied) into one message in their original order. Bytes whose top level is not a
// plain sequence of length-delimited elements, and messages with other fields, decode as a
// whole (parseWire): the result is what parseWire gives (fields this build does not know
// are dropped). The calling thread decodes runs too, so the call
// finishes even when no worker is free; it returns only when no worker touches the bytes
// any more. Any thread; throws only std::bad_alloc.
#pragma once

#include <google/protobuf/arena.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/repeated_ptr_field.h>

#include <asio.hpp>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "grpc/WireParse.h"

namespace pelmo {

namespace wiresplit {

// Reads a base-128 varint at `pos`; false when the bytes end inside it or it is too long.
inline bool readVarint(std::string_view bytes, std::size_t& pos, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (pos >= bytes.size()) return false;
    const auto byte = static_cast<std::uint8_t>(bytes[pos++]);
    value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// The byte ranges of runs of about `elementsPerRun` top-level elements; empty when the top
// level is not a plain sequence of length-delimited elements.
inline std::vector<std::string_view> runs(std::string_view bytes, std::size_t elementsPerRun) {
  std::vector<std::string_view> out;
  std::size_t pos = 0, start = 0, elements = 0;
  while (pos < bytes.size()) {
    std::uint64_t key = 0, length = 0;
    if (!readVarint(bytes, pos, key) || (key & 7) != 2 || (key >> 3) == 0) return {};
    if (!readVarint(bytes, pos, length) || length > bytes.size() - pos) return {};
    pos += static_cast<std::size_t>(length);
    if (++elements == elementsPerRun) {
      out.push_back(bytes.substr(start, pos - start));
      start = pos;
      elements = 0;
    }
  }
  if (pos > start) out.push_back(bytes.substr(start, pos - start));
  return out;
}

}  // namespace wiresplit

template <class Message>
Message* parseWireSplit(std::string_view bytes, google::protobuf::Arena& arena,
                        asio::thread_pool& workers, std::size_t elementsPerRun = 8192) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  const google::protobuf::Descriptor* descriptor = Message::descriptor();
  for (int f = 0; f < descriptor->field_count(); ++f)
    if (!descriptor->field(f)->is_repeated() ||
        descriptor->field(f)->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE)
      return parseWire<Message>(bytes, arena);
  const std::vector<std::string_view> runs = wiresplit::runs(bytes, elementsPerRun);
  if (runs.size() < 2) return parseWire<Message>(bytes, arena);

  struct Shared {
    std::vector<std::string_view> runs;
    std::vector<Message*> parts;
    google::protobuf::Arena* arena = nullptr;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;
    // Decodes runs until none is left; a worker that finds none left touches nothing.
    void work() {
      for (std::size_t k = next.fetch_add(1); k < runs.size(); k = next.fetch_add(1)) {
        Message* part = google::protobuf::Arena::CreateMessage<Message>(arena);
        if (!part->ParseFromArray(runs[k].data(), static_cast<int>(runs[k].size())))
          failed = true;
        parts[k] = part;
        std::lock_guard lock(mutex);
        if (++done == runs.size()) finished.notify_all();
      }
    }
  };
  auto shared = std::make_shared<Shared>();
  shared->runs = runs;
  shared->parts.resize(runs.size(), nullptr);
  shared->arena = &arena;
  for (std::size_t helper = 1; helper < runs.size(); ++helper)
    asio::post(workers, [shared] { shared->work(); });
  shared->work();
  {
    std::unique_lock lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == shared->runs.size(); });
  }
  if (shared->failed) return nullptr;

  // Move the decoded elements, field by field and run by run, into one message.
  Message* whole = google::protobuf::Arena::CreateMessage<Message>(&arena);
  const google::protobuf::Reflection* reflection = whole->GetReflection();
  std::vector<google::protobuf::Message*> moved;
  for (int f = 0; f < descriptor->field_count(); ++f) {
    const google::protobuf::FieldDescriptor* field = descriptor->field(f);
    auto* target =
        reflection->MutableRepeatedPtrField<google::protobuf::Message>(whole, field);
    for (Message* part : shared->parts) {
      auto* source =
          reflection->MutableRepeatedPtrField<google::protobuf::Message>(part, field);
      if (source->empty()) continue;
      moved.resize(static_cast<std::size_t>(source->size()));
      source->UnsafeArenaExtractSubrange(0, source->size(), moved.data());
      target->Reserve(target->size() + static_cast<int>(moved.size()));
      for (google::protobuf::Message* element : moved) target->UnsafeArenaAddAllocated(element);
    }
  }
  return whole;
}

}  // namespace pelmo
