/*
 * Tests LockName: while one CFd holds a name, a second LockName on that name gets kHeldElsewhere
 * and an empty CFd. Closing the holder frees the name, and only the first kLockNameBytes bytes of
 * a name count.
 */
#include "platform/NameLock.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

std::string UniqueName(const std::string& what) {
    // The process id in the name keeps test runs that happen at the same time from holding each
    // other's locks.
    return "qolm-test-lock-" + std::to_string(getpid()) + "-" + what;
}

TEST(NameLockTest, ANameHasOneHolderUntilItIsClosed) {
    const std::string name = UniqueName("one");
    CFd first;
    int error = 0;
    ASSERT_EQ(LockName(name, first, error), NameLock::kHeld);
    EXPECT_TRUE(first);
    CFd second;
    EXPECT_EQ(LockName(name, second, error), NameLock::kHeldElsewhere);
    EXPECT_FALSE(second);
    CFd other;
    EXPECT_EQ(LockName(UniqueName("two"), other, error), NameLock::kHeld);
    // Reset closes the holder's descriptor, and that alone frees the name for the next LockName.
    first.Reset();
    EXPECT_EQ(LockName(name, second, error), NameLock::kHeld);
}

// Only the bytes a socket address holds count: names that differ only after them are one name.
TEST(NameLockTest, NamesAreCutToWhatTheAddressHolds) {
    const std::string stem = UniqueName("long-");
    // The name is exactly kLockNameBytes long, so "-a" and "-b" fall past the end, both names are
    // cut to the same bytes, and the second call finds the name held.
    const std::string name = stem + std::string(kLockNameBytes - stem.size(), 'x');
    CFd holder;
    int error = 0;
    ASSERT_EQ(LockName(name + "-a", holder, error), NameLock::kHeld);
    CFd second;
    EXPECT_EQ(LockName(name + "-b", second, error), NameLock::kHeldElsewhere);
    CFd shorter;
    // One byte shorter is a different name, so it can be held alongside the first.
    EXPECT_EQ(LockName(name.substr(0, kLockNameBytes - 1), shorter, error), NameLock::kHeld);
}

} // namespace
