// The sync commands of the uploads, the history download and the application update.
#include <cmath>
#include <memory>

#include "Util/DeploymentConfig.h"
#include "Util/Log.h"
#include "Util/MyPrefs.h"
#include "Util/ProcessValues.h"
#include "grpc/GRpcClient.h"
#include "pelmo/ApiException.h"
#include "pelmo/Pelmo.h"
#include "pelmo/Utils.h"
#include "sync/BackgroundService.h"
#include "sync/Sync.h"
#include "sync/SyncParams.h"
#include "sync/UpdateDownloader.h"

namespace pelmo {
namespace {

// Tag for the log lines of `updateApp`.
constexpr const char* kTag = "Sync";

// A name that goes into a URL path and a file name: nothing that could leave its folder.
bool isPlainName(std::string_view name) {
  // Any "..", even inside "a..b", is refused, while single dots as in "1.2.3" pass.
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

// A downloading status's progress as a whole number; no value or no number counts as 0.
std::int64_t progressOf(const std::optional<std::string>& value) {
  if (!value) return 0;
  try {
    std::size_t used = 0;
    // `stod` reads a leading number and ignores what follows, so "42.7%" gives 42.7; text with no
    // leading number, or a value out of range, throws into the catch.
    const double number = std::stod(*value, &used);
    // `stod` accepts "inf" and "nan", and those count as 0 here.
    if (!std::isfinite(number)) return 0;
    // `trunc` drops the fraction toward zero: "99.99" gives 99 and "-0.9" gives 0.
    return static_cast<std::int64_t>(std::trunc(number));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

asio::awaitable<Json> Sync::downloadSales() {
  const bool done = co_await gRpcClient().downloadSalesAndReportData();
  co_return done ? Utils::bizResponse(200, "success")
                 : Utils::bizResponse(500, "Fail to download sales data");
}

asio::awaitable<Json> Sync::uploadNow() {
  // The status read below comes from the preferences after the cycle has returned.
  const bool ran = co_await BackgroundService::instance().uploadData();
  const MyPrefs& prefs = MyPrefs::instance();
  Json content = Json::object();
  // A cycle that could not log in sent nothing: the stored status would read as a success.
  content["syncStatus"] = ran && prefs.isSync();
  content["syncLastTime"] = prefs.lastSyncTime();
  if (!ran)
    co_return Utils::bizResponse(503, "Nothing uploaded: not logged in to the back office",
                                 std::move(content));
  co_return Utils::bizResponse(200, "success", std::move(content));
}

std::string Sync::updatePath(const std::string& region, const std::string& packageName,
                             const std::string& versionName) {
  // Only "KZ" or "DEV_KZ" selects "/update_kz". For example, region "KZ", package "app" and
  // version "1.2" give "/update_kz/app/1.2.apk".
  const std::string folder = region == "KZ" || region == "DEV_KZ" ? "/update_kz" : "/update";
  return folder + "/" + packageName + "/" + versionName + ".apk";
}

asio::awaitable<Json> Sync::updateApp(Json params) {
  const std::string packageName = syncparams::requiredText(params, "packageName");
  const std::string versionName = syncparams::requiredText(params, "versionName");
  // Both names are checked before they reach the URL or the file name; a missing or non-text name
  // has already thrown in `requiredText`.
  if (!isPlainName(packageName)) co_return Utils::bizResponse(400, "Invalid packageName");
  if (!isPlainName(versionName)) co_return Utils::bizResponse(400, "Invalid versionName");
  const std::string fileUrl = DeploymentConfig::updateServer().value_or("") +
                              updatePath(serverRegion, packageName, versionName);
  Log::d(kTag, "fileUrl=" + fileUrl);

  // The first answering status answers; later ones only raise their progress events.
  struct Waiting {
    // A timer expiring at `time_point::max` never fires by itself, so only `cancel` in `settle`
    // wakes the waiter.
    explicit Waiting(asio::any_io_executor executor)
        : wake(executor, asio::steady_timer::time_point::max()) {}
    std::optional<Json> answer;
    asio::steady_timer wake;
  };
  auto waiting = std::make_shared<Waiting>(co_await asio::this_coro::executor);
  auto settle = [waiting](Json answer) {
    // The first answer wins; an answer that comes later is ignored.
    if (waiting->answer) return;
    waiting->answer = std::move(answer);
    waiting->wake.cancel();
  };
  UpdateDownloader::OnStatus onStatus = [settle](const UpdateDownloader::Status& status) {
    switch (status.kind) {
      case UpdateDownloader::Kind::Downloading:
        // Downloading statuses only forward their progress and never answer the command.
        Pelmo::sendEvent("DOWNLOAD", Json(progressOf(status.value)));
        return;
      case UpdateDownloader::Kind::Installing:
        settle(Utils::bizResponse(200, "Download complete"));
        return;
      // Every other kind of status counts as a failed download.
      default:
        settle(Utils::bizResponse(500, "Download failed"));
    }
  };
  try {
    // A missing server goes through the same catch, so it answers 500 like a failed download.
    if (!DeploymentConfig::updateServer())
      throw std::runtime_error("No update server is configured");
    UpdateDownloader::current().download(fileUrl, versionName + ".apk", onStatus);
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("updateApp: ") + error.what());
    settle(Utils::bizResponse(500, "Download failed"));
  }
  // The loop is skipped when `settle` has already run before any wait, for example from the catch;
  // otherwise it waits again until an answer is set.
  while (!waiting->answer) {
    asio::error_code woken;
    co_await waiting->wake.async_wait(asio::redirect_error(asio::use_awaitable, woken));
  }
  co_return *waiting->answer;
}

}  // namespace pelmo
