#include "support/panel_model.hpp"

#include "support/gltf_builder.hpp"

namespace ov::test {

std::filesystem::path write_panel_model(const std::filesystem::path& dir, const std::string& name, float width,
                                        float height) {
    GltfBuilder b;
    const int pos = b.vec3({{0, 0, 0}, {width, 0, 0}, {width, height, 0}, {0, height, 0}});
    const int nrm = b.vec3({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    const int idx = b.indices({0, 1, 2, 0, 2, 3});
    const int mesh = b.mesh("panel", {{"POSITION", pos}, {"NORMAL", nrm}}, idx);
    b.scene({b.node({{"name", "panel"}, {"mesh", mesh}})});
    return b.write_gltf(dir, name);
}

}  // namespace ov::test
