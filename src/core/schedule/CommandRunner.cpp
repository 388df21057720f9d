/*
 * Starts a tool with posix_spawnp. Its standard input is on one pipe, and its standard output and
 * error share another. One poll loop feeds the input and collects the output until the output
 * reaches end of file, and then the tool's exit status is awaited. SIGPIPE is blocked during the
 * loop, so writing to a tool that closed its input fails with an error instead of ending this
 * program.
 */
#include "schedule/CommandRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

extern char** environ;

namespace tv {
namespace {

struct Pipe {
    int read = -1, write = -1;
    bool Open() {
        int fds[2];
        // With O_CLOEXEC the tool does not inherit the pipe ends themselves. Only their copies on
        // 0, 1 and 2 survive, so the tool sees end of input once this side closes its write end.
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void Close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // Closes any end still open on every return path of Run.
    ~Pipe() {
        Close(read);
        Close(write);
    }
};

}  // namespace

CommandResult SystemCommandRunner::Run(const std::vector<std::string>& argv, const std::string& input) {
    CommandResult result;
    // An empty argv or a failed pipe leaves exitCode at -1 and the output empty.
    if (argv.empty()) return result;
    Pipe toChild, fromChild;
    if (!toChild.Open() || !fromChild.Open()) return result;

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, toChild.read, 0);
    ::posix_spawn_file_actions_adddup2(&actions, fromChild.write, 1);
    ::posix_spawn_file_actions_adddup2(&actions, fromChild.write, 2);

    // posix_spawnp takes non-const char pointers, so the arguments are copied into writable
    // strings and the list ends with a null pointer.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, args[0].c_str(), &actions, nullptr, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // The parent drops the ends the tool uses. While it held a write end of the output pipe, the
    // read below could never see end of file.
    Pipe::Close(toChild.read);
    Pipe::Close(fromChild.write);
    if (spawned != 0) {
        result.exitCode = 127;
        return result;
    }

    // Feed the input and collect the output together, so neither side can
    // block the other on a full pipe. A tool that stops reading early must
    // not end this program through SIGPIPE.
    sigset_t pipeSignal, oldMask;
    ::sigemptyset(&pipeSignal);
    ::sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &oldMask);
    ::fcntl(toChild.write, F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    if (input.empty()) Pipe::Close(toChild.write);
    std::array<char, 4096> buffer{};
    while (fromChild.read >= 0) {
        std::array<pollfd, 2> fds{pollfd{fromChild.read, POLLIN, 0}, pollfd{toChild.write, POLLOUT, 0}};
        const nfds_t count = toChild.write >= 0 ? 2 : 1;
        if (::poll(fds.data(), count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(toChild.write, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            else if (errno != EAGAIN && errno != EINTR)
                Pipe::Close(toChild.write);  // the tool stopped reading
            // Closing after the last byte gives the tool end of input, and the next poll then
            // watches only the output.
            if (written >= input.size()) Pipe::Close(toChild.write);
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(fromChild.read, buffer.data(), buffer.size());
            if (n > 0)
                result.output.append(buffer.data(), static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                Pipe::Close(fromChild.read);
        }
    }
    Pipe::Close(toChild.write);
    timespec noWait{};
    // A zero timeout drains any SIGPIPE raised while the signal was blocked, so restoring the old
    // mask does not deliver it.
    while (::sigtimedwait(&pipeSignal, nullptr, &noWait) > 0) {}
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        // A failed wait, other than an interrupted one, leaves exitCode at -1 but keeps the
        // output.
        if (errno != EINTR) return result;
    }
    // A tool ended by a signal gets 128 plus the signal number; for example, signal 9 gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace tv
