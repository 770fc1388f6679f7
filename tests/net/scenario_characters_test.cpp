// The scripted servers' scenario file: its characters are served as given, or refused at load
// with the character's place and the reason.
#include "support/scenario_characters.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.hpp"

namespace {

using namespace ov;

// Hands read_characters a default Json when the text is not valid JSON, so a broken test input
// shows as a failed expectation here instead of reading a failed result.
Result<std::vector<character_select::Character>> read(const std::string& text) {
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return test::read_characters(parsed.ok() ? parsed->value : json::Json());
}

TEST(ScenarioCharacters, NamesAndObjectsAreReadWhole) {
    // Entries may be bare names or objects. The largest 32-bit value fits an equipment slot, and
    // the last name has 63 letters.
    const auto read_back = read(R"([
        "Carla",
        {"name": "Bob", "level": 12, "class": 4, "race": 1, "gender": 1, "deity": 214, "face": 3,
         "hair_color": 4, "hair_style": 5, "beard": 6, "beard_color": 7, "eye_color": 8,
         "primary_model": 9, "secondary_model": 10, "equipment": [1, 2, 3, 4, 5, 6, 7, 8, 4294967295],
         "tints": [9, 8, 7, 6, 5, 4, 3, 2, 1]},
        {"name": "Dara", "eye_color": 2, "eye_color_2": 5},
        "e", "F", "g", "h",
        "AbcdefghijklmnopqrstuvwxyzAbcdefghijklmnopqrstuvwxyzAbcdefghijk"
    ])");
    ASSERT_TRUE(read_back.ok()) << read_back.error();
    ASSERT_EQ(read_back->size(), 8u);
    const auto& list = *read_back;
    // A bare name leaves every other field at its default.
    EXPECT_EQ(list[0], character_select::Character{.name = "Carla"});
    // A lone "eye_color" fills both slots of eye_color, here 8 and 8.
    character_select::Character bob{.name = "Bob",
                                    .level = 12,
                                    .class_id = 4,
                                    .race = 1,
                                    .gender = 1,
                                    .deity = 214,
                                    .face = 3,
                                    .hair_color = 4,
                                    .hair_style = 5,
                                    .beard = 6,
                                    .beard_color = 7,
                                    .eye_color = {8, 8}};
    bob.equipment = {1, 2, 3, 4, 5, 6, 7, 8, 4294967295u};
    bob.tints = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    bob.primary_model = 9;
    bob.secondary_model = 10;
    EXPECT_EQ(list[1], bob);
    // "eye_color_2" sets only the second slot.
    EXPECT_EQ(list[2].eye_color, (std::array<std::uint8_t, 2>{2, 5}));
    // Sixty-three letters is the upper bound; 64 letters are refused at the end of the next test.
    EXPECT_EQ(list[7].name.size(), 63u);
}

// Each bad file is refused with the place of the character and the words of the reason.
TEST(ScenarioCharacters, WhatTheListCannotCarryIsRefusedWithThePlaceAndTheReason) {
    struct Case {
        const char* characters;
        std::vector<const char*> says;
    };
    // Nine names, one more than the list holds.
    const std::string nine = R"(["A", "B", "C", "D", "E", "F", "G", "H", "I"])";
    const std::string sixty_four(64, 'x');
    // Messages give the character's 1-based place, plus its name in brackets once it has one.
    // Names clash when equal without case and must be 1 to 63 ASCII letters. Numbers must be whole
    // and within the field's range. Tints and equipment need nine whole numbers. An unknown key is
    // named, and offending text is shown as compact JSON with non-ASCII escaped.
    const Case cases[] = {
        {R"({"name": "Bob"})", {"\"characters\" is a list of names or objects, not {\"name\":\"Bob\"}"}},
        {R"("Bob")", {"\"characters\" is a list", "not \"Bob\""}},
        {nine.c_str(), {"lists 9 characters", "holds 8"}},
        {R"(["Bob", "bob"])", {"character 2:", "\"bob\"", "character 1's when case is ignored"}},
        {R"(["Bob", {"name": "BOB"}])", {"character 2:", "character 1's"}},
        {R"(["Bo b"])", {"character 1:", "\"Bo b\"", "not 1 to 63 ASCII letters"}},
        {R"(["Bob2"])", {"character 1:", "\"Bob2\"", "ASCII letters"}},
        {R"(["Bob", "Zoë"])", {"character 2:", "\"Zo\\u00eb\"", "ASCII letters"}},
        {R"(["Bo\u0000b"])", {"character 1:", "\"Bo\\u0000b\"", "ASCII letters"}},
        {R"([""])", {"character 1:", "the name \"\"", "not 1 to 63"}},
        {R"(["Bob", 42])", {"character 2 is a name, or an object with a \"name\": 42"}},
        {R"([{"level": 3}])", {"character 1 is a name, or an object with a \"name\": {\"level\":3}"}},
        {R"([{"name": 7}])", {"character 1 is a name", "{\"name\":7}"}},
        {R"(["Bob", {"name": "Carla", "levle": 3}])", {"character 2 (Carla): unknown key \"levle\""}},
        {R"([{"name": "Bob", "zone": 2}])", {"character 1 (Bob):", "\"zone\" is not a character's own", "\"zones\""}},
        {R"([{"name": "Bob", "level": 256}])", {"character 1 (Bob): \"level\" is a whole number 0..255, not 256"}},
        {R"([{"name": "Bob", "race": -1}])", {"\"race\" is a whole number 0..4294967295, not -1"}},
        {R"([{"name": "Bob", "eye_color_2": 1.5}])", {"\"eye_color_2\" is a whole number 0..255"}},
        {R"([{"name": "Bob", "tints": [1, 2]}])", {"character 1 (Bob): \"tints\" is nine whole numbers"}},
        {R"([{"name": "Bob", "equipment": [0, 0, 0, 0, 0, 0, 0, 0, "x"]}])", {"\"equipment\" is nine whole numbers"}},
    };
    for (const Case& c : cases) {
        // The input is printed beside any failure inside the loop.
        SCOPED_TRACE(c.characters);
        const auto read_back = read(c.characters);
        ASSERT_FALSE(read_back.ok());
        // Phrases are searched one by one, so only these fragments of each message are fixed.
        for (const char* words : c.says)
            EXPECT_NE(read_back.error().find(words), std::string::npos) << read_back.error();
    }
    // A name one letter past the field is refused, not cut.
    const auto long_name = read("[\"" + sixty_four + "\"]");
    ASSERT_FALSE(long_name.ok());
    EXPECT_NE(long_name.error().find("not 1 to 63 ASCII letters"), std::string::npos) << long_name.error();
}

}  // namespace
