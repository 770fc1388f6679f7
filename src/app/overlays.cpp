// The prompts and overlays of the interface stage, after the phase's layer in every phase and in
// this order: the quantity prompt, the connection's diagnostic line (F11), the frame-rate line,
// the options window, the hot-button drag label or hover tooltip, the Item Details view, the
// spell-delete confirmation and the book reader. Each is drawn while its own state exists and
// applies its answer itself, in the same frame.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include "actions/options_input.hpp"
#include "app/app_log.hpp"
#include "app/state.hpp"
#include "game/db.hpp"
#include "game/hotbar_label.hpp"
#include "game/profile.hpp"
#include "net/connect.hpp"
#include "ui/ui.hpp"
#include "ui/ui_action.hpp"
#include "ui/window_kit.hpp"
#include "windows/book_reader.hpp"
#include "windows/item_details.hpp"
#include "windows/options.hpp"
#include "windows/quantity_dialog.hpp"
#include "windows/spell_delete.hpp"

namespace ov::app {
namespace {

using screens::UiAction;
using namespace screens::palette;

// Colours shared by the diagnostic and frame-rate lines and by the hot-button label and tooltip
// texts.
constexpr ui::Color kDiagnosticGreen{0.55f, 0.85f, 0.55f, 1.0f};
constexpr ui::Color kLabelText{1.0f, 0.9f, 0.7f, 1.0f};
constexpr ui::Color kHintText{0.8f, 0.8f, 0.8f, 1.0f};

}  // namespace

// Drawn in call order, so each later overlay comes after the earlier ones in the frame. The
// diagnostic line needs the world phase, a connection and a line to show. The frame-rate line sits
// 120 pixels left of the right edge and is hidden while spectating or while the interface is
// hidden.
void State::overlays(ui::UiRenderer& ui) {
    const float w = static_cast<float>(size.first), h = static_cast<float>(size.second);
    quantity_prompt_overlay(ui, w, h);
    if (interface.show_diagnostics && phase() == Phase::InWorld && front_door.connection)
        if (const auto line = front_door.connection->progress().diagnostic)
            ui.text(kDiagnosticGreen, *line, 12, 40, 11);
    if (settings.show_fps && !camera.spectate_target && !interface.hidden)
        ui.text(kDiagnosticGreen, fmt::format("{:.0f} fps", environment.fps), w - 120, 60, 13);
    options_overlay(ui, w, h);
    if (!interface.hidden) hot_button_overlay(ui, w, h);
    item_details_overlay(ui, w, h);
    spell_delete_overlay(ui, w, h);
    book_reader_overlay(ui, w, h);
}

// ---- The quantity prompt --------------------------------------------------------------------------

bool State::quantity_prompt_valid() const {
    // The prompt survives only while nothing is on the cursor, the window it came from is still
    // open, the player is alive and in the world, and the slot still holds a stack that `matches`
    // the prompt.
    const auto& prompt = interface.quantity_prompt;
    if (!prompt || session.inventory.cursor || interface.open_window != prompt->origin_window) return false;
    if (session.player.dead || phase() != Phase::InWorld) return false;
    const net::InvItem* stack = session.inventory.find(prompt->slot);
    return stack && prompt->matches(*stack);
}

void State::quantity_prompt_overlay(ui::UiRenderer& ui, float w, float h) {
    if (!interface.quantity_prompt) return;
    // A stale prompt is dropped with a chat note and draws nothing this frame.
    if (!quantity_prompt_valid()) {
        interface.quantity_prompt.reset();
        push_chat("Quantity selection cancelled: inventory state changed.");
        return;
    }
    // Modal: the dimmed surface is a window of its own, over every window under the dialog.
    ui.begin_window(0, 0, w, h);
    ui.rect({0, 0, 0, 0.45f}, 0, 0, w, h);
    // The dialog gets the held left button and the pointer x, presumably for dragging its slider.
    const auto request = screens::stack_quantity_window(
        ui, {*interface.quantity_prompt, input.left_held, input.pointer.position[0], w, h});
    if (request) apply_quantity_request(*request);
}

void State::apply_quantity_request(const UiAction& request) {
    auto& prompt = interface.quantity_prompt;
    if (!prompt) return;
    using A = UiAction;
    // A typed amount replaces the value. A slider fraction moves it and marks the slider as held.
    // Accept commits and cancel discards. Any other action leaves the prompt untouched.
    if (const auto* a = request.get<A::QuantityTyped>()) {
        prompt->set(a->amount);
    } else if (const auto* a = request.get<A::QuantitySlider>()) {
        prompt->slider(a->fraction);
        prompt->slider_held = true;
    } else if (request.get<A::QuantityAccept>()) {
        commit_quantity_prompt();
    } else if (request.get<A::QuantityCancel>()) {
        prompt.reset();
    }
}

void State::commit_quantity_prompt() {
    auto& prompt = interface.quantity_prompt;
    // An amount out of range keeps the prompt open (`quantity()` is empty).
    if (!prompt || !prompt->quantity()) return;  // an amount out of range keeps the prompt open
    // The request is moved out and the prompt cleared before `commit_stack`, so the prompt is
    // already gone during the commit.
    stack_quantity::Request taken = std::move(*prompt);
    prompt.reset();
    commit_stack(std::move(taken));
}

// ---- The options window -----------------------------------------------------------------------

void State::options_overlay(ui::UiRenderer& ui, float w, float h) {
    if (!interface.options_open) return;
    const auto [px, py] = input.pointer.position;
    const screens::OptionsAction action =
        screens::options(ui, {settings, interface.options_tab, interface.options_row, interface.rebinding, px, py, w, h,
                              input.left_held, interface.options_drag_row});
    // The window's action is applied to the interface and settings first. Its result then says
    // what else must follow.
    const options_input::AfterPointer after = options_input::apply(interface, settings, action);
    if (after.camera_distance) camera.camera_distance_changed(settings.cam_distance);
    // Replaced bindings cancel any input in progress and are saved at once.
    if (after.bindings_replaced) {
        cancel_input();
        save_settings();
    }
}

// ---- The hot-button drag label and hover tooltip --------------------------------------------------

void State::hot_button_overlay(ui::UiRenderer& ui, float w, float h) {
    const auto [px, py] = input.pointer.position;
    const hotbar::CharacterActions* record = nullptr;
    // Labels need the saved actions of this character, keyed by login endpoint, account and
    // character. Without a record every label is empty.
    if (const auto it = settings.character_actions.find(
            hotbar::character_key(front_door.login_endpoint, front_door.account, front_door.character));
        it != settings.character_actions.end())
        record = &it->second;
    auto label_of = [&](const std::optional<hotbar::Button>& button) -> std::optional<std::string> {
        if (!button || !record) return std::nullopt;
        return hotbar::display_label(*record, *button, session.inventory.items);
    };

    if (const auto& drag = input.hot_drag) {
        // The clamping keeps the 176×40 panel on screen. For example, w=1280 and px=1250 give
        // x=1100. The label sits 20 pixels below the pointer unless that would pass h-50.
        const float x = std::min(px, w - 180), y = std::min(py + 20, h - 50);
        ui.begin_layer();
        ui.panel({0.05f, 0.06f, 0.08f, 0.95f}, {0.8f, 0.65f, 0.3f, 1.0f}, x, y, 176, 40);
        ui.text(kLabelText, label_of(drag->button).value_or(""), x + 8, y + 5, 13);
        ui.text(kHintText, "Drop on a hotbutton \xC2\xB7 Esc cancels", x + 8, y + 23, 10);
        // While a drag is shown, no hover tooltip is drawn.
        return;
    }
    // The tooltip appears only with no window open and the options closed. It sits 48 pixels above
    // the pointer, kept at y ≥ 0, and starts no further right than w-350 for its 342-pixel panel.
    if (interface.open_window != window_code::kNone || interface.options_open) return;
    const auto source = ui.hot_source_at(px, py);
    if (!source) return;
    const float x = std::min(px, w - 350), y = std::max(py - 48, 0.0f);
    ui.begin_layer();
    ui.panel({0.02f, 0.025f, 0.035f, 0.97f}, {0.7f, 0.57f, 0.28f, 1.0f}, x, y, 342, 38);
    ui.text(kLabelText, label_of(source->button).value_or("Empty hotbutton"), x + 8, y + 5, 12);
    ui.text(kHintText, "Click: use / assign \xC2\xB7 Right-click: edit \xC2\xB7 Drag: move", x + 8, y + 23, 10);
}

// ---- Item Details -------------------------------------------------------------------------------

void State::item_details_overlay(ui::UiRenderer& ui, float w, float h) {
    auto& inspection = interface.item_inspection;
    if (!inspection) return;
    const auto request = screens::item_inspection(ui, {*inspection, db.get(), w, h});
    if (!request) return;
    // A page request changes the shown page and a close drops the inspection. Other actions are
    // ignored.
    if (const auto* a = request->get<UiAction::InspectionPage>())
        inspection->page = a->page;
    else if (request->get<UiAction::CloseInspection>())
        inspection.reset();
}

// ---- The spell-delete confirmation ------------------------------------------------------------

void State::spell_delete_overlay(ui::UiRenderer& ui, float w, float h) {
    spellbook::State& book = session.spellbook;
    if (!book.confirm_delete) return;
    // With no selection the confirmation shows an empty name.
    const std::string name = book.selection ? db::spell_name(db.get(), book.selection->spell) : std::string();
    switch (screens::spell_delete_confirmation(ui, {name, w, h})) {
        case screens::DeleteChoice::Keep:
            book.confirm_delete = false;
            break;
        case screens::DeleteChoice::Delete: {
            const auto& profile = session.character.profile;
            // When a deletion operation is available it is sent and `confirm_delete` stays set.
            // Without a profile or an operation, the selection and the confirmation are cleared
            // instead.
            if (const auto operation = profile ? book.deletion(profile->spell_book) : std::nullopt) {
                send_book_operation(*operation);
            } else {
                book.selection.reset();
                book.confirm_delete = false;
            }
            break;
        }
        case screens::DeleteChoice::None:
            break;
    }
}

// ---- The book reader --------------------------------------------------------------------------

void State::book_reader_overlay(ui::UiRenderer& ui, float w, float h) {
    auto& view = session.books.view;
    if (!view) return;
    // The reader reports either a close, which drops the view, or a new page to show.
    const screens::BookAnswer answer = screens::book_reader(ui, {view->title, view->text, view->page, w, h});
    switch (answer.kind) {
        case screens::BookAnswer::Kind::Close:
            view.reset();
            break;
        case screens::BookAnswer::Kind::ShowPage:
            view->page = answer.page;
            break;
        case screens::BookAnswer::Kind::None:
            break;
    }
}

}  // namespace ov::app
