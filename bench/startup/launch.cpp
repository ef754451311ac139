// Starts a program the way a desktop would and times it: from exec to the line "mapped" on its
// standard output (written when its window is first on screen), to the line "painted" (written
// once the window has been painted whole), and to its exit; with its peak memory. Prints
// "<seconds to mapped> <seconds to painted> <seconds to exit> <peak KiB>"; ends with status 1,
// saying why, when the program never said both or did not end with status 0.
//   bench-launch <program> [arguments]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-launch <program> [arguments]\n");
        return 2;
    }
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        return 1;
    }
    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    close(out[1]);

    double mapped = -1;
    double painted = -1;
    std::string line;
    char bytes[4096];
    for (ssize_t got; (got = read(out[0], bytes, sizeof bytes)) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
            if (bytes[i] != '\n') {
                line += bytes[i];
                continue;
            }
            if (line == "mapped" && mapped < 0)
                mapped = Now() - start;
            if (line == "painted" && painted < 0)
                painted = Now() - start;
            line.clear();
        }
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double ended = Now() - start;
    if (mapped < 0 || painted < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[1],
                     mapped < 0    ? "never said its window was on screen"
                     : painted < 0 ? "never said it had painted its window"
                                   : "did not end with status 0");
        return 1;
    }
    std::printf("%.4f %.4f %.4f %ld\n", mapped, painted, ended, usage.ru_maxrss);
    return 0;
}
