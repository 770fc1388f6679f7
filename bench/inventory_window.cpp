// CPU time to draw the inventory window with every slot filled (seventeen worn items, four
// weapons, eight general slots holding stacks and bags with their Info buttons, the profile and
// the preview image), beside the HUD of the same frame without it and with it; the batches and
// the draw list, no GPU.
#include <benchmark/benchmark.h>

#include "frame/hud_stage.hpp"
#include "game/db.hpp"
#include "game/profile.hpp"
#include "net/inventory_item.hpp"
#include "support/hud_fixture.hpp"
#include "ui/ui.hpp"
#include "windows/inventory.hpp"

namespace {

using namespace ov;

void register_sheets(ui::UiRenderer& r) {
    // Drawing-only keys: the icon and image quads are built as with loaded textures.
    for (int n = 1; n <= 7; ++n) r.textures["spell:" + std::to_string(n)] = nullptr;
    for (int n = 1; n <= 4; ++n) r.textures["item:" + std::to_string(n)] = nullptr;
    r.textures["char:preview"] = nullptr;
}

/// Every slot of the window holds an item: stacks in half the weapon and general slots, bags in
/// the rest of the general row.
net::ItemMap every_slot_filled() {
    net::ItemMap items;
    for (std::uint32_t slot = 0; slot <= 29; ++slot) {
        net::InvItem i;
        i.slot = slot;
        i.item_id = 1000 + slot;
        i.name = "Item " + std::to_string(slot);
        i.icon = 500 + slot * 4;
        if (slot % 2 == 0) {
            i.stackable = true;
            i.count = 17;
            i.stack_size = 20;
        } else if (slot >= 22) {
            i.item_class = 1;
            i.bag_slots = 10;
        }
        items.emplace(slot, std::move(i));
    }
    return items;
}

profile::Profile character() {
    profile::Profile p;
    p.name = "Bob";
    p.level = 30;
    p.race = 1;
    p.class_ = 1;
    p.coins = {1234, 56, 78, 90};
    return p;
}

std::size_t quads_of(const ui::UiRenderer& r) {
    std::size_t quads = 0;
    for (const auto& d : r.collect_draws()) quads += d.verts->size() / 6;
    return quads;
}

void BM_InventoryWindow(benchmark::State& state) {
    auto ui = ui::UiRenderer::create_cpu_only();
    if (!ui) return state.SkipWithError("font");
    ui::UiRenderer& r = **ui;
    register_sheets(r);
    const net::ItemMap items = every_slot_filled();
    const db::Db data;
    const profile::Profile p = character();
    std::size_t quads = 0;
    for (auto _ : state) {
        r.begin(1280, 720);
        auto action = screens::inventory(r, {items, &data, &p, 1280, 720});
        benchmark::DoNotOptimize(action);
        const auto draws = r.collect_draws();
        benchmark::DoNotOptimize(draws.data());
    }
    quads = quads_of(r);
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_InventoryWindow)->Unit(benchmark::kMicrosecond);

/// The in-world HUD alone (0), and with the inventory window over it (1).
void BM_HudFrame(benchmark::State& state) {
    auto ui = ui::UiRenderer::create_cpu_only();
    if (!ui) return state.SkipWithError("font");
    ui::UiRenderer& r = **ui;
    register_sheets(r);
    const test::HudFixture fixture;
    frame::HudInputs in = fixture.inputs(1280, 720);
    const bool with_window = state.range(0) != 0;
    in.open_window = with_window ? 1 : 0;
    const net::ItemMap items = every_slot_filled();
    const db::Db data;
    const profile::Profile p = character();
    for (auto _ : state) {
        r.begin(1280, 720);
        const frame::HudResults results = frame::draw_hud(r, in);
        benchmark::DoNotOptimize(results);
        if (with_window) {
            auto action = screens::inventory(r, {items, &data, &p, 1280, 720});
            benchmark::DoNotOptimize(action);
        }
        const auto draws = r.collect_draws();
        benchmark::DoNotOptimize(draws.data());
    }
    state.counters["quads"] = static_cast<double>(quads_of(r));
}
BENCHMARK(BM_HudFrame)->Arg(0)->Arg(1)->ArgNames({"inventory"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
