// The program itself, started twice: the second start is refused while the first runs.
#include "app/FrameTexts.h"
#include "app/SingleInstanceGuard.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#ifdef QOLM_PROGRAM

namespace {

bool LockHeld() {
    return SingleInstanceGuard(kSingleInstanceMutexName).AlreadyRunning();
}

} // namespace

TEST(SingleInstanceProcessTest, SecondStartIsRefusedWhileFirstRuns) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    // The lock's name lives in the network namespace: a namespace of our own keeps this test apart
    // from instances others run on the machine. Where that is not allowed, the machine's is used.
    // The namespace is given back at the end, so later tests run as before.
    const int machineNamespace = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    struct RestoreNamespace {
        int fd;
        ~RestoreNamespace() {
            if (fd >= 0) {
                (void)!setns(fd, CLONE_NEWNET);
                close(fd);
            }
        }
    } restore{machineNamespace};
    if (machineNamespace < 0 || unshare(CLONE_NEWNET) != 0)
        std::fprintf(stderr, "no network namespace of our own; using the machine's\n");
    if (LockHeld())
        GTEST_SKIP() << "an instance of the program already runs on this machine";
    setenv("QOLM_UNATTENDED", "1", 1);

    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        execl(QOLM_PROGRAM, QOLM_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Whatever fails below, the first instance does not outlive the test.
    struct EndFirst {
        pid_t pid;
        ~EndFirst() {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGTERM);
                waitpid(pid, &status, 0);
            }
            unsetenv("QOLM_UNATTENDED");
        }
    } endFirst{first};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!LockHeld() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(LockHeld());

    const std::string command = std::string("timeout 30 '") + QOLM_PROGRAM + "' 2>&1";
    FILE* second = popen(command.c_str(), "r");
    ASSERT_NE(second, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, second) != nullptr)
        output += buffer;
    const int status = pclose(second);
    EXPECT_NE(output.find(Utf16ToUtf8(qolm::kMsgAnotherInstance)), std::string::npos) << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 124);

    // The first instance is unaffected; once it ends, the name is free again.
    int firstStatus = 0;
    EXPECT_EQ(waitpid(first, &firstStatus, WNOHANG), 0);
    kill(first, SIGTERM);
    waitpid(first, &firstStatus, 0);
    EXPECT_FALSE(LockHeld());
}

#endif
