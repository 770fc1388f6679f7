/*
 * Assembles the WGSL source for the skinned-mesh lit pass and its sun shadow pass out of fixed
 * text pieces. `skin_shader_wgsl` puts the ZVF equations first when asked for them. It then fills
 * each marker in the lit module with either the shared skin-matrix function or a ZVF fragment,
 * using an empty string for every ZVF marker when ZVF is off, and appends the shadow filter, which
 * `sun_shadow` calls. `skin_shadow_shader_wgsl` fills only the skin-matrix marker. `filled`
 * replaces each marker once, so every piece lands at exactly one place.
 */
#include "render/skin_shader.hpp"

#include <initializer_list>
#include <utility>

#include "render/world_shader.hpp"

namespace ov::render {

namespace {

// `zvf_vertex` works out the per-vertex lighting in the bind-space tangent frame, and `zvf_shade`
// combines it per pixel with the normal map. Kind 1 uses the whole rgb of the normal sample as the
// normal; any other kind rebuilds the normal from xy and reads glow from z. Kind 3 also adds the
// environment term. Light attenuation is `color.w / d²`, capped at 1. With `color.w` = 0.05 r² and
// radius 10, the light gives 1 at distance 2 (5/4 is capped) and 0.2 at distance 5.
constexpr std::string_view kZvfEquations = R"(
// Pixel records of the ZVF shading kinds: 1 CBS (colour, bump, specular), 2 CBSG (with glow in
// the normal map's blue channel), 3 CBSGE (with an environment map).
struct ZvfPixel {
    diffuse: vec4<f32>,
    normal_sample: vec4<f32>,
    tint: vec4<f32>,
    secondary: vec4<f32>,
    primary: vec4<f32>,
    half_dir: vec3<f32>,
    primary_dir: vec3<f32>,
    directional: vec4<f32>,
    biased_dir: vec3<f32>,
    environment: vec4<f32>,
    params: vec4<f32>,      // shader kind, shininess, environment strength
};

struct ZvfVertex {
    world_to_bind: mat4x4<f32>,
    position: vec4<f32>,
    normal: vec4<f32>,        // bind space
    world_normal: vec4<f32>,
    tangent: vec4<f32>,
    binormal: vec4<f32>,
    camera: vec4<f32>,
    sun: vec4<f32>,
    ambient: vec4<f32>,
    directional: vec4<f32>,
    light_pos0: vec4<f32>,    // position and radius
    light_pos1: vec4<f32>,
    light_pos2: vec4<f32>,
    light_color0: vec4<f32>,  // colour and 0.05 x radius x radius
    light_color1: vec4<f32>,
    light_color2: vec4<f32>,
};

struct ZvfInterpolants {
    secondary: vec4<f32>,
    primary: vec4<f32>,
    half_dir: vec4<f32>,
    primary_dir: vec4<f32>,
    directional: vec4<f32>,
    biased_dir: vec4<f32>,
    environment_uv: vec2<f32>,
};

fn zvf_unit(v: vec3<f32>) -> vec3<f32> {
    return v * inverseSqrt(max(dot(v, v), 1e-12));
}

// World direction into the bind-space tangent frame, x and y negated as the original shaders'
// texture space has them.
fn zvf_tangent(p: ZvfVertex, v: vec3<f32>) -> vec3<f32> {
    let local = (p.world_to_bind * vec4<f32>(v, 0.0)).xyz;
    return vec3<f32>(-dot(p.tangent.xyz, local), -dot(p.binormal.xyz, local), dot(p.normal.xyz, local));
}

struct ZvfLight {
    color: vec3<f32>,
    direction: vec3<f32>,
};

fn zvf_light(p: ZvfVertex, position_radius: vec4<f32>, color: vec4<f32>) -> ZvfLight {
    let delta = position_radius.xyz - p.position.xyz;
    let attenuation = min(color.w / max(dot(delta, delta), 1e-12), 1.0);
    var out: ZvfLight;
    out.direction = zvf_unit(zvf_tangent(p, delta));
    out.color = color.xyz * attenuation;
    return out;
}

fn zvf_vertex(p: ZvfVertex) -> ZvfInterpolants {
    var out: ZvfInterpolants;
    // Slot 0 is the primary light, lit per pixel; the other two are summed per vertex.
    let l0 = zvf_light(p, p.light_pos0, p.light_color0);
    out.primary = vec4<f32>(clamp(l0.color, vec3<f32>(0.0), vec3<f32>(1.0)), 1.0);
    out.primary_dir = vec4<f32>(l0.direction, 0.0);
    let l1 = zvf_light(p, p.light_pos1, p.light_color1);
    let l2 = zvf_light(p, p.light_pos2, p.light_color2);
    let secondary = l1.color * max(l1.direction.z, 0.0) + l2.color * max(l2.direction.z, 0.0);
    out.secondary = vec4<f32>(clamp(secondary, vec3<f32>(0.0), vec3<f32>(1.0)), 1.0);

    let view = p.camera.xyz - p.position.xyz;
    out.half_dir = vec4<f32>(zvf_unit(zvf_tangent(p, view)) + out.primary_dir.xyz, 0.0);
    out.directional = vec4<f32>(clamp(p.ambient.xyz + p.directional.xyz, vec3<f32>(0.0), vec3<f32>(1.0)), 1.0);
    let s = zvf_unit(zvf_tangent(p, p.sun.xyz));
    out.biased_dir = vec4<f32>(zvf_unit(vec3<f32>(s.x, s.y + 0.3, abs(s.z) + 0.4)), 0.0);

    let reflected = reflect(zvf_unit(view), zvf_unit(p.world_normal.xyz));
    out.environment_uv = reflected.xz / (2.828 * sqrt(max(reflected.y + 1.0, 1e-12))) + vec2<f32>(0.5, 0.5);
    return out;
}

fn zvf_shade(p: ZvfPixel) -> vec4<f32> {
    let kind = p.params.x;
    var normal = p.normal_sample.xyz * 2.0 - vec3<f32>(1.0);
    var glow = 0.0;
    if (abs(kind - 1.0) > 0.5) {
        normal = normalize(vec3<f32>(p.normal_sample.xy * 2.0 - vec2<f32>(1.0), 1.0));
        glow = p.normal_sample.z;
    }
    let h = dot(normal, normalize(p.half_dir));
    let l = dot(normal, p.primary_dir);
    let positive_l = max(l, 0.0);
    let sun = dot(normal, p.biased_dir);
    let gate = clamp(sun * 16.0, 0.0, 1.0);
    // The sun term is not clamped at zero: surfaces facing away darken, as in the original.
    var illumination = sun * p.directional.rgb + gate * (p.secondary.rgb + vec3<f32>(glow)) +
                       positive_l * p.primary.rgb;
    if (abs(kind - 3.0) < 0.5) {
        illumination += positive_l * p.params.z * p.environment.rgb;
    }
    var specular = vec3<f32>(0.0);
    if (h > 0.0 && l > 0.0) {
        specular = clamp(p.primary.rgb * (p.normal_sample.w * pow(h, p.params.y) * l), vec3<f32>(0.0),
                         vec3<f32>(1.0));
    }
    return vec4<f32>(illumination * p.tint.rgb * p.diffuse.rgb + specular,
                     p.secondary.w * p.tint.w * p.diffuse.w);
}
)";

// The vertex stage skins the vertex, then lights it from this instance's `ActorLights` entry,
// which is indexed by `instance_index`. Point lights with a radius of 0 or less are skipped. The
// rest attenuate as 0.05 r²/d², capped at 2, so radius 10 gives 0.2 at distance 5. `indirect`
// leaves out the sun and `point_color` includes it. The fragment stage blends from `indirect` to
// `point_color` by the shadow factor, so with strength 0.55 full shadow keeps 45 % of the sun
// term. A negative determinant of the instance's linear part marks it as mirrored.
constexpr std::string_view kSkinModule = R"(
struct Camera {
    view_proj: mat4x4<f32>,
    cam_pos: vec4<f32>,    // w: 1 for the mirrored world camera
    fog_color: vec4<f32>,
    fog: vec4<f32>,        // start, end, enabled, time in seconds
};

struct Material {
    base_color: vec4<f32>,
    params: vec4<f32>,     // 0, blended, alpha cutoff, flags (1 unlit, 2 drop back faces)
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

struct Joints {
    m: array<mat4x4<f32>, 256>,
};

struct ActorLights {
    points: array<PointLight, 3>,
    ambient: vec4<f32>,
    directional: vec4<f32>,
};

@group(0) @binding(0) var<uniform> camera: Camera;
@group(1) @binding(0) var tex: texture_2d<f32>;
@group(1) @binding(1) var samp: sampler;
@group(1) @binding(2) var<uniform> mat: Material;
@group(1) @binding(3) var normal_tex: texture_2d<f32>;
@group(1) @binding(4) var environment_tex: texture_2d<f32>;
@group(1) @binding(5) var<uniform> zvf_params: vec4<f32>;

@group(2) @binding(0) var<uniform> skin: Joints;
@group(2) @binding(1) var<storage, read> selected_lights: array<ActorLights>;
@group(3) @binding(0) var<uniform> light: Light;
@group(3) @binding(1) var shadow_map: texture_depth_2d;
@group(3) @binding(2) var shadow_cmp: sampler_comparison;

struct VsIn {
    @location(0) position: vec3<f32>,
    @location(1) normal: vec3<f32>,
    @location(2) uv: vec2<f32>,
    @location(3) joints: vec4<u32>,
    @location(4) weights: vec4<f32>,
    @location(5) m0: vec4<f32>,
    @location(6) m1: vec4<f32>,
    @location(7) m2: vec4<f32>,
    @location(8) m3: vec4<f32>,
    @location(9) tangent: vec4<f32>,
};

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(1) uv: vec2<f32>,
    @location(2) world_pos: vec3<f32>,
    @location(3) point_color: vec3<f32>,
    @location(10) indirect: vec3<f32>,
    @location(11) @interpolate(flat) instance_reflected: u32,{zvf_outputs}
};

fn joint(i: u32) -> mat4x4<f32> {
    return skin.m[min(i, 255u)];
}

{skin_matrix}
// The linear part's inverse; zero for a matrix without one, so that zero-scale hidden pieces
// bring no light.
fn inverse_linear(m: mat4x4<f32>) -> mat3x3<f32> {
    let a = m[0].xyz;
    let b = m[1].xyz;
    let c = m[2].xyz;
    let det = dot(a, cross(b, c));
    if (abs(det) < 1e-12) {
        return mat3x3<f32>(vec3<f32>(0.0), vec3<f32>(0.0), vec3<f32>(0.0));
    }
    return transpose(mat3x3<f32>(cross(b, c), cross(c, a), cross(a, b))) * (1.0 / det);
}

@vertex
fn vs_main(in: VsIn, @builtin(instance_index) instance: u32) -> VsOut {
    var out: VsOut;
    let model = mat4x4<f32>(in.m0, in.m1, in.m2, in.m3);
    let skin_m = skin_matrix(in.weights, in.joints);
    let world = model * skin_m;
    let wp = world * vec4<f32>(in.position, 1.0);
    out.instance_reflected = select(0u, 1u, dot(in.m0.xyz, cross(in.m1.xyz, in.m2.xyz)) < 0.0);
    out.clip = camera.view_proj * wp;
    let normal = (world * vec4<f32>(in.normal, 0.0)).xyz;
    out.uv = in.uv;
    out.world_pos = wp.xyz;

    let actor = selected_lights[instance];
    let n = normalize(normal);
    var point_light = vec3<f32>(0.0);
    for (var i = 0u; i < 3u; i++) {
        let l = actor.points[i];
        let radius = l.position_radius.w;
        if (radius <= 0.0) {
            continue;
        }
        let delta = l.position_radius.xyz - wp.xyz;
        let d2 = max(dot(delta, delta), 0.0001);
        let attenuation = min(0.05 * radius * radius / d2, 2.0);
        point_light += l.color.rgb * attenuation * max(dot(n, delta / sqrt(d2)), 0.0);
    }
    let indirect = point_light + actor.ambient.rgb;
    let lit = indirect + actor.directional.rgb * max(dot(n, normalize(light.sun_dir.xyz)), 0.0);
    // The tint goes in before the colour saturates, as the original skinned-mesh path did.
    out.point_color = clamp(lit * mat.base_color.rgb, vec3<f32>(0.0), vec3<f32>(1.0));
    out.indirect = clamp(indirect * mat.base_color.rgb, vec3<f32>(0.0), vec3<f32>(1.0));

{zvf_vertex}    return out;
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
    return mix(1.0, shadow_filter(shadow_map, shadow_cmp, uv, ndc.z - light.params.y), light.params.x);
}

fn decode_srgb(c: vec3<f32>) -> vec3<f32> {
    let low = c / 12.92;
    let high = pow(max(c + 0.055, vec3<f32>(0.0)) / 1.055, vec3<f32>(2.4));
    return select(high, low, c <= vec3<f32>(0.04045));
}

@fragment
fn fs_main(in: VsOut, @builtin(front_facing) front: bool) -> @location(0) vec4<f32> {
    // Every texture is sampled before the first discard.
    let texel = textureSample(tex, samp, in.uv);{zvf_samples}
    let albedo = texel * mat.base_color;
    let flags = u32(mat.params.w);

    // The mirrored world camera and a mirrored instance each reverse the source winding.
    let reverse = (camera.cam_pos.w > 0.5) != (in.instance_reflected != 0u);
    let source_front = select(front, !front, reverse);
    if ((flags & 2u) != 0u && !source_front) {
        discard;
    }
    if (mat.params.y < 0.5 && albedo.a < mat.params.z) {
        discard;
    }

    let sf = sun_shadow(in.world_pos);
    let unlit = (flags & 1u) != 0u;
    // For lit materials the tint is already inside the vertex colours.
    let illumination = select(mix(in.indirect, in.point_color, sf), mat.base_color.rgb, unlit);
    var col = texel.rgb * illumination;
{zvf_pixel}
    let dist = length(in.world_pos - camera.cam_pos.xyz);
    let f = clamp((dist - camera.fog.x) / max(camera.fog.y - camera.fog.x, 1.0), 0.0, 1.0) * camera.fog.z;
    col = mix(col, camera.fog_color.rgb, f);
    let alpha = select(1.0, albedo.a, mat.params.y > 0.5);
    return vec4<f32>(decode_srgb(col), alpha);
}
)";

