// What an in-world window asks for instead of changing game state: the closed set of 62
// requests, each with its stable tag (0..61, the order of declaration below; other code and the
// logs cite the tags). A window returns at most one per frame as `std::optional<UiAction>`: no
// request is the empty optional, never a variant of its own. The frame applies the request in the
// same frame through the one table indexed by tag (app/ui_action_table.cpp); a request not
// applied is dropped with whatever it owns.
//
// Returned by: the game windows (src/windows), the hot bar (HotbarPage), the Item Details view
// (InspectionPage, CloseInspection) and the quantity prompt (QuantityTyped .. QuantityCancel).
//
// Adding a request: append the payload struct and its name in `Payload` and `kNames` (tags are
// stable: never reorder), then the table's empty overload refuses to compile until the request
// has its apply line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "net/inventory_item.hpp"
#include "settings/character_actions.hpp"
#include "settings/tracking_options.hpp"

namespace ov::screens {

/// A heap copy of a large value with value semantics: copying copies the value. A moved-from box
/// is empty and may only be assigned to or destroyed.
template <class T>
class Box {
public:
    explicit Box(T value) : value_(std::make_unique<T>(std::move(value))) {}
    Box(const Box& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    Box(Box&&) noexcept = default;
    Box& operator=(Box other) noexcept {
        value_.swap(other.value_);
        return *this;
    }
    ~Box() = default;

    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    bool operator==(const Box& other) const {
        return value_ && other.value_ ? *value_ == *other.value_ : value_ == other.value_;
    }

private:
    std::unique_ptr<T> value_;
};

struct UiAction {
    // ---- Payloads, in tag order ---------------------------------------------------------------
    struct Close {  // 0: close the open window (ends a merchant, loot or trade session)
        bool operator==(const Close&) const = default;
    };
    struct InspectItemNamed {  // 1: item details by name only
        std::string name;
        bool operator==(const InspectItemNamed&) const = default;
    };
    struct InspectItem {  // 2: item details of a copy of a carried item
        Box<net::InvItem> item;
        bool operator==(const InspectItem&) const = default;
    };
    struct InspectionPage {  // 3: page of the Item Details view
        std::uint64_t page = 0;
        bool operator==(const InspectionPage&) const = default;
    };
    struct CloseInspection {  // 4: drop the Item Details view
        bool operator==(const CloseInspection&) const = default;
    };
    struct ShowActionsTab {  // 5: the actions window on a tab (0 combat, 1 socials, 2 abilities, 3 main)
        std::uint64_t tab = 0;
        bool operator==(const ShowActionsTab&) const = default;
    };
    struct OpenCombatAbilities {  // 6
        bool operator==(const OpenCombatAbilities&) const = default;
    };
    struct DisciplinesPage {  // 7
        std::uint64_t page = 0;
        bool operator==(const DisciplinesPage&) const = default;
    };
    struct UseDiscipline {  // 8
        std::uint32_t spell = 0;
        bool operator==(const UseDiscipline&) const = default;
    };
    struct OpenDisciplines {  // 9
        bool operator==(const OpenDisciplines&) const = default;
    };
    struct PlaceDiscipline {  // 10: carry a discipline to a button
        std::uint32_t spell = 0;
        bool operator==(const PlaceDiscipline&) const = default;
    };
    struct RefreshTracking {  // 11
        bool operator==(const RefreshTracking&) const = default;
    };
    struct SelectTracked {  // 12
        std::uint16_t spawn_id = 0;
        bool operator==(const SelectTracked&) const = default;
    };
    struct TrackingPage {  // 13
        std::uint64_t page = 0;
        bool operator==(const TrackingPage&) const = default;
    };
    struct StartTracking {  // 14
        bool operator==(const StartTracking&) const = default;
    };
    struct SetTrackingOptions {  // 15
        tracking::Options options;
        bool operator==(const SetTrackingOptions&) const = default;
    };
    struct StopTracking {  // 16
        bool operator==(const StopTracking&) const = default;
    };
    struct SelectGuildMember {  // 17
        std::string name;
        bool operator==(const SelectGuildMember&) const = default;
    };
    struct GuildPage {  // 18
        std::uint64_t page = 0;
        bool operator==(const GuildPage&) const = default;
    };
    struct SelectRaidMember {  // 19
        std::string name;
        bool operator==(const SelectRaidMember&) const = default;
    };
    struct RaidPage {  // 20
        std::uint64_t page = 0;
        bool operator==(const RaidPage&) const = default;
    };
    struct RaidTab {  // 21: 0 members, 1 message of the day
        std::uint8_t tab = 0;
        bool operator==(const RaidTab&) const = default;
    };
    struct PetCommand {  // 22: a pet command code (0 targets the pet)
        std::uint32_t command = 0;
        bool operator==(const PetCommand&) const = default;
    };
    struct PetEffectsPage {  // 23
        std::uint64_t page = 0;
        bool operator==(const PetEffectsPage&) const = default;
    };
    struct QuantityTyped {  // 24: the quantity prompt's amount
        std::uint32_t amount = 0;
        bool operator==(const QuantityTyped&) const = default;
    };
    struct QuantitySlider {  // 25: the quantity from the slider, a fraction 0..1 of its track
        float fraction = 0.0f;
        bool operator==(const QuantitySlider&) const = default;
    };
    struct QuantityAccept {  // 26
        bool operator==(const QuantityAccept&) const = default;
    };
    struct QuantityCancel {  // 27
        bool operator==(const QuantityCancel&) const = default;
    };
    struct EditAbilitySlot {  // 28: open the ability picker for slot 0..9
        std::uint64_t slot = 0;
        bool operator==(const EditAbilitySlot&) const = default;
    };
    struct AssignAbility {  // 29: the skill for the slot being edited; none clears it
        std::optional<std::uint32_t> skill;
        bool operator==(const AssignAbility&) const = default;
    };
    struct HotbarPage {  // 30
        std::uint64_t page = 0;
        bool operator==(const HotbarPage&) const = default;
    };
    struct AssignHotbarButton {  // 31: store a button in the picker's slot
        hotbar::Button button;
        bool operator==(const AssignHotbarButton&) const = default;
    };
    struct ClearHotbarButton {  // 32
        bool operator==(const ClearHotbarButton&) const = default;
    };
    struct EditHotbarSocial {  // 33: edit the social of the picker's slot
        bool operator==(const EditHotbarSocial&) const = default;
    };
    struct EditSocial {  // 34
        std::uint64_t social = 0;
        bool operator==(const EditSocial&) const = default;
    };
    struct ActivateSocial {  // 35: returned by no window today
        std::uint64_t social = 0;
        bool operator==(const ActivateSocial&) const = default;
    };
    struct SocialEditorField {  // 36: move the social editor's focus
        std::uint64_t field = 0;
        bool operator==(const SocialEditorField&) const = default;
    };
    struct SaveSocial {  // 37
        bool operator==(const SaveSocial&) const = default;
    };
    struct CancelSocial {  // 38
        bool operator==(const CancelSocial&) const = default;
    };
    struct SocialsPage {  // 39
        std::uint64_t page = 0;
        bool operator==(const SocialsPage&) const = default;
    };
    struct SpellbookPage {  // 40
        std::uint64_t page = 0;
        bool operator==(const SpellbookPage&) const = default;
    };
    struct SpellbookSlotClick {  // 41: left click on a book slot
        std::uint64_t slot = 0;
        bool operator==(const SpellbookSlotClick&) const = default;
    };
    struct ArrangeSpell {  // 42: right click on a book slot
        std::uint64_t slot = 0;
        bool operator==(const ArrangeSpell&) const = default;
    };
    struct ScribeScroll {  // 43: scribe the scroll in an inventory slot
        std::uint32_t slot = 0;
        bool operator==(const ScribeScroll&) const = default;
    };
    struct AcceptTrade {  // 44
        bool operator==(const AcceptTrade&) const = default;
    };
    struct WithdrawPlatinum {  // 45: returned by no window today
        bool operator==(const WithdrawPlatinum&) const = default;
    };
    struct OpenBag {  // 46: open the bag window of an inventory slot
        std::uint64_t slot = 0;
        bool operator==(const OpenBag&) const = default;
    };
    struct CombineBag {  // 47
        std::uint32_t slot = 0;
        bool operator==(const CombineBag&) const = default;
    };
    struct CombineWorldContainer {  // 48
        bool operator==(const CombineWorldContainer&) const = default;
    };
    struct CloseWorldContainer {  // 49
        bool operator==(const CloseWorldContainer&) const = default;
    };
    struct LootItem {  // 50
        std::uint16_t slot = 0;
        bool operator==(const LootItem&) const = default;
    };
    struct BuyItem {  // 51
        std::uint32_t slot = 0;
        std::uint32_t quantity = 0;
        bool operator==(const BuyItem&) const = default;
    };
    struct SellItem {  // 52
        std::uint32_t slot = 0;
        std::uint32_t quantity = 0;
        bool operator==(const SellItem&) const = default;
    };
    struct SelectMerchantItem {  // 53: a stock slot when buying, an inventory slot when selling
        std::uint32_t slot = 0;
        bool operator==(const SelectMerchantItem&) const = default;
    };
    struct SetMerchantQuantity {  // 54
        std::uint32_t quantity = 0;
        bool operator==(const SetMerchantQuantity&) const = default;
    };
    struct MerchantPage {  // 55
        std::uint64_t page = 0;
        bool operator==(const MerchantPage&) const = default;
    };
    struct MerchantMode {  // 56: 0 the buy list, 1 the sell list
        std::uint8_t mode = 0;
        bool operator==(const MerchantMode&) const = default;
    };
    struct OfferTradeCoins {             // 57
        std::uint64_t denomination = 0;  ///< 0 copper, 1 silver, 2 gold, 3 platinum
        std::uint32_t amount = 0;
        bool operator==(const OfferTradeCoins&) const = default;
    };
    struct TradeShowInventory {  // 58
        bool operator==(const TradeShowInventory&) const = default;
    };
    struct BankShowInventory {  // 59
        bool operator==(const BankShowInventory&) const = default;
    };
    struct MoveBankCoins {               // 60
        std::uint8_t direction = 0;      ///< 1 deposit, 0 withdrawal
        std::uint64_t denomination = 0;  ///< 0 copper, 1 silver, 2 gold, 3 platinum
        std::uint32_t amount = 0;
        bool operator==(const MoveBankCoins&) const = default;
    };
    struct ClickSlot {  // 61: left click on an item slot
        std::uint32_t slot = 0;
        bool operator==(const ClickSlot&) const = default;
    };

