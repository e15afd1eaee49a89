/*
 * Serves one gRPC call on the simulator as a generic bidirectional reactor. The constructor
 * resolves the method path to a protobuf method descriptor and refuses the call when the method is
 * unknown, the simulator is unavailable or the token is not accepted; otherwise it starts the
 * first read. OnReadDone answers a unary call once, either at once or from an asio timer. For a
 * client-streaming call it takes the scripted step on the first message, then echoes, holds or
 * ends the stream. Outgoing messages queue in writes_ so that only one write is in flight, and the
 * finished_ flag under mutex_ lets at most one Finish or StartWriteAndFinish end the call, while
 * OnCancel, OnDone and the held-stream timer share mutex_-guarded flags to decide who deletes the
 * object.
 */
#include "SimCall.h"

#include <google/protobuf/message.h>

#include <vector>

namespace backoffice {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::Message;
using google::protobuf::MessageFactory;
using google::protobuf::MethodDescriptor;

// The notification stream never echoes (see echoes()), and when its step holds it open it is
// attached to the simulator so messages can be pushed into it.
constexpr const char* kListenMessage = "/api.v1.NotificationService/ListenMessage";
// The only method the constructor lets through without an accepted authorization header.
constexpr const char* kLoginDomains = "/api.v1.BusinessService/GetLoginDomains";

// Joins all slices of the buffer into one string; a failed Dump yields an empty string.
std::string toString(const grpc::ByteBuffer& buffer) {
  std::vector<grpc::Slice> slices;
  std::string bytes;
  if (!buffer.Dump(&slices).ok()) return bytes;
  for (const auto& slice : slices)
    bytes.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  return bytes;
}

// Wraps the bytes in a buffer of exactly one slice.
grpc::ByteBuffer toBuffer(const std::string& bytes) {
  grpc::Slice slice(bytes);
  return grpc::ByteBuffer(&slice, 1);
}

// Every row message's server revision time, as the back office stamps the rows it takes.
void stampServerTimes(Message& message) {
  const auto* reflection = message.GetReflection();
  const Descriptor* type = message.GetDescriptor();
  for (int i = 0; i < type->field_count(); ++i) {
    const auto* field = type->field(i);
    if (field->name() == "serverLastRevisionDatetime" &&
        field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_STRING && !field->is_repeated()) {
      reflection->SetString(&message, field, kServerStamp);
    } else if (field->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) {
      // Recurses into repeated and set singular submessages, so rows nested in a list reply get
      // stamped too; unset submessages are skipped because MutableMessage would create them.
      if (field->is_repeated()) {
        for (int k = 0; k < reflection->FieldSize(message, field); ++k)
          stampServerTimes(*reflection->MutableRepeatedMessage(&message, field, k));
      } else if (reflection->HasField(message, field)) {
        stampServerTimes(*reflection->MutableMessage(&message, field));
      }
    }
  }
}

// The reply of one call: the standing reply, an echo of a request of the reply's
// own type, or an empty envelope; its header's result code "00" unless the step
// names one.
std::string buildReply(const MethodDescriptor& method, const std::string& request,
                       const std::optional<std::string>& standing, const Step& step) {
  // Built from the generated prototype of the output type, so any method in the generated pool can
  // be answered without per-method code.
  const Descriptor* type = method.output_type();
  std::unique_ptr<Message> reply(MessageFactory::generated_factory()->GetPrototype(type)->New());
  // A standing reply wins; without one, the request is echoed and stamped only when input and
  // output types match; otherwise the reply stays an empty message.
  if (standing)
    reply->ParseFromString(*standing);
  else if (method.input_type() == type) {
    reply->ParseFromString(request);
    stampServerTimes(*reply);
  }

  // The output type must have a message field "common" holding resCode and resMessage;
  // MutableMessage creates it in an empty reply, so the header can always be written.
  Message* common =
      reply->GetReflection()->MutableMessage(reply.get(), type->FindFieldByName("common"));
  const auto* reflection = common->GetReflection();
  const auto* code = common->GetDescriptor()->FindFieldByName("resCode");
  const auto* text = common->GetDescriptor()->FindFieldByName("resMessage");
  // Precedence example: a standing reply carrying "EC4001" and a step without resCode keeps
  // "EC4001", while an echoed request whose own header has a code gets "00", because an echo has
  // no standing reply.
  if (step.resCode) {
    reflection->SetString(common, code, *step.resCode);
    reflection->SetString(common, text, step.resMessage);
  } else if (standing && !reflection->GetString(*common, code).empty()) {
    // the standing reply's own result stands
  } else {
    reflection->SetString(common, code, "00");
    reflection->SetString(common, text, "success");
  }
  return reply->SerializeAsString();
}

}  // namespace