// A depth-only pass: the fragment stage writes no colour and only discards. This `Light` declares
// just the first three fields of the 144-byte sun uniform, and that prefix is all it reads. Unlike
// the lit pass, the alpha cutoff here applies whatever the material's blended flag says.
constexpr std::string_view kSkinShadowShader = R"(
struct Light {
    light_vp: mat4x4<f32>,
    sun_dir: vec4<f32>,
    params: vec4<f32>,
};

struct Joints {
    m: array<mat4x4<f32>, 256>,
};

struct Material {
    base_color: vec4<f32>,
    params: vec4<f32>,
};

@group(0) @binding(0) var<uniform> light: Light;
@group(1) @binding(0) var<uniform> skin: Joints;
@group(2) @binding(0) var tex: texture_2d<f32>;
@group(2) @binding(1) var samp: sampler;
@group(2) @binding(2) var<uniform> mat: Material;

struct VsIn {
    @location(0) position: vec3<f32>,
    @location(2) uv: vec2<f32>,
    @location(3) joints: vec4<u32>,
    @location(4) weights: vec4<f32>,
    @location(5) m0: vec4<f32>,
    @location(6) m1: vec4<f32>,
    @location(7) m2: vec4<f32>,
    @location(8) m3: vec4<f32>,
};

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) uv: vec2<f32>,
    @location(1) @interpolate(flat) instance_reflected: u32,
};

