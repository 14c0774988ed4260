// A local HTTPS server for the skill tests: a certificate authority and a server certificate for
// 127.0.0.1 made with the openssl tool, and https_server.py serving a directory. CURL_CA_BUNDLE
// points the client at the authority while the fixture lives.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "temp_dir.h"

#ifndef SKILL_TEST_DIR
#error "SKILL_TEST_DIR names the folder of https_server.py"
#endif

class HttpsServer {
 public:
  HttpsServer() {
    namespace fs = std::filesystem;
    fs::create_directories(root());
    auto p = [&](const char* name) { return (dir_ / name).string(); };
    std::string cmds =
        "cd '" + dir_.path().string() + "' && " +
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
        "-subj /CN=purrlin-test-ca >/dev/null 2>&1 && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
        "-subj /CN=127.0.0.1 >/dev/null 2>&1 && "
        "printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
        "-out server.pem -days 2 -extfile ext.cnf >/dev/null 2>&1";
    if (std::system(cmds.c_str()) != 0)
      throw std::runtime_error("openssl could not make the certificates");
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      std::string script = std::string(SKILL_TEST_DIR) + "/https_server.py";
      std::string r = root().string(), c = p("server.pem"), k = p("server.key");
      ::execlp("python3", "python3", script.c_str(), r.c_str(), c.c_str(), k.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* f = ::fdopen(out[0], "r");
    char line[32] = {0};
    if (!f || !std::fgets(line, sizeof line, f))
      throw std::runtime_error("the HTTPS server did not start");
    std::fclose(f);
    port_ = std::stoi(line);
    ::setenv("CURL_CA_BUNDLE", p("ca.pem").c_str(), 1);
  }
  ~HttpsServer() {
    ::unsetenv("CURL_CA_BUNDLE");
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  std::filesystem::path root() const { return dir_ / "www"; }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  void put(const std::string& rel, const std::string& bytes) const {
    auto path = root() / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string requests() const {
    std::ifstream in(root() / "requests.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};
