#include "sync/S3Client.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Engine.h"
#include "Util/Clock.h"
#include "sync/testing/HttpRecorder.h"
#include "sync/testing/SigV4Verifier.h"

namespace pelmo {
namespace {

using testing::HttpRecorder;
using testing::SignedRequest;
using testing::SigV4Verifier;
using namespace std::chrono;

template <class T>
T onEngine(asio::awaitable<T> work) {
  return asio::co_spawn(Engine::instance().executor(), std::move(work), asio::use_future).get();
}

std::string download(const std::string& key) {
  return onEngine(S3Client::instance().download(key));
}

constexpr const char* kEmptyHash =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(SigV4VerifierTest, ReproducesAwsPublishedGetObjectExample) {
  // The GET Object example of AWS's Signature Version 4 documentation for S3.
  SignedRequest request;
  request.method = "GET";
  request.target = "/test.txt";
  request.headers = {
      {"host", "examplebucket.s3.amazonaws.com"},
      {"range", "bytes=0-9"},
      {"x-amz-content-sha256", kEmptyHash},
      {"x-amz-date", "20130524T000000Z"},
      {"authorization",
       "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
       "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
       "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"},
  };
  EXPECT_EQ(SigV4Verifier::verify(request, "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"), "");
  EXPECT_NE(SigV4Verifier::verify(request, "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEZ"), "");
  request.headers["range"] = "bytes=0-10";
  EXPECT_NE(SigV4Verifier::verify(request, "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"), "");
}

TEST(S3ClientTest, RequestsArePathStyleSignedAndVerifiable) {
  HttpRecorder recorder;
  recorder.script({{200, {"ok"}}});
  TestClock clock(LocalDateTime(sys_days(2026y / 12 / 14).time_since_epoch() + 9h + 30min));
  ScopedClock scoped(clock);

  struct Case {
    std::string region, bucket, key, target;
  };
  const Case cases[] = {
      {"us-east-1", "snapshots", "store1/all.zlib", "/snapshots/store1/all.zlib"},
      {"ap-northeast-2", "b", "a key with spaces+plus", "/b/a%20key%20with%20spaces%2Bplus"},
      {"", "b", "메뉴/한글.png", "/b/%EB%A9%94%EB%89%B4/%ED%95%9C%EA%B8%80.png"},
  };
  S3Client& s3 = S3Client::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    s3.init("AKID", c.bucket, "http://127.0.0.1:" + std::to_string(recorder.port()), c.region,
            "s3cr3t/KEY+x");
    EXPECT_EQ(download(c.key), "ok");
    const SignedRequest got = recorder.requests().back();
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.target, c.target);
    EXPECT_EQ(got.headers.at("host"), "127.0.0.1:" + std::to_string(recorder.port()));
    EXPECT_EQ(got.headers.at("x-amz-content-sha256"), kEmptyHash);
    EXPECT_EQ(got.headers.at("x-amz-date"), "20261214T093000Z");
    const auto auth = SigV4Verifier::parse(got.headers.at("authorization"));
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->accessKey, "AKID");
    EXPECT_EQ(auth->region, c.region);
    EXPECT_EQ(auth->service, "s3");
    EXPECT_NE(auth->signedHeaders.find("x-amz-content-sha256"), std::string::npos);
    EXPECT_EQ(SigV4Verifier::verify(got, "s3cr3t/KEY+x"), "");
    EXPECT_NE(SigV4Verifier::verify(got, "another secret"), "");
  }
}

TEST(S3ClientTest, EndpointsDecideHostTlsAndPort) {
  struct Case {
    std::string endpoint, host;
    bool tls;
    int port;
  };
  const Case cases[] = {
      {"", "s3.amazonaws.com", true, 443},
      {"https://s3.ap-northeast-2.amazonaws.com", "s3.ap-northeast-2.amazonaws.com", true, 443},
      {"http://minio.local", "minio.local", false, 80},
      {"http://minio.local:9000", "minio.local", false, 9000},
      {"https://10.0.0.5:8443/ignored/path", "10.0.0.5", true, 8443},
      {"http://[::1]:4568", "[::1]", false, 4568},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    const auto got = S3Client::parseEndpoint(c.endpoint);
    EXPECT_EQ(got.host, c.host);
    EXPECT_EQ(got.tls, c.tls);
    EXPECT_EQ(got.port, c.port);
  }

  S3Client& s3 = S3Client::instance();
  s3.init("AK", "data", "http://good.example:9000", "r", "SK", "images");
  for (const char* bad : {"http://under_score.example", "http://-dash.example", "http://a..b",
                          "http://999.1.1.1", "ftp://files.example", "not a url", "http://",
                          "http://host.example:0", "http://host.example:70000"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(s3.init("AK2", "other", bad, "r2", "SK2", "img2"), std::invalid_argument);
    ASSERT_TRUE(s3.connection());
    EXPECT_EQ(s3.connection()->host, "good.example");  // the earlier set-up stays
    EXPECT_EQ(s3.bucket(), "data");
    EXPECT_EQ(s3.imageBucket(), "images");
  }
  s3.init("AK", "data", "http://good.example:9000", "r", "SK");
  EXPECT_EQ(s3.imageBucket(), std::nullopt);  // a set-up without one leaves none
}

TEST(S3ClientTest, ObjectsComeBackWholeOrAsTheStoresError) {
  HttpRecorder recorder;
  S3Client& s3 = S3Client::instance();
  s3.init("AK", "b", "http://127.0.0.1:" + std::to_string(recorder.port()), "r", "SK");

  recorder.script({{200, {}}});
  EXPECT_EQ(download("empty"), "");
  recorder.script({{200, {"first,", std::string(70000, 'x'), ",last"}}});
  EXPECT_EQ(download("chunks"), "first," + std::string(70000, 'x') + ",last");

  recorder.script({{404,
                    {"<?xml version=\"1.0\"?><Error><Code>NoSuchKey</Code>"
                     "<Message>The specified key does not exist.</Message></Error>"}}});
  try {
    download("missing");
    ADD_FAILURE() << "a missing object must be an error";
  } catch (const S3Error& error) {
    EXPECT_EQ(error.httpStatus(), 404);
    EXPECT_NE(std::string(error.what()).find("NoSuchKey"), std::string::npos) << error.what();
  }
  recorder.script({{403, {"denied"}}});
  EXPECT_THROW(download("refused"), S3Error);

  // Nobody listens on a port that was just released.
  int closedPort = 0;
  {
    HttpRecorder gone;
    closedPort = gone.port();
  }
  s3.init("AK", "b", "http://127.0.0.1:" + std::to_string(closedPort), "r", "SK");
  try {
    download("x");
    ADD_FAILURE() << "an unreachable store must be an error";
  } catch (const S3Error& error) {
    EXPECT_EQ(error.httpStatus(), 0);
  }
}

TEST(S3ClientTest, GatheringKeepsChunkOrderAndNothingOnError) {
  S3Client::ByteStream chunks = [](const std::function<void(std::string_view)>& chunk) {
    for (const char* piece : {"a", "", "bc", "def"}) chunk(piece);
  };
  EXPECT_EQ(onEngine(S3Client::_toBytes(chunks)), "abcdef");
  S3Client::ByteStream broken = [](const std::function<void(std::string_view)>& chunk) {
    chunk("partial");
    throw S3Error("connection reset", 0);
  };
  EXPECT_THROW(onEngine(S3Client::_toBytes(broken)), S3Error);
}

}  // namespace
}  // namespace pelmo