fn joint(i: u32) -> mat4x4<f32> {
    return skin.m[min(i, 255u)];
}

{skin_matrix}
@vertex
fn vs(in: VsIn) -> VsOut {
    var out: VsOut;
    let model = mat4x4<f32>(in.m0, in.m1, in.m2, in.m3);
    let skin_m = skin_matrix(in.weights, in.joints);
    out.clip = light.light_vp * (model * skin_m * vec4<f32>(in.position, 1.0));
    out.uv = in.uv;
    out.instance_reflected = select(0u, 1u, dot(in.m0.xyz, cross(in.m1.xyz, in.m2.xyz)) < 0.0);
    return out;
}

@fragment
fn fs(in: VsOut, @builtin(front_facing) front: bool) {
    let alpha = textureSample(tex, samp, in.uv).a * mat.base_color.a;
    // The light camera is never mirrored: only a mirrored instance reverses the winding.
    let source_front = select(front, !front, in.instance_reflected != 0u);
    if ((u32(mat.params.w) & 2u) != 0u && !source_front) {
        discard;
    }
    if (alpha < mat.params.z) {
        discard;
    }
}
)";

// The skin module's ZVF parts, left out of the shader of renderers none of whose materials has
// ZVF shading: a software rasteriser pays for every interpolated output of every triangle and
// runs both sides of a branch, so those pipelines carry none of it.
constexpr std::string_view kZvfOutputs = R"(
    @location(4) zvf_secondary: vec3<f32>,
    @location(5) zvf_primary: vec3<f32>,
    @location(6) zvf_half_dir: vec3<f32>,
    @location(7) zvf_primary_dir: vec3<f32>,
    @location(8) zvf_biased_dir: vec3<f32>,
    @location(9) zvf_environment_uv: vec2<f32>,
    @location(12) @interpolate(flat) actor_directional: vec3<f32>,)";

