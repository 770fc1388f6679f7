/*
 * Keeps the WGSL of the world's lit shader, the sun shadow map's filter function and the
 * depth-only shadow caster as compile-time strings, and hands them out. The lit shader calls
 * shadow_filter without defining it, so world_shader_wgsl joins the two texts into one module. The
 * shadow caster needs no filter and is returned unchanged. shadow_filter_wgsl gives out the filter
 * alone, for other shaders to append.
 */
#include "render/world_shader.hpp"

namespace ov::render {

namespace {

// Vertex stage: the draw's instance index picks its SelectedLights entry, and a slot with radius
// zero or less adds nothing. Attenuation is 0.05 r² / d², capped at 2, so radius 10 gives 0.2 at
// distance 5 and reaches the cap within about 1.58. Fragment stage: water uv scrolls with the
// fog's time, by (0.3, 0.18) after 10 seconds. Fog rises linearly over a span of at least 1, so
// start 100, end 300 and distance 200 give half fog colour. Decoding comes last and turns 0.5 into
// about 0.214.
constexpr std::string_view kWorldShader = R"(
struct Camera {
    view_proj: mat4x4<f32>,
    cam_pos: vec4<f32>,    // w: 1 for the mirrored world camera
    fog_color: vec4<f32>,
    fog: vec4<f32>,        // start, end, enabled, time in seconds
};

struct Material {
    base_color: vec4<f32>,
    params: vec4<f32>,     // water scroll, blended, alpha cutoff, flags (1 unlit, 2 drop back faces)
};

struct Light {
    light_vp: mat4x4<f32>,
    sun_dir: vec4<f32>,
    params: vec4<f32>,     // strength, bias, texel, enabled
    ambient: vec4<f32>,
    directional: vec4<f32>,
    special: vec4<f32>,
};

struct PointLight {
    position_radius: vec4<f32>,
    color: vec4<f32>,
};

struct SelectedLights {
    lights: array<PointLight, 3>,
};

@group(0) @binding(0) var<uniform> camera: Camera;
@group(1) @binding(0) var material_tex: texture_2d<f32>;
@group(1) @binding(1) var material_sampler: sampler;
@group(1) @binding(2) var<uniform> material: Material;
@group(2) @binding(0) var<uniform> light: Light;
@group(2) @binding(1) var shadow_map: texture_depth_2d;
@group(2) @binding(2) var shadow_sampler: sampler_comparison;
@group(3) @binding(0) var<storage, read> selected: array<SelectedLights>;

struct VsIn {
    @location(0) position: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) uv: vec2<f32>,
    @location(3) baked: vec4<f32>,   // baked colour; a: weight of outdoor (ambient and sun) light
};

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) normal: vec3<f32>,
    @location(1) uv: vec2<f32>,
    @location(2) world_pos: vec3<f32>,
    @location(3) indirect: vec3<f32>,  // everything but the sun's direct term
    @location(4) lit: vec3<f32>,       // with the sun's direct term
};

@vertex
fn vs_main(in: VsIn, @builtin(instance_index) draw: u32) -> VsOut {
    var out: VsOut;
    out.clip = camera.view_proj * vec4<f32>(in.position, 1.0);
    out.normal = in.normal;
    out.uv = in.uv;
    out.world_pos = in.position;

    let n = normalize(in.normal);
    var point_light = vec3<f32>(0.0);
    for (var i = 0u; i < 3u; i++) {
        let l = selected[draw].lights[i];
        let radius = l.position_radius.w;
        if (radius <= 0.0) {
            continue;
        }
        let delta = l.position_radius.xyz - in.position;
        let d2 = max(dot(delta, delta), 0.0001);
        let attenuation = min(0.05 * radius * radius / d2, 2.0);
        point_light += l.color.rgb * attenuation * max(dot(n, delta / sqrt(d2)), 0.0);
    }
    let indirect = in.baked.rgb + light.ambient.rgb * in.baked.a + light.special.rgb + point_light;
    let direct = light.directional.rgb * max(dot(n, normalize(light.sun_dir.xyz)), 0.0) * in.baked.a;
    // Clamped per vertex before interpolation, as the original client's colour register was.
    out.indirect = clamp(indirect, vec3<f32>(0.0), vec3<f32>(1.0));
    out.lit = clamp(indirect + direct, vec3<f32>(0.0), vec3<f32>(1.0));
    return out;
}

// 1 fully lit; 1 - strength in full shadow. Points outside the fitted volume are never darkened.
fn sun_shadow(world_pos: vec3<f32>) -> f32 {
    if (light.params.w < 0.5) {
        return 1.0;
    }
    let p = light.light_vp * vec4<f32>(world_pos, 1.0);
    let ndc = p.xyz / p.w;
    if (ndc.z <= 0.0 || ndc.z >= 1.0) {
        return 1.0;
    }
    let uv = vec2<f32>(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) {
        return 1.0;
    }
    return mix(1.0, shadow_filter(shadow_map, shadow_sampler, uv, ndc.z - light.params.y), light.params.x);
}

fn decode_srgb(c: vec3<f32>) -> vec3<f32> {
    let low = c / 12.92;
    let high = pow(max(c + 0.055, vec3<f32>(0.0)) / 1.055, vec3<f32>(2.4));
    return select(high, low, c <= vec3<f32>(0.04045));
}

