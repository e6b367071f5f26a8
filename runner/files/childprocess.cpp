// SPDX-License-Identifier: MIT
#include "childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Both ends close on exec: the child keeps only the copies placed on 1 and 2.
struct TPipe {
    // A value of -1 marks an end as closed. Close, the loop in ReadBoth and poll all rely on this
    // marker.
    int Read = -1;
    int Write = -1;

    TPipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
        }
        Read = ends[0];
        Write = ends[1];
    }
    // Closes whichever ends are still open, so an exception between here and the end of RunProgram
    // leaks no descriptor.
    ~TPipe() {
        CloseRead();
        CloseWrite();
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;

    void CloseRead() { Close(Read); }
    void CloseWrite() { Close(Write); }

private:
    static void Close(int& fd) {
        if (fd >= 0) {
            close(fd);
            // Forgetting the number makes a second call harmless. Without it the destructor could
            // close an unrelated descriptor that had since been given the same number.
            fd = -1;
        }
    }
};

struct TSpawnActions {
    posix_spawn_file_actions_t Actions;
    TSpawnActions() { posix_spawn_file_actions_init(&Actions); }
    ~TSpawnActions() { posix_spawn_file_actions_destroy(&Actions); }
    TSpawnActions(const TSpawnActions&) = delete;
    TSpawnActions& operator=(const TSpawnActions&) = delete;
};

// The pointers borrow the characters of the words, so the words must outlive the result and stay
// unchanged while it is used. The closing null pointer is how posix_spawn finds the end of the
// array; an empty list gives just that pointer.
std::vector<char*> NullTerminated(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (const std::string& word : words) {
        pointers.push_back(const_cast<char*>(word.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Reads both pipes to their ends, whichever the child fills first, so that neither
// blocks it.
void ReadBoth(TPipe& output, TPipe& errors, TChildOutcome& outcome) {
    // Kept in the same order as the polled array below, so that index k names one pipe and its
    // text in both.
    std::pair<TPipe*, std::string*> streams[] = {{&output, &outcome.Output},
                                                 {&errors, &outcome.Errors}};
    char buffer[65536];
    while (output.Read >= 0 || errors.Read >= 0) {
        // Built anew each round because a pipe may have been closed in the last one. poll skips an
        // entry with a negative descriptor and sets its revents to 0.
        pollfd polled[2] = {{output.Read, POLLIN, 0}, {errors.Read, POLLIN, 0}};
        if (poll(polled, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("cannot wait for output: ") +
                                     std::strerror(errno));
        }
        for (int k = 0; k < 2; ++k) {
            // Any event leads to a read, not only POLLIN: when the writer has gone and nothing is
            // left, poll may report just POLLHUP, and only the read then shows the end.
            if (polled[k].fd < 0 || polled[k].revents == 0) {
                continue;
            }
            const ssize_t got = read(polled[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                streams[k].second->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                streams[k].first->CloseRead();
            }
        }
    }
}

}  // namespace

// Takes the last line of the standard error that is not blank. For exit status 2 and Errors
// "warn\nbad input\n", end is 13, newline is 4 and start is 5, which gives "exit status 2: bad
// input".
std::string TChildOutcome::Failure() const {
    std::string text = Signal != 0 ? "killed by signal " + std::to_string(Signal)
                                   : "exit status " + std::to_string(ExitStatus);
    const std::size_t end = Errors.find_last_not_of("\r\n");
    if (end != std::string::npos) {
        const std::size_t newline = Errors.rfind('\n', end);
        const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
        text += ": " + Errors.substr(start, end + 1 - start);
    }
    return text;
}

TChildOutcome RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
    TPipe output;
    TPipe errors;
    TSpawnActions spawn;
    posix_spawn_file_actions_addopen(&spawn.Actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 do not inherit close-on-exec, so 1 and 2 survive the exec while the
    // pipe's own descriptors vanish from the child.
    posix_spawn_file_actions_adddup2(&spawn.Actions, output.Write, 1);
    posix_spawn_file_actions_adddup2(&spawn.Actions, errors.Write, 2);
    std::vector<char*> argv = NullTerminated(arguments);
    std::vector<char*> envp = NullTerminated(environment);
    pid_t child = 0;
    // posix_spawn returns the error number itself, so errno is not consulted. It takes the program
    // as a path and does not search PATH.
    if (const int error = posix_spawn(&child, program.c_str(), &spawn.Actions, nullptr, argv.data(),
                                      envp.data())) {
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(error));
    }
    // The parent's write ends must go before reading: while one is open the pipe never reports its
    // end, and ReadBoth would wait forever.
    output.CloseWrite();
    errors.CloseWrite();

    TChildOutcome outcome;
    // Reading comes before waitpid, since a child blocked on a full pipe would never exit.
    ReadBoth(output, errors, outcome);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error(std::string("cannot wait for ") + program.string() + ": " +
                                     std::strerror(errno));
        }
    }
    // ExitStatus keeps its -1 when a signal ended the child, so Succeeded returns false.
    if (WIFSIGNALED(status)) {
        outcome.Signal = WTERMSIG(status);
    } else {
        outcome.ExitStatus = WEXITSTATUS(status);
    }
    return outcome;
}