// `actor_directional` is a flat output, so ambient plus directional stays constant across the
// triangle. The world-to-bind matrix is a weighted sum of each influence's inverse.
// `inverse_linear` returns zero for a singular joint, so a zero-scale piece adds nothing. Each
// light's w is set to 0.05 r², the numerator that `zvf_light` divides by d². The whole block runs
// only when `zvf_params.x` exceeds 0.5. Otherwise the ZVF outputs keep the zeros that `var out`
// starts with.
constexpr std::string_view kZvfVertex =
    R"(    out.actor_directional = clamp(actor.ambient.rgb + actor.directional.rgb, vec3<f32>(0.0), vec3<f32>(1.0));
    if (zvf_params.x > 0.5) {
        // Blended per influence, not inverted after blending.
        let w2b = in.weights.x * inverse_linear(model * joint(in.joints.x)) +
                  in.weights.y * inverse_linear(model * joint(in.joints.y)) +
                  in.weights.z * inverse_linear(model * joint(in.joints.z)) +
                  in.weights.w * inverse_linear(model * joint(in.joints.w));
        var p: ZvfVertex;
        p.world_to_bind = mat4x4<f32>(vec4<f32>(w2b[0], 0.0), vec4<f32>(w2b[1], 0.0), vec4<f32>(w2b[2], 0.0),
                                      vec4<f32>(0.0, 0.0, 0.0, 1.0));
        p.position = wp;
        p.normal = vec4<f32>(in.normal, 0.0);
        p.world_normal = vec4<f32>(normal, 0.0);
        p.tangent = in.tangent;
        p.binormal = vec4<f32>(cross(in.normal, in.tangent.xyz) * in.tangent.w, 0.0);
        p.camera = camera.cam_pos;
        p.sun = light.sun_dir;
        p.ambient = actor.ambient;
        p.directional = actor.directional;
        let r0 = actor.points[0].position_radius.w;
        let r1 = actor.points[1].position_radius.w;
        let r2 = actor.points[2].position_radius.w;
        p.light_pos0 = actor.points[0].position_radius;
        p.light_pos1 = actor.points[1].position_radius;
        p.light_pos2 = actor.points[2].position_radius;
        p.light_color0 = vec4<f32>(actor.points[0].color.xyz, 0.05 * r0 * r0);
        p.light_color1 = vec4<f32>(actor.points[1].color.xyz, 0.05 * r1 * r1);
        p.light_color2 = vec4<f32>(actor.points[2].color.xyz, 0.05 * r2 * r2);
        let z = zvf_vertex(p);
        out.zvf_secondary = z.secondary.xyz;
        out.zvf_primary = z.primary.xyz;
        out.zvf_half_dir = z.half_dir.xyz;
        out.zvf_primary_dir = z.primary_dir.xyz;
        out.zvf_biased_dir = z.biased_dir.xyz;
        out.zvf_environment_uv = z.environment_uv;
    }
)";

