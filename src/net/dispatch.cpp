// The message dispatch of the connection: answers the handshake, keeps what the connection
// itself needs and turns every other understood server message into a connect::Event.
// A payload whose size or content breaks its message's rule is dropped without a word; only
// opcodes nobody handles are reported (once per connection).
#include "net/dispatch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "common/bytes.hpp"
#include "common/log.hpp"
#include "common/utf8.hpp"
#include "net/builders.hpp"
#include "net/character_list.hpp"
#include "net/connect.hpp"
#include "net/crafting_records.hpp"
#include "net/guild_records.hpp"
#include "net/inventory_item.hpp"
#include "net/login.hpp"
#include "net/pet_records.hpp"
#include "net/raid_records.hpp"
#include "net/records.hpp"
#include "net/tracking_records.hpp"

namespace ov::connect {
namespace {

constexpr std::size_t kZoneHostField = 128;
constexpr std::size_t kShortNameOffset = 64, kShortNameMax = 32;
constexpr std::size_t kLongNameOffset = 96, kLongNameMax = 278;
constexpr std::size_t kMaxBookSlot = 399;

using Span = std::span<const std::uint8_t>;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}
bool blank(std::string_view s) { return trim(s).empty(); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

/// The text up to the first zero byte (or the end), invalid UTF-8 replaced.
std::string text_to_nul(Span p) {
    auto end = std::find(p.begin(), p.end(), std::uint8_t{0});
    return utf8::lossy(p.first(static_cast<std::size_t>(end - p.begin())));
}

/// Little-endian reads at fixed offsets of a payload whose size was checked by the caller.
struct At {
    Span p;
    std::uint8_t u8(std::size_t at) const { return p[at]; }
    std::uint16_t u16(std::size_t at) const {
        ByteReader r(p);
        r.seek(at);
        return r.u16();
    }
    std::uint32_t u32(std::size_t at) const {
        ByteReader r(p);
        r.seek(at);
        return r.u32();
    }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    float f32(std::size_t at) const {
        ByteReader r(p);
        r.seek(at);
        return r.f32();
    }
};

spdlog::logger& logger() { return log::get("ov_client::connect"); }

class Dispatch {
public:
    Dispatch(Connection& c, net::AppPacket& packet)
        : c_(c), op_(packet.opcode), bytes_(packet.payload), p_(bytes_), at_{p_} {}

    /// True when the opcode belongs to the current phase's handshake (handled or dropped).
    bool handshake();
    /// True when the opcode is one of the messages of every phase (handled or dropped).
    bool common();

private:
    template <class E>
    void push(E&& event) {
        c_.inbox.emplace_back(std::forward<E>(event));
    }
    void send_enter_world(const std::string& name) {
        c_.send(op::kEnterWorld, login::build_enter_world(name, false, false));
    }

    void server_list();
    void play_accepted();
    void character_list();
    void name_check();
    void zoning_resume();
    void zone_server();
    void new_zone();
    void target_echo();
    void return_to_bind();
    void zone_change_result();
    void forced_zone();
    void guild_motd();
    void mark_linkdead() {
        if (c_.phase != Phase::InWorld) c_.linkdead = true;
    }

    Connection& c_;
    std::uint16_t op_;
    Bytes& bytes_;
    Span p_;
    At at_;
};

bool Dispatch::handshake() {
    const auto phase = c_.phase.kind;
    const std::size_t n = p_.size();
    switch (op_) {
        case 0x0016:
            if (phase != Phase::LoginWaitChat) return false;
            c_.send(login::kOpLoginRequest, login::build_login_payload(c_.config.account, c_.config.password));
            c_.phase = Phase::LoginWaitAccepted;
            return true;
        case 0x0017: {
            if (phase != Phase::LoginWaitAccepted) return false;
            auto accepted = login::parse_login_accepted(p_);
            if (!accepted) {
                c_.fail(fmt::format("login accepted: {}", accepted.error()));
                return true;
            }
            c_.account_id = accepted->account_id;
            c_.login_key = accepted->session_key;
            c_.send(0x0004, Bytes(4, 0));
            c_.phase = Phase::LoginWaitServerList;
            c_.status(fmt::format("login: accepted (account {})", c_.account_id));
            return true;
        }
        case 0x0018:
            if (phase != Phase::LoginWaitServerList) return false;
            server_list();
            return true;
        case 0x0021:
            if (phase != Phase::LoginWaitPlay) return false;
            play_accepted();
            return true;
        case 0x4513:
            if (phase != Phase::WorldWaitCharInfo && phase != Phase::WorldCharSelect) return false;
            character_list();
            return true;
        case 0x3ea6:
            if (phase != Phase::WorldCharSelect) return false;
            if (n == 1 && p_[0] <= 1) name_check();
            return true;
        case 0x7cba:
            if (phase != Phase::WorldWaitResume) return false;
            zoning_resume();
            return true;
        case 0x61b6:
            if (phase != Phase::WorldWaitZoneInfo) return false;
            zone_server();
            return true;
        case 0x75df:
            if (phase != Phase::ZoneAwaitProfile) return false;
            push(Event::PlayerProfile{Bytes(p_.begin(), p_.end())});
            c_.send(0x7ac5, {});
            c_.phase = Phase::ZoneAwaitNewZone;
            c_.status("zone: got profile, requesting zone");
            return true;
        case 0x0920:
            if (phase != Phase::ZoneAwaitNewZone) return false;
            new_zone();
            return true;
        case 0x0587:
            if (phase != Phase::ZoneAwaitExpZonein) return false;
            c_.send(0x5e20, {});
            c_.phase = Phase::InWorld;
            c_.zone_change_approved = false;
            c_.zoning = false;
            c_.bind_requested_at.reset();
            c_.pending_target.reset();
            push(Event::EnteredWorld{});
            c_.status("IN WORLD");
            return true;
        case op::kLogoutConfirmed:
            if (phase != Phase::ZoneLogoutPending) return false;
            c_.phase = Phase::ZoneLoggedOut;
            push(Event::LogoutConfirmed{});
            return true;
        case 0x0b40:
            if (phase != Phase::InWorld) return false;
            if (n == 0) push(Event::CombineResult{});
            return true;
        case 0x21ed:
            if (phase != Phase::InWorld) return false;
            if (n == 8 && p_[0] != 0) push(Event::WorldContainerCleared{});
            return true;
        case 0x5d11:
            if (phase != Phase::InWorld) return false;
            if (auto list = tracking::parse(p_)) push(Event::TrackingList{std::move(*list)});
            return true;
        case 0x6937:
            if (phase != Phase::InWorld) return false;
            if (auto station = crafting::Station::parse(p_)) push(Event::WorldContainerOpen{std::move(*station)});
            return true;
        default:
            return false;
    }
}

void Dispatch::server_list() {
    auto parsed = login::parse_server_list(p_);
    if (!parsed) {
        c_.fail(fmt::format("server list: {}", parsed.error()));
        return;
    }
    std::vector<login::LoginServer> servers = std::move(*parsed);
    c_.server_addrs.clear();
    for (const auto& s : servers) c_.server_addrs[s.id] = s.address;
    push(Event::ServerList{servers});
    if (!c_.config.auto_enter) {
        c_.phase = Phase::LoginWaitServerPick;
        c_.status(fmt::format("login: {} server(s) — choose one", servers.size()));
        return;
    }
    const std::string filter = lowered(c_.config.server_match);
    auto it = std::find_if(servers.begin(), servers.end(), [&](const login::LoginServer& s) {
        return lowered(s.name).find(filter) != std::string::npos;
    });
    if (it == servers.end()) {
        c_.fail(fmt::format("server '{}' not in list", c_.config.server_match));
        return;
    }
    c_.server_id = it->id;
    c_.world_addr = endpoint_with_port(it->address);
    c_.send(login::kOpPlayRequest, login::build_play_request(5, it->id));
    c_.phase = Phase::LoginWaitPlay;
    c_.status(fmt::format("login: selected '{}'", it->name));
}

void Dispatch::play_accepted() {
    const std::string address = blank(c_.config.world_addr) ? c_.world_addr : c_.config.world_addr;
    if (address.empty()) {
        c_.fail("login server did not provide a world-server address");
        return;
    }
    c_.status(fmt::format("login: world server {}", address));
    c_.switch_to(address, Phase::WorldConnecting);
}

void Dispatch::character_list() {
    auto decoded = character_select::parse(p_);
    if (!decoded) {
        c_.fail("[E-W3] Malformed Vantrel character list. Reconnect before selecting a character.");
        return;
    }
    std::vector<std::string> names;
    for (const auto& ch : *decoded) names.push_back(ch.name);
    std::optional<PendingCreate> created = std::exchange(c_.pending_create, std::nullopt);
    c_.create_sent_at.reset();
    c_.roster = names;
    std::optional<PendingDelete> deleted = std::exchange(c_.pending_delete, std::nullopt);
    push(Event::CharacterNames{names});
    push(Event::CharacterRoster{std::move(*decoded)});

    if (!created && !deleted && c_.config.auto_enter && !names.empty()) {
        const std::string& wanted = c_.config.character;
        const bool listed = !wanted.empty() && std::find(names.begin(), names.end(), wanted) != names.end();
        c_.config.character = listed ? wanted : names.front();
        send_enter_world(c_.config.character);
        c_.phase = Phase::WorldWaitZoneInfo;
        c_.status(fmt::format("world: entering as '{}'", c_.config.character));
        return;
    }
    c_.phase = Phase::WorldCharSelect;
    c_.status(fmt::format("world: {} character(s) — select one", names.size()));
    if (created) {
        const bool listed =
            std::any_of(names.begin(), names.end(), [&](const std::string& s) { return iequals(s, created->name); });
        c_.status(listed ? fmt::format("Server confirmed creation of '{}'.", created->name)
                         : fmt::format("Server does not list '{}'; creation was not confirmed.", created->name));
    }
    if (deleted) {
        const bool listed = std::find(names.begin(), names.end(), deleted->name) != names.end();
        c_.status(listed ? fmt::format("Server still lists '{}'; deletion was not confirmed.", deleted->name)
                         : fmt::format("Server confirmed deletion of '{}'.", deleted->name));
    }
}

void Dispatch::name_check() {
    if (p_[0] == 1) {
        if (!c_.pending_create || !c_.pending_create->request) return;
        Bytes request = std::move(*c_.pending_create->request);
        c_.pending_create->request.reset();
        c_.send(0x10b2, request);
        c_.status(fmt::format("world: creating '{}'…", c_.pending_create->name));
        c_.create_sent_at = c_.now();
        return;
    }
    c_.create_sent_at.reset();
    std::optional<PendingCreate> refused = std::exchange(c_.pending_create, std::nullopt);
    if (!refused) return;
    const char* reason =
        refused->request ? "name unavailable or invalid" : "server rejected race, class, deity, city or starting stats";
    c_.status(fmt::format("Cannot create '{}': {}. Try again.", refused->name, reason));
}

void Dispatch::zoning_resume() {
    std::string name = net::read_cstr(p_, 0, std::min<std::size_t>(p_.size(), 64));
    if (name.empty() || !iequals(name, c_.config.character)) {
        c_.fail("[E-W2Z] World did not confirm the current character for zoning");
        return;
    }
    c_.config.character = name;
    send_enter_world(name);
    c_.phase = Phase::WorldWaitZoneInfo;
    c_.status(fmt::format("world: resuming '{}' in the next zone", name));
}

void Dispatch::zone_server() {
    ZoneServerInfo info = parse_zone_server_info(p_);
    if (c_.config.zone_host) info.host = *c_.config.zone_host;
    push(Event::ZoneServer{info.host, info.port});
    c_.status(fmt::format("world: zone server {}:{}", info.host, info.port));
    c_.switch_to(fmt::format("{}:{}", info.host, info.port), Phase::ZoneConnecting);
}

void Dispatch::new_zone() {
    ZoneNames names = parse_zone_names(p_);
    if (!names.short_name.empty() || !names.long_name.empty())
        push(Event::NewZone{std::move(names.short_name), std::move(names.long_name)});
    if (auto env = parse_zone_environment(p_)) {
        if (env->short_name && !is_safe_zone_short_name(*env->short_name)) {
            logger().warn("new zone: ignoring unusable zone short name in the environment block");
            env->short_name.reset();
        }
        push(std::move(*env));
    }
    c_.send(0x0322, {});
    c_.phase = Phase::ZoneAwaitExpZonein;
}

void Dispatch::target_echo() {
    if (c_.phase != Phase::InWorld || c_.bind_requested_at || p_.size() != 4 || !c_.pending_target) return;
    if (at_.u32(0) != *c_.pending_target) return;
    const std::uint16_t id = *c_.pending_target;
    c_.pending_target.reset();
    if (c_.send_raw(op::kTarget, p_)) push(Event::TargetConfirmed{id});
}

void Dispatch::return_to_bind() {
    if (c_.phase != Phase::InWorld || c_.zone_change_approved || c_.bind_requested_at) return;
    auto bind = net::parse_zone_player_to_bind(p_);
    if (!bind) return;
    Bytes request =
        net::build_zone_change_instance(c_.config.character, bind->zone_id, bind->instance, bind->x, bind->y, bind->z);
    if (!c_.send_raw(op::kZoneChange, request)) {
        c_.fail("[E-ZB] Could not acknowledge return to bind.");
        return;
    }
    c_.bind_requested_at = c_.now();
    push(Event::ReturnToBind{std::move(*bind)});
}

void Dispatch::zone_change_result() {
    if (c_.phase != Phase::InWorld || c_.zone_change_approved) {
        logger().debug("ignoring stale/duplicate zone approval outside active zone play");
        return;
    }
    const std::uint32_t value = p_.size() > 87 ? at_.u32(84) : 0;
    if (value == 1) {
        c_.zone_change_approved = true;
        c_.status("zone: change approved — loading new zone");
        push(Event::ZoneChangeApproved{at_.u16(64)});
        return;
    }
    if (c_.bind_requested_at) {
        c_.bind_requested_at.reset();
        c_.fail(fmt::format("[E-ZB] Server rejected return to bind (success={}).", value));
        return;
    }
    c_.status(fmt::format("zone: change denied (success={})", value));
}

void Dispatch::forced_zone() {
    Event::ZoneRequestFromServer request;
    if (p_.size() >= 16) request = {at_.u16(0), at_.f32(8), at_.f32(4), at_.f32(12)};
    c_.status(fmt::format("zone: server-forced zone -> {}", request.zone_id));
    push(request);
}

void Dispatch::guild_motd() {
    auto motd = net::parse_guild_motd(p_);
    if (!motd || blank(motd->message)) return;
    const std::string title = motd->guild.empty() ? std::string("Guild MOTD") : fmt::format("{} MOTD", motd->guild);
    const std::string suffix = motd->second.empty() ? std::string() : fmt::format(" — {}", motd->second);
    push(Event::ChatLine{fmt::format("[{}] {}{}", title, motd->message, suffix)});
}

bool Dispatch::common() {
    const std::size_t n = p_.size();
    const At& a = at_;
    switch (op_) {
        case 0x0065:
            if (n == 8) push(Event::TradePartnerAccepted{a.u32(0)});
            return true;
        case 0x024d: {
            std::string text = text_to_nul(p_);
            if (!blank(text)) push(Event::ChatLine{fmt::format("[MOTD] {}", text)});
            return true;
        }
        case 0x0498:
            if (auto r = net::parse_mob_rename(p_)) push(Event::SpawnRename{std::move(*r)});
            return true;
        case 0x04ec: {
            const std::uint32_t mask = n == 4 ? (a.u32(0) & 3u) : 0u;
            c_.expansions = mask;
            push(Event::ExpansionMask{mask});
            logger().info("character creation: supported expansion mask {}", mask);
            return true;
        }
        case 0x0695:
            if (n >= 3) push(Event::HpPercent{a.u16(0), a.u8(2)});
            return true;
        case 0x0a94:
            push(Event::LootSessionEnd{});
            return true;
        case 0x0b2d:
            if (auto t = net::parse_colored_text(p_)) push(Event::ChatLine{std::move(t->text)});
            return true;
        case 0x0b97:
            if (n >= 8) push(Event::SpellInterrupted{a.u32(0), a.u32(4)});
            return true;
        case 0x0da9:
            if (n == 12 || n == 16) push(Event::MerchantStockRemoved{a.u32(0), a.u32(8)});
            return true;
        case 0x0e13:
        case 0x221e: {
            const bool sale = op_ == 0x0e13;
            if (auto t = net::parse_shop_transaction(p_, sale)) push(Event::ShopTransaction{sale, *t});
            return true;
        }
        case 0x0f47:
            if (auto o = net::parse_ground_spawn(p_)) push(Event::GroundSpawn{std::move(*o)});
            return true;
        case 0x0f4d:
            if (auto g = guild::parse_presence(p_)) push(Event::GuildPresence{std::move(*g)});
            return true;
        case 0x1004:
            if (auto m = net::parse_channel_message(p_)) push(Event::ChannelMessage{std::move(*m)});
            return true;
        case 0x1035:
            if (auto r = net::parse_rezz_offer(p_)) push(Event::RezzOffer{std::move(*r), Bytes(p_.begin(), p_.end())});
            return true;
        case 0x12e5:
            if (auto ch = pet::parse_charm(p_)) push(Event::PetCharm{*ch});
            return true;
        case op::kTargetConfirm:
            target_echo();
            return true;
        case 0x147d:
            if (auto list = guild::parse_list(p_)) push(Event::GuildRoster{std::move(*list)});
            return true;
        case 0x1496:
            if (auto b = net::parse_book_text(p_); b && !blank(b->text)) push(Event::BookText{std::move(*b)});
            return true;
        case 0x14cb:
            mark_linkdead();
            push(Event::SpawnPosition{std::move(bytes_)});
            return true;
        case 0x1580:
            if (n == 8 && p_[0] >= 1 && p_[0] <= 24 && p_[1] <= 59)
                push(Event::TimeOfDay{static_cast<std::uint8_t>(p_[0] - 1), p_[1], a.u16(2), a.u32(4)});
            return true;
        case 0x1860:
            mark_linkdead();
            push(Event::NewSpawn{std::move(bytes_)});
            return true;
        case 0x1b48:
            if (n >= 128) push(Event::GroupInvite{net::read_cstr(p_, 64, 64)});
            return true;
        case 0x1c4a:
        case 0x420f:
        case 0x4d81:
            if (n == 12 && (a.u32(4) == 0xffffu || a.u32(4) == 0xffffffffu))
                push(Event::ItemRemoved{a.u32(0), op_ == 0x420f, op_ == 0x1c4a});
            return true;
        case 0x1e51:
            if (n >= 4) push(Event::MovementHold{a.u32(0)});
            return true;
        case 0x1f21:
            if (auto r = raid::parse(p_)) push(Event::Raid{std::move(*r)});
            return true;
        case 0x20b2:
            push(Event::MerchantEnd{});
            return true;
        case 0x2126:
            if (n == 8 && a.u32(0) != a.u32(4) && a.u32(0) <= kMaxBookSlot && a.u32(4) <= kMaxBookSlot)
                push(Event::SpellbookSwapped{a.u32(0), a.u32(4)});
            return true;
        case 0x2372:
            if (auto t = net::parse_special_mesg(p_)) push(Event::ChatLine{std::move(*t)});
            return true;
        case 0x2403:
            if (auto ans = net::parse_inspect_answer(p_)) push(Event::InspectAnswer{std::move(*ans)});
            return true;
        case 0x254d:
            if (auto w = net::parse_weather(p_)) push(Event::Weather{*w});
            return true;
        case 0x267c:
            if (n >= 16) push(Event::MoneyUpdate{{a.u32(0), a.u32(4), a.u32(8), a.u32(12)}});
            return true;
        case 0x2acf:
            if (n >= 4) push(Event::Animation{a.u16(0), a.u8(2), a.u8(3)});
            return true;
        case 0x2dc1:
            if (n == 8) push(Event::TradeFinished{false});
            return true;
        case 0x2dd6:
            if (auto g = net::parse_group_update(p_)) push(Event::GroupUpdate{std::move(*g)});
            return true;
        case 0x2e78:
            mark_linkdead();
            push(Event::SpawnList{std::move(bytes_)});
            return true;
        case 0x308e:
            if (n >= 16) push(Event::SpellGemAck{a.u32(0), a.u32(4), a.u32(8)});
            return true;
        case 0x3397:
            if (auto h = net::parse_item_packet(p_); h && n >= 4)
                push(Event::ItemPacket{*h, net::parse_char_inventory(p_.subspan(4))});
            return true;
        case 0x34c1:
            if (n == 12 && p_[4] <= 3 && a.i32(8) > 0) push(Event::TradeCoins{a.u32(0), a.i32(8), p_[4]});
            return true;
        case 0x372f:
            if (n >= 8) push(Event::TradeRequest{a.u32(4)});
            return true;
        case 0x381d:
        case 0x63da:
            if (n >= 8) push(Event::SpawnStateFlags{op_ == 0x63da, a.u16(0), a.u32(4)});
            return true;
        case 0x385e:
            return_to_bind();
            return true;
        case 0x3990:
            if (n >= 8) push(Event::BeginCast{a.u16(0), a.u16(2), a.u32(4)});
            return true;
        case 0x3bc2:
            if (n >= 8) push(Event::GroundSpawnRemoved{a.u32(0)});
            return true;
        case 0x3bcf:
            if (n >= 10) push(Event::HpExact{a.u16(8), a.u32(0), a.u32(4)});
            return true;
        case 0x3eba:
            if (auto pts = net::parse_zone_points(p_); !pts.empty()) push(Event::ZonePoints{std::move(pts)});
            return true;
        case 0x4048:
            if (n >= 8) push(Event::TradeStarted{a.u32(4)});
            return true;
        case 0x448d:
            if (n >= 88) push(Event::Illusion{a.u32(0), a.u32(68), {p_[72], p_[73]}, a.f32(84)});
            return true;
        case 0x45f9:
            if (n >= 16) push(Event::MerchantOpen{a.u32(0), a.u32(8), a.f32(12)});
            return true;
        case 0x4668:
            if (auto s = net::parse_surname(p_)) push(Event::Surname{std::move(*s)});
            return true;
        case 0x475a:
            guild_motd();
            return true;
        case 0x4839:
            if (n == 16) push(Event::PlayerResources{a.u32(0), a.u32(4), a.u32(8), p_[12] != 0});
            return true;
        case 0x497c:
            if (n >= 29) push(Event::ActionAnimationHold{a.u16(0), a.u16(2), p_[22], a.u16(27)});
            return true;
        case 0x4b05:
            push(Event::ChatLine{"You regain conciousness."});
            return true;
        case 0x4c24:
            if (auto doors = net::parse_doors(p_); !doors.empty()) push(Event::Doors{std::move(doors)});
            return true;
        case 0x4dbc:
            if (auto b = net::parse_become_corpse(p_)) push(Event::BecomeCorpse{*b});
            return true;
        case 0x4e31:
            if (auto b = pet::parse_buffs(p_)) push(Event::PetBuffs{std::move(*b)});
            return true;
        case 0x4f37:
            if (n == 8 && p_[4] <= 1 && a.u16(0) <= kMaxBookSlot) push(Event::SpellDeleted{p_[4] == 1, a.u16(0)});
            return true;
        case 0x52a4:
            c_.send(0x5e99, {});
            return true;
        case 0x5394: {
            auto items = net::parse_char_inventory(p_);
            c_.status(fmt::format("inventory: {} items", items.size()));
            push(Event::CharInventory{std::move(items)});
            return true;
        }
        case 0x53df:
            if (n == 12 && a.u32(0) <= 19) push(Event::DisciplineReuse{a.u32(0), a.u32(4)});
            return true;
        case 0x547a:
            if (auto t = net::parse_emote(p_); t && !blank(*t)) push(Event::ChatLine{std::move(*t)});
            return true;
        case 0x55bc:
            push(Event::DeleteSpawn{std::move(bytes_)});
            return true;
        case 0x5a48:
            if (auto m = net::parse_formatted_message(p_))
                push(Event::FormattedMessage{m->string_id, std::move(m->args)});
            return true;
        case 0x5c78:
            if (n >= 11) push(Event::Damage{a.u16(0), a.u16(2), a.u16(5), a.u32(7)});
            return true;
        case op::kZoneChange:
            zone_change_result();
            return true;
        case 0x5ecd:
            if (n >= 8) push(Event::CappedPair{a.u32(0), a.u32(4)});
            return true;
        case 0x6014:
            if (n == 0) push(Event::TradeFinished{true});
            return true;
        case 0x6160:
            if (n >= 28) push(Event::Death{a.u16(0), a.u16(4)});
            return true;
        case 0x65ca:
            if (n >= 24) {
                std::uint32_t standing = a.u32(8);
                if (standing >= 6 && standing <= 9) standing = 15 - standing;
                push(Event::ConsiderResult{a.u16(4), standing, a.u32(12), a.u32(16), a.i32(20)});
            }
            return true;
        case 0x673c:
            if (n >= 12) push(Event::FormattedMessage{a.u32(0), {}});
            return true;
        case 0x6839:
            if (n == 12) push(Event::TradeBusy{a.u32(0), a.u32(4)});
            return true;
        case 0x6a00:
            if (n == 12) push(Event::LinkedSpellReuse{a.u32(0), a.u32(8), a.u32(4)});
            return true;
        case 0x6a53:
            if (n >= 32) push(Event::Buff{a.u32(0), p_[4], a.u16(5), a.u32(8), a.u32(24), a.u32(12), a.u32(28)});
            return true;
        case 0x6a93:
            if (n >= 8) push(Event::SkillUpdate{a.u32(0), a.u32(4)});
            return true;
        case 0x6cd5:
            if (auto r = net::parse_random_reply(p_)) push(Event::RandomResult{std::move(*r)});
            return true;
        case 0x6d44:
            if (n >= 12) push(Event::LevelUp{{a.u32(0), a.u32(4), a.u32(8)}});
            return true;
        case 0x700d:
            if (n >= 2) push(Event::DoorMotion{p_[0], p_[1]});
            return true;
        case 0x7081:
            if (n == 16) push(Event::LootItemEcho{a.u32(0), a.u32(4), a.u16(8), a.u32(12)});
            return true;
        case 0x7180:
            if (n == 400) {
                Event::DisciplineList list;
                list.ids.resize(Event::DisciplineList::kCount);
                for (std::size_t i = 0; i < list.ids.size(); ++i) {
                    const std::uint32_t id = a.u32(4 * i);
                    list.ids[i] = (id == 0xffffu || id == 0xffffffffu) ? 0 : id;
                }
                push(list);
            }
            return true;
        case 0x7213:
            if (n < 385) return false;  // only the player's own spawn is understood under this opcode
            push(Event::NewSpawn{std::move(bytes_)});
            return true;
        case 0x7441:
            if (n >= 10) push(Event::WearChange{a.u16(0), a.u16(2), a.u32(4), p_[9]});
            return true;
        case 0x775d:
            if (n == 8) push(Event::InspectionRequest{a.u32(0), a.u32(4)});
            return true;
        case 0x7834:
            forced_zone();
            return true;
        case 0x7a83:
            if (n >= 8) push(Event::FoodAndWater{a.u32(0), a.u32(4)});
            return true;
        case 0x7c32:
            if (n >= 8) push(Event::SpawnAppearance{a.u16(0), a.u16(2), a.u32(4)});
            return true;
        case 0x7fe4:
            if (n >= 20) push(Event::LootResponse{p_[0], {a.u32(4), a.u32(8), a.u32(12), a.u32(16)}});
            return true;
        default:
            return false;
    }
}

/// Messages the client knows and deliberately ignores.
bool ignored(std::uint16_t opcode, const Phase& phase) {
    static constexpr std::array<std::uint16_t, 12> kIgnored{0x00d7, 0x0fa6, 0x28aa, 0x3c25, 0x4665, 0x5639,
                                                            0x5996, 0x6536, 0x6957, 0x711e, 0x76a2, 0x7c12};
    if (std::find(kIgnored.begin(), kIgnored.end(), opcode) != kIgnored.end()) return true;
    if (opcode == op::kEnterWorld && phase != Phase::WorldWaitResume) return true;
    // A late camp confirmation is harmless.
    return opcode == op::kLogoutConfirmed && phase != Phase::ZoneLogoutPending;
}

}  // namespace

ZoneServerInfo parse_zone_server_info(std::span<const std::uint8_t> payload) {
    ZoneServerInfo info;
    info.host = text_to_nul(payload.first(std::min(payload.size(), kZoneHostField)));
    if (payload.size() >= kZoneHostField + 2) info.port = At{payload}.u16(kZoneHostField);
    return info;
}

namespace {
std::string zone_name_field(std::span<const std::uint8_t> p, std::size_t offset, std::size_t max) {
    if (offset >= p.size()) return {};
    auto field = p.subspan(offset, std::min(max, p.size() - offset));
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    field = field.first(static_cast<std::size_t>(end - field.begin()));
    if (field.empty()) return {};
    for (std::uint8_t b : field)
        if (b < 0x20 || b > 0x7e) return {};
    return std::string(trim(std::string_view(reinterpret_cast<const char*>(field.data()), field.size())));
}
}  // namespace

ZoneNames parse_zone_names(std::span<const std::uint8_t> payload) {
    ZoneNames names{zone_name_field(payload, kShortNameOffset, kShortNameMax),
                    zone_name_field(payload, kLongNameOffset, kLongNameMax)};
    if (!names.short_name.empty() && !is_safe_zone_short_name(names.short_name)) {
        logger().warn("new zone: ignoring unusable zone short name ({} bytes)", names.short_name.size());
        names.short_name.clear();
    }
    return names;
}

bool is_safe_zone_short_name(std::string_view name) {
    if (name.empty() || name.size() > kShortNameMax) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        const char c = lower(ch);
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

void on_packet(Connection& c, net::AppPacket packet) {
    if (c.phase == Phase::ZoneLoggedOut) return;  // after a confirmed camp nothing more is read
    auto& log = logger();
    const std::string phase = c.phase.debug_name();
    const std::size_t size = packet.payload.size();
    log.debug("  rx op {:#06x} ({} B) in {}", packet.opcode, size, phase);
    Dispatch d(c, packet);
    if (d.handshake() || d.common()) return;
    if (ignored(packet.opcode, c.phase)) return;
    if (c.unhandled_opcodes.insert(packet.opcode).second)
        log.warn("unhandled Vantrel application opcode {:#06x} ({} B) in {}", packet.opcode, size, phase);
}

}  // namespace ov::connect
