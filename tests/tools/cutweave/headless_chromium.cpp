// A minimal DevTools client: JSON messages separated by NUL bytes over Chromium's fds 3 and 4.
#include "tests/tools/cutweave/headless_chromium.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs one headless Chromium process through one page visit and gathers what the page logged and
// requested. DevToolsPipe starts the process and wraps its two pipes as Send and Receive.
// VisitPage waits for the reply whose id Send returned and hands the messages that come before it
// to Record, which fills the PageVisit. The steps build on each other: attach to a target, enable
// its events, navigate, wait for the load, evaluate. The destructor of DevToolsPipe ends the
// process, also when a step throws.
extern char** environ;

namespace cutweave::testing {
namespace {

class DevToolsPipe {
 public:
  DevToolsPipe(const std::filesystem::path& chromium, const std::filesystem::path& profile) {
    int toBrowser[2];
    int fromBrowser[2];
    // Close-on-exec keeps the parent's ends out of Chromium. If it inherited the write end of its
    // own input, closing output_ would never show it an end of file. The dup2 copies at 3 and 4
    // lack the flag and survive.
    if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0) {
      throw std::runtime_error("Cannot make pipes for Chromium.");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toBrowser[0], 3);
    posix_spawn_file_actions_adddup2(&actions, fromBrowser[1], 4);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string program = chromium.string();
    const std::string profileOption = "--user-data-dir=" + profile.string();
    std::vector<std::string> arguments = {program, "--headless=new", "--no-sandbox", "--disable-gpu",
                                          "--no-first-run", "--disable-extensions", "--disable-background-networking",
                                          "--disable-component-update", "--disable-sync", profileOption,
                                          "--remote-debugging-pipe", "about:blank"};
    std::vector<char*> argv;
    // These pointers lead into the strings of `arguments`, which must stay unchanged until
    // posix_spawn returns.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The child now has its own copies, so the parent drops the child's ends. With fromBrowser[1]
    // still open here, Receive would never read an end of file after Chromium exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toBrowser[0]);
    ::close(fromBrowser[1]);
    output_ = toBrowser[1];
    input_ = fromBrowser[0];
    // posix_spawn returns the error number itself, so the message uses that and not errno.
    if (spawned != 0) throw std::runtime_error("Cannot start " + program + ": " + std::strerror(spawned));
  }

  // Chromium exits once it has been asked to close and its pipe closes; one
  // left midway, by a visit that failed, is stopped.
  ~DevToolsPipe() {
    ::close(output_);
    ::close(input_);
    if (pid_ <= 0) return;
    if (!closing_) ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  DevToolsPipe(const DevToolsPipe&) = delete;
  DevToolsPipe& operator=(const DevToolsPipe&) = delete;

  // Asks Chromium to close; it exits once its pipe closes too.
  void Close() {
    Send("Browser.close", nlohmann::json::object());
    closing_ = true;
  }

  int Send(const std::string& method, nlohmann::json params, const std::string& session = {}) {
    nlohmann::json message = {{"id", ++lastId_}, {"method", method}, {"params", std::move(params)}};
    if (!session.empty()) message["sessionId"] = session;
    std::string bytes = message.dump();
    // NUL ends a message. dump() escapes control characters inside strings, so this is the one raw
    // NUL in the bytes.
    bytes.push_back('\0');
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = ::write(output_, bytes.data() + sent, bytes.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("Chromium closed its DevTools pipe.");
      sent += static_cast<std::size_t>(n);
    }
    return lastId_;
  }

  // The next message; waits for it as long as Chromium keeps its pipe open.
  // A browser that hangs is left to the test's own time limit.
  nlohmann::json Receive() {
    for (;;) {
      const std::size_t end = buffer_.find('\0');
      if (end != std::string::npos) {
        nlohmann::json message = nlohmann::json::parse(std::string_view(buffer_).substr(0, end));
        buffer_.erase(0, end + 1);
        return message;
      }
      char chunk[65536];
      const ssize_t n = ::read(input_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("Chromium closed its DevTools pipe.");
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  int input_ = -1;
  int lastId_ = 0;
  bool closing_ = false;
  std::string buffer_;
};

// Notes what an event says about the page.
void Record(const nlohmann::json& event, PageVisit& visit) {
  const std::string method = event.value("method", "");
  const nlohmann::json& params = event.contains("params") ? event["params"] : nlohmann::json::object();
  if (method == "Network.requestWillBeSent") {
    visit.requests.push_back(params["request"]["url"].get<std::string>());
  } else if (method == "Log.entryAdded" && params["entry"]["level"] == "error") {
    visit.errors.push_back(params["entry"]["text"].get<std::string>() + " " + params["entry"].value("url", ""));
  } else if (method == "Runtime.consoleAPICalled" && (params["type"] == "error" || params["type"] == "assert")) {
    visit.errors.push_back("console: " + params["args"].dump());
  } else if (method == "Runtime.exceptionThrown") {
    visit.errors.push_back("exception: " + params["exceptionDetails"].dump());
  }
}

}  // namespace

std::optional<std::filesystem::path> FindChromium() {
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (::access(candidate, X_OK) == 0) return std::filesystem::path(candidate);
  }
  return std::nullopt;
}

PageVisit VisitPage(const std::filesystem::path& chromium, const std::filesystem::path& page,
                    const std::string& expression, const std::filesystem::path& profile, int windowWidth) {
  DevToolsPipe pipe(chromium, profile);
  PageVisit visit;
  std::string session;

  // Sends a command and gives its result, noting the events that come first.
  const auto call = [&](const std::string& method, nlohmann::json params) {
    const int id = pipe.Send(method, std::move(params), session);
    for (;;) {
      nlohmann::json message = pipe.Receive();
      if (message.value("id", 0) == id) {
        if (message.contains("error")) throw std::runtime_error(method + ": " + message["error"].dump());
        return message["result"];
      }
      Record(message, visit);
    }
  };

  const std::string target = call("Target.createTarget", {{"url", "about:blank"}})["targetId"];
  session = call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}})["sessionId"];
  for (const char* domain : {"Runtime.enable", "Log.enable", "Network.enable", "Page.enable"}) {
    call(domain, nlohmann::json::object());
  }
  if (windowWidth > 0) {
    call("Emulation.setDeviceMetricsOverride",
         {{"width", windowWidth}, {"height", 900}, {"deviceScaleFactor", 1}, {"mobile", false}});
  }
  const std::string url = "file://" + std::filesystem::absolute(page).string();
  call("Page.navigate", {{"url", url}});
  for (;;) {
    const nlohmann::json event = pipe.Receive();
    Record(event, visit);
    if (event.value("method", "") == "Page.loadEventFired") break;
  }
  const nlohmann::json evaluated =
      call("Runtime.evaluate", {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}});
  if (evaluated.contains("exceptionDetails")) {
    throw std::runtime_error("The expression threw: " + evaluated["exceptionDetails"].dump());
  }
  visit.result = evaluated["result"].value("value", nlohmann::json());
  session.clear();
  pipe.Close();
  return visit;
}

}  // namespace cutweave::testing
