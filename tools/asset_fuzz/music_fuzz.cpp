// libFuzzer entry: one input is one music file; see asset_checks.hpp for what must hold.
#include "asset_checks.hpp"
#include "common/log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        ov::log::set_filter(ov::log::Filter::parse("off"));
        return true;
    }();
    (void)quiet;
    ov::asset_fuzz::check_music(std::span<const std::uint8_t>(data, size));
    return 0;
}