    using Payload = std::variant<
        Close, InspectItemNamed, InspectItem, InspectionPage, CloseInspection, ShowActionsTab, OpenCombatAbilities,
        DisciplinesPage, UseDiscipline, OpenDisciplines, PlaceDiscipline, RefreshTracking, SelectTracked, TrackingPage,
        StartTracking, SetTrackingOptions, StopTracking, SelectGuildMember, GuildPage, SelectRaidMember, RaidPage,
        RaidTab, PetCommand, PetEffectsPage, QuantityTyped, QuantitySlider, QuantityAccept, QuantityCancel,
        EditAbilitySlot, AssignAbility, HotbarPage, AssignHotbarButton, ClearHotbarButton, EditHotbarSocial, EditSocial,
        ActivateSocial, SocialEditorField, SaveSocial, CancelSocial, SocialsPage, SpellbookPage, SpellbookSlotClick,
        ArrangeSpell, ScribeScroll, AcceptTrade, WithdrawPlatinum, OpenBag, CombineBag, CombineWorldContainer,
        CloseWorldContainer, LootItem, BuyItem, SellItem, SelectMerchantItem, SetMerchantQuantity, MerchantPage,
        MerchantMode, OfferTradeCoins, TradeShowInventory, BankShowInventory, MoveBankCoins, ClickSlot>;
    static constexpr std::size_t kVariants = 62;
    static_assert(std::variant_size_v<Payload> == kVariants);

