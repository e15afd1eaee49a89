// A new kiosk pairs itself end to end: the built engine console (outside a test run, so
// platform calls reach its in-process platform) against the standalone back-office
// simulator, whose demo catalogue lies in s3rver; the data folder's deployment file points
// the first server entry at the simulator. Receipts go to a stand-in printer on a
// pseudo-terminal pair.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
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

// Starts `program` with `args` and its standard output into a pipe; the pipe's read end.
int spawnReadingOutput(const char* program, std::vector<std::string> args, pid_t& pid) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    pid = 0;
    throw std::runtime_error(std::string(program) + " does not start");
  }
  return fds[0];
}

// The standalone simulator on free ports, publishing its demo catalogue; stopped with the
// object.
class SimulatorProcess {
 public:
  SimulatorProcess() {
    const std::string s3 = "http://127.0.0.1:" + std::to_string(s3rverPort());
    out_ = fdopen(spawnReadingOutput(BACKOFFICE_SIM_PATH,
                                     {"--port", "0", "--auth-port", "0", "--s3rver", s3,
                                      "--bucket", "console-login"},
                                     pid_),
                  "r");
    char line[256] = {};
    if (!fgets(line, sizeof line, out_) ||
        std::sscanf(line, "grpc=%d auth=%d", &grpcPort_, &authPort_) != 2) {
      stop();
      throw std::runtime_error(std::string("the simulator did not report its ports: ") + line);
    }
  }
  ~SimulatorProcess() { stop(); }
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;
  std::string grpcUrl() const { return "http://127.0.0.1:" + std::to_string(grpcPort_); }
  std::string authUrl() const { return "http://127.0.0.1:" + std::to_string(authPort_); }

 private:
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
    if (out_) fclose(out_);
    out_ = nullptr;
  }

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

// The console as a person drives it: one command line at a time, each answer read before the
// next command is written.
class Console {
 public:
  explicit Console(const fs::path& data, const fs::path& log) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> args = {KIOSK_ENGINE_PATH, "--data", data.string(), "repl"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Outside a test run: the console's in-process platform answers the platform calls.
    std::vector<std::string> env;
    for (char** at = environ; *at; ++at)
      if (!std::string(*at).starts_with("PELMO_TEST_RUN=")) env.emplace_back(*at);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned =
        posix_spawn(&pid_, KIOSK_ENGINE_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    in_ = fdopen(in[1], "w");
    out_ = fdopen(out[0], "r");
    if (spawned != 0) throw std::runtime_error("the console does not start");
  }
  ~Console() {
    if (in_) fclose(in_);  // end of input ends the console
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    if (out_) fclose(out_);
  }
  json operator()(const std::string& name, json params = json::object()) {
    const std::string line = command(name, std::move(params)).dump() + "\n";
    fputs(line.c_str(), in_);
    fflush(in_);
    std::string answer;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, out_)) {
      answer += buffer;
      if (answer.ends_with("\n")) break;
    }
    return answer.empty() ? json() : json::parse(answer);
  }

 private:
  pid_t pid_ = 0;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

// Polls until the condition holds or half a minute passes; whether it held.
bool eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A stand-in receipt printer at the far end of a fresh pseudo-terminal pair (the print
// tests' pair script and printer peer, or `peer` in its place): port() is the computer's
// end, paper() what a person would read. The peer and the pair are stopped by their process
// ids with the object, and when it cannot be made (the constructor throws).
class PtyPrinter {
 public:
  explicit PtyPrinter(const fs::path& folder, const char* peer = PTY_PRINTER_PATH)
      : folder_(folder) {
    try {
      start(peer);
    } catch (...) {
      stop();
      throw;
    }
  }
  ~PtyPrinter() { stop(); }
  PtyPrinter(const PtyPrinter&) = delete;
  PtyPrinter& operator=(const PtyPrinter&) = delete;

  std::string port() const { return (folder_ / "port").string(); }
  // The paper once it holds a cut (the printer peer writes lines as they complete).
  std::string paperUpToTheCut() const {
    std::string text;
    eventually([&] { return (text = readFile(folder_ / "paper")).find("---- cut ----") !=
                            std::string::npos; });
    return text;
  }

 private:
  void start(const char* peer) {
    // The pair's script may have started its loop even when it reports failure.
    pairStarted_ = true;
    if (std::system((quoted(PTY_PAIR_SCRIPT) + " start " + quoted(folder_.string())).c_str()) != 0)
      throw std::runtime_error("no pseudo-terminal pair in " + folder_.string());
    const int out = spawnReadingOutput(
        peer,
        {(folder_ / "printer").string(), "--out", (folder_ / "raw").string(), "--text",
         (folder_ / "paper").string()},
        pid_);
    char ready[6] = {};
    pollfd said{out, POLLIN, 0};
    const bool started =
        poll(&said, 1, 30000) == 1 && read(out, ready, 5) == 5 && std::string(ready) == "ready";
    close(out);
    if (!started) throw std::runtime_error("the printer peer does not start");
    // The pair makes the computer's end once the printer's end is open.
    if (!eventually([&] { return fs::exists(port()); }))
      throw std::runtime_error("no computer end in " + folder_.string());
  }
  // The peer by its own id; the pair by the ids its script wrote down (its loop's and the
  // current socat's).
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
    if (pairStarted_) {
      pairStarted_ = false;
      std::system((quoted(PTY_PAIR_SCRIPT) + " stop " + quoted(folder_.string())).c_str());
    }
  }

  fs::path folder_;
  pid_t pid_ = 0;
  bool pairStarted_ = false;
};

