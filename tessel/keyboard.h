// Keys, modifier sets and shortcuts, their display texts, and the reading of
// the modifier keys held down. The name tables are constant and may be read
// from any thread; the key state is meaningful only on the thread that
// handles the keyboard message.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessel/event.h"  // declares Key for the key events

namespace tessel {

// A Windows virtual-key code (VK_…); no other key space is used.
enum class Key : std::uint16_t {
  None = 0x00,  // no key: a shortcut with this key is no shortcut
  LButton = 0x01, RButton = 0x02, Cancel = 0x03, MButton = 0x04, XButton1 = 0x05, XButton2 = 0x06,
  Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D,
  Shift = 0x10, Control = 0x11, Alt = 0x12, Menu = 0x12, Pause = 0x13, Capital = 0x14,
  Kana = 0x15, Hangul = 0x15, Junja = 0x17, Final = 0x18, Hanja = 0x19, Kanji = 0x19,
  Escape = 0x1B, Convert = 0x1C, Nonconvert = 0x1D, Accept = 0x1E, ModeChange = 0x1F,
  Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
  Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
  Select = 0x29, Print = 0x2A, Execute = 0x2B, Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E, Help = 0x2F,
  Digit0 = 0x30, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  A = 0x41, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  LWin = 0x5B, RWin = 0x5C, Apps = 0x5D, Sleep = 0x5F,
  Numpad0 = 0x60, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
  Multiply = 0x6A, Add = 0x6B, Separator = 0x6C, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F,
  F1 = 0x70, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
  Numlock = 0x90, Scroll = 0x91,
  LShift = 0xA0, RShift = 0xA1, LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5,
  BrowserBack = 0xA6, BrowserForward = 0xA7, BrowserRefresh = 0xA8, BrowserStop = 0xA9,
  BrowserSearch = 0xAA, BrowserFavorites = 0xAB, BrowserHome = 0xAC,
  VolumeMute = 0xAD, VolumeDown = 0xAE, VolumeUp = 0xAF,
  MediaNextTrack = 0xB0, MediaPrevTrack = 0xB1, MediaStop = 0xB2, MediaPlayPause = 0xB3,
  LaunchMail = 0xB4, LaunchMediaSelect = 0xB5, LaunchApp1 = 0xB6, LaunchApp2 = 0xB7,
  OEM1 = 0xBA, OEMPlus = 0xBB, OEMComma = 0xBC, OEMMinus = 0xBD, OEMPeriod = 0xBE, OEM2 = 0xBF, OEM3 = 0xC0,
  OEM4 = 0xDB, OEM5 = 0xDC, OEM6 = 0xDD, OEM7 = 0xDE, OEM8 = 0xDF, OEM102 = 0xE2,
  ProcessKey = 0xE5, Packet = 0xE7,
  Attn = 0xF6, CRSel = 0xF7, EXSel = 0xF8, ErEOF = 0xF9, Play = 0xFA, Zoom = 0xFB, NoName = 0xFC,
  PA1 = 0xFD, OEMClear = 0xFE,
};

// A set of modifier keys.
enum class Modifiers : std::uint8_t {
  None = 0,
  Shift = 1,
  Control = 2,
  Alt = 4,
};

constexpr Modifiers operator|(Modifiers a, Modifiers b) noexcept {
  return static_cast<Modifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr Modifiers operator&(Modifiers a, Modifiers b) noexcept {
  return static_cast<Modifiers>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr Modifiers& operator|=(Modifiers& a, Modifiers b) noexcept { return a = a | b; }

// A keyboard command: modifiers held while the key goes down. A key press
// matches only the equal shortcut, so an extra modifier held prevents a match.
struct Shortcut {
  tessel::Modifiers Modifiers = tessel::Modifiers::None;
  tessel::Key Key = tessel::Key::None;

  // Whether this is a shortcut at all (its key is not 0).
  constexpr bool IsSet() const noexcept { return Key != tessel::Key::None; }
  friend constexpr auto operator<=>(const Shortcut&, const Shortcut&) = default;
};

// The key's display name, such as "F5" or "Alt / Menu"; empty for a key without one.
std::string_view ToString(Key key) noexcept;
// The set's display text, such as "Ctrl+Shift"; empty for the empty set and for unknown bits.
std::string_view ToString(Modifiers modifiers) noexcept;
// The shortcut's display text: "Ctrl+S", "Alt+F4", "F5"; modifiers with an
// unnamed key give "Ctrl+".
std::string ToString(const Shortcut& shortcut);

// Reads one key's state as GetKeyState reports it: the high-order bit of the
// result is set while the key is down. The Windows part of the toolkit passes
// the system's GetKeyState; tests pass a fake keyboard.
using KeyStateReader = std::int16_t (*)(int virtualKey);

bool ShiftDown(KeyStateReader readKeyState);
bool ControlDown(KeyStateReader readKeyState);
bool AltDown(KeyStateReader readKeyState);
// The modifier keys held down, read in the order Shift, Control, Alt.
Modifiers ModifiersDown(KeyStateReader readKeyState);

}  // namespace tessel
