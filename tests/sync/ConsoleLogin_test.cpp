// A new kiosk pairs itself end to end: the built engine console (outside a test run, so
// platform calls reach its in-process platform) against the standalone back-office
// simulator, whose demo catalogue lies in s3rver; the data folder's deployment file points
// the first server entry at the simulator.
#include <signal.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int s3rverPort() {
  std::ifstream file(S3RVER_PORT_FILE);
  int port = 0;
  if (!(file >> port)) throw std::runtime_error("s3rver is not running (no " S3RVER_PORT_FILE ")");
  return port;
}

// The standalone simulator on free ports, publishing its demo catalogue; stopped with the
// object.
class SimulatorProcess {
 public:
  SimulatorProcess() {
    const std::string s3 = "http://127.0.0.1:" + std::to_string(s3rverPort());
    std::vector<std::string> args = {BACKOFFICE_SIM_PATH, "--port", "0", "--auth-port", "0",
                                     "--s3rver", s3, "--bucket", "console-login"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int spawned =
        posix_spawn(&pid_, BACKOFFICE_SIM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
    if (spawned != 0) throw std::runtime_error("the simulator does not start");
    char line[256] = {};
    if (!fgets(line, sizeof line, out_) ||
        std::sscanf(line, "grpc=%d auth=%d", &grpcPort_, &authPort_) != 2)
      throw std::runtime_error(std::string("the simulator did not report its ports: ") + line);
  }
  ~SimulatorProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (out_) fclose(out_);
  }
  std::string grpcUrl() const { return "http://127.0.0.1:" + std::to_string(grpcPort_); }
  std::string authUrl() const { return "http://127.0.0.1:" + std::to_string(authPort_); }

 private:
  pid_t pid_ = 0;
  FILE* out_ = nullptr;
  int grpcPort_ = 0, authPort_ = 0;
};

json command(const std::string& name, json params = json::object()) {
  return json{{"command", name}, {"params", params}};
}

TEST(ConsoleLogin, ANewKioskLogsInChoosesAStoreAndTerminalAndLogsInAgain) {
  SimulatorProcess sim;
  char pattern[] = "/tmp/kiosk-login-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  const fs::path data = root / "data";
  fs::create_directories(data);
  std::ofstream(data / "deployment.json")
      << json{{"servers", {{"development", {{"auth", sim.authUrl()}, {"grpc", sim.grpcUrl()}}}}}}
             .dump();

  const std::string password = "kiosk-demo";  // the simulator's demo credentials
  const std::vector<json> commands = {
      command("device.initDevice", {{"SERVER_REGION", "ALL"}}),
      command("sync.setAuth",
              {{"serverIndex", 0}, {"userType", "1"}, {"loginId", "kiosk"}, {"password", password}}),
      command("sync.getAuth"),
      command("sync.login"),
      command("sync.getAvailableStores"),
      command("sync.getAvailableTerminals", {{"storeId", "S0001"}}),
      command("sync.registerApp", {{"storeId", "S0001"}, {"storeTerminalId", "T0002"}}),
      command("sync.login"),
      command("sync.getAuth"),
  };
  {
    std::ofstream input(root / "stdin");
    for (const json& c : commands) input << c.dump() << "\n";
  }
  const std::string line = "env -u PELMO_TEST_RUN " + quoted(KIOSK_ENGINE_PATH) + " --data " +
                           quoted(data.string()) + " repl <" + quoted((root / "stdin").string()) +
                           " >" + quoted((root / "stdout").string()) + " 2>" +
                           quoted((root / "stderr").string());
  ASSERT_EQ(std::system(line.c_str()), 0) << readFile(root / "stderr");
  const std::string out = readFile(root / "stdout");
  const std::string err = readFile(root / "stderr");
  std::vector<json> answers;
  std::istringstream lines(out);
  for (std::string text; std::getline(lines, text);) answers.push_back(json::parse(text));
  ASSERT_EQ(answers.size(), commands.size()) << out << err;
  auto code = [&](std::size_t i) { return answers[i]["common"]["resCode"].get<int>(); };

  // A new kiosk names no store: the back office refuses its registration, and the answer
  // tells the app to offer the store and terminal choice.
  EXPECT_EQ(code(3), 552) << answers[3].dump() << "\n" << err;
  EXPECT_EQ(answers[3]["common"]["resMessage"], "Fail to register");
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (i == 3) continue;
    EXPECT_EQ(code(i), 200) << commands[i].dump() << " -> " << answers[i].dump() << "\n" << err;
  }
  EXPECT_EQ(answers[2]["content"]["domain"], "demo");
  EXPECT_EQ(answers[2]["content"]["password"], "********");
  EXPECT_EQ(answers[4]["content"], (json{{{"storeId", "S0001"}, {"storeName", "Demo store"}}}));
  EXPECT_EQ(answers[5]["content"].size(), 2u);
  const json& second = answers[7]["content"];
  EXPECT_EQ(second["posDbPath"], (data / "databases" / "pandro-S0001.db").string());
  EXPECT_EQ(second["storeId"], "S0001");
  EXPECT_EQ(second["storeTerminalId"], "T0002");
  EXPECT_EQ(answers[8]["content"]["token"], "********");

  // The catalogue arrived in the store's database.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data / "databases" / "pandro-S0001.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM IT1_ITM", -1, &statement, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_GT(sqlite3_column_int(statement, 0), 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);

  // Neither the output nor the log shows the password or a token (the simulator's tokens
  // begin "sim-").
  for (const std::string* text : {&out, &err}) {
    EXPECT_EQ(text->find(password), std::string::npos);
    EXPECT_EQ(text->find("sim-"), std::string::npos);
    EXPECT_EQ(text->find("Bearer"), std::string::npos);
  }
  fs::remove_all(root);
}

}  // namespace
