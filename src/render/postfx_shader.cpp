/*
 * Builds, at compile time, the WGSL of the post-processing passes and the head and tail of the
 * occlusion shader, joining a shared full-screen-triangle vertex stage to each with `join`.
 * `ssao_shader_wgsl` finishes the occlusion shader at run time by writing one `tap` call per
 * `ssao_kernel` sample between head and tail, and caches the result. Each full-screen shader
 * supplies its own `triangle_depth`: 0 for the post passes, the uniform's cut depth for occlusion.
 * `composite_of` repeats the composite's grading on the CPU with the same constants.
 */
#include "render/postfx_shader.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

namespace ov::post {

namespace {

// Joins two literals at compile time, so both shaders can start with the same vertex stage.
template <std::size_t A, std::size_t B>
constexpr std::array<char, A + B - 1> join(const char (&a)[A], const char (&b)[B]) {
    // Each input's size counts its terminating NUL. The result drops a's NUL and keeps b's, so A +
    // B - 1 chars remain. Example: "ab" (A = 3) and "c" (B = 2) give four chars: 'a', 'b', 'c',
    // NUL.
    std::array<char, A + B - 1> out{};
    for (std::size_t i = 0; i + 1 < A; ++i) out[i] = a[i];
    for (std::size_t i = 0; i < B; ++i) out[A - 1 + i] = b[i];
    return out;
}

// The same join, with an already joined array as the left part. Its last element is the NUL that
// the loop skips, which lets joins be chained as `kSsaoHead` does.
template <std::size_t A, std::size_t B>
constexpr std::array<char, A + B - 1> join(const std::array<char, A>& a, const char (&b)[B]) {
    std::array<char, A + B - 1> out{};
    for (std::size_t i = 0; i + 1 < A; ++i) out[i] = a[i];
    for (std::size_t i = 0; i < B; ++i) out[A - 1 + i] = b[i];
    return out;
}

// One triangle over the whole target at the depth `triangle_depth()`; v grows downwards like the
// texture's rows.
constexpr char kFullScreenTriangle[] = R"(
struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) uv: vec2<f32>,
};

@vertex
fn vs(@builtin(vertex_index) i: u32) -> VsOut {
    var corners = array<vec2<f32>, 3>(vec2<f32>(-1.0, -1.0), vec2<f32>(3.0, -1.0), vec2<f32>(-1.0, 3.0));
    let p = corners[i];
    var out: VsOut;
    out.clip = vec4<f32>(p, triangle_depth(), 1.0);
    out.uv = vec2<f32>((p.x + 1.0) * 0.5, 1.0 - (p.y + 1.0) * 0.5);
    return out;
}
)";

// The post passes' vertex stage is `triangle_depth` fixed at 0, then the shared triangle. The
// corners (-1,-1), (3,-1) and (-1,3) cover the whole clip square. At (3,-1) uv comes out as (2,
// 1), so inside the picture uv runs 0..1, with v = 0 on the top row.
constexpr auto kFullScreenVs = join(R"(
fn triangle_depth() -> f32 {
    return 0.0;
}
)",
                                    kFullScreenTriangle);

// Three passes share one module. `fs_bright` scales a colour so its luma drops by the threshold:
// luma 1.5 with threshold 1 gives k = 1/3 and a luma of 0.5. `fs_blur` sums nine taps whose
// weights total about 1 (0.227027 + 2 × 0.386486). `fs_composite` multiplies by the 3 × 3 mean
// occlusion, adds bloom × intensity, then grades. `Post`'s field order and sizes must match the
// layout of the buffer bound at binding 3.
constexpr auto kPostShader = join(kFullScreenVs, R"(
struct Post {
    exposure: f32,
    bloom_threshold: f32,
    bloom_intensity: f32,
    saturation: f32,
    contrast: f32,
    enabled: f32,
    texel: vec2<f32>,
    dir: vec2<f32>,
    pad: vec2<f32>,      // x: 1 when the occlusion is applied
};

@group(0) @binding(0) var t0: texture_2d<f32>;
@group(0) @binding(1) var samp: sampler;
@group(0) @binding(2) var t1: texture_2d<f32>;
@group(0) @binding(3) var<uniform> u: Post;
@group(0) @binding(4) var t_ao: texture_2d<f32>;

// True when the occlusion has the output's size (a render scale of 1): the composite's nine
// occlusion taps then fall on texel centres, where the filter gives the texel itself.
override ao_at_texels: bool = false;

fn luma(c: vec3<f32>) -> f32 {
    return dot(c, vec3<f32>(0.2126, 0.7152, 0.0722));
}

fn aces(x: vec3<f32>) -> vec3<f32> {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), vec3<f32>(0.0), vec3<f32>(1.0));
}

