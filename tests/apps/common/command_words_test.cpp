/*
 * Tests the conversion of command words from UTF-8 to code page 437. Words come back converted, or
 * byte for byte when they are not UTF-8; a character the code page lacks fails the whole call. The
 * argv form is checked to leave out the program's name.
 */
#include "apps/common/command_words.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(CommandWords, WordsComeInCodePage437) {
    struct Case {
        Words utf8;
        Words cp437;
    } cases[] = {
        {{}, {}},
        {{"DEMO", "-S2"}, {"DEMO", "-S2"}},
        {{"Gr\xC3\xBC\xC3\x9F"
          "e",
          "\xC3\xA4\xC3\xB6"},
         {"Gr\x81\xE1"
          "e",
          "\x84\x94"}},
        {{"\xFF\x80"
          "A"},
         {"\xFF\x80"
          "A"}}, // no UTF-8: byte for byte
    };
    for (const Case& c : cases) {
        apps::CommandWords w = apps::command_words(c.utf8);
        EXPECT_TRUE(w.ok());
        EXPECT_EQ(w.words, c.cp437);
    }
}

TEST(CommandWords, TheFirstWordACharacterIsMissingForIsNamed) {
    apps::CommandWords w = apps::command_words(Words{"JN",
                                                     "\xE2\x82\xAC"
                                                     "5",
                                                     "\xE2\x84\xA2"}); // euro, trade mark
    EXPECT_FALSE(w.ok());
    // Words count from 1, so the euro's word is the second. Only the character is reported,
    // without the 5 after it.
    EXPECT_EQ(w.bad_word, 2u);
    EXPECT_EQ(w.bad, "\xE2\x82\xAC");
    EXPECT_TRUE(w.words.empty());
}

TEST(CommandWords, ArgvFromItsSecondWord) {
    char name[] = "waehle", mask[] = "j\xC3\xA4";
    char* argv[] = {name, mask, nullptr};
    EXPECT_EQ(apps::command_words(2, argv).words, Words{"j\x84"});
    EXPECT_TRUE(apps::command_words(1, argv).words.empty());
    // A count of 0 lacks even the program's name, and skipping that must not run past the end.
    EXPECT_TRUE(apps::command_words(0, argv).words.empty());
}

} // namespace
