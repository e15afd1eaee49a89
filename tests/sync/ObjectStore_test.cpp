// The object-store client and the master-data download against s3rver, the npm object
// store started by the CTest fixture.
#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>

#include <api/v1/table/snapshots.pb.h>

#include <fstream>
#include <stdexcept>

#include "ObjectStorePeer.h"
#include "SyncFixture.h"
#include "sync/S3Client.h"
#include "sync/testing/SigV4Verifier.h"

// posix_spawn below hands the test's own environment to the simulator through environ.
extern char** environ;

namespace pelmo::testing {
namespace {

// Stores an object as a test publisher would (signed by curl itself).
void put(const std::string& bucket, const std::string& key, const std::string& body) {
  CURL* curl = curl_easy_init();
  // curl_easy_escape percent-encodes every byte outside the unreserved set, including '/', spaces,
  // '+' and each byte of non-ASCII text.
  char* escaped = curl_easy_escape(curl, key.c_str(), static_cast<int>(key.size()));
  std::string path = escaped;
  curl_free(escaped);
  // Turns each %2F back into '/', so the key's slashes stay path separators while the rest stays
  // encoded: "a b+c.png" goes out as "a%20b%2Bc.png".
  for (std::size_t at; (at = path.find("%2F")) != std::string::npos;) path.replace(at, 3, "/");
  // Path-style URL: the endpoint, then the bucket, then the key.
  const std::string url = s3rverEndpoint() + "/" + bucket + "/" + path;
  curl_slist* headers = curl_slist_append(
      nullptr, ("x-amz-content-sha256: " + SigV4Verifier::sha256Hex(body)).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT");
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERPWD, "S3RVER:S3RVER");
  curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, "aws:amz:us-east-1:s3");
  // Discards the reply body, which curl would otherwise print to standard output.
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION,
                   +[](char*, std::size_t size, std::size_t count, void*) { return size * count; });
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // Any failure, or any status other than 200, throws, so a test never runs against an object that
  // wasn't stored.
  if (rc != CURLE_OK || status != 200)
    throw std::runtime_error("PUT " + url + " failed: HTTP " + std::to_string(status));
}

// Fetches the key from the bucket the client was last initialised with, and blocks until the
// result is in.
std::string download(const std::string& key) {
  return await(S3Client::instance().download(key));
}

TEST(ObjectStoreTest, ObjectsComeBackWholeAndMissingOnesAreErrors) {
  std::string binary;
  // 300000 bytes of i*7 mod 256 (i = 40 gives 24). Since 7 and 256 share no factor, every byte
  // value appears, and the whole body is compared byte for byte.
  for (int i = 0; i < 300000; ++i) binary.push_back(static_cast<char>(i * 7 % 256));
  put("snapshots", "store1/all.zlib", binary);
  // An empty object must come back as an empty string, not as an error.
  put("snapshots", "empty", "");
  // A key with non-ASCII text, a space and a '+' checks that the client encodes keys the same way
  // the store decodes them.
  put("snapshots", "메뉴 이미지/a b+c.png", "png");

  onEngine([] {
    // Initialised without an image bucket.
    S3Client::instance().init("S3RVER", "snapshots", s3rverEndpoint(), "us-east-1", "S3RVER");
  });
  EXPECT_EQ(download("store1/all.zlib"), binary);
  EXPECT_EQ(download("empty"), "");
  EXPECT_EQ(download("메뉴 이미지/a b+c.png"), "png");

  struct Case {
    std::string bucket, key, code;
  };
  // A missing key and a missing bucket both answer 404; only the error code in the message tells
  // them apart.
  for (const Case& c :
       {Case{"snapshots", "nope", "NoSuchKey"}, Case{"no-such-bucket", "x", "NoSuchBucket"}}) {
    SCOPED_TRACE(c.code);
    // Reinitialising points the client at this case's bucket.
    onEngine([&] { S3Client::instance().init("S3RVER", c.bucket, s3rverEndpoint(), "us-east-1", "S3RVER"); });
    try {
      download(c.key);
      // Reached only when no S3Error was thrown.
      ADD_FAILURE() << "expected " << c.code;
    } catch (const S3Error& error) {
      EXPECT_EQ(error.httpStatus(), 404);
      EXPECT_NE(std::string(error.what()).find(c.code), std::string::npos) << error.what();
    }
  }
}

class ObjectStoreDownloadTest : public SyncTest {};

