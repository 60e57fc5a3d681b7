// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one command and prints what it cost: its wall time, its CPU time (user plus system)
// and its peak resident memory, taken from the kernel's account of the finished child.
//
//   run_measured [--stdin IN] [--stdout OUT] -- COMMAND [ARG...]
//
// Prints "wall_s S cpu_s S rss_kib K" on standard output, so the command's own output belongs
// in --stdout. Exits with the command's status, 2 when it could not be run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

// Puts `path` on descriptor `target` in the child, or ends the child.
void Redirect(const char* path, int flags, int target) {
    const int fd = open(path, flags, 0644);
    if (fd < 0 || dup2(fd, target) < 0) {
        std::fprintf(stderr, "run_measured: cannot open %s: %s\n", path, std::strerror(errno));
        _exit(127);
    }
    close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    const char* input = nullptr;
    const char* output = nullptr;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (first + 1 >= argc) break;
        if (arg == "--stdin") input = argv[++first];
        else if (arg == "--stdout") output = argv[++first];
        else break;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: run_measured [--stdin IN] [--stdout OUT] -- COMMAND [ARG...]\n");
        return 2;
    }
    std::vector<char*> command(argv + first, argv + argc);
    command.push_back(nullptr);

    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("run_measured: fork");
        return 2;
    }
    if (child == 0) {
        if (input != nullptr) Redirect(input, O_RDONLY, STDIN_FILENO);
        if (output != nullptr) Redirect(output, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        execvp(command[0], command.data());
        std::fprintf(stderr, "run_measured: cannot run %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("run_measured: wait4");
        return 2;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("wall_s %.6f cpu_s %.6f rss_kib %ld\n", wall, Seconds(usage.ru_utime) + Seconds(usage.ru_stime),
                usage.ru_maxrss);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 2;
}
