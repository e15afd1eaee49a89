// Item pictures from the object store: the metadata request, the entity-tag comparison and
// the download, against s3rver's image bucket (its single-part ETag is the MD5 of the
// bytes, so an unchanged local copy is recognised for real), and "item.downloadImage"
// through the engine's installed picture store.
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale>
#include <stdexcept>

#include "Database/BusinessLogic/testing/SettingsWorld.h"
#include "EngineDomains.h"
#include "ObjectStorePeer.h"
#include "SyncFixture.h"
#include "Util/ProcessValues.h"
#include "sync/S3Client.h"
#include "sync/testing/SigV4Verifier.h"

namespace pelmo::testing {
namespace {

namespace fs = std::filesystem;

// Stores a picture as the back office would (signed by curl itself).
void putImage(const std::string& key, const std::string& body) {
  // Each call opens and frees its own easy handle; the header list and the handle are released
  // before the status is checked, so a failed PUT throws without leaking either.
  CURL* curl = curl_easy_init();
  const std::string url = s3rverEndpoint() + "/images/" + key;
  // The header carries the hex SHA-256 of the body, the payload hash that a SigV4-signed S3 PUT
  // includes, so the signature covers these exact bytes.
  curl_slist* headers = curl_slist_append(
      nullptr, ("x-amz-content-sha256: " + SigV4Verifier::sha256Hex(body)).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // POSTFIELDS alone would make this a POST; the custom verb turns it into a PUT while keeping the
  // body, and the explicit size lets the body hold any bytes, zeros included.
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERPWD, "S3RVER:S3RVER");
  // curl signs the request itself with SigV4, taking the access key and secret from USERPWD, for
  // region us-east-1 and service s3, which matches what setUp gives the client.
  curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, "aws:amz:us-east-1:s3");
  // Discards the reply body; without a write function curl would print it to standard output.
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION,
      +[](char*, std::size_t size, std::size_t count, void*) { return size * count; });
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // Anything but HTTP 200 aborts the test with an exception, including a transport failure where
  // status stays 0.
  if (rc != CURLE_OK || status != 200)
    throw std::runtime_error("PUT " + url + " failed: HTTP " + std::to_string(status));
}

// The object's single-part ETag as s3rver gives it: the MD5 of its bytes, lower-case hex.
std::string md5Hex(std::string_view bytes) {
  // EVP_MAX_MD_SIZE fits any digest; for MD5, size comes back as 16, so the result is 32 hex
  // characters.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    // High nibble first, then the low one: a byte 0xA7 becomes "a7".
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 15]);
  }
  return out;
}

