/*
 * Checks that EnvironmentValue gives back a variable's bytes unchanged, including a set but empty
 * value and bytes that are not UTF-8, and gives no value at all for an unset variable.
 */
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(EnvironmentTest, AValueIsItsBytesAndAnUnsetVariableHasNone) {
    const char* kName = "QOLM_ENVIRONMENT_TEST";
    const struct {
        const char* value; // null: not set
        std::optional<std::string> read;
    } cases[] = {
        {nullptr, std::nullopt},
        {"", std::string()}, // set, but empty
        {"/run/user/1000", std::string("/run/user/1000")},
        {"caf\xE9 =x", std::string("caf\xE9 =x")}, // not UTF-8, with a blank and an "="
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // The last argument 1 lets setenv overwrite the value from the case before, so each case
        // reads only its own value.
        if (c.value)
            setenv(kName, c.value, 1);
        else
            unsetenv(kName);
        EXPECT_EQ(EnvironmentValue(kName), c.read);
    }
    unsetenv(kName);
}

} // namespace
