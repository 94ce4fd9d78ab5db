#pragma once
// A system call that fails as on a failing disk, where no size limit reaches (the sync of a
// folder), or a kill at that call: strace, attached to a forked child, brings the fault.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "support/FileLimits.h"

namespace qbtest {

namespace detail {
inline bool Traced(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
    return false;
}
}  // namespace detail

// Runs body in a forked child in which every call of syscall ("fsync", or a list
// "rename,renameat,renameat2") on path (an existing file or folder, by its descriptor or its
// name; "" for any) meets fault ("error=EIO" fails it, "signal=SIGKILL"
// kills the child there); answers what body answered. Output is "no tracer" when strace could
// not be attached.
inline ChildResult RunWithFaultyCall(const std::string& syscall, const std::string& fault, const std::string& path,
                                     const std::function<std::string()>& body)
{
    int go[2], out[2];
    if (::pipe(go) != 0) return {};
    if (::pipe(out) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(go[1]);
        ::close(out[0]);
        ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
        char start = 0;
        if (::read(go[0], &start, 1) != 1 || start != 'g') ::_exit(2);
        std::string output;
        try {
            output = body();
        } catch (...) {
            output = "unexpected exception";
        }
        for (std::size_t done = 0; done < output.size();) {
            const ssize_t n = ::write(out[1], output.data() + done, output.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(out[1]);
    const std::string pid = std::to_string(child), call = "trace=" + syscall, inject = "inject=" + syscall + ":" + fault;
    const pid_t tracer = ::fork();
    if (tracer == 0) {
        if (path.empty())
            ::execlp("strace", "strace", "-qq", "-o", "/dev/null", "-p", pid.c_str(), "-e", call.c_str(), "-e", inject.c_str(),
                     static_cast<char*>(nullptr));
        else
            ::execlp("strace", "strace", "-qq", "-o", "/dev/null", "-p", pid.c_str(), "-P", path.c_str(), "-e", call.c_str(),
                     "-e", inject.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!detail::Traced(child) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const bool traced = detail::Traced(child);
    ChildResult result;
    [[maybe_unused]] const ssize_t sent = ::write(go[1], traced ? "g" : "x", 1);
    ::close(go[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.Output.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
    if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
    if (!traced) {
        ::kill(tracer, SIGTERM);
        result.Output = "no tracer";
    }
    ::waitpid(tracer, &status, 0);
    return result;
}

}  // namespace qbtest
