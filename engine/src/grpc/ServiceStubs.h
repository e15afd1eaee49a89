// The channel to the back office and one client stub per service, with the call
// options that every call made through them carries (the bearer metadata after a
// token login).
//
// A `ServiceStubs` value is immutable once built and shared: the client replaces the
// whole set when the channel is reopened or the login state changes, while calls
// already running keep the set they started with. The stubs are safe to use from any
// thread at once (gRPC stubs are). `openChannel` throws nothing for an unreachable
// server: gRPC connects on the first call.
#pragma once

#include <api/v1/services.grpc.pb.h>
#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "grpc/ServerAddress.h"

namespace pelmo {

// Options of one call, added to the stub set's own.
struct CallOptions {
  std::optional<std::chrono::milliseconds> timeout;  // deadline from the start of the call
};

class ServiceStubs {
 public:
  using Metadata = std::vector<std::pair<std::string, std::string>>;

  // Uploads after a long offline period and the unpaged inventory lists easily pass
  // gRPC's 4 MiB default, in both directions.
  static constexpr int kMaxMessageBytes = 128 * 1024 * 1024;

  // A plain-text channel for "http" addresses, TLS with the default roots otherwise.
  static std::shared_ptr<grpc::Channel> openChannel(const ServerAddress& address);

  static std::shared_ptr<const ServiceStubs> create(std::shared_ptr<grpc::Channel> channel,
                                                    Metadata metadata);

  const std::shared_ptr<grpc::Channel>& channel() const { return channel_; }

  // Fills a call's context with the set's metadata and the call's own options.
  void prepare(grpc::ClientContext& context, const CallOptions& options) const;

  template <class Stub>
  Stub& get() const;

 private:
  ServiceStubs() = default;

  std::shared_ptr<grpc::Channel> channel_;
  Metadata metadata_;
  std::unique_ptr<api::v1::BusinessService::Stub> business_;
  std::unique_ptr<api::v1::NotificationService::Stub> notification_;
  std::unique_ptr<api::v1::ItemsService::Stub> items_;
  std::unique_ptr<api::v1::LogService::Stub> log_;
  std::unique_ptr<api::v1::OrderService::Stub> order_;
  std::unique_ptr<api::v1::InventoryService::Stub> inventory_;
  std::unique_ptr<api::v1::CommonService::Stub> common_;
};

template <class Stub>
Stub& ServiceStubs::get() const {
  using namespace api::v1;
  if constexpr (std::is_same_v<Stub, BusinessService::Stub>)
    return *business_;
  else if constexpr (std::is_same_v<Stub, NotificationService::Stub>)
    return *notification_;
  else if constexpr (std::is_same_v<Stub, ItemsService::Stub>)
    return *items_;
  else if constexpr (std::is_same_v<Stub, LogService::Stub>)
    return *log_;
  else if constexpr (std::is_same_v<Stub, OrderService::Stub>)
    return *order_;
  else if constexpr (std::is_same_v<Stub, InventoryService::Stub>)
    return *inventory_;
  else if constexpr (std::is_same_v<Stub, CommonService::Stub>)
    return *common_;
  else
    static_assert(!sizeof(Stub), "not a back-office service stub");
}

}  // namespace pelmo
