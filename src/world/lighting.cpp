#include "world/lighting.hpp"

#include <algorithm>
#include <cmath>

namespace ov::lighting {

float light_score(const PointLight& light, const std::array<float, 3>& point) {
    const float dx = light.position[0] - point[0];
    const float dy = light.position[1] - point[1];
    const float dz = light.position[2] - point[2];
    const float d2 = std::max(dx * dx + dy * dy + dz * dz, 0.0001f);
    const float brightest = std::max({std::max(light.color[0], 0.0f), light.color[1], light.color[2]});
    return brightest * light.radius * light.radius / d2;
}

SelectedLights select_three(std::span<const PointLight> lights, const std::array<float, 3>& point) {
    struct Scored {
        float score;
        const PointLight* light;
    };
    std::array<Scored, 3> best{};
    std::size_t count = 0;
    for (const auto& light : lights) {
        const float score = light_score(light, point);
        // NaN fails the first test as well as the last.
        if (!(score != 0.0f) || !std::isfinite(score)) continue;
        // Insert after every kept entry of equal or higher score, so earlier lights win ties.
        std::size_t at = count;
        while (at > 0 && best[at - 1].score < score) --at;
        if (at >= best.size()) continue;
        for (std::size_t i = std::min(count, best.size() - 1); i > at; --i) best[i] = best[i - 1];
        best[at] = {score, &light};
        count = std::min(count + 1, best.size());
    }
    SelectedLights out;
    for (std::size_t i = 0; i < count; ++i) out.lights[i] = *best[i].light;
    return out;
}

}  // namespace ov::lighting
