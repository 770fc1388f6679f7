// The parts a player action works on, owned here, and a host that records what the actions ask
// of the application (and can be told how to answer) instead of touching a window or a model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/chat_input.hpp"
#include "actions/host.hpp"
#include "audio/audio.hpp"
#include "common/bytes.hpp"
#include "common/clock.hpp"
#include "game/db.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "game/tracking.hpp"
#include "net/connect.hpp"
#include "net/session.hpp"
#include "platform/keys.hpp"
#include "settings/pointer_input.hpp"
#include "settings/settings.hpp"
#include "support/loopback_peer.hpp"
#include "ui/interface_state.hpp"

namespace ov::test {

/// The player's own spawn id in the fixtures.
inline constexpr std::uint16_t kOwnId = 7;

/// A payload of little-endian 32-bit words.
inline Bytes words(std::initializer_list<std::uint32_t> values) {
    ByteWriter w;
    for (std::uint32_t v : values) w.u32(v);
    return w.take();
}

/// A key by its name ("KeyQ", "Escape").
inline keys::Code key_code(std::string_view name) { return *keys::from_name(name); }

struct RecordingHost final : actions::Host {
    ManualClock* clock = nullptr;
    /// What open_connection answers: an error text, or (none) a connection that was not started.
    std::optional<std::string> start_error;
    std::vector<connect::Config> opened;
    int cancels = 0, captures = 0, fullscreen_applies = 0, saves = 0, clock_restarts = 0, offline_places = 0;
    int drops = 0, camera_steps = 0, pitch_resets = 0, options_closed = 0;
    std::vector<std::string> zone_clears;
    std::vector<std::array<std::uint32_t, 3>> models;  ///< race, gender, face
    bool model_results = true;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> weapons;
    std::vector<std::string> chat_lines;
    std::vector<std::size_t> hotbar_activations;
    std::vector<std::uint8_t> gems_cast;
    std::vector<std::uint32_t> disciplines_used;
    std::vector<keys::Code> options_keys;
    std::vector<std::string> hooks;  ///< later modules' operations, by name
    std::vector<tracking::Options> tracking_options;
    std::vector<tracking::Notice> notices;
    bool prompt_open = false;  ///< a quantity prompt takes every key
    std::vector<actions::KeyEvent> prompt_keys;
    std::pair<std::uint32_t, std::uint32_t> size{1280, 720};

    void cancel_input() override { ++cancels; }
    void sync_mouse_capture() override { ++captures; }
    void apply_fullscreen() override { ++fullscreen_applies; }
    void save_settings() override { ++saves; }
    /// What try_save_settings answers: none saves, a text fails with it.
    std::optional<std::string> save_error;
    Result<void> try_save_settings() override {
        ++saves;
        if (save_error) return fail(*save_error);
        return {};
    }
    std::pair<std::uint32_t, std::uint32_t> window_size() const override { return size; }
    void clear_zone_runtime(std::string_view reason) override { zone_clears.emplace_back(reason); }
    Result<std::unique_ptr<connect::Connection>> open_connection(const connect::Config& config) override {
        opened.push_back(config);
        if (start_error) return fail(*start_error);
        return std::make_unique<connect::Connection>(config, *clock);
    }
    void restart_connection_clock() override { ++clock_restarts; }
    void place_player_offline() override { ++offline_places; }
    bool set_player_model(std::uint32_t race, std::uint8_t gender, std::uint8_t face) override {
        models.push_back({race, gender, face});
        return model_results;
    }
    void set_weapon(std::uint8_t hand, std::uint32_t model) override { weapons.emplace_back(hand, model); }
    void drop_player_model() override { ++drops; }
    bool preview_ready() const override { return false; }
    void send_chat(std::string line) override { chat_lines.push_back(std::move(line)); }
    void step_camera_mode() override { ++camera_steps; }
    void reset_camera_pitch() override { ++pitch_resets; }
    void options_input(const actions::KeyEvent& key) override { options_keys.push_back(key.code); }
    void close_options() override { ++options_closed; }