// This is inserted directly after the base texture sample and before any discard. The environment
// map is therefore sampled even for materials whose `zvf_params.x` is 0, where the value goes
// unused.
constexpr std::string_view kZvfSamples = R"(
    let normal_sample = textureSample(normal_tex, samp, in.uv);
    let environment = textureSample(environment_tex, samp, in.zvf_environment_uv);)";

// For a ZVF material this replaces the colour from the vertex-lit path entirely. Multiplying by
// `sf` still lets the sun shadow darken it. Because the text sits before the fog step, fog applies
// to ZVF surfaces too. Only the rgb of `zvf_shade` is kept; alpha still comes from `albedo.a`.
constexpr std::string_view kZvfPixel = R"(    if (zvf_params.x > 0.5) {
        var p: ZvfPixel;
        p.diffuse = texel;
        p.normal_sample = normal_sample;
        p.tint = mat.base_color;
        p.secondary = vec4<f32>(in.zvf_secondary, 1.0);
        p.primary = vec4<f32>(in.zvf_primary, 0.0);
        p.half_dir = in.zvf_half_dir;
        p.primary_dir = in.zvf_primary_dir;
        p.directional = vec4<f32>(in.actor_directional, 1.0);
        p.biased_dir = in.zvf_biased_dir;
        p.environment = environment;
        p.params = zvf_params;
        col = zvf_shade(p).rgb * sf;
    }
)";

