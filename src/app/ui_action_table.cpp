// What the open window asked for, applied through one table indexed by the request's tag.
//
// Convention (as for the event table, app/event_table.cpp): every request has exactly one
// `apply_action` overload below, in tag order, and each is ONE line that either sets a field of the
// interface or game state, or calls the player action that owns the request (a `State` forward
// to src/actions/<concern>). There is no generic fallback: a request added to
// `screens::UiAction::Payload` without an overload here does not compile.
//
// Only the open window's requests come here (`State::apply_ui_action`). The bag and the world
// container apply their few requests in app/window_stage.cpp, the Item Details view and the
// quantity prompt theirs in app/overlays.cpp; here those requests (3, 4, 24..27) do nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

#include "actions/social_actions.hpp"
#include "app/app_log.hpp"
#include "app/state.hpp"
#include "common/convert.hpp"
#include "game/coins.hpp"
#include "game/profile.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "ui/ui_action.hpp"

namespace ov::app {
namespace {

using A = screens::UiAction;
namespace code = window_code;

constexpr std::uint16_t kTrackTargetOpcode = 0x7085;
constexpr std::uint16_t kTradeAcceptOpcode = 0x0065;
constexpr std::uint64_t kLastSpellbookPage = 24;
constexpr std::uint64_t kLastSocialField = 5;

/// Stops tracking (16): the server is told when something was tracked.
void stop_tracking(State& s) {
    const bool was_tracking = std::exchange(s.session.tracking.tracked, std::nullopt).has_value();
    if (auto& c = s.front_door.connection; was_tracking && c) c->send_raw(kTrackTargetOpcode, Bytes(4, 0));
    s.interface.open_window = code::kNone;
}

/// Accepts the trade (44), only from the trade window: elsewhere a stray accept must not move
/// coins, so it is ignored.
void accept_trade(State& s) {
    if (s.interface.open_window != code::kTrade) {
        ui_log().debug("ui action: AcceptTrade ignored outside the trade window");
        return;
    }
    trade::State& t = s.session.trade;
    if (!t.session_open || !t.partner || t.offer.own_accepted) return;
    auto& c = s.front_door.connection;
    if (c && c->send_raw(kTradeAcceptOpcode, net::build_trade_accept(s.session.player.spawn_id))) {
        s.push_chat("You accept the trade.");
        t.offer.own_accepted = true;
    } else {
        s.push_chat("Trade acceptance could not be queued for the server.");
    }
}

/// Withdraws all banked platinum (45); nothing without a profile.
void withdraw_all_platinum(State& s) {
    const auto& profile = s.session.character.profile;
    if (!profile) return;
    s.bank_move(false, coins::kPlatinum, coins::by_code(profile->bank_coins)[coins::kPlatinum]);
}

/// Opens the bag window of a slot (46): a container with slots; one in the bank only beside a
/// banker.
void open_bag(State& s, std::uint64_t slot) {
    const bool bank = (slot >= 2000 && slot <= 2015) || (slot >= 2500 && slot <= 2501);
    if ((bank && !s.near_banker()) || slot > 0xFFFFFFFFu) return;
    const net::InvItem* item = s.session.inventory.find(static_cast<std::uint32_t>(slot));
    if (item && item->item_class == 1 && item->bag_slots > 0) s.interface.open_bag = static_cast<std::uint32_t>(slot);
}

/// Stores a button in the hot-bar picker's place, or empties it (31, 32), and closes the picker.
void assign_picked(State& s, const std::optional<hotbar::Button>& button) {
    if (const auto place = s.interface.hotbar_picker) {
        s.character_actions().set(*place, button);
        s.save_settings();
    }
    s.interface.open_window = code::kNone;
}

/// "Create / Edit Social" of the hot-bar picker (33): the social of its place, or a new one.
void edit_picked_social(State& s) {
    auto p = s.parts();
    if (const auto place = s.interface.hotbar_picker) social_actions::edit_place_social(p, *place);
}

/// A click in a field of the social editor (36) moves the focus there.
void focus_social_field(State& s, std::uint64_t field) {
    if (auto& editor = s.interface.social_editor) editor->focus = std::min<std::uint64_t>(field, kLastSocialField);
}

/// The social editor closed without saving (38).
void cancel_social(State& s) {
    auto p = s.parts();
    social_actions::close_social_editor(p);
    s.interface.open_window = code::kNone;
}

/// Close (0): a window holding a session ends it first.
void close_window(State& s) {
    switch (s.interface.open_window) {
        case code::kMerchant:
            s.close_merchant();
            break;
        case code::kLoot:
            s.end_loot();
            break;
        case code::kTrade:
            s.trade_cancel();
            if (s.session.trade.partner) return;  // not queued: the trade and its window stay
            break;
        default:
            break;
    }
    s.interface.open_window = code::kNone;
}

// A request without its own overload below picks this one and fails the build.
template <class Request>
void apply_action(State&, const Request&) = delete;

void apply_action(State& s, const A::Close&) { close_window(s); }
void apply_action(State& s, const A::InspectItemNamed& a) {
    s.inspect_item_details(item_details::Inspection::named(a.name));
}
void apply_action(State& s, const A::InspectItem& a) {
    s.inspect_item_details(item_details::Inspection::of_item(*a.item));
}
void apply_action(State&, const A::InspectionPage&) {}   // the Item Details view's own (app/overlays.cpp)
void apply_action(State&, const A::CloseInspection&) {}  // the Item Details view's own
void apply_action(State& s, const A::ShowActionsTab& a) {
    s.interface.actions_tab = saturate_cast<std::uint8_t>(a.tab);
    s.interface.open_window = code::kActions;
}
void apply_action(State& s, const A::OpenCombatAbilities&) { s.interface.open_window = code::kCombatAbilities; }
void apply_action(State& s, const A::DisciplinesPage& a) { s.interface.disciplines_page = a.page; }
void apply_action(State& s, const A::UseDiscipline& a) { s.use_discipline(a.spell); }
void apply_action(State& s, const A::OpenDisciplines&) { s.interface.open_window = code::kDisciplines; }
void apply_action(State& s, const A::PlaceDiscipline& a) { s.place_discipline(a.spell); }
void apply_action(State& s, const A::RefreshTracking&) { s.request_tracking(); }
void apply_action(State& s, const A::SelectTracked& a) { s.session.tracking.select(a.spawn_id, s.session.actors); }
void apply_action(State& s, const A::TrackingPage& a) { s.session.tracking.page = a.page; }
void apply_action(State& s, const A::StartTracking&) { s.start_tracking(); }
void apply_action(State& s, const A::SetTrackingOptions& a) { s.set_tracking_options(a.options); }
void apply_action(State& s, const A::StopTracking&) { stop_tracking(s); }
void apply_action(State& s, const A::SelectGuildMember& a) { s.session.guild.select(a.name); }
void apply_action(State& s, const A::GuildPage& a) { s.session.guild.page = a.page; }
void apply_action(State& s, const A::SelectRaidMember& a) { s.session.raid.select(a.name); }
void apply_action(State& s, const A::RaidPage& a) { s.session.raid.set_page(a.page); }
void apply_action(State& s, const A::RaidTab& a) { s.session.raid.set_tab(a.tab); }
void apply_action(State& s, const A::PetCommand& a) { s.pet_action(a.command); }
void apply_action(State& s, const A::PetEffectsPage& a) { s.session.pet.page = a.page; }
void apply_action(State&, const A::QuantityTyped&) {}   // the quantity prompt's own (app/overlays.cpp)
void apply_action(State&, const A::QuantitySlider&) {}  // the quantity prompt's own
void apply_action(State&, const A::QuantityAccept&) {}  // the quantity prompt's own
void apply_action(State&, const A::QuantityCancel&) {}  // the quantity prompt's own
void apply_action(State& s, const A::EditAbilitySlot& a) { s.edit_ability(a.slot); }
void apply_action(State& s, const A::AssignAbility& a) { s.assign_ability(a.skill); }
void apply_action(State& s, const A::HotbarPage& a) { s.set_hotbar_page(a.page); }
void apply_action(State& s, const A::AssignHotbarButton& a) { assign_picked(s, a.button); }
void apply_action(State& s, const A::ClearHotbarButton&) { assign_picked(s, std::nullopt); }
void apply_action(State& s, const A::EditHotbarSocial&) { edit_picked_social(s); }
void apply_action(State& s, const A::EditSocial& a) { s.edit_social(a.social, std::nullopt); }
void apply_action(State& s, const A::ActivateSocial& a) {
    s.activate_button(hotbar::Button{hotbar::ButtonKind::Social, a.social});
}
void apply_action(State& s, const A::SocialEditorField& a) { focus_social_field(s, a.field); }
void apply_action(State& s, const A::SaveSocial&) { s.save_social(); }
void apply_action(State& s, const A::CancelSocial&) { cancel_social(s); }
void apply_action(State& s, const A::SocialsPage& a) {
    s.character_actions().social_page = std::min(a.page, hotbar::CharacterActions::kLastPage);
    s.save_settings();
}
void apply_action(State& s, const A::SpellbookPage& a) {
    s.interface.spellbook_page = std::min(a.page, kLastSpellbookPage);
}
void apply_action(State& s, const A::SpellbookSlotClick& a) { s.spellbook_click(a.slot); }
void apply_action(State& s, const A::ArrangeSpell& a) { s.arrange_spell(a.slot); }
void apply_action(State& s, const A::ScribeScroll& a) { s.open_scroll(a.slot); }
void apply_action(State& s, const A::AcceptTrade&) { accept_trade(s); }
void apply_action(State& s, const A::WithdrawPlatinum&) { withdraw_all_platinum(s); }
void apply_action(State& s, const A::OpenBag& a) { open_bag(s, a.slot); }
void apply_action(State& s, const A::CombineBag& a) { s.combine_bag(a.slot); }
void apply_action(State& s, const A::CombineWorldContainer&) { s.combine_world(); }
void apply_action(State& s, const A::CloseWorldContainer&) { s.close_world_container(); }
void apply_action(State& s, const A::LootItem& a) { s.loot_item(a.slot); }
void apply_action(State& s, const A::BuyItem& a) { s.buy_item(a.slot, a.quantity); }
void apply_action(State& s, const A::SellItem& a) { s.sell_item(a.slot, a.quantity); }
void apply_action(State& s, const A::SelectMerchantItem& a) { s.session.merchant.select(a.slot); }
void apply_action(State& s, const A::SetMerchantQuantity& a) {
    s.session.merchant.set_quantity(a.quantity, s.session.inventory.items);
}
void apply_action(State& s, const A::MerchantPage& a) { s.session.merchant.set_list_offset(a.page); }
void apply_action(State& s, const A::MerchantMode& a) { s.session.merchant.set_mode(a.mode != 0); }
void apply_action(State& s, const A::OfferTradeCoins& a) { s.trade_offer_coin(a.denomination, a.amount); }
void apply_action(State& s, const A::TradeShowInventory&) { s.interface.open_window = code::kInventory; }
void apply_action(State& s, const A::BankShowInventory&) { s.interface.open_window = code::kInventory; }
void apply_action(State& s, const A::MoveBankCoins& a) { s.bank_move(a.direction == 1, a.denomination, a.amount); }
void apply_action(State& s, const A::ClickSlot& a) { s.inventory_click(a.slot); }

using ActionHandler = void (*)(State&, const A&);

template <class Request>
void apply_request(State& s, const A& a) {
    apply_action(s, *a.get<Request>());
}

template <std::size_t... I>
constexpr std::array<ActionHandler, sizeof...(I)> make_action_table(std::index_sequence<I...>) {
    return {&apply_request<std::variant_alternative_t<I, A::Payload>>...};
}

constexpr auto kActionTable = make_action_table(std::make_index_sequence<A::kVariants>{});

}  // namespace

void State::apply_ui_action(const screens::UiAction& action) { kActionTable[action.tag()](*this, action); }

void State::set_hotbar_page(std::uint64_t page) {
    character_actions().page = std::min(page, hotbar::CharacterActions::kLastPage);
    save_settings();
}

}  // namespace ov::app