// A loopback port that nothing listens on.
int closedPort() {
  // Binding to port 0 makes the kernel pick a free loopback port, and getsockname reads it back.
  // The socket is closed without ever listening, so a connect to that port is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Runs on the engine thread. It points the client singleton at the store with bucket "snapshots",
// the given endpoint and the optional image bucket, and caps each request at 2 s so a store that
// never answers can't stall a test.
void setUp(const std::string& storeEndpoint, std::optional<std::string> imageBucket) {
  onEngine([&] {
    S3Client::instance().init("S3RVER", "snapshots", storeEndpoint, "us-east-1", "S3RVER",
                              imageBucket);
    S3Client::instance().setTimeouts(std::chrono::milliseconds(2000),
                                     std::chrono::milliseconds(2000));
  });
}

// Blocks until the client's coroutine finishes; a nullopt etag means there is no local copy to
// compare against.
std::optional<std::string> downloadImage(const std::string& key, std::optional<std::string> etag) {
  return await(S3Client::instance().downloadImage(key, std::move(etag)));
}

TEST(ImageDownloadTest, AnUnchangedPictureIsNotFetchedAgain) {
  // An 8-byte prefix plus 5000 filler bytes of i*31 mod 256 (i = 9 gives 23). The body goes up in
  // one PUT, so s3rver's ETag is the plain MD5 computed below.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  for (int i = 0; i < 5000; ++i) png.push_back(static_cast<char>(i * 31 % 256));
  putImage("S1/I1_tea.png", png);
  const std::string md5 = md5Hex(png);
  setUp(s3rverEndpoint(), "images");

  // Whatever the process's locale is, the download leaves it as it found it.
  std::locale::global(std::locale("C.utf8"));
  const std::string cLocale = std::setlocale(LC_ALL, nullptr);
  LogCapture log;

  // Each case gives a key, the local entity tag, the expected return (the bytes, or nullopt when
  // nothing is fetched) and the one log line it must print.
  struct Case {
    const char* name;
    std::string key;
    std::optional<std::string> etag;
    std::optional<std::string> answer;
    std::string line;  // a console line it prints, "" for none
  };
  // A missing key comes back as nullopt with one log line, not as an exception; only an
  // unreachable store throws, as the next test shows.
  const Case cases[] = {
      {"no local copy", "S1/I1_tea.png", std::nullopt, png, ""},
      {"the same tag", "S1/I1_tea.png", md5, std::nullopt,
       "downloadImage(S1/I1_tea.png): Same ETag"},
      {"another tag", "S1/I1_tea.png", "0123456789abcdef0123456789abcdef", png, ""},
      {"no such key", "S1/none.png", std::nullopt, std::nullopt, "downloadImage(S1/none.png): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taking the count before the call lets a case that must print nothing be checked against
    // every line logged so far.
    const auto before = log.lines().size();
    EXPECT_EQ(downloadImage(c.key, c.etag), c.answer);
    if (c.line.empty()) {
      EXPECT_EQ(log.lines().size(), before);
    } else {
      EXPECT_EQ(countIn(log, c.line), 1);
    }
    EXPECT_EQ(std::locale().name(), "C.utf8");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), cLocale);
  }
  // Restores the classic locale so later tests don't run under C.utf8.
  std::locale::global(std::locale::classic());
}

TEST(ImageDownloadTest, NoImageBucketOrNoStoreReachesTheCaller) {
  setUp(s3rverEndpoint(), std::nullopt);
  // Without an image bucket the call throws logic_error.
  EXPECT_THROW(downloadImage("S1/I1_tea.png", std::nullopt), std::logic_error);

  // Nothing answers: the failure is the caller's, not "no picture".
  setUp("http://127.0.0.1:" + std::to_string(closedPort()), "images");
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  try {
    downloadImage("S1/I1_tea.png", std::nullopt);
    ADD_FAILURE() << "a picture out of nowhere";
  } catch (const S3Error& error) {
    // Status 0 means no HTTP answer came at all, which tells a refused connection apart from a
    // 404.
    EXPECT_EQ(error.httpStatus(), 0);
  }
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale);
}

TEST(ImageDownloadTest, TheItemDomainDownloadsThroughTheObjectStore) {
  installEngineDomains();
  SettingsWorld world;
  // The process id in the folder name keeps test processes running at the same time apart.
  const fs::path storage =
      fs::temp_directory_path() / ("pelmo-image-download-" + std::to_string(::getpid()));
  // Removing the folder first clears what an earlier run with the same id left, so the first
  // download really finds no local copy.
  fs::remove_all(storage);
  fs::create_directories(storage);
  // storageFolder is set on the engine thread, where the domain reads it.
  onEngine([&] { storageFolder = storage.string(); });
  putImage("S1/I2_cake.png", "cake");
  setUp(s3rverEndpoint(), "images");

  const auto invoke = [](const char* key) {
    return answerOf([&] { return Pelmo::invoke("item.downloadImage", {{"key", key}}); });
  };
  // The first call has no local file and fetches the object; the second finds the copy the first
  // one saved and answers "Not modified".
  const Json first = invoke("S1/I2_cake.png");
  EXPECT_EQ(Pelmo::resMessage(first), "Downloaded") << first.dump();
  const Json second = invoke("S1/I2_cake.png");
  EXPECT_EQ(Pelmo::resMessage(second), "Not modified") << second.dump();
  // A missing key reaches the domain's caller as code 404.
  EXPECT_EQ(Pelmo::resCode(invoke("S1/none.png")), 404);

  // Cleared before the folder is deleted, so the engine is not left pointing at a removed path.
  onEngine([] { storageFolder.clear(); });
  fs::remove_all(storage);
}

}  // namespace
}  // namespace pelmo::testing