// Whether a running process names the text on its command line (a zombie has none).
bool anyProcessNames(const std::string& text) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = readFile(entry.path() / "cmdline");
    std::replace(line.begin(), line.end(), '\0', ' ');
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// A printer peer that never says it is ready fails the fixture, and leaves neither itself
// nor the pseudo-terminal pair running.
TEST(ConsoleLogin, APrinterThatDoesNotStartLeavesNothingRunning) {
  char pattern[] = "/tmp/kiosk-pair-fail-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  EXPECT_THROW(PtyPrinter(root / "pair", "/bin/false"), std::runtime_error);
  EXPECT_TRUE(eventually([&] { return !anyProcessNames(root.string()); }))
      << "the pair in " << root << " still runs";
  fs::remove_all(root);
}

// The demo store's receipt printer is ready the moment the kiosk is paired: its model row
// gives the engine a speed and a width and the catalogue the receipt's terms, so only the
// port is the kiosk's own setting, and a cash sale's receipt prints at once.
TEST(ConsoleLogin, TheReceiptPrinterIsSetUpRightAfterPairingWithTheDemoStore) {
  SimulatorProcess sim;
  char pattern[] = "/tmp/kiosk-pair-print-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  const fs::path data = root / "data";
  fs::create_directories(data);
  std::ofstream(data / "deployment.json")
      << json{{"servers", {{"development", {{"auth", sim.authUrl()}, {"grpc", sim.grpcUrl()}}}}}}
             .dump();
  auto code = [](const json& answer) { return answer["common"]["resCode"].get<int>(); };
  std::string paper;
  {
    PtyPrinter printer(root / "pair");
    Console console(data, root / "stderr");
    ASSERT_EQ(code(console("device.initDevice", {{"SERVER_REGION", "ALL"}, {"IS_ZUVRA", true}})),
              200);
    ASSERT_EQ(code(console("sync.setAuth", {{"serverIndex", 0},
                                            {"userType", "1"},
                                            {"loginId", "kiosk"},
                                            {"password", "kiosk-demo"}})),
              200);
    EXPECT_EQ(code(console("sync.login")), 552);
    ASSERT_EQ(
        code(console("sync.registerApp", {{"storeId", "S0001"}, {"storeTerminalId", "T0001"}})),
        200);
    const json login = console("sync.login");
    ASSERT_EQ(code(login), 200) << login.dump() << readFile(root / "stderr");
    const json settings = console("settings.get", {{"group", "receiptPrinter"}});
    EXPECT_EQ(settings["content"]["printer.receipt.paperSize"], "42") << settings.dump();
    ASSERT_EQ(code(console("settings.set", {{"printer.receipt.portName", printer.port()}})), 200);
    const json order = console(
        "order.saveOrder", {{"items", json::array({{{"itemId", "I001"}, {"qty", 1}}})}});
    ASSERT_EQ(code(order), 200) << order.dump();
    const json paid = console("tender.approvePayment", {{"orderId", order["content"]["orderId"]},
                                                        {"paymentMethodCode", "PM-CASH"},
                                                        {"amount", 9000},
                                                        {"received", 10000}});
    ASSERT_EQ(code(paid), 200) << paid.dump() << readFile(root / "stderr");
    const json printed =
        console("device.printReceipt", {{"receiptNo", paid["content"]["receiptNo"]}});
    ASSERT_EQ(code(printed), 200) << printed.dump() << readFile(root / "stderr");
    paper = printer.paperUpToTheCut();
  }
  // The line of the paper that holds the text; empty when none does.
  const auto lineWith = [&paper](const std::string& text) {
    std::istringstream lines(paper);
    for (std::string line; std::getline(lines, line);)
      if (line.find(text) != std::string::npos) return line;
    return std::string();
  };
  EXPECT_NE(lineWith("Demo store"), "") << paper;
  EXPECT_NE(lineWith("영수증 현금"), "") << paper;
  EXPECT_NE(lineWith("비빔밥 x1").find("9,000 원"), std::string::npos) << paper;
  EXPECT_NE(lineWith("합계").find("9,000 원"), std::string::npos) << paper;
  EXPECT_NE(lineWith("---- cut ----"), "") << paper;
  fs::remove_all(root);
}

}  // namespace
