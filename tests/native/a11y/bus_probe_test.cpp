#include "platform/linux/dbus/bus_probe.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/headless/headless.h"
#include "platform/linux/dbus/accessibility.h"
#include "shell_services/env_guard.h"
#include "temp_dir.h"

using namespace purrlin::platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The environment of a session without any bus: nothing to find, nothing to start.
void no_buses(EnvGuard& env, const TempDir& dir) {
  for (const char* name :
       {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
    env.set(name, std::nullopt);
  env.set("XDG_RUNTIME_DIR", dir.path().string());
}

// A socket that takes connections and never says a word.
class SilentSocket {
 public:
  explicit SilentSocket(const fs::path& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0)
      throw std::runtime_error("cannot listen on " + path.string());
  }
  ~SilentSocket() { ::close(fd_); }

 private:
  int fd_ = -1;
};

// A bus daemon of the test's own, on a socket in `dir`, with no services to start.
class PrivateBus {
 public:
  explicit PrivateBus(const fs::path& dir) : socket_(dir / "bus") {
    const fs::path conf = dir / "bus.conf";
    std::ofstream(conf) << "<busconfig><type>session</type><listen>unix:path=" << socket_.string()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                        << "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                        << "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execlp("dbus-daemon", "dbus-daemon", "--nofork", ("--config-file=" + conf.string()).c_str(),
               nullptr);
      ::_exit(127);
    }
    // Up once its socket stands (one generous bound).
    for (auto end = std::chrono::steady_clock::now() + 30s;
         !fs::exists(socket_) && std::chrono::steady_clock::now() < end;)
      std::this_thread::sleep_for(10ms);
  }
  ~PrivateBus() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::string address() const { return "unix:path=" + socket_.string(); }

 private:
  fs::path socket_;
  pid_t pid_ = -1;
};

}  // namespace

TEST(AccessibilityBus, FoundOnlyWhereItAnswers) {
  TempDir dir;
  EnvGuard env;
  no_buses(env, dir);
  SilentSocket silent(dir / "silent");
  fs::create_directory(dir / "private");
  PrivateBus bus(dir / "private");
  struct Case {
    std::string name;
    std::string session;  // DBUS_SESSION_BUS_ADDRESS, when not empty
    std::string a11y;     // AT_SPI_BUS_ADDRESS, when not empty
    bool ok;
    std::string why;  // how the reason begins
  } cases[] = {
      {"no bus at all", "", "", false, "no session bus (DBUS_SESSION_BUS_ADDRESS is not set)"},
      {"a session bus that is not there", "unix:path=" + (dir / "none").string(), "", false,
       "the session bus does not answer"},
      {"a session bus that never answers", "unix:path=" + (dir / "silent").string(), "", false,
       "the session bus does not answer"},
      {"a session bus without the accessibility bus", bus.address(), "", false,
       "no accessibility bus"},
      {"an accessibility bus that never answers", "", "unix:path=" + (dir / "silent").string(),
       false, "the accessibility bus does not answer"},
      {"an accessibility bus that answers", "", bus.address(), true, ""},
  };
  for (const auto& c : cases) {
    env.set("DBUS_SESSION_BUS_ADDRESS",
            c.session.empty() ? std::nullopt : std::optional<std::string>(c.session));
    env.set("AT_SPI_BUS_ADDRESS",
            c.a11y.empty() ? std::nullopt : std::optional<std::string>(c.a11y));
    auto probe = gtk::probe_accessibility_bus(300ms);
    EXPECT_EQ(probe.ok, c.ok) << c.name << ": " << probe.why;
    EXPECT_TRUE(probe.why.starts_with(c.why)) << c.name << ": " << probe.why;
  }
}

TEST(AccessibilityBus, WithoutABusTheGuardIsOffAndSaysSoOnce) {
  TempDir dir;
  EnvGuard env;
  no_buses(env, dir);
  headless::HeadlessShell shell;
  std::thread loop([&] { shell.run([] {}, [](RunEvent) {}); });
  while (!shell.running()) std::this_thread::sleep_for(1ms);
  // Asked again at every pass: before the check, the second start of the library without a bus
  // ended the process.
  auto tree = gtk::make_atspi_accessibility(shell, 0ms);
  testing::internal::CaptureStderr();
  for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(tree->reachable()) << pass;
  EXPECT_FALSE(tree->focused());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "[purrlin] password-field guard off: no session bus (DBUS_SESSION_BUS_ADDRESS is not "
            "set)\n");
  shell.exit(0);
  loop.join();
}
