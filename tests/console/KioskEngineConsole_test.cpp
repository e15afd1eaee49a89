// The engine console end to end: the built program, run through a shell, on a fresh data
// folder. Only commands whose answer needs no served domain are checked here; the answers
// of served domains are covered by the engine's unit tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ShellQuote.h"

namespace {

namespace fs = std::filesystem;

// Reads a whole file into a string; a missing file gives an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The exit status, or -1 when the program did not exit normally, with everything it wrote to
// stdout and stderr.
struct Outcome {
  int status;
  std::string out, err;
};

class Console : public ::testing::Test {
 protected:
  Console() {
    char pattern[] = "/tmp/kiosk-console-XXXXXX";
    root_ = mkdtemp(pattern);
    // Two levels below the temporary root, so each test checks that the console creates the
    // missing folders itself.
    data_ = root_ / "data" / "store";  // not there yet: the console creates it
  }
  ~Console() override { fs::remove_all(root_); }

  // Standard input and output go through files by shell redirection, and every argument and file
  // name passes through quoted before joining the command line.
  Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
    fs::path in = root_ / "stdin", out = root_ / "stdout", err = root_ / "stderr";
    std::ofstream(in) << input;
    std::string command = quoted(KIOSK_ENGINE_PATH);
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " <" + quoted(in) + " >" + quoted(out) + " 2>" + quoted(err);
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
  }

  // One command by name with no parameters.
  Outcome invoke(const std::string& name) { return run({"--data", data_, "invoke", name}); }

  fs::path root_, data_;
};

// The one-line answer expected for a rejected name: code 501, the message, null content and a
// trailing line break.
std::string refusal(const std::string& message) {
  return R"({"common":{"resCode":501,"resMessage":")" + message +
         R"("},"content":null})"
         "\n";
}

TEST_F(Console, InvokePrintsTheResponseMapOfRefusedNames) {
  struct Case {
    std::string name, expected;
  } cases[] = {
      {"Device.isK9", refusal("Bad domain")},
      {".isK9", refusal("Bad domain")},
      {"device", refusal("Bad method")},
      {"", refusal("Bad method")},
      {"device.isPaused.now", refusal("Bad method")},
  };
  // A refused name is still an answer, so the exit status is 0, and the data folder exists
  // afterwards even though nothing was served.
  for (const auto& c : cases) {
    Outcome result = invoke(c.name);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.out, c.expected) << '"' << c.name << '"';
  }
  EXPECT_TRUE(fs::is_directory(data_));
}

// The data folder is made owner-only, and one an older version left open to others is
// narrowed with a warning.
TEST_F(Console, TheDataFolderIsOwnerOnly) {
  // With umask 022 a plain mkdir would give 0755, so an owner-only result shows the console
  // narrows it itself. Widening to 0755 afterwards makes the second run warn and narrow, and the
  // third run stays quiet.
  const mode_t umaskBefore = ::umask(022);
  Outcome made = invoke("Device.isK9");
  const fs::perms madeMode = fs::status(data_).permissions() & fs::perms::all;
  fs::permissions(data_, fs::perms(0755), fs::perm_options::replace);
  Outcome narrowed = invoke("Device.isK9");
  Outcome again = invoke("Device.isK9");
  ::umask(umaskBefore);

  EXPECT_EQ(made.out, refusal("Bad domain"));
  EXPECT_EQ(madeMode, fs::perms::owner_all);
  EXPECT_EQ(made.err.find("was open to other users"), std::string::npos) << made.err;
  EXPECT_NE(narrowed.err.find("kiosk-engine: warning: " + data_.string() +
                              " was open to other users: narrowed to its owner (0700)"),
            std::string::npos)
      << narrowed.err;
  EXPECT_EQ(narrowed.out, refusal("Bad domain"));
  EXPECT_EQ(again.err.find("was open to other users"), std::string::npos) << again.err;
  EXPECT_EQ(fs::status(data_).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(Console, ReplAnswersEveryLineAndSurvivesBadInput) {
  Outcome result =
      run({"--data", data_, "repl"},
          "{\"command\": \"Device.isK9\"}\n"
          "{\"command\": \"device\", \"password\n"
          "\n"
          "[\"device.isPaused\"]\n"
          "{\"command\": \"store.checkPassword\", \"params\": {\"password\": \"hunter2\"}}\n"
          "{\"command\": \"device.isPaused\", \"params\": 5}\n"
          "{\"command\": \"device\"}");  // the last line has no line break
  EXPECT_EQ(result.status, 0);
  // Seven input lines give six answers: the blank line gets none, and each other line, malformed
  // or not, gets exactly one answer in order.
  EXPECT_EQ(result.out,
            refusal("Bad domain") +
                R"({"common":{"resCode":400,"resMessage":"Bad JSON at byte 32"}})"
                "\n"
                R"({"common":{"resCode":400,"resMessage":"Each line must be a JSON object )"
                R"(with a text \"command\""}})"
                "\n"
                R"({"common":{"resCode":500,"resMessage":"The POS database is not open"}})"
                "\n"
                R"({"common":{"resCode":400,"resMessage":"\"params\" must be a map"}})"
                "\n" +
                refusal("Bad method"));
  // The command is logged on stderr with the password masked, and the raw value appears nowhere.
  EXPECT_NE(result.err.find("D:[store.checkPassword] >> {password: ********}"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("hunter2"), std::string::npos);
}

TEST_F(Console, BadArgumentsGetUsageAndAFailingStatus) {
  // Bad JSON parameters on invoke still print a 400 answer on stdout, but exit with status 2,
  // unlike a refused name.
  Outcome badJson = run({"--data", data_, "invoke", "device.isPaused", "{\"pin\": 12"});
  EXPECT_EQ(badJson.status, 2);
  EXPECT_EQ(badJson.out, R"({"common":{"resCode":400,"resMessage":"Bad JSON at byte 11"}})"
                         "\n");

  // Missing --data, missing command, unknown command, an extra argument and an unknown flag each
  // print usage on stderr only.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"invoke", "device.isPaused"},
                                             {"--data", data_},
                                             {"--data", data_, "run"},
                                             {"--data", data_, "repl", "extra"},
                                             {"--verbose", "--data", data_, "repl"}}) {
    Outcome result = run(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("usage: kiosk-engine"), std::string::npos);
  }
}

}  // namespace
