#include "grpc/ServiceStubs.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

namespace pelmo {

std::shared_ptr<grpc::Channel> ServiceStubs::openChannel(const ServerAddress& address) {
  grpc::ChannelArguments arguments;
  arguments.SetMaxSendMessageSize(kMaxMessageBytes);
  arguments.SetMaxReceiveMessageSize(kMaxMessageBytes);
  auto credentials = address.tls ? grpc::SslCredentials(grpc::SslCredentialsOptions())
                                 : grpc::InsecureChannelCredentials();
  return grpc::CreateCustomChannel(address.target(), credentials, arguments);
}

std::shared_ptr<const ServiceStubs> ServiceStubs::create(std::shared_ptr<grpc::Channel> channel,
                                                         Metadata metadata) {
  using namespace api::v1;
  std::shared_ptr<ServiceStubs> stubs(new ServiceStubs);
  stubs->business_ = BusinessService::NewStub(channel);
  stubs->notification_ = NotificationService::NewStub(channel);
  stubs->items_ = ItemsService::NewStub(channel);
  stubs->log_ = LogService::NewStub(channel);
  stubs->order_ = OrderService::NewStub(channel);
  stubs->inventory_ = InventoryService::NewStub(channel);
  stubs->common_ = CommonService::NewStub(channel);
  stubs->channel_ = std::move(channel);
  stubs->metadata_ = std::move(metadata);
  return stubs;
}

void ServiceStubs::prepare(grpc::ClientContext& context, const CallOptions& options) const {
  for (const auto& [key, value] : metadata_) context.AddMetadata(key, value);
  if (options.timeout) context.set_deadline(std::chrono::system_clock::now() + *options.timeout);
}

}  // namespace pelmo