@fragment
fn fs_main(in: VsOut, @builtin(front_facing) front: bool) -> @location(0) vec4<f32> {
    var uv = in.uv;
    if (material.params.x > 0.5) {
        let t = camera.fog.w;
        uv += vec2<f32>(t * 0.030, t * 0.018);
    }
    let albedo = textureSample(material_tex, material_sampler, uv) * material.base_color;
    let flags = u32(material.params.w);

    // The mirrored world camera reverses the winding of the source geometry. Water is authored
    // as separate top and underside faces: drawing back faces too would double its
    // transparency and make coplanar lighting fight.
    let source_front = front != (camera.cam_pos.w > 0.5);
    if ((flags & 2u) != 0u && !source_front) {
        discard;
    }
    // Masked foliage and fences.
    if (material.params.y < 0.5 && albedo.a < material.params.z) {
        discard;
    }

    // A shadow removes only the sun's direct term, never ambient, baked or point light.
    let world_light = mix(in.indirect, in.lit, sun_shadow(in.world_pos));
    var col = albedo.rgb * select(world_light, vec3<f32>(1.0), (flags & 1u) != 0u);
    // Baked alpha only weights outdoor light: opaque surfaces always write alpha one.
    let alpha = select(1.0, albedo.a, material.params.y > 0.5);

    let dist = length(in.world_pos - camera.cam_pos.xyz);
    let f = clamp((dist - camera.fog.x) / max(camera.fog.y - camera.fog.x, 1.0), 0.0, 1.0) * camera.fog.z;
    col = mix(col, camera.fog_color.rgb, f);
    return vec4<f32>(decode_srgb(col), alpha);
}
)";

// The half-texel offset puts texel centres on whole numbers: with a 1024-texel map, u = 0.5 gives
// st 511.5, base 511 and f 0.5. Each axis's weights sum to 3 (1 - f + 1 + 1 + f), so the weights
// of all taps sum to 9. A point that passes the comparison at every texel therefore returns
// exactly 1.
constexpr std::string_view kShadowFilter = R"(
// The sun shadow map's 3x3 percentage-closer filter: the mean of nine bilinear comparison taps
// one texel apart, (i, j) in -1..1 around uv. Those taps cover the 4 x 4 texels around the centre
// tap and, along each axis, weigh them 1 - f, 1, 1 and f (f the centre tap's fraction between
// texel centres): the sum is the 4 x 4 comparisons under separable weights, taken from four
// gathers (16 fetches) instead of nine filtered taps (36).
fn shadow_filter(map: texture_depth_2d, cmp: sampler_comparison, uv: vec2<f32>, reference: f32) -> f32 {
    let size = vec2<f32>(textureDimensions(map));
    let st = uv * size - 0.5;
    let base = floor(st);
    let f = st - base;
    let g = vec2<f32>(1.0) - f;
    let lo = base / size;          // between texels base - 1 and base
    let hi = (base + 2.0) / size;  // between texels base + 1 and base + 2
    // A gather returns (left bottom, right bottom, right top, left top).
    let left = vec4<f32>(g.x, 1.0, 1.0, g.x);
    let right = vec4<f32>(1.0, f.x, f.x, 1.0);
    let upper = vec4<f32>(1.0, 1.0, g.y, g.y);
    let lower = vec4<f32>(f.y, f.y, 1.0, 1.0);
    let sum = dot(textureGatherCompare(map, cmp, lo, reference), left * upper) +
              dot(textureGatherCompare(map, cmp, vec2<f32>(hi.x, lo.y), reference), right * upper) +
              dot(textureGatherCompare(map, cmp, vec2<f32>(lo.x, hi.y), reference), left * lower) +
              dot(textureGatherCompare(map, cmp, hi, reference), right * lower);
    return sum / 9.0;
}
)";

// Transforms by the sun's light_vp and reads only vertex locations 0 and 2. Its Light and Material
// declare just the leading fields of the lit shader's layouts, in the same order. The fragment
// stage writes no colour, so only depth remains. A fragment survives only when sampled alpha times
// base alpha reaches the cutoff in params.z.
constexpr std::string_view kWorldShadowShader = R"(
struct Light {
    light_vp: mat4x4<f32>,
    sun_dir: vec4<f32>,
    params: vec4<f32>,
};

struct Material {
    base_color: vec4<f32>,
    params: vec4<f32>,
};

@group(0) @binding(0) var<uniform> light: Light;
@group(1) @binding(0) var material_tex: texture_2d<f32>;
@group(1) @binding(1) var material_sampler: sampler;
@group(1) @binding(2) var<uniform> material: Material;

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) uv: vec2<f32>,
};

@vertex
fn vs(@location(0) position: vec3<f32>, @location(2) uv: vec2<f32>) -> VsOut {
    var out: VsOut;
    out.clip = light.light_vp * vec4<f32>(position, 1.0);
    out.uv = uv;
    return out;
}

// Masked foliage casts a masked shadow.
@fragment
fn fs(in: VsOut) {
    let alpha = textureSample(material_tex, material_sampler, in.uv).a * material.base_color.a;
    if (alpha < material.params.z) {
        discard;
    }
}
)";

}  // namespace

// Copies the lit shader into an owned string and appends the filter after it. WGSL module-scope
// declarations need not precede their use, so the call inside sun_shadow still resolves.
std::string world_shader_wgsl() {
    std::string text(kWorldShader);
    text += kShadowFilter;
    return text;
}
// Both views refer to string literals with static storage, so they stay valid for the whole
// program.
std::string_view shadow_filter_wgsl() { return kShadowFilter; }
std::string_view world_shadow_shader_wgsl() { return kWorldShadowShader; }

}  // namespace ov::render