SimCall::SimCall(BackOfficeSim& sim, grpc::GenericCallbackServerContext* context)
    : sim_(sim), method_(context->method()) {
  const auto& metadata = context->client_metadata();
  if (auto found = metadata.find("authorization"); found != metadata.end())
    authorization_.assign(found->second.data(), found->second.size());

  // "/api.v1.BusinessService/GetLoginDomains" becomes "api.v1.BusinessService.GetLoginDomains",
  // the full name the pool finds methods by; a path of one character or less becomes empty and is
  // not found.
  std::string name = method_.size() > 1 ? method_.substr(1) : "";
  if (auto slash = name.find('/'); slash != std::string::npos) name[slash] = '.';
  descriptor_ = google::protobuf::DescriptorPool::generated_pool()->FindMethodByName(name);
  // An unknown method is refused before any read and is not recorded.
  if (!descriptor_) {
    finishOnce(grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "no such method: " + method_));
    return;
  }
  // Refused calls are recorded with an empty request and accepted false, so tests can count
  // refusals.
  if (!sim_.available()) {
    sim_.record({method_, authorization_, "", false});
    finishOnce(grpc::Status(grpc::StatusCode::UNAVAILABLE, "the back office is out of reach"));
    return;
  }
  // The login domains are asked before any login, so that call needs no token.
  if (method_ != kLoginDomains && !sim_.acceptsAuthorization(authorization_)) {
    sim_.record({method_, authorization_, "", false});
    finishOnce(grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "missing or invalid bearer token"));
    return;
  }
  StartRead(&in_);
}

bool SimCall::echoes() const {
  return method_ != kListenMessage && descriptor_->input_type() == descriptor_->output_type();
}

void SimCall::OnReadDone(bool ok) {
  if (!ok) {  // the client closed its side, or the call ended
    // A unary call that ends before its one message is an error; a held stream with a positive
    // delay stays open that long; any other stream ends OK once its queued writes are out.
    if (!descriptor_->client_streaming())
      finishOnce(grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "no request message"));
    else if (streamStep_.hold && streamStep_.delay.count() > 0)
      finishLater(streamStep_.delay);
    else
      finishWhenWritten(grpc::Status::OK);
    return;
  }
  std::string request = toString(in_);
  // Only the first message of a client stream fetches the step; later messages reuse streamStep_.
  if (descriptor_->client_streaming() && firstRead_) {
    firstRead_ = false;
    streamStep_ = sim_.nextStep(method_);
    // Listed before its first message is recorded: a test that has seen the message
    // finds the stream open.
    if (method_ == kListenMessage && streamStep_.status == grpc::StatusCode::OK &&
        streamStep_.hold)
      sim_.attachStream(this);
    // A non-negative echo count means the stream breaks after that many echoes; a negative one
    // means echoes never end it.
    const bool echoing = streamStep_.echoes >= 0;
    // Accepted when the step succeeds, or when it fails only after at least one echo.
    sim_.record({method_, authorization_, request,
                 streamStep_.status == grpc::StatusCode::OK || streamStep_.echoes > 0});
    // The step's scripted server messages go out before any echo of the first request.
    for (const auto& message : streamStep_.stream) enqueue(message);
    if (echoing && streamStep_.echoes == 0) {
      finishWhenWritten(grpc::Status(streamStep_.status, streamStep_.message));
      return;
    }
    // Without an echo limit, a failing or unheld step ends the stream right after its scripted
    // messages.
    if (!echoing && (streamStep_.status != grpc::StatusCode::OK || !streamStep_.hold)) {
      finishWhenWritten(grpc::Status(streamStep_.status, streamStep_.message));
      return;
    }
    streamRead(request);
    return;
  }
  // The single unary request and every later stream message are recorded as accepted before any
  // step decides the answer.
  sim_.record({method_, authorization_, request, true});
  if (descriptor_->client_streaming()) {
    streamRead(request);
    return;
  }

  Step step = sim_.nextStep(method_, request);
  // A zero or negative delay answers at once on this gRPC thread.
  if (step.delay.count() <= 0) {
    answer(step, request);
    return;
  }
  auto timer = std::make_shared<asio::steady_timer>(sim_.io(), step.delay);
  bool armed = false;
  {
    // timer_ is published under the lock so OnCancel can cancel it; if the call was already
    // cancelled, no timer is armed.
    std::lock_guard lock(mutex_);
    armed = !cancelled_;
    if (armed) timer_ = timer;
  }
  if (!armed) {
    finishOnce(grpc::Status(grpc::StatusCode::CANCELLED, "cancelled"));
    return;
  }
  sim_.track(timer);
  // Only this handler finishes a delayed call, so the call lives until it has run.
  timer->async_wait(
      [this, step = std::move(step), request = std::move(request)](const asio::error_code& error) {
        // An error, such as the abort caused by OnCancel's cancel, ends the call as CANCELLED
        // instead of answering.
        if (error)
          finishOnce(grpc::Status(grpc::StatusCode::CANCELLED, "cancelled"));
        else
          answer(step, request);
      });
}

