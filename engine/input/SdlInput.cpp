/*
 * Translates SDL2 events into calls on InputState. The backend's listener only stores events,
 * because the window may pump the queue first in a frame; Poll pumps if that has not happened,
 * then replays the stored events in arrival order and empties the list. Positions are turned from
 * SDL's top-left origin to a bottom-left one, and fingers get small reusable ids. The factory
 * starts SDL's event subsystem and the backend's destructor releases it.
 */
#include "engine/input/SdlInput.h"

#include <cstring>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/SdlEvents.h"

namespace engine {

namespace {

KeyCode FromSdl(SDL_Keycode k) {
    // The three range checks rely on SDL's codes and KeyCode both running in unbroken order:
    // SDLK_c is SDLK_a + 2, so it gives A + 2, which is C. A new KeyCode put inside one of these
    // runs would shift the keys after it.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_BACKQUOTE: return KeyCode::BackQuote;
        case SDLK_SEMICOLON: return KeyCode::Semicolon;
        case SDLK_QUOTE: return KeyCode::Quote;
        case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDLK_BACKSLASH: return KeyCode::Backslash;
        default: return KeyCode::None;
    }
}

// SDL numbers the middle button 2 and the right one 3, while here right is 1 and middle 2, so
// subtracting one would swap them. -1 marks a button with no counterpart.
int FromSdlButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

// Height of the space mouse events are reported in: the renderer's logical size when one is
// set (SDL2 scales events into it), else the window's size.
int EventSpaceHeight(Uint32 windowId, int* width = nullptr) {
    // When the id matches no window, the one with mouse focus and then the one with keyboard focus
    // stands in. If there is none, width and height stay 0.
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) window = SDL_GetMouseFocus();
    if (!window) window = SDL_GetKeyboardFocus();
    int w = 0, h = 0;
    if (window) {
        if (SDL_Renderer* r = SDL_GetRenderer(window)) SDL_RenderGetLogicalSize(r, &w, &h);
        if (w == 0 || h == 0) SDL_GetWindowSize(window, &w, &h);
    }
    if (width) *width = w;
    return h;
}

class SdlInputBackend final : public InputBackend {
public:
    SdlInputBackend() {
        // Touches and the mouse stay apart: the state lets the mouse stand in for a finger itself.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // The lambda captures this, so the destructor has to remove it before the object goes
        // away.
        _listener = sdl::AddEventListener([this](const SDL_Event& ev) { _pending.push_back(ev); });
    }
    ~SdlInputBackend() override {
        sdl::RemoveEventListener(_listener);
        // Pairs with SDL_InitSubSystem in CreateSdlInputBackend. SDL counts these calls, so other
        // users of events keep theirs.
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    void Poll(InputState& state) override {
        sdl::PumpEvents();
        for (const SDL_Event& ev : _pending) Apply(ev, state);
        _pending.clear();
    }

private:
    void Apply(const SDL_Event& ev, InputState& state) {
        switch (ev.type) {
            case SDL_KEYDOWN:
                // Auto-repeat sends more key-downs while a key is held; only the first counts as a
                // press.
                if (!ev.key.repeat) state.PressKey(FromSdl(ev.key.keysym.sym));
                break;
            case SDL_KEYUP: state.ReleaseKey(FromSdl(ev.key.keysym.sym)); break;
            case SDL_TEXTINPUT:
                // These arrive once the window's video system is up: SDL2 starts text input
                // there unless the platform has a screen keyboard. Read within the buffer.
                state.AddInputString(std::string_view(ev.text.text, strnlen(ev.text.text, sizeof ev.text.text)));
                break;
            case SDL_MOUSEMOTION: state.SetMousePosition(Flip(ev.motion.windowID, ev.motion.x, ev.motion.y)); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Set before the button changes, so that a click lands where it happened even if
                // no motion event came first.
                state.SetMousePosition(Flip(ev.button.windowID, ev.button.x, ev.button.y));
                const int b = FromSdlButton(ev.button.button);
                if (b < 0) break;
                if (ev.type == SDL_MOUSEBUTTONDOWN)
                    state.PressMouseButton(b);
                else
                    state.ReleaseMouseButton(b);
                break;
            }
            case SDL_MOUSEWHEEL: {
                // A flipped wheel reports opposite signs; multiplying by -1 brings both kinds to
                // one direction.
                float sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                state.AddScroll(Vector2(static_cast<float>(ev.wheel.x), static_cast<float>(ev.wheel.y)) * sign);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int w = 0;
                const int h = EventSpaceHeight(ev.tfinger.windowID, &w);
                // Finger coordinates are fractions of the window, with y growing downwards. In an
                // 800 by 600 space, (0.25, 0.25) becomes (200, 450).
                const Vector2 p(ev.tfinger.x * static_cast<float>(w), (1.0f - ev.tfinger.y) * static_cast<float>(h));
                // Only a touch-down may hand out a new id; a move or lift of an unknown finger
                // gets -1 and is dropped.
                const int id = FingerId(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
                if (id < 0) break;
                if (ev.type == SDL_FINGERDOWN)
                    state.TouchDown(id, p);
                else if (ev.type == SDL_FINGERMOTION)
                    state.TouchMove(id, p);
                else {
                    state.TouchUp(id, p);
                    _fingers.erase(ev.tfinger.fingerId);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                // Key releases made while another window has focus are not delivered here, so keys
                // held at that moment would otherwise stay down.
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) state.ReleaseAll();
                break;
            default: break;
        }
    }

    static Vector2 Flip(Uint32 windowId, int x, int y) {
        // At height 600, a y of 100 from the top becomes 500 from the bottom.
        const int h = EventSpaceHeight(windowId);
        return Vector2(static_cast<float>(x), static_cast<float>(h - y));
    }

    // Small ids, lowest free first, as phones number their fingers.
    int FingerId(SDL_FingerID finger, bool create) {
        auto it = _fingers.find(finger);
        if (it != _fingers.end()) return it->second;
        if (!create) return -1;
        // With fingers 0 and 1 down, lifting 0 frees its id, so the next finger becomes 0 while
        // the other keeps 1.
        int id = 0;
        auto taken = [this](int candidate) {
            for (const auto& entry : _fingers)
                if (entry.second == candidate) return true;
            return false;
        };
        while (taken(id)) ++id;
        _fingers[finger] = id;
        return id;
    }

    int _listener = 0;
    std::vector<SDL_Event> _pending;
    std::map<SDL_FingerID, int> _fingers;
};

}  // namespace

std::unique_ptr<InputBackend> CreateSdlInputBackend() {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        Log::Warning(std::string("input: SDL2 events unavailable: ") + SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlInputBackend>();
}

}  // namespace engine
