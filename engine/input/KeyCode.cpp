/*
 * Translates between key codes and their text names through one constant table, used in both
 * directions. Both lookups scan it from the top and take the first match, so a key missing from
 * the table has no name and cannot be found by one.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <string>

namespace engine {

namespace {

struct NamedKey {
    KeyCode key;
    std::string_view name;
};

// Names must be written in lower case, because the lookup lowers its input and compares exactly. A
// row with a capital letter could never be found by name. Words are separated by one space, so
// "leftshift" does not match "left shift".
constexpr NamedKey kNames[] = {
    {KeyCode::Backspace, "backspace"},
    {KeyCode::Tab, "tab"},
    {KeyCode::Return, "return"},
    {KeyCode::Escape, "escape"},
    {KeyCode::Space, "space"},
    {KeyCode::Delete, "delete"},
    {KeyCode::Insert, "insert"},
    {KeyCode::Home, "home"},
    {KeyCode::End, "end"},
    {KeyCode::PageUp, "page up"},
    {KeyCode::PageDown, "page down"},
    {KeyCode::Alpha0, "0"},
    {KeyCode::Alpha1, "1"},
    {KeyCode::Alpha2, "2"},
    {KeyCode::Alpha3, "3"},
    {KeyCode::Alpha4, "4"},
    {KeyCode::Alpha5, "5"},
    {KeyCode::Alpha6, "6"},
    {KeyCode::Alpha7, "7"},
    {KeyCode::Alpha8, "8"},
    {KeyCode::Alpha9, "9"},
    {KeyCode::A, "a"},
    {KeyCode::B, "b"},
    {KeyCode::C, "c"},
    {KeyCode::D, "d"},
    {KeyCode::E, "e"},
    {KeyCode::F, "f"},
    {KeyCode::G, "g"},
    {KeyCode::H, "h"},
    {KeyCode::I, "i"},
    {KeyCode::J, "j"},
    {KeyCode::K, "k"},
    {KeyCode::L, "l"},
    {KeyCode::M, "m"},
    {KeyCode::N, "n"},
    {KeyCode::O, "o"},
    {KeyCode::P, "p"},
    {KeyCode::Q, "q"},
    {KeyCode::R, "r"},
    {KeyCode::S, "s"},
    {KeyCode::T, "t"},
    {KeyCode::U, "u"},
    {KeyCode::V, "v"},
    {KeyCode::W, "w"},
    {KeyCode::X, "x"},
    {KeyCode::Y, "y"},
    {KeyCode::Z, "z"},
    {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"},
    {KeyCode::LeftArrow, "left"},
    {KeyCode::RightArrow, "right"},
    {KeyCode::LeftShift, "left shift"},
    {KeyCode::RightShift, "right shift"},
    {KeyCode::LeftControl, "left ctrl"},
    {KeyCode::RightControl, "right ctrl"},
    {KeyCode::LeftAlt, "left alt"},
    {KeyCode::RightAlt, "right alt"},
    {KeyCode::F1, "f1"},
    {KeyCode::F2, "f2"},
    {KeyCode::F3, "f3"},
    {KeyCode::F4, "f4"},
    {KeyCode::F5, "f5"},
    {KeyCode::F6, "f6"},
    {KeyCode::F7, "f7"},
    {KeyCode::F8, "f8"},
    {KeyCode::F9, "f9"},
    {KeyCode::F10, "f10"},
    {KeyCode::F11, "f11"},
    {KeyCode::F12, "f12"},
    {KeyCode::Minus, "-"},
    {KeyCode::Equals, "="},
    {KeyCode::Comma, ","},
    {KeyCode::Period, "."},
    {KeyCode::Slash, "/"},
    {KeyCode::BackQuote, "`"},
    {KeyCode::Semicolon, ";"},
    {KeyCode::Quote, "'"},
    {KeyCode::LeftBracket, "["},
    {KeyCode::RightBracket, "]"},
    {KeyCode::Backslash, "\\"},
    {KeyCode::Mouse0, "mouse 0"},
    {KeyCode::Mouse1, "mouse 1"},
    {KeyCode::Mouse2, "mouse 2"},
    {KeyCode::Mouse3, "mouse 3"},
    {KeyCode::Mouse4, "mouse 4"},
};

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    // Names are matched case-insensitively: "Q" and "Left Shift" are accepted too.
    std::string lower(name);
    // Only the ASCII letters A to Z are changed, which keeps the result independent of the locale:
    // 'Q' is 81, and 81 - 65 + 97 gives 113, 'q'. Digits, punctuation and other bytes pass through
    // as they are.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& n : kNames)
        if (n.name == lower) return n.key;
    // An unknown name is an ordinary result here. The caller decides whether it is an error, as
    // the Input statics do by throwing.
    return std::nullopt;
}

// The view points at a string literal, so it stays valid for the whole run and needs no copy. A
// key without a row gives an empty view instead of an error.
std::string_view KeyName(KeyCode key) {
    for (const auto& n : kNames)
        if (n.key == key) return n.name;
    return "";
}

}  // namespace engine