    /// The variants' names by tag, for logs.
    static constexpr std::array<std::string_view, kVariants> kNames{"Close",
                                                                    "InspectItemNamed",
                                                                    "InspectItem",
                                                                    "InspectionPage",
                                                                    "CloseInspection",
                                                                    "ShowActionsTab",
                                                                    "OpenCombatAbilities",
                                                                    "DisciplinesPage",
                                                                    "UseDiscipline",
                                                                    "OpenDisciplines",
                                                                    "PlaceDiscipline",
                                                                    "RefreshTracking",
                                                                    "SelectTracked",
                                                                    "TrackingPage",
                                                                    "StartTracking",
                                                                    "SetTrackingOptions",
                                                                    "StopTracking",
                                                                    "SelectGuildMember",
                                                                    "GuildPage",
                                                                    "SelectRaidMember",
                                                                    "RaidPage",
                                                                    "RaidTab",
                                                                    "PetCommand",
                                                                    "PetEffectsPage",
                                                                    "QuantityTyped",
                                                                    "QuantitySlider",
                                                                    "QuantityAccept",
                                                                    "QuantityCancel",
                                                                    "EditAbilitySlot",
                                                                    "AssignAbility",
                                                                    "HotbarPage",
                                                                    "AssignHotbarButton",
                                                                    "ClearHotbarButton",
                                                                    "EditHotbarSocial",
                                                                    "EditSocial",
                                                                    "ActivateSocial",
                                                                    "SocialEditorField",
                                                                    "SaveSocial",
                                                                    "CancelSocial",
                                                                    "SocialsPage",
                                                                    "SpellbookPage",
                                                                    "SpellbookSlotClick",
                                                                    "ArrangeSpell",
                                                                    "ScribeScroll",
                                                                    "AcceptTrade",
                                                                    "WithdrawPlatinum",
                                                                    "OpenBag",
                                                                    "CombineBag",
                                                                    "CombineWorldContainer",
                                                                    "CloseWorldContainer",
                                                                    "LootItem",
                                                                    "BuyItem",
                                                                    "SellItem",
                                                                    "SelectMerchantItem",
                                                                    "SetMerchantQuantity",
                                                                    "MerchantPage",
                                                                    "MerchantMode",
                                                                    "OfferTradeCoins",
                                                                    "TradeShowInventory",
                                                                    "BankShowInventory",
                                                                    "MoveBankCoins",
                                                                    "ClickSlot"};

