#pragma once
// The keys, mouse buttons and gamepad buttons the game can ask about. Values are contiguous so
// that scene files and input scripts can name them ("LeftShift", "JoystickButton7").
#include <optional>
#include <string>
#include <string_view>

namespace engine {

#define TOLVEX_KEY_CODES(X)                                                                        \
    X(None) X(Backspace) X(Tab) X(Return) X(Escape) X(Space)                                       \
    X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8)      \
    X(Alpha9)                                                                                      \
    X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R)      \
    X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z)                                                        \
    X(UpArrow) X(DownArrow) X(RightArrow) X(LeftArrow)                                             \
    X(Insert) X(Delete) X(Home) X(End) X(PageUp) X(PageDown)                                       \
    X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                     \
    X(Print) X(Pause)                                                                              \
    X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt)               \
    X(Minus) X(Equals) X(Comma) X(Period) X(Slash) X(Semicolon) X(Quote) X(LeftBracket)            \
    X(RightBracket) X(Backslash) X(BackQuote)                                                      \
    X(Mouse0) X(Mouse1) X(Mouse2)                                                                  \
    X(JoystickButton0) X(JoystickButton1) X(JoystickButton2) X(JoystickButton3)                    \
    X(JoystickButton4) X(JoystickButton5) X(JoystickButton6) X(JoystickButton7)                    \
    X(JoystickButton8) X(JoystickButton9) X(JoystickButton10) X(JoystickButton11)                  \
    X(JoystickButton12) X(JoystickButton13) X(JoystickButton14) X(JoystickButton15)                \
    X(JoystickButton16) X(JoystickButton17) X(JoystickButton18) X(JoystickButton19)

enum class KeyCode {
#define TOLVEX_KEY_ENUM(name) name,
    TOLVEX_KEY_CODES(TOLVEX_KEY_ENUM)
#undef TOLVEX_KEY_ENUM
    Count
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);
// Gamepad buttons numbered as the game counts them: 0 A, 1 B, 2 X, 3 Y, 4 LB, 5 RB, 6 Back,
// 7 Start, 8 left stick, 9 right stick, then guide, the four pad directions and the extras.
inline constexpr int kJoystickButtonCount = 20;

inline KeyCode JoystickButton(int index) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + index);
}

const char* KeyCodeName(KeyCode key);
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

} // namespace engine
