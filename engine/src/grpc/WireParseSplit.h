// Decoding a large message whose fields are all repeated messages (a table snapshot) on
// several threads at once, with the all-or-nothing result of parseWire.
//
// The top-level elements are length-delimited and follow each other, so any run of whole
// elements is itself a valid encoding of the message; the elements are cut into runs of
// about `elementsPerRun`, each run decodes on its own, and the decoded elements are moved
// (not copied) into one message in their original order. Bytes whose top level is not a
// plain sequence of length-delimited elements, and messages with other fields, decode as a
// whole (parseWire): the result is what parseWire gives (fields this build does not know
// are dropped).
//
// `WireSplitParser` takes the bytes piece by piece as they arrive (from an inflating
// stream) and hands each run to a worker as soon as it is complete, so decoding overlaps
// whatever produces the bytes; `parseWireSplit` is the same for bytes already at hand. The
// calling thread decodes runs too, so `finish` returns even when no worker is free; once
// `finish` has returned or the parser is gone, no worker touches the arena any more. Any
// one thread per parser; throws only std::bad_alloc.
#pragma once

#include <google/protobuf/arena.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/repeated_ptr_field.h>

#include <asio.hpp>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "grpc/WireParse.h"

namespace pelmo {

namespace wiresplit {

enum class Read { ok, more, bad };

// Reads a base-128 varint at `pos`: more when the bytes end inside it, bad when it is too
// long to be one.
inline Read readVarint(std::string_view bytes, std::size_t& pos, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (pos >= bytes.size()) return Read::more;
    const auto byte = static_cast<std::uint8_t>(bytes[pos++]);
    value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return Read::ok;
  }
  return Read::bad;
}

}  // namespace wiresplit

template <class Message>
class WireSplitParser {
 public:
  WireSplitParser(google::protobuf::Arena& arena, asio::thread_pool& workers,
                  std::size_t elementsPerRun = 8192)
      : shared_(std::make_shared<Shared>()), workers_(workers), perRun_(elementsPerRun) {
    shared_->arena = &arena;
    const google::protobuf::Descriptor* descriptor = Message::descriptor();
    for (int f = 0; f < descriptor->field_count(); ++f)
      if (!descriptor->field(f)->is_repeated() ||
          descriptor->field(f)->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE)
        plain_ = false;
  }
  ~WireSplitParser() { shared_->stop(); }
  WireSplitParser(const WireSplitParser&) = delete;
  WireSplitParser& operator=(const WireSplitParser&) = delete;

  // The next bytes of the encoding.
  void append(std::string_view bytes) {
    total_ += bytes.size();
    if (!plain_) {
      whole_.append(bytes);
      return;
    }
    current_.append(bytes);
    scan();
  }