    Payload payload;

    /// Any payload converts, so a window can `return UiAction::Close{};`.
    template <class V>
    requires std::is_constructible_v<Payload, V&&> &&
        (!std::is_same_v<std::remove_cvref_t<V>, UiAction>)UiAction(V&& value)
        : payload(std::forward<V>(value)) {}

    /// The stable tag, 0..61.
    std::uint8_t tag() const { return static_cast<std::uint8_t>(payload.index()); }
    std::string_view name() const { return kNames[payload.index()]; }
    /// The payload when it is a `V`, else nullptr.
    template <class V>
    const V* get() const {
        return std::get_if<V>(&payload);
    }

    bool operator==(const UiAction&) const = default;
};

/// The tag of a payload type, for tables and tests (`tag_of<UiAction::BuyItem>` is 51).
template <class V, std::size_t I = 0>
constexpr std::uint8_t tag_of() {
    static_assert(I < UiAction::kVariants, "not a UiAction payload");
    if constexpr (std::is_same_v<std::variant_alternative_t<I, UiAction::Payload>, V>)
        return static_cast<std::uint8_t>(I);
    else
        return tag_of<V, I + 1>();
}

static_assert(tag_of<UiAction::Close>() == 0 && tag_of<UiAction::InspectItem>() == 2 &&
              tag_of<UiAction::QuantityTyped>() == 24 && tag_of<UiAction::HotbarPage>() == 30 &&
              tag_of<UiAction::AcceptTrade>() == 44 && tag_of<UiAction::BuyItem>() == 51 &&
              tag_of<UiAction::ClickSlot>() == 61);

}  // namespace ov::screens
