// Sub-commands of the olm-bench harness register themselves here, one source file each, so that
// every part of the program can add its own without touching the others.
#pragma once

#include <string>

// args: the arguments after the command's name. Returns the process exit status.
using BenchCommandFn = int (*)(int argc, char** args);

struct BenchCommandRegistrar {
    BenchCommandRegistrar(const char* name, const char* usage, BenchCommandFn fn);
};

#define OLM_BENCH_COMMAND(id, name, usage, fn)                                                     \
    static const BenchCommandRegistrar g_benchCommand_##id(name, usage, fn)
