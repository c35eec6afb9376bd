/*
 * Spawns the binary with posix_spawn and gathers what it does into one value: the fields set
 * before the call describe the run, and run() is const, so one object can be used for several
 * runs. run() builds the environment and arguments, wires up the three standard streams, feeds the
 * input text, then polls both output pipes until they end or the time is up. Only then does it
 * reap the child and turn its wait status into the result.
 */
#pragma once
// Runs the kerbside binary as another program would: given arguments, environment changes and standard
// input, with its standard output and error read to the end; optionally sends it a signal once a line
// appears on its standard error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace kb::test {

struct Kerbside {
    // A run that could not be started comes back as status -1 with signal 0, while a killed one
    // has status -1 and a nonzero signal.
    struct Result {
        int status = -1;  // exit status, -1 when killed by a signal
        int signal = 0;   // the signal that ended it, 0 when it exited
        std::string out, err;
    };

    // "NAME=value" sets, "NAME" alone removes; applied over this process's environment.
    std::vector<std::string> env;
    // Standard input: a descriptor, else this text through a pipe, else /dev/null.
    int stdinFd = -1;
    std::optional<std::string> scriptText;
    // Sent once standard error holds `signalAfter` (or at once when it is empty).
    int signalToSend = 0;
    std::string signalAfter;
    // Counted from after the input text is written; a child still holding its output open by then
    // is killed, and the result shows SIGKILL.
    std::chrono::seconds timeout{120};
    std::string binary = KERBSIDE_BINARY;

    Result run(const std::vector<std::string>& args) const {
        Result r;
        std::vector<std::string> envText;
        // Inherited entries named in env are dropped first, so with A=1 inherited, "A=2" leaves
        // one A, and "A" alone leaves none.
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& c : env)
                if (c.substr(0, c.find('=')) == name) replaced = true;
            if (!replaced) envText.push_back(entry);
        }
        for (const std::string& c : env)
            if (c.find('=') != std::string::npos) envText.push_back(c);
        std::vector<char*> envp;
        // These pointers reach into the strings of envText, which must not change until the spawn
        // is done.
        for (std::string& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText = {binary};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argText) argv.push_back(a.data());
        argv.push_back(nullptr);

        int outPipe[2], errPipe[2], inPipe[2] = {-1, -1};
        // Close-on-exec leaves the child only the copies made by dup2; if it inherited the write
        // end of its own input, it would never see the end of it.
        if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return r;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdinFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
        } else if (scriptText) {
            if (pipe2(inPipe, O_CLOEXEC) != 0) return r;
            posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent's write ends must go, or the reads below would never reach the end of the
        // output.
        close(outPipe[1]);
        close(errPipe[1]);
        if (inPipe[0] >= 0) {
            close(inPipe[0]);
            if (spawned == 0) {
                const std::string& text = *scriptText;
                for (std::size_t done = 0; done < text.size();) {
                    const ssize_t n = write(inPipe[1], text.data() + done, text.size() - done);
                    if (n <= 0) break;
                    done += static_cast<std::size_t>(n);
                }
            }
            close(inPipe[1]);
        }
        if (spawned != 0) {
            close(outPipe[0]);
            close(errPipe[0]);
            return r;
        }
        bool signalled = signalToSend == 0;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        int open = 2;
        while (open > 0 && std::chrono::steady_clock::now() < deadline) {
            if (!signalled && r.err.find(signalAfter) != std::string::npos) {
                kill(pid, signalToSend);
                signalled = true;
            }
            if (poll(fds, 2, 200) < 0) break;
            for (int i = 0; i < 2; ++i) {
                // A pipe closed with nothing left may report only POLLHUP, and the read then
                // returns 0, which counts it as ended. poll skips an entry whose descriptor is -1.
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buf[4096];
                const ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                } else {
                    (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
                }
            }
        }
        // A stream still open means the loop stopped early, so the child is killed before the
        // wait.
        if (open > 0) kill(pid, SIGKILL);
        for (pollfd& f : fds)
            if (f.fd >= 0) close(f.fd);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
        return r;
    }
};

}  // namespace kb::test
