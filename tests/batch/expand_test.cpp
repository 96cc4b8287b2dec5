/*
 * Pins the text that batch_expand makes of a line from the parameters and the environment, and the
 * rules by which BatchEnvironment stores the names it looks up.
 */
#include "batch/expand.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchExpand, PercentWords) {
    batch::BatchEnvironment env;
    env.set("farbe", "blau");
    // Setting an empty value stores nothing, so %LEER% expands just like a name never set.
    env.set("LEER", "");
    env.set("PFAD", "C:\\BILDER");
    const std::vector<std::string> params = {"VORTRAG", "eins", "zwei"};
    // A parameter is one digit with no closing percent sign, so %1%2 is two of them. Pairs are
    // taken from the left: %%%1 gives a percent sign and then "eins". A percent sign that opens no
    // name is dropped.
    struct Case {
        const char* line;
        const char* want;
    } cases[] = {
        {"ECHO %0 %1 %2", "ECHO VORTRAG eins zwei"},
        {"ECHO [%3][%9]", "ECHO [][]"},
        {"ECHO 100%%", "ECHO 100%"},
        {"FOR %%f IN (*.PCX) DO ECHO %%f", "FOR %f IN (*.PCX) DO ECHO %f"},
        {"ECHO %FARBE% %farbe% %Farbe%", "ECHO blau blau blau"},
        {"ECHO [%LEER%][%NICHTDA%]", "ECHO [][]"},
        {"CD %PFAD%\\NEU", "CD C:\\BILDER\\NEU"},
        {"ECHO 50% Rabatt", "ECHO 50 Rabatt"},
        {"ECHO %", "ECHO "},
        {"ECHO %1%2", "ECHO einszwei"},
        {"ECHO %%1", "ECHO %1"},
        {"ECHO %%%1", "ECHO %eins"},
        {"IF \"%1\"==\"\" GOTO X", "IF \"eins\"==\"\" GOTO X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(batch::batch_expand(c.line, params, env), c.want) << c.line;
}

TEST(BatchEnvironment, NamesInUpperCaseAndEmptyRemoves) {
    batch::BatchEnvironment env;
    env.set("a", "1");
    env.set("B", "2");
    env.set("A", "3");
    // "a" and "A" are one name: the third call replaces the value in its old place.
    ASSERT_EQ(env.entries().size(), 2u);
    EXPECT_EQ(env.entries()[0], (std::pair<std::string, std::string>{"A", "3"}));
    env.set("a", "");
    ASSERT_EQ(env.entries().size(), 1u);
    EXPECT_EQ(env.get("a"), nullptr);
    ASSERT_NE(env.get("b"), nullptr);
    EXPECT_EQ(*env.get("b"), "2");
    // Umlauts are not upper-cased, as DOS keeps them.
    env.set("\x84x", "u");
    EXPECT_EQ(env.entries().back().first, "\x84X");
}

} // namespace
