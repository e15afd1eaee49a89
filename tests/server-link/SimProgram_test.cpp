// The standalone simulator program serves its demo store to the engine's client.
#include <api/v1/sync_messages.pb.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Engine.h"
#include "ServerLinkFixture.h"

// Handed to posix_spawn so the simulator inherits the test's environment unchanged.
extern char** environ;

namespace pelmo::testing {
namespace {

// The program, started with its output on a pipe; stopped with SIGTERM.
class SimProgram {
 public:
  // The child's standard output becomes the pipe's write end, and the program path is put in front
  // of the arguments as argv[0]; throws std::runtime_error if the pipe or the spawn fails.
  explicit SimProgram(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), BACKOFFICE_SIM_PATH);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int failed =
        posix_spawn(&pid_, BACKOFFICE_SIM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so a read sees end of file once the child exits instead of
    // blocking forever.
    close(fds[1]);
    if (failed) throw std::runtime_error("spawn");
    out_ = fdopen(fds[0], "r");
  }
  ~SimProgram() {
    if (pid_ > 0) stop();
    if (out_) fclose(out_);
  }

  // Reads at most 255 characters; gives an empty string when the output ends before any line
  // arrives.
  std::string firstLine() {
    char line[256] = {};
    return fgets(line, sizeof line, out_) ? std::string(line) : std::string();
  }
  int stop() {
    kill(pid_, SIGTERM);
    return exitCode();
  }
  // Blocks until the child exits and sets pid_ to -1 so the destructor does not signal it again;
  // gives -1 when the child ended by a signal rather than by exiting.
  int exitCode() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

TEST(BackOfficeSimProgram, ServesTheDemoStoreOnTheChosenPorts) {
  // Port 0 lets the program pick free ports, which it reports on its first output line.
  SimProgram program({"--port", "0", "--auth-port", "0", "--password", "from-the-command-line"});
  int grpcPort = 0, authPort = 0;
  ASSERT_EQ(std::sscanf(program.firstLine().c_str(), "grpc=%d auth=%d", &grpcPort, &authPort), 2);

  {  // the client goes first: an open connection holds up the server's stop
    GRpcBaseClient client;
    client.setUrl("http://127.0.0.1:" + std::to_string(grpcPort));
    client.setAuthUrl("http://127.0.0.1:" + std::to_string(authPort));
    const backoffice::Credentials demo;
    // The command-line password replaces the demo one, so the demo password must be refused.
    EXPECT_FALSE(onEngine(client.login(demo.domain, demo.id, demo.password, demo.userType)));
    ASSERT_TRUE(
        onEngine(client.login(demo.domain, demo.id, "from-the-command-line", demo.userType)));

    auto stores = [&client]() -> asio::awaitable<api::v1::Stores> {
      api::v1::Empty request;
      *request.mutable_common() =
          client.createCommon("g00.business.v1", "business.getAvailableStores");
      std::function<asio::awaitable<api::v1::Stores>()> call = [&client, request] {
        return client.call(&api::v1::BusinessService::Stub::GetAvailableStores, request);
      };
      auto reply = co_await client.tryRequest(call);
      co_return reply;
    };
    const api::v1::Stores reply = onEngine(stores());
    EXPECT_EQ(reply.common().rescode(), "00");
    ASSERT_EQ(reply.content().stores_size(), 1);
    EXPECT_EQ(reply.content().stores(0).storename(), "Demo store");
  }

  // Zero means the program shut down cleanly on SIGTERM rather than being killed by it.
  EXPECT_EQ(program.stop(), 0);
}

TEST(BackOfficeSimProgram, RefusesBadArguments) {
  // A flag with no value, a non-number, a port above 65535 and an unknown flag must each end the
  // program with exit code 2.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--port"}, std::vector<std::string>{"--port", "x"},
        std::vector<std::string>{"--port", "70000"}, std::vector<std::string>{"--unknown", "1"}}) {
    SimProgram program(args);
    EXPECT_EQ(program.exitCode(), 2);
  }
}

}  // namespace
}  // namespace pelmo::testing
