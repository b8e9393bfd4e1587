// A small program for the tests of the platform layer. It writes where it runs to
// "<its own file>.where" (working directory on the first line, parent process id on the second),
// then stays alive for as many seconds as its first argument says (none: it ends at once).

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return 1;
    }
    self[length] = '\0';
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        return 1;
    }
    const std::string report = std::string(self) + ".where";
    const std::string partial = report + ".part";
    if (FILE* out = std::fopen(partial.c_str(), "w")) {
        std::fprintf(out, "%s\n%ld\n", cwd, static_cast<long>(getppid()));
        std::fclose(out);
        std::rename(partial.c_str(), report.c_str());
    }
    if (argc > 1) {
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[1])));
    }
    return 0;
}