// Shared by the lit and the shadow shader.
constexpr std::string_view kSkinMatrix =
    R"(// The blend of a vertex's joints. A zero weight adds a zero matrix, which changes nothing, so
// its joint is neither read nor added: most vertices follow fewer than four joints.
fn skin_matrix(weights: vec4<f32>, joints: vec4<u32>) -> mat4x4<f32> {
    var m = weights.x * joint(joints.x);
    if (weights.y != 0.0) {
        m += weights.y * joint(joints.y);
    }
    if (weights.z != 0.0) {
        m += weights.z * joint(joints.z);
    }
    if (weights.w != 0.0) {
        m += weights.w * joint(joints.w);
    }
    return m;
}
)";

/// `text` with each marker replaced by its text.
std::string filled(std::string text, std::initializer_list<std::pair<std::string_view, std::string_view>> slots) {
    // Only the first occurrence of each marker is replaced, and a marker that is absent leaves the
    // text unchanged. Each template holds each of its markers once, so one replacement per marker
    // is enough.
    for (const auto& [marker, with] : slots) {
        const auto at = text.find(marker);
        if (at != std::string::npos) text.replace(at, marker.size(), with);
    }
    return text;
}

}  // namespace

// With `zvf` false, every ZVF marker becomes empty. `VsOut` then ends at `instance_reflected`, and
// the fragment colour comes only from the vertex-lit path.
std::string skin_shader_wgsl(bool zvf) {
    std::string text;
    if (zvf) {
        text += kZvfEquations;
        text += '\n';
    }
    text += filled(std::string(kSkinModule), {{"{skin_matrix}", kSkinMatrix},
                                              {"{zvf_outputs}", zvf ? kZvfOutputs : ""},
                                              {"{zvf_vertex}", zvf ? kZvfVertex : ""},
                                              {"{zvf_samples}", zvf ? kZvfSamples : ""},
                                              {"{zvf_pixel}", zvf ? kZvfPixel : ""}});
    // `sun_shadow` calls `shadow_filter`, which is defined in this appended text. WGSL allows
    // module-scope functions to be used before the point where they are declared.
    text += shadow_filter_wgsl();
    return text;
}

// The shadow pass needs only the skin blend, so no equations, ZVF text or shadow filter are added.
std::string skin_shadow_shader_wgsl() {
    return filled(std::string(kSkinShadowShader), {{"{skin_matrix}", kSkinMatrix}});
}

}  // namespace ov::render
