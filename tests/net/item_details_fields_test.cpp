/*
 * Checks how Details::parse turns each text field into an int64 or nullopt, how get reads a slot,
 * and how many slots parse keeps.
 */
#include "net/item_details_fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::item_details {
namespace {

TEST(ItemDetailsParse, EachFieldIsASignedDecimalOrAbsent) {
    // A sign is optional. A blank, a lone sign, a leading space, a decimal point or an overflow
    // gives nullopt.
    const std::vector<std::string_view> fields = {
        "+12", "", "-", "+", " 5", "5.0", "99999999999999999999", "-3", "9223372036854775807"};
    Details d = Details::parse(fields);
    EXPECT_EQ(d.fields,
              (std::vector<std::optional<std::int64_t>>{12, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                        std::nullopt, std::nullopt, -3, INT64_MAX}));
    EXPECT_EQ(d.get(7), -3);
    EXPECT_EQ(d.get(1), std::nullopt);
    EXPECT_EQ(d.get(100), std::nullopt);

    const std::vector<std::string_view> many(200, "1");
    // Two hundred inputs keep only 159 slots.
    EXPECT_EQ(Details::parse(many).fields.size(), 159u);
}

}  // namespace
}  // namespace ov::item_details