// An S-curve that keeps 0 and 1 fixed and dark values above zero; a linear contrast about 0.5
// would clip tone-mapped values below about 0.037 and erase dim interiors.
fn contrast_curve(colour: vec3<f32>, amount: f32) -> vec3<f32> {
    let c = clamp(colour, vec3<f32>(0.0), vec3<f32>(1.0));
    let p = vec3<f32>(max(amount, 0.01));
    let lo = pow(c, p);
    let hi = pow(vec3<f32>(1.0) - c, p);
    return lo / max(lo + hi, vec3<f32>(0.000001));
}

@fragment
fn fs_bright(in: VsOut) -> @location(0) vec4<f32> {
    let c = textureSampleLevel(t0, samp, in.uv, 0.0).rgb;
    let l = luma(c);
    let k = max(0.0, l - u.bloom_threshold) / max(l, 0.0001);
    return vec4<f32>(c * k, 1.0);
}

@fragment
fn fs_blur(in: VsOut) -> @location(0) vec4<f32> {
    var w = array<f32, 5>(0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    // The source has the target's size (texel is one of its texels) and the taps lie whole texels
    // apart along the direction, (1, 0) or (0, 1): each falls on a texel's centre, where the
    // filter gives that texel, or the edge texel past the border. Read as such.
    let last = vec2<i32>(textureDimensions(t0)) - vec2<i32>(1);
    let at = vec2<i32>(in.clip.xy);
    let step = vec2<i32>(u.dir);
    var sum = textureLoad(t0, at, 0).rgb * w[0];
    for (var k = 1; k < 5; k = k + 1) {
        let o = step * k;
        sum = sum + (textureLoad(t0, clamp(at + o, vec2<i32>(0), last), 0).rgb +
                     textureLoad(t0, clamp(at - o, vec2<i32>(0), last), 0).rgb) * w[k];
    }
    return vec4<f32>(sum, 1.0);
}

@fragment
fn fs_composite(in: VsOut) -> @location(0) vec4<f32> {
    var col = textureSampleLevel(t0, samp, in.uv, 0.0).rgb;
    if (u.pad.x > 0.5) {
        var ao = 0.0;
        if (ao_at_texels) {
            // Read as such, the edge texel standing for those past the border as the filter's
            // clamping has it.
            let last = vec2<i32>(textureDimensions(t_ao)) - vec2<i32>(1);
            let at = vec2<i32>(in.clip.xy);
            for (var y = -1; y <= 1; y = y + 1) {
                for (var x = -1; x <= 1; x = x + 1) {
                    ao = ao + textureLoad(t_ao, clamp(at + vec2<i32>(x, y), vec2<i32>(0), last), 0).r;
                }
            }
        } else {
            let texel = vec2<f32>(1.0) / vec2<f32>(textureDimensions(t_ao));
            for (var y = -1; y <= 1; y = y + 1) {
                for (var x = -1; x <= 1; x = x + 1) {
                    ao = ao + textureSampleLevel(t_ao, samp, in.uv + vec2<f32>(f32(x), f32(y)) * texel, 0.0).r;
                }
            }
        }
        col = col * (ao / 9.0);
    }
    if (u.bloom_intensity > 0.0) {
        col = col + textureSampleLevel(t1, samp, in.uv, 0.0).rgb * u.bloom_intensity;
    }
    if (u.enabled > 0.5) {
        col = col * u.exposure;
        col = aces(col);
        col = contrast_curve(col, u.contrast);
        let l = luma(col);
        col = clamp(mix(vec3<f32>(l), col, vec3<f32>(u.saturation)), vec3<f32>(0.0), vec3<f32>(1.0));
    }
    return vec4<f32>(col, 1.0);
}
)");

// The occlusion shader up to its kernel: one call of `tap` per kernel direction is appended,
// with that direction's constants written in (see `ssao_shader_wgsl`).
constexpr char kSsaoCam[] = R"(
struct Cam {
    view_proj: mat4x4<f32>,
    inv_view_proj: mat4x4<f32>,
    pos: vec4<f32>,
    params: vec4<f32>,   // radius, intensity, bias, 1 / width
    screen: vec4<f32>,   // width, height, the depth from which on every pixel is white
};