TEST_F(ObjectStoreDownloadTest, TheMasterDataSnapshotComesFromTheStore) {
  api::v1::table::AllTables tables;
  auto* item = tables.add_item();
  item->set_itemid("ITM-S3");
  item->set_itemname("Bibimbap");
  const std::string encoded = tables.SerializeAsString();
  // compressBound is the worst case for compress2, and size comes back as the real length to trim
  // to. compress2 writes the zlib format with its header and trailer, which the download expects.
  uLongf size = compressBound(encoded.size());
  std::string zlib(size, '\0');
  compress2(reinterpret_cast<Bytef*>(zlib.data()), &size,
            reinterpret_cast<const Bytef*>(encoded.data()), encoded.size(), 9);
  zlib.resize(size);
  put("snapshots", "demo/all-tables.zlib", zlib);

  api::v1::S3File reply;
  // The back-office reply points the client at s3rver with its fixed credentials.
  reply.mutable_content()->set_endpoint(s3rverEndpoint());
  reply.mutable_content()->set_region("us-east-1");
  reply.mutable_content()->set_accesskey("S3RVER");
  reply.mutable_content()->set_secretkey("S3RVER");
  reply.mutable_content()->set_bucket("snapshots");
  reply.mutable_content()->set_key("demo/all-tables.zlib");
  sim_.setReply(kAllTables, reply);
  ASSERT_TRUE(login());
  EXPECT_TRUE(await(client().downloadTables()));
  auto statement = world_.db().database().prepare("SELECT ITM_NM FROM IT1_ITM");
  ASSERT_TRUE(statement->step());
  EXPECT_EQ(statement->columnText(0), "Bibimbap");

  // Pointing the reply at a key that was never stored makes the same download answer false.
  reply.mutable_content()->set_key("demo/missing.zlib");
  sim_.setReply(kAllTables, reply);
  EXPECT_FALSE(await(client().downloadTables()));
}

// The standalone simulator publishes its demo catalogue to s3rver, and a kiosk logging in
// to it downloads that catalogue.
TEST(ObjectStoreProgramTest, TheStandaloneSimulatorServesADemoCatalogue) {
  // Port 0 for both servers lets the simulator pick free ports, which it reports on its first
  // output line.
  std::vector<std::string> args = {BACKOFFICE_SIM_PATH, "--port",   "0",      "--auth-port",
                                   "0",                 "--s3rver", s3rverEndpoint(), "--bucket",
                                   "demo-catalogue"};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The child's stdout goes to the pipe's write end. The parent closes its own copy, so fgets sees
  // end-of-file if the simulator exits without printing.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, BACKOFFICE_SIM_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  FILE* out = fdopen(fds[0], "r");
  char line[256] = {};
  const bool started = fgets(line, sizeof line, out) != nullptr;
  int grpcPort = 0, authPort = 0;
  // The simulator counts as started only if its first line reads grpc=N auth=M.
  const bool parsed = started && std::sscanf(line, "grpc=%d auth=%d", &grpcPort, &authPort) == 2;

  SettingsWorld world;
  bool downloaded = false;
  if (parsed) {
    // Stops any stream, drops the token and points the shared client at the simulator's ports
    // before logging in.
    onEngine([&] {
      GRpcClient& c = gRpcClient();
      c.stopListening();
      c.setToken(std::nullopt);
      c.setUrl("http://127.0.0.1:" + std::to_string(grpcPort));
      c.setAuthUrl("http://127.0.0.1:" + std::to_string(authPort));
    });
    const backoffice::Credentials demo;
    // The catalogue is downloaded only when the login succeeds.
    if (await(gRpcClient().login(demo.domain, demo.id, demo.password, demo.userType)))
      downloaded = await(gRpcClient().downloadTables());
  }
  // Clean-up comes before the assertions, because a failing ASSERT returns from the test and would
  // leave the simulator running.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  fclose(out);
  // The token is cleared so later tests start logged out.
  onEngine([] { gRpcClient().setToken(std::nullopt); });

  ASSERT_TRUE(parsed) << line;
  EXPECT_TRUE(downloaded);
  auto count = world.db().database().prepare("SELECT count(*) FROM IT1_ITM");
  count->step();
  EXPECT_EQ(count->columnInt64(0), 14) << "nine dishes and the five options' own items";
  // WIFEXITED is false if SIGTERM killed the process outright, so this checks that the simulator
  // shut down and exited with 0.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

}  // namespace
}  // namespace pelmo::testing
