// The check that what the program made for private mail is private.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

// At `path` is a real folder or file (`type` S_IFDIR or S_IFREG; not a link) that is ours and
// that nobody else may read, write or search.
inline void ExpectOursAlone(const std::string& path, mode_t type) {
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & S_IFMT, type) << path;
    EXPECT_EQ(st.st_uid, geteuid()) << path;
    EXPECT_EQ(st.st_mode & 077, 0u) << path << " mode " << std::oct << st.st_mode;
}
