// The picture download's requests, recorded on a loopback HTTP peer: a signed metadata
// request first, then the signed download; both verifiable with the secret key.
#include <gtest/gtest.h>

#include "Engine.h"
#include "Util/Clock.h"
#include "sync/S3Client.h"
#include "sync/testing/HttpRecorder.h"
#include "sync/testing/SigV4Verifier.h"

namespace pelmo {
namespace {

using testing::HttpRecorder;
using testing::SignedRequest;
using testing::SigV4Verifier;
using namespace std::chrono;

TEST(S3ClientImageTest, TheMetadataRequestAndTheDownloadAreBothSigned) {
  HttpRecorder recorder;
  // No ETag in the metadata reply: the local copy cannot be the same, so the bytes follow.
  recorder.script({{200, {}}, {200, {"img"}}});
  TestClock clock(LocalDateTime(sys_days(2026y / 12 / 14).time_since_epoch() + 9h));
  ScopedClock scoped(clock);
  S3Client& s3 = S3Client::instance();
  s3.init("AKID", "snapshots", "http://127.0.0.1:" + std::to_string(recorder.port()), "us-east-1",
          "s3cr3t", "images");

  auto work = s3.downloadImage("S1/I1 tea.png", "d41d8cd98f00b204e9800998ecf8427e");
  const auto bytes =
      asio::co_spawn(Engine::instance().executor(), std::move(work), asio::use_future).get();
  EXPECT_EQ(bytes, "img");

  const auto requests = recorder.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "HEAD");
  EXPECT_EQ(requests[1].method, "GET");
  for (const SignedRequest& request : requests) {
    SCOPED_TRACE(request.method);
    EXPECT_EQ(request.target, "/images/S1/I1%20tea.png");
    EXPECT_EQ(request.headers.at("x-amz-date"), "20261214T090000Z");
    EXPECT_EQ(SigV4Verifier::verify(request, "s3cr3t"), "");
    EXPECT_NE(SigV4Verifier::verify(request, "another"), "");
  }
}

}  // namespace
}  // namespace pelmo
