#pragma once
#include "host/headless/key_list.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace headless_test {

// The keys of a key list a test writes; the test fails where it does not
// parse.
inline std::vector<host::ScriptKey> keys(std::string_view list) {
    host::KeyListResult r = host::parse_key_list(list);
    EXPECT_TRUE(r.ok) << r.error;
    return r.keys;
}

} // namespace headless_test
