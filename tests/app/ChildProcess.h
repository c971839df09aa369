#pragma once
// An executable run as a user runs it, for the process tests: its standard output through a
// pipe, its standard error into a file (so that neither stream can stall the other), and
// environment variables ("NAME=value") that replace this process's own of that name.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/File.h"

extern char** environ;

namespace apptest {

class ChildProcess {
public:
    ChildProcess(const std::string& program, std::vector<std::string> args,
                 std::vector<std::string> env = {}) {
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        auto overridden = [&](std::string_view entry) {
            for (const auto& e : env)
                if (entry.substr(0, entry.find('=') + 1) == std::string_view(e).substr(0, e.find('=') + 1))
                    return true;
            return false;
        };
        for (char** e = environ; *e; ++e)
            if (!overridden(*e)) envp.push_back(*e);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        char errPath[] = "/tmp/brivane-stderr-XXXXXX";
        m_errFd = mkstemp(errPath);
        m_errPath = errPath;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        if (m_errFd >= 0) posix_spawn_file_actions_adddup2(&actions, m_errFd, STDERR_FILENO);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        m_outFd = pipeFds[0];
    }
    ~ChildProcess() {
        if (m_pid > 0 && m_exitCode < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_outFd >= 0) close(m_outFd);
        if (m_errFd >= 0) close(m_errFd);
        if (!m_errPath.empty()) unlink(m_errPath.c_str());
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // Reads standard output until `text` has appeared in it or it ends; true when it appeared.
    bool ReadUntil(std::string_view text) {
        while (m_out.find(text) == std::string::npos)
            if (!ReadSome()) return false;
        return true;
    }
    // Reads the rest of the output, calling `onOutput` with all of it so far after each read, and
    // waits for the end: the exit code, 128 + the signal when one ended it.
    int Wait(const std::function<void(pid_t, const std::string&)>& onOutput = {}) {
        if (!started()) return -1;
        while (ReadSome())
            if (onOutput) onOutput(m_pid, m_out);
        if (m_exitCode < 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return m_exitCode;
    }
    // Asks it to stop as Ctrl-C does, and waits for it.
    int Interrupt() {
        if (started() && m_exitCode < 0) kill(m_pid, SIGINT);
        return Wait();
    }

    const std::string& out() const { return m_out; }
    std::string err() const { return engine::File::ReadAllText(m_errPath).ValueOr(""); }

private:
    bool ReadSome() {
        if (m_outFd < 0) return false;
        char buffer[4096];
        const ssize_t n = read(m_outFd, buffer, sizeof buffer);
        if (n <= 0) return false;
        m_out.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t m_pid = 0;
    int m_outFd = -1;
    int m_errFd = -1;
    std::string m_errPath;
    std::string m_out;
    int m_exitCode = -1;
};

}  // namespace apptest
