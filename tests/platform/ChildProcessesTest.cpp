// The processes below this one, as the preview's memory watch sees the web engine's: a child
// started here is listed with its name and memory, and ended at once when asked.
#include "platform/ChildProcesses.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

TEST(ChildProcessesTest, AChildIsListedAndEndedAtOnce) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The child has its program's name once it has started it.
    const ChildProcessInfo* found = nullptr;
    std::vector<ChildProcessInfo> listed;
    for (int tries = 0; tries < 200 && found == nullptr; ++tries) {
        listed = DescendantProcesses();
        for (const ChildProcessInfo& process : listed) {
            if (process.pid == child && process.name == "sleep")
                found = &process;
        }
        if (found == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(found, nullptr);
    EXPECT_GT(found->residentBytes, 0u);
    EXPECT_GT(OwnResidentBytes(), found->residentBytes); // this test program, and a sleep

    ASSERT_TRUE(EndProcessNow(child));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)); // ended, not after its 30 s
    for (const ChildProcessInfo& process : DescendantProcesses())
        EXPECT_NE(process.pid, child);
    EXPECT_FALSE(EndProcessNow(child));
    EXPECT_FALSE(EndProcessNow(0)); // never this process's group
}

} // namespace
