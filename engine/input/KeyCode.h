#pragma once
// Keys by code and by the lower-case names scripts use ("q", "left shift", "up", "f1").
#include <optional>
#include <string_view>

namespace engine {

enum class KeyCode : int {
    None = 0,
    Backspace,
    Tab,
    Return,
    Escape,
    Space,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    BackQuote,
    Semicolon,
    Quote,
    LeftBracket,
    RightBracket,
    Backslash,
    Mouse0,
    Mouse1,
    Mouse2,
    Mouse3,
    Mouse4,
    Count
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// The key named `name` ("a", "1", "space", "left ctrl", "mouse 0"...), or nullopt.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// The lower-case name of a key ("" for None).
std::string_view KeyName(KeyCode key);

// Mouse buttons double as keys Mouse0..Mouse4.
inline bool IsMouseKey(KeyCode key) { return key >= KeyCode::Mouse0 && key <= KeyCode::Mouse4; }
inline KeyCode MouseButtonKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }

}  // namespace engine