  // The message of all the bytes appended, on the arena; null when they do not decode.
  // Called once.
  Message* finish() {
    if (!plain_) {
      shared_->stop();
      return total_ > static_cast<std::size_t>(INT_MAX) ? nullptr
                                                         : parseWire<Message>(whole_, *shared_->arena);
    }
    if (scan_ != current_.size()) {
      // The last element is cut short: as a whole it would not decode either.
      shared_->stop();
      return nullptr;
    }
    if (runs_ == 0) return parseWire<Message>(current_, *shared_->arena);
    if (!current_.empty()) cut();
    if (total_ > static_cast<std::size_t>(INT_MAX)) {
      shared_->stop();
      return nullptr;
    }
    shared_->work();
    const std::vector<Message*> parts = shared_->wait();
    if (parts.empty()) return nullptr;

    // Move the decoded elements, field by field and run by run, into one message.
    const google::protobuf::Descriptor* descriptor = Message::descriptor();
    Message* whole = google::protobuf::Arena::CreateMessage<Message>(shared_->arena);
    const google::protobuf::Reflection* reflection = whole->GetReflection();
    std::vector<google::protobuf::Message*> moved;
    for (int f = 0; f < descriptor->field_count(); ++f) {
      const google::protobuf::FieldDescriptor* field = descriptor->field(f);
      auto* target =
          reflection->MutableRepeatedPtrField<google::protobuf::Message>(whole, field);
      for (Message* part : parts) {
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

 private:
  // The runs and their decoding, shared with the workers (a worker may still hold it after
  // the parser is gone, but then finds nothing left to do).
  struct Shared {
    google::protobuf::Arena* arena = nullptr;
    std::mutex mutex;
    std::condition_variable settled;
    std::deque<std::string> runs;  // a run's bytes stay in place while it decodes
    std::vector<Message*> parts;
    std::size_t claimed = 0, done = 0;
    bool failed = false, stopped = false;

    // Decodes runs until none is left to claim.
    void work() {
      for (;;) {
        std::size_t k = 0;
        const std::string* run = nullptr;
        {
          std::lock_guard lock(mutex);
          if (stopped || claimed == runs.size()) return;
          k = claimed++;
          run = &runs[k];
        }
        Message* part = google::protobuf::Arena::CreateMessage<Message>(arena);
        const bool ok = part->ParseFromArray(run->data(), static_cast<int>(run->size()));
        std::lock_guard lock(mutex);
        parts[k] = part;
        failed = failed || !ok;
        if (++done == claimed) settled.notify_all();
      }
    }
    void add(std::string run) {
      std::lock_guard lock(mutex);
      runs.push_back(std::move(run));
      parts.push_back(nullptr);
    }
    // Every run decoded: the parts in order, none when one failed.
    std::vector<Message*> wait() {
      std::unique_lock lock(mutex);
      settled.wait(lock, [&] { return done == claimed; });
      stopped = true;
      return failed ? std::vector<Message*>{} : parts;
    }
    // No run claimed from now on, and none still decoding.
    void stop() {
      std::unique_lock lock(mutex);
      stopped = true;
      settled.wait(lock, [&] { return done == claimed; });
    }
  };

  // Counts the whole elements that have arrived; a full run goes to a worker.
  void scan() {
    for (;;) {
      std::size_t pos = scan_;
      std::uint64_t key = 0, length = 0;
      const auto keyRead = wiresplit::readVarint(current_, pos, key);
      if (keyRead == wiresplit::Read::more) return;
      if (keyRead == wiresplit::Read::bad || (key & 7) != 2 || (key >> 3) == 0) return asWhole();
      const auto lengthRead = wiresplit::readVarint(current_, pos, length);
      if (lengthRead == wiresplit::Read::more) return;
      if (lengthRead == wiresplit::Read::bad) return asWhole();
      if (length > current_.size() - pos) return;
      scan_ = pos + static_cast<std::size_t>(length);
      if (++elements_ == perRun_) cut();
    }
  }

  // Hands the complete elements collected so far to the workers as one run.
  void cut() {
    std::string rest;
    rest.reserve(current_.capacity());
    rest.append(current_, scan_);
    current_.resize(scan_);
    shared_->add(std::move(current_));
    current_ = std::move(rest);
    scan_ = 0;
    elements_ = 0;
    ++runs_;
    asio::post(workers_, [shared = shared_] { shared->work(); });
  }

  // Not a plain sequence of elements: collects every byte for one decoding as a whole.
  void asWhole() {
    plain_ = false;
    {
      std::lock_guard lock(shared_->mutex);
      for (const std::string& run : shared_->runs) whole_.append(run);
    }
    whole_.append(current_);
    current_ = std::string();
  }

  std::shared_ptr<Shared> shared_;
  asio::thread_pool& workers_;
  std::size_t perRun_;
  bool plain_ = true;
  std::string current_;  // the bytes of the run being collected
  std::size_t scan_ = 0;      // where the next element starts in current_
  std::size_t elements_ = 0;  // whole elements in current_
  std::size_t runs_ = 0;      // runs handed on
  std::size_t total_ = 0;
  std::string whole_;  // every byte, once the top level turned out not to be plain
};

template <class Message>
Message* parseWireSplit(std::string_view bytes, google::protobuf::Arena& arena,
                        asio::thread_pool& workers, std::size_t elementsPerRun = 8192) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  WireSplitParser<Message> parser(arena, workers, elementsPerRun);
  parser.append(bytes);
  return parser.finish();
}

}  // namespace pelmo
