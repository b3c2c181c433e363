#pragma once
// Physics layers 0..31 with names, and bit masks over them.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    constexpr operator int() const { return value; }

    static constexpr int kLayerCount = 32;

    // Layer index of a name, -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // Name of a layer, empty for unnamed or out-of-range layers.
    static std::string LayerToName(int layer);
    // Mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static int GetMask(Names... names) {
        return GetMask({std::string_view(names)...});
    }
    // Project layer names are settings: content may name the free layers. Out-of-range
    // layers are ignored.
    static void SetLayerName(int layer, std::string name);
};

// Layers the game refers to by number.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int Player = 8;
inline constexpr int Debris = 17;
}  // namespace Layers

}  // namespace engine