    bool prompt_takes_key(const actions::KeyEvent& key) override {
        if (prompt_open) prompt_keys.push_back(key);
        return prompt_open;
    }
    void activate_hotbar(std::size_t slot) override { hotbar_activations.push_back(slot); }
    void activate_inventory_item(std::uint32_t slot, std::uint32_t item) override {
        hooks.push_back("use " + std::to_string(slot) + " " + std::to_string(item));
    }
    void open_scroll(std::uint32_t slot) override { hooks.push_back("open scroll " + std::to_string(slot)); }
    void cast_gem(std::uint8_t gem) override { gems_cast.push_back(gem); }
    void use_discipline(std::uint32_t id) override { disciplines_used.push_back(id); }
    void click_nearest_object() override { hooks.push_back("nearest object"); }
    void set_auto_attack(bool on) override { hooks.push_back(on ? "attack on" : "attack off"); }
    void target_party_slot(std::uint8_t slot) override { hooks.push_back("party " + std::to_string(slot)); }
    void target_nearest_visible(bool npc) override { hooks.push_back(npc ? "nearest npc" : "nearest player"); }
    void hail_target() override { hooks.push_back("hail"); }
    void consider_target() override { hooks.push_back("consider"); }
    void cancel_camp() override { hooks.push_back("cancel camp"); }
    void set_tracking_options(const tracking::Options& options) override { tracking_options.push_back(options); }
    void tracking_notice(const tracking::Notice& notice) override { notices.push_back(notice); }
    void open_merchant() override { hooks.push_back("open merchant"); }
    void close_merchant() override { hooks.push_back("close merchant"); }
    void end_loot() override { hooks.push_back("end loot"); }
    void trade_cancel() override { hooks.push_back("trade cancel"); }
    bool banker_near = false;
    bool near_banker() const override { return banker_near; }
    /// What an inventory click does to the parts in a test (nothing by default).
    std::function<void(std::uint32_t)> on_inventory_click;
    std::vector<std::uint32_t> inventory_clicks;
    void inventory_click(std::uint32_t slot) override {
        inventory_clicks.push_back(slot);
        if (on_inventory_click) on_inventory_click(slot);
    }
};

/// Every part an action may change, with the recording host behind them.
struct ActionsFixture : ::testing::Test {
    ManualClock clock;
    RecordingHost host;
    front_door::FrontDoor door;
    input::PointerInput input;
    settings::Settings settings;
    ui::Interface interface;
    game::Session session;
    chat_input::ChatInput chat;
    audio::imp::Audio audio{muted()};

    ActionsFixture() { host.clock = &clock; }

    static audio::imp::Options muted() {
        audio::imp::Options o;
        o.open_output = nullptr;
        return o;
    }

    actions::Parts parts() { return {door, input, settings, interface, session, chat, audio, host}; }

    /// A connection in `kind`, as if the login had got that far.
    connect::Connection& connect_in(connect::Phase::Kind kind) {
        door.connection = std::make_unique<connect::Connection>(connect::Config{}, clock);
        door.connection->phase = kind;
        return *door.connection;
    }
};

/// The same parts with a connection in world whose session talks to a loopback zone peer.
struct PeerActionsFixture : ActionsFixture {
    LoopbackPeer peer;

    /// An in-world connection whose session talks to the peer.
    connect::Connection& connect() {
        connect::Connection& c = connect_in(connect::Phase::InWorld);
        auto s = net::Session::connect(peer.address(), 0x01020304, clock);
        EXPECT_TRUE(s) << s.error();
        c.session.emplace(std::move(s).value());
        EXPECT_TRUE(peer.accept());
        poll_when_readable(*c.session);
        return c;
    }
    /// The application messages the client sent since the last call (sequenced ones too), in
    /// order.
    std::vector<net::AppPacket> sent() {
        std::vector<net::AppPacket> out;
        for (const ClientDatagram& d : peer.collect(*door.connection->session))
            if (d.app && d.app->opcode != LoopbackPeer::kMarkerOpcode) out.push_back(*d.app);
        return out;
    }
    std::vector<std::string> chat_lines() const { return {session.chat.lines.begin(), session.chat.lines.end()}; }
};

/// The player in world with game data, for the spell, spell book and discipline actions.
struct PlayerActionsFixture : PeerActionsFixture {
    db::Db data;

    /// In world as spawn kOwnId with `profile`.
    void enter_world(const profile::Profile& profile) {
        door.phase = front_door::Phase::InWorld;
        session.player.spawn_id = kOwnId;
        session.character.profile = profile;
    }
    /// The player's own actor among the actors.
    void add_own_actor(const std::string& name = {}) {
        entity::Entity own;
        own.spawn_id = kOwnId;
        own.name = name;
        session.actors.actors[kOwnId] = own;
    }
    /// Minor Healing (100), Courage (200) and Gate (300) in the game data.
    void add_spells() {
        data.spells_by_id[100] = {"Minor Healing", 10, 10, {1, 4}};
        data.spells_by_id[200] = {"Courage", 11, 10, {0, 8}};
        data.spells_by_id[300] = {"Gate", 12, 10, {0, 40}};
    }
};

}  // namespace ov::test
