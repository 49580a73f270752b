/*
 * Checks that SingleInstanceGuard reports another holder of the same name, both within one process
 * and from a forked child. It also checks that the name is free again once the holder is destroyed
 * or its process exits.
 */
#include "app/SingleInstanceGuard.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// The pid keeps concurrent test runs from sharing a name.
std::u16string UniqueName() {
    const std::string text = "qolm-test-guard-" + std::to_string(getpid());
    return std::u16string(text.begin(), text.end());
}

} // namespace

TEST(SingleInstanceGuardTest, SecondHolderSeesFirstUntilItEnds) {
    const std::u16string name = UniqueName();
    auto first = std::make_unique<SingleInstanceGuard>(name);
    EXPECT_FALSE(first->AlreadyRunning());
    {
        SingleInstanceGuard second(name);
        EXPECT_TRUE(second.AlreadyRunning());
    }
    first.reset();
    SingleInstanceGuard later(name);
    EXPECT_FALSE(later.AlreadyRunning());
}

TEST(SingleInstanceGuardTest, OtherProcessIsRefusedAndNameFreedAtExit) {
    const std::u16string name = UniqueName() + u"-proc";
    // The child reports through ready whether it got the name, then waits on quit, so the parent
    // checks while the child still holds it.
    int ready[2];
    int quit[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(quit), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstanceGuard held(name);
        char c = held.AlreadyRunning() ? 'n' : 'y';
        (void)!write(ready[1], &c, 1);
        (void)!read(quit[0], &c, 1);
        _exit(0); // the kernel releases the name, as after a crash
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_TRUE(SingleInstanceGuard(name).AlreadyRunning());
    (void)!write(quit[1], "q", 1);
    int status = 0;
    // Waiting for the child to exit lets the last check see the name freed.
    waitpid(child, &status, 0);
    EXPECT_FALSE(SingleInstanceGuard(name).AlreadyRunning());
    for (int fd : {ready[0], ready[1], quit[0], quit[1]})
        close(fd);
}
