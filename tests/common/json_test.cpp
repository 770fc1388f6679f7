// The JSON reader every loader shares: nesting bound, repeated keys in large objects, error
// positions, and bounded texts of values.
#include "common/json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/convert.hpp"

namespace ov::json {
namespace {

// depth opening brackets followed by depth closing ones, so each level is one array.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(Json, NestingBeyondTheBoundIsRefusedWithItsPosition) {
    // kMaxDepth levels are accepted; the error text below shows that the bound is 128.
    ASSERT_TRUE(parse(nested(kMaxDepth)).ok());

    // About 200 KB of brackets: refused at the first level too many, before building more.
    auto deep = parse(nested(100'000));
    ASSERT_FALSE(deep.ok());
    // The 129th bracket, at column 129, is the first level past the bound.
    EXPECT_EQ(deep.error(), "nesting deeper than 128 levels at line 1 column 129");

    auto objects = parse("{\"a\":\n" + nested(200) + "}");
    ASSERT_FALSE(objects.ok());
    EXPECT_EQ(objects.error(), "nesting deeper than 128 levels at line 2 column 128");

    EXPECT_TRUE(nesting_within(nested(kMaxDepth)));
    EXPECT_FALSE(nesting_within(nested(kMaxDepth + 1)));
    // nesting_within skips string contents, escaped quotes included, so only real brackets count.
    EXPECT_TRUE(nesting_within("[\"" + std::string(500, '[') + "\"]"));  // brackets inside a string
    // The second argument is the bound. The deepest real nesting here is 3: the outer array
    // holding [[]].
    EXPECT_TRUE(nesting_within(R"(["\"[[[", [[]]])", 3));
    EXPECT_FALSE(nesting_within(R"(["\"[[[", [[]]])", 2));
}

TEST(Json, SyntaxErrorsNameLineAndColumn) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{\"a\":",
         "invalid JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
         "literal at line 1 column 6"},
        {"{\n  \"a\": 1,\n  \"b\": tru\n}",
         "invalid JSON: syntax error while parsing value - invalid literal; last read: '\"b\": tru<U+000A>' at "
         "line 3 column 11"},
        {"[1] x",
         "invalid JSON: syntax error while parsing value - invalid literal; last read: '1] x'; expected end "
         "of input at line 1 column 5"},
    };
    for (const auto& c : cases) {
        auto r = parse(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error(), c.error);
    }
    EXPECT_EQ(at("ab\ncd\n", 4), " at line 2 column 2");
    EXPECT_EQ(at("ab", 99), " at line 1 column 3");
}

TEST(Json, RepeatedKeysAreFoundInSmallAndLargeObjectsAndTheLaterValueIsKept) {
    // Objects of 3, 17 and 20000 members cover small and large sizes, and each text repeats "k1"
    // after the "inner" object.
    for (std::size_t members : {3u, 17u, 20'000u}) {
        std::string text = "{";
        for (std::size_t i = 0; i < members; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        text += "\"inner\":{\"x\":1},\"k1\":\"again\"}";
        auto r = parse(text);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->duplicate_key, "k1") << members;
        // The repeated key adds no member, so the object holds k0 to k(n-1) plus "inner".
        EXPECT_EQ(r->value.size(), members + 1);
        EXPECT_EQ(r->value["k1"], "again");
        // The later value replaces the earlier one but keeps its first place, right after k0.
        EXPECT_EQ(std::next(r->value.begin())->get<std::string>(), "again");  // in its first place
        // repeats_in looks only at that object's own keys; repeats_within looks through the whole
        // subtree.
        EXPECT_TRUE(r->repeats_in(r->value));
        EXPECT_FALSE(r->repeats_in(r->value["inner"]));
    }
    auto clean = parse(R"({"a": {"b": [{"c": 1, "d": {"c": 2}}]}})");
    ASSERT_TRUE(clean.ok());
    EXPECT_FALSE(clean->duplicate_key);
    EXPECT_FALSE(clean->repeats_within(clean->value));

    auto inner = parse(R"({"a": {"b": [{"c": 1, "c": 2}]}, "z": {}})");
    ASSERT_TRUE(inner.ok());
    EXPECT_TRUE(inner->repeats_within(inner->value["a"]));
    EXPECT_FALSE(inner->repeats_within(inner->value["z"]));
    // The repeat sits deep inside "a", so the root's own keys are clean.
    EXPECT_FALSE(inner->repeats_in(inner->value));
}

// shown prints compact JSON; with a limit, the text is cut to exactly that many characters, ending
// in "...".
TEST(Json, ShownValuesAreCutWithoutWalkingTheRest) {
    EXPECT_EQ(shown(Json::parse(R"({"a": [1, 2.5, "x"]})")), R"({"a":[1,2.5,"x"]})");
    Json big = Json::array();
    for (int i = 0; i < 100'000; ++i) big.push_back(Json::array({i, "text"}));
    const std::string s = shown(big, 40);
    EXPECT_EQ(s.size(), 40u);
    EXPECT_EQ(s, "[[0,\"text\"],[1,\"text\"],[2,\"text\"],[3,...");
    // One quote, six q and "..." make the 10 characters.
    EXPECT_EQ(shown(Json(std::string(1'000'000, 'q')), 10), "\"qqqqqq...");
}

TEST(Json, NumbersNarrowToF32OnlyWithinItsRange) {
    EXPECT_EQ(get_f32(Json(0.5)), 0.5f);
    EXPECT_EQ(get_f32(Json(1e39)), std::nullopt);
    EXPECT_EQ(get_f32(Json(-1e39)), std::nullopt);
    // A double that rounds to the float maximum is kept, and one that rounds to infinity is
    // refused, as are infinity and NaN. A tiny value underflows to 0.
    EXPECT_EQ(narrow_f32(3.4028235e38), std::numeric_limits<float>::max());  // rounds down to it
    EXPECT_EQ(narrow_f32(-3.4028235e38), std::numeric_limits<float>::lowest());
    EXPECT_EQ(narrow_f32(3.40282357e38), std::nullopt);  // rounds to infinity
    EXPECT_EQ(narrow_f32(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(narrow_f32(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(narrow_f32(1e-50), 0.0f);
}

}  // namespace
}  // namespace ov::json