// A non-OK step finishes with no message; otherwise the step's raw reply bytes are sent verbatim,
// or a reply is built.
void SimCall::answer(const Step& step, const std::string& request) {
  if (step.status != grpc::StatusCode::OK) {
    finishOnce(grpc::Status(step.status, step.message));
    return;
  }
  out_ =
      toBuffer(step.reply ? *step.reply
                          : buildReply(*descriptor_, request, sim_.standingReply(method_), step));
  {
    // finished_ is claimed here rather than through finishOnce because StartWriteAndFinish both
    // writes and finishes; if another path already finished, the reply is dropped.
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
  }
  StartWriteAndFinish(&out_, grpc::WriteOptions(), grpc::Status::OK);
}

void SimCall::streamRead(const std::string& request) {
  // Each echo is built with a plain Step, so its header reads "00". With echoes 2, the second
  // message brings echoed_ to 2 and the stream ends with the step's status once both echoes are
  // written.
  if (echoes()) {
    Step plain;
    enqueue(buildReply(*descriptor_, request, std::nullopt, plain));
    if (streamStep_.echoes >= 0 && ++echoed_ >= streamStep_.echoes) {
      // A stream that breaks after its scripted echoes.
      finishWhenWritten(grpc::Status(streamStep_.status, streamStep_.message));
      return;
    }
  }
  // Reading continues until the client closes its side, which OnReadDone(false) handles.
  StartRead(&in_);
}

void SimCall::finishLater(std::chrono::milliseconds delay) {
  auto timer = std::make_shared<asio::steady_timer>(sim_.io(), delay);
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) {
      timer.reset();
    } else {
      timer_ = timer;
      // timerPending_ makes OnDone leave the deletion to this timer's handler.
      timerPending_ = true;
    }
  }
  if (!timer) {
    finishOnce(grpc::Status(grpc::StatusCode::CANCELLED, "cancelled"));
    return;
  }
  sim_.track(timer);
  timer->async_wait([this](const asio::error_code& error) {
    bool orphaned;
    {
      std::lock_guard lock(mutex_);
      timerPending_ = false;
      orphaned = done_;
    }
    // After OnDone the handler is the last user of the call: it deletes it and touches nothing
    // more.
    if (orphaned) {
      delete this;
      return;
    }
    if (error)
      finishOnce(grpc::Status(grpc::StatusCode::CANCELLED, "cancelled"));
    else
      finishWhenWritten(grpc::Status::OK);
  });
}

void SimCall::enqueue(std::string bytes) {
  grpc::ByteBuffer* start = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Writes are dropped once the call is finished or its final status is set. Only the write that
    // finds the queue empty starts writing, since OnWriteDone chains the rest; push_back on a
    // deque keeps the front's address valid.
    if (finished_ || finishAfterWrites_) return;
    writes_.push_back(toBuffer(bytes));
    if (writes_.size() == 1) start = &writes_.front();
  }
  if (start) StartWrite(start);
}

void SimCall::OnWriteDone(bool ok) {
  grpc::ByteBuffer* next = nullptr;
  std::optional<grpc::Status> finish;
  {
    std::lock_guard lock(mutex_);
    writes_.pop_front();
    // A failed write drops everything pending and ends the call as CANCELLED.
    if (!ok) {
      writes_.clear();
      finish = grpc::Status(grpc::StatusCode::CANCELLED, "the client went away");
    } else if (!writes_.empty()) {
      next = &writes_.front();
    } else if (finishAfterWrites_) {
      finish = finishAfterWrites_;
    }
  }
  if (next) StartWrite(next);
  if (finish) finishOnce(*finish);
}

void SimCall::finishWhenWritten(const grpc::Status& status) {
  {
    std::lock_guard lock(mutex_);
    if (!writes_.empty()) {
      // The first deferred status wins; later ones are ignored while writes remain.
      if (!finishAfterWrites_) finishAfterWrites_ = status;
      return;
    }
  }
  finishOnce(status);
}

void SimCall::OnDone() {
  // Detached first, so the simulator pushes nothing more into a call that is going away.
  sim_.detachStream(this);
  {
    std::lock_guard lock(mutex_);
    done_ = true;
    if (timerPending_) return;  // the timer's handler deletes the call
  }
  delete this;
}

void SimCall::OnCancel() {
  std::shared_ptr<asio::steady_timer> timer;
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    timer = timer_;
  }
  // The copied shared_ptr keeps the timer alive until the posted cancel has run on the simulator's
  // io context.
  if (timer) asio::post(sim_.io(), [timer] { timer->cancel(); });
}

void SimCall::finishOnce(const grpc::Status& status) {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
  }
  Finish(status);  // may end the call: nothing of this object is touched after it
}

}  // namespace backoffice
