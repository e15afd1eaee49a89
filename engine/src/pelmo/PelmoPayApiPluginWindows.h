// The in-process platform: answers the engine's platform calls itself instead of passing
// them to native code. It prints on serial printers, runs card payments through a VAN driver
// (chosen by the payment type of the transaction's payment method) and records the begin
// and end of every payment-terminal transaction in the approval log. The name is the
// design's; it is the platform implementation on every OS this engine runs on.
//
// Neighbours plug in through two registration points: the VAN drivers (by payment type:
// "KRB209" the card-terminal driver, "100" the device-less one) and the printer output (the
// serial printer unless a test replaces it). Without a registered driver a payment type
// selects none.
//
// One payment-terminal transaction at a time: "ext.beginTransaction" sets the transaction
// number and the driver, approval and cancel use them, "ext.endTransaction" records the end
// and clears the number; the driver stays selected until a later selection changes it.
// Driver and printer failures always come back as response maps; a platform call this
// implementation does not know throws std::runtime_error "<name> has not been
// implemented.". Serial writes run on the engine's workers; jobs for one port are written
// one after the other, whole. Engine thread only (registration before the first command).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "payment/VanBase.h"
#include "pelmo/PelmoPayApiPlatform.h"
#include "pelmo/Utils.h"

namespace pelmo {

class PelmoPayApiPluginWindows : public PelmoPayApiPlatform, public Utils {
 public:
  using DriverFactory = std::function<std::shared_ptr<VanBase>()>;
  // Writes printer markup on a serial port at a baud rate (none: the port's default).
  // Blocking; runs on a worker thread. Printer failures are ApiExceptions.
  using PrinterOutput = std::function<void(const std::string& markup, const std::string& port,
                                           std::optional<int> baud)>;

  // Makes a new implementation the current one and returns it.
  static std::shared_ptr<PelmoPayApiPluginWindows> registerWith();

  // The driver of a payment type; an empty factory removes it.
  static void registerDriver(const std::string& paymentType, DriverFactory factory);
  // Where "device.print" writes; an empty output restores the serial printer.
  static void setPrinterOutput(PrinterOutput output);

  asio::awaitable<Json> invokeMethod(std::string name, Json params) override;

  // The VAN result map of the latest approval or cancel.
  const Json& vanResult() const { return vanResult_; }
  const std::optional<std::string>& tranNo() const { return tranNo_; }

 private:
  Json _beginTransaction(const Json& intent);
  Json _endTransaction(const Json& intent);
  asio::awaitable<Json> _approvePayment(Json params);
  asio::awaitable<Json> _cancelPayment(Json params);
  asio::awaitable<Json> _runDriver(bool approve, Json params, std::string messageKey);
  asio::awaitable<Json> _print(Json params);
  static Json _getPath();
  // Whether the method's payment type is known (the driver changes only then).
  bool _selectVan(const std::string& paymentMethodCode);
  Json replyMap() const;

  Json vanResult_ = Json::object();
  std::optional<std::string> tranNo_;
  std::shared_ptr<VanBase> van_;
};

}  // namespace pelmo
