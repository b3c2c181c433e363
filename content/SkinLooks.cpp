#include "content/SkinLooks.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace content {

namespace {

using engine::Color;

// One trim piece, in the body's space seen from above (x right, z forward): a disc of radius
// `a`, or a bar `a` long and `b` wide each way turned by `angle` degrees. `under` pieces lie
// around the body rather than on its top; `inBody` ones wear the body's colour again.
struct Piece {
    enum class Kind { Disc, Bar } kind;
    float x, z, a, b = 0.0f, angle = 0.0f;
    bool under = false;
    bool inBody = false;
};

const std::array<SkinLook, SkinCount> kLooks = {{
    {"Scout", Color(0.25f, 0.45f, 0.95f, 1.0f), Color(0.95f, 0.95f, 1.0f, 1.0f), SkinPattern::Cap},
    {"Ember", Color(0.88f, 0.26f, 0.22f, 1.0f), Color(1.0f, 0.85f, 0.2f, 1.0f), SkinPattern::Stripes},
    {"Moss", Color(0.3f, 0.72f, 0.35f, 1.0f), Color(0.08f, 0.28f, 0.1f, 1.0f), SkinPattern::Cross},
    {"Frost", Color(0.35f, 0.85f, 0.9f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f), SkinPattern::Dots},
    {"Sun", Color(0.95f, 0.8f, 0.2f, 1.0f), Color(0.8f, 0.3f, 0.05f, 1.0f), SkinPattern::Ring},
    {"Violet", Color(0.62f, 0.35f, 0.88f, 1.0f), Color(1.0f, 0.62f, 0.85f, 1.0f), SkinPattern::Visor},
    {"Tiger", Color(0.95f, 0.55f, 0.15f, 1.0f), Color(0.12f, 0.1f, 0.1f, 1.0f), SkinPattern::Belt},
    {"Shadow", Color(0.22f, 0.22f, 0.28f, 1.0f), Color(0.95f, 0.15f, 0.2f, 1.0f), SkinPattern::Eyes},
}};

std::vector<Piece> PiecesOf(SkinPattern pattern) {
    using K = Piece::Kind;
    switch (pattern) {
        case SkinPattern::Cap: return {{K::Disc, 0.0f, 0.0f, 0.28f}};
        case SkinPattern::Ring:
            return {{K::Disc, 0.0f, 0.0f, 0.4f}, {K::Disc, 0.0f, 0.0f, 0.26f, 0.0f, 0.0f, false, true}};
        case SkinPattern::Cross:
            return {{K::Bar, 0.0f, 0.0f, 0.42f, 0.09f, 45.0f}, {K::Bar, 0.0f, 0.0f, 0.42f, 0.09f, -45.0f}};
        case SkinPattern::Dots:
            return {{K::Disc, -0.2f, -0.2f, 0.09f},
                    {K::Disc, 0.2f, -0.2f, 0.09f},
                    {K::Disc, -0.2f, 0.2f, 0.09f},
                    {K::Disc, 0.2f, 0.2f, 0.09f}};
        case SkinPattern::Visor: return {{K::Bar, 0.0f, 0.44f, 0.3f, 0.08f}};
        case SkinPattern::Belt: return {{K::Disc, 0.0f, 0.0f, 0.58f, 0.0f, 0.0f, true}};
        case SkinPattern::Stripes:
            return {{K::Bar, 0.0f, -0.2f, 0.4f, 0.055f}, {K::Bar, 0.0f, 0.0f, 0.45f, 0.055f}, {K::Bar, 0.0f, 0.2f, 0.4f, 0.055f}};
        case SkinPattern::Eyes: return {{K::Disc, -0.15f, 0.28f, 0.08f}, {K::Disc, 0.15f, 0.28f, 0.08f}};
    }
    return {};
}

bool Inside(const Piece& p, float x, float z) {
    const float dx = x - p.x, dz = z - p.z;
    if (p.kind == Piece::Kind::Disc) return dx * dx + dz * dz <= p.a * p.a;
    // Turned as the 3D piece is: +angle about up carries x towards -z.
    const float r = p.angle * 3.14159265f / 180.0f;
    const float u = dx * std::cos(r) - dz * std::sin(r), v = dx * std::sin(r) + dz * std::cos(r);
    return std::fabs(u) <= p.a && std::fabs(v) <= p.b;
}

constexpr float kBodyRadius = 0.5f;
constexpr float kRim = 0.05f;

// The colour of one point of the look from above; clear outside it.
Color LookAt(const SkinLook& look, const std::vector<Piece>& pieces, float x, float z) {
    const float d = std::sqrt(x * x + z * z);
    Color c = Color::clear;
    for (const Piece& p : pieces)
        if (p.under && Inside(p, x, z)) c = look.Trim;
    if (d <= kBodyRadius) {
        // A darker rim gives the round body its edge.
        c = d > kBodyRadius - kRim ? look.Body * 0.7f : look.Body;
        c.a = 1.0f;
    }
    for (const Piece& p : pieces)
        if (!p.under && Inside(p, x, z)) c = p.inBody ? look.Body : look.Trim;
    return c;
}

std::shared_ptr<engine::Sprite> Draw(const std::function<Color(float x, float z)>& at) {
    constexpr int kSize = 128;
    // Body units across the picture: the belt, the widest piece, still fits.
    constexpr float kSpan = 1.25f;
    auto texture = std::make_shared<engine::Texture2D>(kSize, kSize);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            // Four samples a pixel smooth the edges.
            Color sum(0.0f, 0.0f, 0.0f, 0.0f);
            for (int s = 0; s < 4; ++s) {
                const float fx = (static_cast<float>(px) + 0.25f + 0.5f * static_cast<float>(s % 2)) / kSize - 0.5f;
                const float fz = (static_cast<float>(py) + 0.25f + 0.5f * static_cast<float>(s / 2)) / kSize - 0.5f;
                const Color c = at(fx * kSpan, fz * kSpan);
                sum = sum + Color(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
            }
            const float a = sum.a / 4.0f;
            texture->SetPixel(px, py, a > 0.0f ? Color(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, a) : Color::clear);
        }
    texture->Apply();
    return engine::Sprite::Create(texture, engine::Rect(0.0f, 0.0f, kSize, kSize), engine::Vector2(0.5f, 0.5f));
}

engine::GameObject* Shape(engine::GameObject& parent, engine::PrimitiveShape shape, const Color& colour,
                          const engine::Vector3& at, const engine::Vector3& scale, float angle = 0.0f) {
    engine::GameObject* object = engine::GameObject::Create("astronaut");
    object->transform().SetParent(&parent.transform(), false);
    object->transform().SetLocalPosition(at);
    object->transform().SetLocalScale(scale);
    if (angle != 0.0f) object->transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, angle, 0.0f));
    object->AddComponent<engine::MeshRenderer>(shape, colour);
    return object;
}

}  // namespace

