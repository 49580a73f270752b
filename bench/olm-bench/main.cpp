// olm-bench: a harness that drives the archive reader and the message writer without a window,
// for benchmarks and checks. Results go to stdout, one line per item; timings to stderr.
#include "bench/olm-bench/BenchCommand.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

struct Command {
    const char* usage;
    BenchCommandFn fn;
};

std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}

int Usage() {
    std::fprintf(stderr, "usage:\n");
    for (const auto& [name, command] : Commands())
        std::fprintf(stderr, "  olm-bench %s %s\n", name.c_str(), command.usage);
    return 2;
}

} // namespace

BenchCommandRegistrar::BenchCommandRegistrar(const char* name, const char* usage,
                                             BenchCommandFn fn) {
    Commands()[name] = Command{usage, fn};
}

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    auto it = Commands().find(argv[1]);
    if (it == Commands().end())
        return Usage();
    const auto start = std::chrono::steady_clock::now();
    const int status = it->second.fn(argc - 2, argv + 2);
    // A failure says its one line and nothing else.
    if (status == 0) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "%s: %.3f s\n", argv[1], elapsed.count());
    }
    return status;
}
