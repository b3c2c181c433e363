#pragma once
// Textures are RGBA pixels kept in memory; the window backend uploads them when drawn and
// again after Apply(). Pixel (0, 0) is the bottom-left one.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Rect.h"

namespace engine {

class Texture2D {
public:
    // Opaque white until written.
    Texture2D(int width, int height);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    std::string name;

    int width() const { return _width; }
    int height() const { return _height; }
    // Out-of-range coordinates are clamped to the edge.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    const std::vector<Color32>& pixels() const { return _pixels; }
    void SetPixels32(std::vector<Color32> pixels);  // width*height values, bottom row first; others ignored
    // Marks the pixels changed, so the next draw uploads them.
    void Apply() { ++_version; }
    // A new size, opaque white again.
    void Reinitialize(int width, int height);
    // The pixels as PNG file bytes; empty (logged) when they cannot be encoded.
    std::vector<std::uint8_t> EncodeToPNG() const;

    // Decodes PNG or JPEG bytes (SDL2_image) into this texture, resizing it. Malformed bytes
    // are logged and leave the texture as it was (false).
    bool LoadImage(std::span<const std::uint8_t> bytes);
    // A texture from an image file; nullptr (logged) when it cannot be read.
    static std::shared_ptr<Texture2D> Load(const std::string& path);

    // Identity and change counter for backend caches.
    std::uint64_t id() const { return _id; }
    std::uint64_t version() const { return _version; }

    static std::shared_ptr<Texture2D> white();

private:
    int _width;
    int _height;
    std::vector<Color32> _pixels;
    std::uint64_t _id;
    std::uint64_t _version = 1;
};

// Called with a texture's id when it is destroyed, so backends can drop their copies.
using TextureReleaseHook = void (*)(std::uint64_t id);
void SetTextureReleaseHook(TextureReleaseHook hook);

// A region of a texture drawn as a picture. rect is in texture pixels (bottom-left origin),
// pivot normalised within the rect.
class Sprite {
public:
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100.0f);
    std::shared_ptr<Texture2D> texture;
    Rect rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    std::string name;
};

}  // namespace engine