@group(0) @binding(0) var depth_tex: texture_2d<f32>;
@group(0) @binding(1) var<uniform> cam: Cam;

// The triangle lies at the cut depth and the pass keeps only the pixels whose depth is nearer,
// so the pixels that would come out white (sky, or too far for the kernel to count) are never
// shaded and keep the target's white.
fn triangle_depth() -> f32 {
    return cam.screen.z;
}
)";

// The head holds the occlusion uniform and its `triangle_depth`, then the shared triangle, the
// helpers and the start of `fs`, which stops right after `var occlusion = 0.0;` so the per-sample
// lines can follow. A hashed angle turns the tangent frame per pixel, so the fixed kernel falls
// differently on neighbouring pixels. When the random vector lies along the normal, t falls back
// to the normal crossed with world up, nudged by 0.0001 so a vertical normal does not normalise a
// zero vector.
constexpr auto kSsaoHead = join(join(kSsaoCam, kFullScreenTriangle), R"(

fn depth_at(uv: vec2<f32>) -> f32 {
    let size = vec2<i32>(cam.screen.xy);
    let t = vec2<i32>(clamp(uv, vec2<f32>(0.0), vec2<f32>(1.0)) * cam.screen.xy);
    return textureLoad(depth_tex, clamp(t, vec2<i32>(0), size - vec2<i32>(1)), 0).r;
}

fn world_at(uv: vec2<f32>, d: f32) -> vec3<f32> {
    let p = cam.inv_view_proj * vec4<f32>(2.0 * uv.x - 1.0, 2.0 * (1.0 - uv.y) - 1.0, d, 1.0);
    return p.xyz / p.w;
}

fn hash(h: vec2<f32>) -> f32 {
    return fract(sin(dot(h, vec2<f32>(12.9898, 78.233))) * 43758.5453);
}

// One kernel sample: k.xyz the direction in the pixel's tangent frame, k.w its length as a part
// of the radius. What it adds to the occlusion: nothing when the sample falls behind the eye or
// off the screen, or when the depth there is not nearer.
fn tap(p: vec3<f32>, t: vec3<f32>, b: vec3<f32>, n: vec3<f32>, k: vec4<f32>) -> f32 {
    let radius = cam.params.x;
    let bias = cam.params.z;
    let eye = cam.pos.xyz;
    let sp = p + (t * k.x + b * k.y + n * k.z) * radius * k.w;
    let clip = cam.view_proj * vec4<f32>(sp, 1.0);
    if (clip.w <= 0.0) {
        return 0.0;
    }
    let ndc = clip.xyz / clip.w;
    let suv = vec2<f32>(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    if (suv.x < 0.0 || suv.x > 1.0 || suv.y < 0.0 || suv.y > 1.0) {
        return 0.0;
    }
    let g = world_at(suv, depth_at(suv));
    let ds = length(sp - eye);
    let dg = length(g - eye);
    if (dg < ds - bias) {
        return smoothstep(0.0, 1.0, radius / max(abs(ds - dg), 0.001));
    }
    return 0.0;
}

@fragment
fn fs(in: VsOut) -> @location(0) vec4<f32> {
    let d = depth_at(in.uv);
    let p = world_at(in.uv, d);
    // Derivatives need uniform control flow: taken before the sky test returns.
    let n = normalize(cross(dpdx(p), dpdy(p)));
    if (d >= 0.99999) {
        return vec4<f32>(1.0);
    }
    let intensity = cam.params.y;
    let eye = cam.pos.xyz;
    // The kernel is fixed in world units: it fades out with distance so far pixels do not darken,
    // and beyond the fade the result is 1 whatever the samples find.
    let fade = 1.0 - smoothstep(35.0, 85.0, length(p - eye));
    if (fade <= 0.0) {
        return vec4<f32>(1.0);
    }

    let a = hash(in.uv * cam.screen.xy) * 6.2831853;
    let r = vec3<f32>(cos(a), sin(a), 0.0);
    let along = r - n * dot(r, n);
    var t = normalize(cross(n, vec3<f32>(0.0, 1.0, 0.0)) + vec3<f32>(0.0001));
    if (length(along) >= 0.001) {
        t = normalize(along);
    }
    let b = cross(n, t);

    var occlusion = 0.0;
)");

// Closes `fs`. The taps' sum is divided by 12, the value of `kSsaoSamples`, scaled by the
// intensity, then blended towards 1 by the distance fade. With intensity 1 and six taps adding 1
// each, ao = 0.5 before the fade.
constexpr char kSsaoTail[] = R"(
    var ao = 1.0 - (occlusion / 12.0) * intensity;
    ao = mix(1.0, ao, fade);
    return vec4<f32>(clamp(ao, 0.0, 1.0));
}
)";

