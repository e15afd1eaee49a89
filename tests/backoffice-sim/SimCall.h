// One call on the back-office simulator, unary or streaming, served from the method's
// descriptor (see BackOfficeSim.h for what it answers). Created by gRPC for every
// incoming call and deleted when gRPC reports it done; its reactions run on gRPC's
// threads and, for delayed answers, on the simulator's own thread.
#pragma once

#include <google/protobuf/descriptor.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/support/server_callback.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "BackOfficeSim.h"

namespace backoffice {

class SimCall final : public grpc::ServerGenericBidiReactor {
 public:
  SimCall(BackOfficeSim& sim, grpc::GenericCallbackServerContext* context);

  void OnReadDone(bool ok) override;
  void OnWriteDone(bool ok) override;
  void OnCancel() override;
  void OnDone() override;

  // For an open server-message stream: one more message, or the end of the call.
  void push(std::string bytes) { enqueue(std::move(bytes)); }
  void end(const grpc::Status& status) { finishWhenWritten(status); }

 private:
  void answer(const Step& step, const std::string& request);
  void streamRead(const std::string& request);
  void enqueue(std::string bytes);
  void finishOnce(const grpc::Status& status);
  // A held stream stays open this long after the client closed its side.
  void finishLater(std::chrono::milliseconds delay);
  void finishWhenWritten(const grpc::Status& status);
  bool echoes() const;

  BackOfficeSim& sim_;
  std::string method_;
  std::string authorization_;
  const google::protobuf::MethodDescriptor* descriptor_ = nullptr;
  grpc::ByteBuffer in_;
  grpc::ByteBuffer out_;

  std::mutex mutex_;
  std::deque<grpc::ByteBuffer> writes_;  // the front one is being written
  std::optional<grpc::Status> finishAfterWrites_;
  bool finished_ = false;
  bool cancelled_ = false;
  bool firstRead_ = true;
  int echoed_ = 0;
  // gRPC may report the call done while a held stream's timer is still queued; the call is
  // then deleted by whichever of the two comes last.
  bool timerPending_ = false;
  bool done_ = false;
  Step streamStep_;
  std::shared_ptr<asio::steady_timer> timer_;
};

}  // namespace backoffice
