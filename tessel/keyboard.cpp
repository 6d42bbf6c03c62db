/*
 * Maps virtual-key codes and modifier bit sets to display names through two constant tables, and
 * builds shortcut texts from them. It also reads which modifier keys are held through a
 * KeyStateReader the caller gives. The key table is filled at compile time from a list of named
 * codes. ToString for keys and modifiers indexes a table and gives an empty view when out of
 * range, and ModifiersDown combines three single-key reads.
 */
#include "tessel/keyboard.h"

#include <array>
#include <utility>

namespace tessel {

namespace {

// The display names of the virtual keys that have one (170 entries).
constexpr std::pair<std::uint8_t, std::string_view> namedKeys[] = {
    {0x01, "LButton"}, {0x02, "RButton"}, {0x03, "Cancel"}, {0x04, "MButton"}, {0x05, "XButton1"},
    {0x06, "XButton2"}, {0x08, "Back"}, {0x09, "Tab"}, {0x0C, "Clear"}, {0x0D, "Return"},
    {0x10, "Shift"}, {0x11, "Control"}, {0x12, "Alt / Menu"}, {0x13, "Pause"}, {0x14, "Capital"},
    {0x15, "Kana / Hangul"}, {0x17, "Junja"}, {0x18, "Final"}, {0x19, "Hanja / Kanji"}, {0x1B, "Escape"},
    {0x1C, "Convert"}, {0x1D, "Nonconvert"}, {0x1E, "Accept"}, {0x1F, "ModeChange"}, {0x20, "Space"},
    {0x21, "Prior"}, {0x22, "Next"}, {0x23, "End"}, {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"}, {0x27, "Right"}, {0x28, "Down"}, {0x29, "Select"}, {0x2A, "Print"},
    {0x2B, "Execute"}, {0x2C, "Snapshot"}, {0x2D, "Insert"}, {0x2E, "Delete"}, {0x2F, "Help"},
    {0x30, "0"}, {0x31, "1"}, {0x32, "2"}, {0x33, "3"}, {0x34, "4"},
    {0x35, "5"}, {0x36, "6"}, {0x37, "7"}, {0x38, "8"}, {0x39, "9"},
    {0x41, "A"}, {0x42, "B"}, {0x43, "C"}, {0x44, "D"}, {0x45, "E"}, {0x46, "F"}, {0x47, "G"},
    {0x48, "H"}, {0x49, "I"}, {0x4A, "J"}, {0x4B, "K"}, {0x4C, "L"}, {0x4D, "M"}, {0x4E, "N"},
    {0x4F, "O"}, {0x50, "P"}, {0x51, "Q"}, {0x52, "R"}, {0x53, "S"}, {0x54, "T"}, {0x55, "U"},
    {0x56, "V"}, {0x57, "W"}, {0x58, "X"}, {0x59, "Y"}, {0x5A, "Z"},
    {0x5B, "LWin"}, {0x5C, "RWin"}, {0x5D, "Apps"}, {0x5F, "Sleep"},
    {0x60, "Numpad0"}, {0x61, "Numpad1"}, {0x62, "Numpad2"}, {0x63, "Numpad3"}, {0x64, "Numpad4"},
    {0x65, "Numpad5"}, {0x66, "Numpad6"}, {0x67, "Numpad7"}, {0x68, "Numpad8"}, {0x69, "Numpad9"},
    {0x6A, "Multiply"}, {0x6B, "Add"}, {0x6C, "Separator"}, {0x6D, "Subtract"}, {0x6E, "Decimal"},
    {0x6F, "Divide"},
    {0x70, "F1"}, {0x71, "F2"}, {0x72, "F3"}, {0x73, "F4"}, {0x74, "F5"}, {0x75, "F6"},
    {0x76, "F7"}, {0x77, "F8"}, {0x78, "F9"}, {0x79, "F10"}, {0x7A, "F11"}, {0x7B, "F12"},
    {0x7C, "F13"}, {0x7D, "F14"}, {0x7E, "F15"}, {0x7F, "F16"}, {0x80, "F17"}, {0x81, "F18"},
    {0x82, "F19"}, {0x83, "F20"}, {0x84, "F21"}, {0x85, "F22"}, {0x86, "F23"}, {0x87, "F24"},
    {0x90, "Numlock"}, {0x91, "Scroll"},
    {0xA0, "LShift"}, {0xA1, "RShift"}, {0xA2, "LControl"}, {0xA3, "RControl"}, {0xA4, "LMenu"},
    {0xA5, "RMenu"}, {0xA6, "BrowserBack"}, {0xA7, "BrowserForward"}, {0xA8, "BrowserRefresh"},
    {0xA9, "BrowserStop"}, {0xAA, "BrowserSearch"}, {0xAB, "BrowserFavorites"}, {0xAC, "BrowserHome"},
    {0xAD, "VolumeMute"}, {0xAE, "VolumeDown"}, {0xAF, "VolumeUp"}, {0xB0, "MediaNextTrack"},
    {0xB1, "MediaPrevTrack"}, {0xB2, "MediaStop"}, {0xB3, "MediaPlayPause"}, {0xB4, "LaunchMail"},
    {0xB5, "LaunchMediaSelect"}, {0xB6, "LaunchApp1"}, {0xB7, "LaunchApp2"},
    {0xBA, "OEM1"}, {0xBB, "OEMPlus"}, {0xBC, "OEMComma"}, {0xBD, "OEMMinus"}, {0xBE, "OEMPeriod"},
    {0xBF, "OEM2"}, {0xC0, "OEM3"}, {0xDB, "OEM4"}, {0xDC, "OEM5"}, {0xDD, "OEM6"},
    {0xDE, "OEM7"}, {0xDF, "OEM8"}, {0xE2, "OEM102"}, {0xE5, "ProcessKey"}, {0xE7, "Packet"},
    {0xF6, "Attn"}, {0xF7, "CRSel"}, {0xF8, "EXSel"}, {0xF9, "ErEOF"}, {0xFA, "Play"},
    {0xFB, "Zoom"}, {0xFC, "NoName"}, {0xFD, "PA1"}, {0xFE, "OEMClear"},
};
// Compilation fails if an entry is added to or removed from the list without this count being
// changed.
static_assert(std::size(namedKeys) == 170);

// keyNames: code to display name, made at compile time so it is complete before
// any window exists and never changes. Unnamed codes hold the empty text.
constexpr std::array<std::string_view, 256> keyNames = [] {
  std::array<std::string_view, 256> names{};
  // Codes index the array directly, so a code listed twice keeps its later name.
  for (const auto& [code, name] : namedKeys) names[code] = name;
  return names;
}();

// modifierNames: the seven non-empty sets of Shift (1), Control (2) and Alt (4).
constexpr std::array<std::string_view, 8> modifierNames = {
    "", "Shift", "Ctrl", "Ctrl+Shift", "Alt", "Alt+Shift", "Alt+Ctrl", "Alt+Ctrl+Shift",
};

// Whether GetKeyState's answer has the high-order (key down) bit set.
bool isDown(KeyStateReader readKeyState, Key key) {
  // The 16-bit cast puts the sign bit of the reader's answer at 0x8000, so an answer of -127
  // (0xFF81) reads as down and 1 reads as up.
  return (static_cast<std::uint16_t>(readKeyState(static_cast<int>(key))) & 0x8000u) != 0;
}

}  // namespace

std::string_view ToString(Key key) noexcept {
  const auto code = static_cast<std::uint16_t>(key);
  // Codes of 256 and above have no entry and give an empty view. F5 (0x74) gives "F5", and 0x07,
  // which is unlisted, gives empty.
  return code < keyNames.size() ? keyNames[code] : std::string_view();
}

std::string_view ToString(Modifiers modifiers) noexcept {
  const auto bits = static_cast<std::uint8_t>(modifiers);
  // The bits index modifierNames: Control with Shift is 3, which gives "Ctrl+Shift", and a value
  // of 8 or more gives an empty view.
  return bits < modifierNames.size() ? modifierNames[bits] : std::string_view();
}

std::string ToString(const Shortcut& shortcut) {
  std::string_view modifiers = ToString(shortcut.Modifiers);
  std::string_view key = ToString(shortcut.Key);
  // With no modifiers the text is the key name alone, which is empty for Key::None.
  if (modifiers.empty()) return std::string(key);
  std::string text;
  text.reserve(modifiers.size() + 1 + key.size());
  // The reserve fits the result exactly: Control with S gives "Ctrl" + "+" + "S", that is
  // "Ctrl+S".
  return text.append(modifiers).append("+").append(key);
}

// Shift, Control and Alt here are the generic virtual keys, which report either the left or the
// right key.
bool ShiftDown(KeyStateReader readKeyState) { return isDown(readKeyState, Key::Shift); }
bool ControlDown(KeyStateReader readKeyState) { return isDown(readKeyState, Key::Control); }
bool AltDown(KeyStateReader readKeyState) { return isDown(readKeyState, Key::Alt); }

Modifiers ModifiersDown(KeyStateReader readKeyState) {
  // Each modifier is a separate call to the reader, so the three reads are not taken at one
  // instant. Shift and Alt held give 1 | 4 = 5, which reads as "Alt+Shift".
  Modifiers held = Modifiers::None;
  if (ShiftDown(readKeyState)) held |= Modifiers::Shift;
  if (ControlDown(readKeyState)) held |= Modifiers::Control;
  if (AltDown(readKeyState)) held |= Modifiers::Alt;
  return held;
}

}  // namespace tessel
