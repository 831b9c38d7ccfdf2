#pragma once

#include "BareRelay.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// The standard caching reverse proxy as the MV proxy's anchor: Debian's nginx on a free loopback
// port, in the foreground, writing every answer it passes on to its cache on a miss (buffered, as
// it does by default). Its configuration, cache, temporary files, pid and log live in a
// directory of its own that goes with it.
class CachingNginx {
public:
    static constexpr const char* kProgram = "/usr/sbin/nginx";

    static bool Installed() { return access(kProgram, X_OK) == 0; }

    explicit CachingNginx(int originPort)
        : originPort_(originPort)
        , dir_(std::filesystem::temp_directory_path() / ("nginx-bench-" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        port_ = FreePort();
        WriteConfig();
        pid_ = fork();
        if (pid_ == 0) {
            const std::string prefix = dir_.string() + "/", config = (dir_ / "nginx.conf").string(),
                              log = (dir_ / "error.log").string();
            execl(kProgram, kProgram, "-p", prefix.c_str(), "-c", config.c_str(), "-e", log.c_str(), nullptr);
            _exit(127);
        }
        // Up once it takes a connection; a start that fails leaves it not running.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && !Accepts() && std::chrono::steady_clock::now() < until) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        running_ = pid_ > 0 && Accepts();
    }
    ~CachingNginx()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM); // a fast shutdown of the master and its worker
            waitpid(pid_, nullptr, 0);
        }
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }
    CachingNginx(const CachingNginx&) = delete;
    CachingNginx& operator=(const CachingNginx&) = delete;

    bool Running() const { return running_; }
    // Why it is not running, from its log.
    std::string Log() const
    {
        std::ifstream in(dir_ / "error.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Url(const std::string& originUrl) const { return RelayUrl(originUrl, originPort_, port_); }

private:
    static int FreePort()
    {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        int port = 0;
        if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0
            && getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) == 0)
            port = ntohs(at.sin_port);
        close(s);
        return port;
    }
    bool Accepts() const
    {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<uint16_t>(port_));
        const bool made = connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        close(s);
        return made;
    }
    void WriteConfig() const
    {
        // As root it would hand its worker to an unprivileged user, who could not write here.
        const passwd* user = getpwuid(geteuid());
        const group* team = getgrgid(getegid());
        const std::string d = dir_.string();
        std::ofstream out(dir_ / "nginx.conf");
        if (user && team)
            out << "user " << user->pw_name << " " << team->gr_name << ";\n";
        out << "daemon off;\nworker_processes 1;\npid " << d << "/nginx.pid;\nerror_log " << d
            << "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
            << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d << "/proxy;\n"
            << "  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
            << "  scgi_temp_path " << d << "/scgi;\n"
            << "  proxy_cache_path " << d << "/cache levels=1:2 keys_zone=videos:1m max_size=4g inactive=10m"
            << " use_temp_path=off;\n"
            // A connection of its own for each answer from the origin, as the MV proxy asks it.
            << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    location / {\n"
            << "      proxy_pass http://127.0.0.1:" << originPort_ << ";\n      proxy_http_version 1.1;\n"
            << "      proxy_buffering on;\n      proxy_cache videos;\n      proxy_cache_valid 200 206 10m;\n"
            << "    }\n  }\n}\n";
    }

    int originPort_;
    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool running_ = false;
};
