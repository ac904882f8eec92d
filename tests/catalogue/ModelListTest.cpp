/*
 * Checks two membership tests on comma-separated model lists against one table, then a
 * case-insensitive variant. The cases fit ModelInList finding the model followed by a comma
 * anywhere in the list, so "RK25" is found in ",KV-RK25,". They fit ModelInListEnclosed needing a
 * comma on both sides of the model. Both comparisons are case-sensitive.
 */
#include "catalogue/ModelList.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {
// One row of the table: a model, a list, and the expected result of each of the two tests.
struct Case {
    const char* model;
    const char* list;
    bool suffix;
    bool enclosed;
};

class ModelListTest : public ::testing::TestWithParam<Case> {};

TEST_P(ModelListTest, SuffixAndEnclosedTests) {
    const Case& c = GetParam();
    // The streamed text names the failing pair, because the parameter alone prints as bytes.
    EXPECT_EQ(ModelInList(c.model, c.list), c.suffix) << c.model << " in " << c.list;
    EXPECT_EQ(ModelInListEnclosed(c.model, c.list), c.enclosed) << c.model << " in " << c.list;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ModelListTest,
    ::testing::Values(Case{"KV-RK25", ",KV-RK25,KV-PX60,", true, true},
                      Case{"KV-PX60", ",KV-RK25,KV-PX60,", true, true},
                      Case{"RK25", ",KV-RK25,", true, false}, // tail of a longer name
                      Case{"AB", "XAB,YZ,", true, false},
                      Case{"KV-RK2", ",KV-RK25,", false, false},         // head of a longer name
                      Case{"kv-rk25", ",KV-RK25,", false, false},        // case-sensitive
                      Case{"KV-RK25", "KV-RK25,KV-PX60", true, false},   // no leading comma
                      Case{"KV-PX60", ",KV-RK25,KV-PX60", false, false}, // no trailing comma
                      Case{"", ",KV-RK25,", true, false},                // empty model: "," and ",,"
                      Case{"", ",,", true, true}, Case{"", "", false, false},
                      Case{"KV-RK25", "", false, false}, Case{"GB5-II", ",GB5-III,", false, false},
                      Case{"GB5-II", ",GB5-III,GB5-II,", true, true}),
    [](const auto& info) {
        // Each instance is named from its position plus its model and list, so the rows are told
        // apart in the test output.
        return CaseName(info.index, std::string(info.param.model) + " in " + info.param.list);
    });

// Upper-case and lower-case spellings match in both directions, but a different model still fails.
TEST(ModelListIgnoreCase, ComparesWithoutCase) {
    EXPECT_TRUE(ModelInListIgnoreCase("KV-RK20", ",kv-rk20,"));
    EXPECT_TRUE(ModelInListIgnoreCase("kv-rk20", ",KV-RK20,"));
    EXPECT_FALSE(ModelInListIgnoreCase("KV-RK21", ",KV-RK20,"));
}
} // namespace