// The shader's `luma` weights, used by `composite_of`.
float luma(const std::array<float, 3>& c) { return c[0] * 0.2126f + c[1] * 0.7152f + c[2] * 0.0722f; }

}  // namespace

// The CPU twin of `fs_composite` for one pixel without occlusion and bloom: keep the two in step.
std::array<float, 3> composite_of(const std::array<float, 3>& scene, const Grading& g) {
    // With grading off the colour comes back untouched, as the shader skips its whole grading
    // block when `enabled` is not above 0.5.
    if (!g.enabled) return scene;
    std::array<float, 3> col{};
    // The contrast exponent is floored at 0.01, like the shader's max(amount, 0.01). An exponent
    // of 1 makes the curve the identity, since lo / (lo + hi) = x / (x + 1 - x).
    const float p = std::max(g.contrast, 0.01f);
    for (std::size_t i = 0; i < 3; ++i) {
        const float x = scene[i] * g.exposure;
        // aces
        const float tone = std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f);
        // contrast_curve
        const float lo = std::pow(tone, p);
        // Example with contrast 2 and a tone-mapped 0.25: lo = 0.0625 and hi = 0.5625, giving 0.1.
        // A value of 0.5 stays 0.5 for any exponent.
        const float hi = std::pow(1.0f - tone, p);
        col[i] = lo / std::max(lo + hi, 0.000001f);
    }
    const float l = luma(col);
    // The shader's mix(l, c, s) written out. Saturation 0 gives grey at the luma, 1 leaves the
    // colour as it is, and values above 1 push it away from grey before the clamp.
    for (float& c : col) c = std::clamp(l * (1.0f - g.saturation) + c * g.saturation, 0.0f, 1.0f);
    return col;
}

// The view leaves out the NUL that `join` kept at the end. It points into static storage, so it
// stays valid.
std::string_view postfx_shader_wgsl() { return {kPostShader.data(), kPostShader.size() - 1}; }
std::array<std::array<float, 4>, kSsaoSamples> ssao_kernel() {
    std::array<std::array<float, 4>, kSsaoSamples> out{};
    for (std::size_t i = 0; i < kSsaoSamples; ++i) {
        const float fi = static_cast<float>(i);
        const float angle = fi * 2.39996f;  // the golden angle
        // k runs from 0.5/12 ≈ 0.042 to 11.5/12 ≈ 0.958. The first sample is short and nearly
        // flat, (0.204, 0, 0.425) at 0.233 of the radius. The last is steep and long, z 0.975 at
        // 0.967. Consecutive samples turn by the golden angle, so their directions spread round
        // the normal.
        const float k = (fi + 0.5f) / static_cast<float>(kSsaoSamples);
        const float s = std::sqrt(1.0f - k * k) * std::sqrt(k);
        out[i] = {std::cos(angle) * s, std::sin(angle) * s, 0.4f + 0.6f * k, 0.2f + 0.8f * k};
    }
    return out;
}

// The text is built once, on the first call, in a function-local static whose initialisation C++
// makes thread-safe. Later calls return a view of the same string.
std::string_view ssao_shader_wgsl() {
    // The samples' directions are the same for every pixel: written in as constants, one call
    // each, instead of being worked out again per pixel.
    static const std::string text = [] {
        std::string s(kSsaoHead.data(), kSsaoHead.size() - 1);
        // `{:.9g}` prints nine significant digits, enough for each float to read back exactly, and
        // the `f` suffix makes each number a WGSL f32 literal.
        for (const auto& k : ssao_kernel())
            s += fmt::format(
                "    occlusion = occlusion + tap(p, t, b, n, vec4<f32>({:.9g}f, {:.9g}f, {:.9g}f, {:.9g}f));\n", k[0],
                k[1], k[2], k[3]);
        s += kSsaoTail;
        return s;
    }();
    return text;
}

}  // namespace ov::post