const SkinLook& SkinLookOf(int index) {
    return kLooks[static_cast<std::size_t>(index >= 0 && index < SkinCount ? index : 0)];
}

std::shared_ptr<engine::Sprite> SkinPicture(int index) {
    static std::array<std::shared_ptr<engine::Sprite>, SkinCount> pictures;
    const int i = index >= 0 && index < SkinCount ? index : 0;
    auto& picture = pictures[static_cast<std::size_t>(i)];
    if (!picture) {
        const SkinLook& look = SkinLookOf(i);
        const std::vector<Piece> pieces = PiecesOf(look.Pattern);
        picture = Draw([&](float x, float z) { return LookAt(look, pieces, x, z); });
    }
    return picture;
}

std::shared_ptr<engine::Sprite> LockedSkinPicture() {
    static std::shared_ptr<engine::Sprite> picture = Draw([](float x, float z) {
        const float d = std::sqrt(x * x + z * z);
        if (d > kBodyRadius) return Color::clear;
        // A keyhole: a disc over a narrowing slot.
        const bool hole = (x * x + (z - 0.08f) * (z - 0.08f) <= 0.1f * 0.1f) ||
                          (z <= 0.08f && z >= -0.25f && std::fabs(x) <= 0.04f + (0.08f - z) * 0.15f);
        if (hole) return Color(0.12f, 0.12f, 0.15f, 1.0f);
        return d > kBodyRadius - kRim ? Color(0.26f, 0.26f, 0.3f, 1.0f) : Color(0.4f, 0.4f, 0.45f, 1.0f);
    });
    return picture;
}

engine::GameObject* BuildSkinModel(engine::GameObject& visual, int index) {
    using engine::PrimitiveShape;
    using engine::Vector3;
    const SkinLook& look = SkinLookOf(index);
    engine::GameObject* body = Shape(visual, PrimitiveShape::Cylinder, look.Body, Vector3::zero, Vector3::one);
    // Pieces on the top stand a little above it, each a little above the one before, so that
    // the later one is drawn over the earlier from above.
    float top = 1.02f;
    for (const Piece& p : PiecesOf(look.Pattern)) {
        const Color colour = p.inBody ? look.Body : look.Trim;
        if (p.under) {
            // Around the body: a wider, shorter band at its middle.
            Shape(visual, PrimitiveShape::Cylinder, colour, Vector3(p.x, 0.0f, p.z), Vector3(p.a * 2.0f, 0.3f, p.a * 2.0f));
        } else if (look.Pattern == SkinPattern::Visor) {
            // On the front: it sticks out, so from above it shows past the top's edge.
            Shape(visual, PrimitiveShape::Box, colour, Vector3(p.x, 0.5f, p.z), Vector3(p.a * 2.0f, 0.3f, p.b * 2.0f));
        } else if (p.kind == Piece::Kind::Disc) {
            Shape(visual, PrimitiveShape::Cylinder, colour, Vector3(p.x, top, p.z), Vector3(p.a * 2.0f, 0.02f, p.a * 2.0f));
        } else {
            Shape(visual, PrimitiveShape::Box, colour, Vector3(p.x, top, p.z), Vector3(p.a * 2.0f, 0.04f, p.b * 2.0f),
                  p.angle);
        }
        top += 0.02f;
    }
    return body;
}

}  // namespace content
