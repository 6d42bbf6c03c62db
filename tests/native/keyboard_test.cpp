/*
 * Tests key and modifier names, shortcut text and equality, and the modifier queries that read key
 * state through a function passed to them. Key names come from a table over codes 0 to 0xFF with
 * gaps, Modifiers is a three-bit set, and a Shortcut pairs a modifier set with a key. fakeKeyState
 * answers key-state queries from the heldKeys bits, so the key-state test can try each
 * combination.
 */
#include "tessel/keyboard.h"

#include <gtest/gtest.h>

#include <set>

namespace tessel {
namespace {

TEST(Keys, NamesAsListedAndNoneForUnlistedCodes) {
  struct Case {
    Key key;
    const char* name;
  };
  const Case cases[] = {
      {Key::LButton, "LButton"},       {Key::Back, "Back"},
      {Key::Alt, "Alt / Menu"},        {Key::Menu, "Alt / Menu"},
      {Key::Hangul, "Kana / Hangul"},  {Key::Hanja, "Hanja / Kanji"},
      {Key::Space, "Space"},           {Key::Prior, "Prior"},
      {Key::Digit0, "0"},              {Key::Digit9, "9"},
      {Key::A, "A"},                   {Key::S, "S"},
      {Key::Z, "Z"},                   {Key::Sleep, "Sleep"},
      {Key::Numpad0, "Numpad0"},       {Key::Numpad9, "Numpad9"},
      {Key::Divide, "Divide"},         {Key::F1, "F1"},
      {Key::F4, "F4"},                 {Key::F24, "F24"},
      {Key::Numlock, "Numlock"},       {Key::RMenu, "RMenu"},
      {Key::LaunchApp2, "LaunchApp2"}, {Key::OEM1, "OEM1"},
      {Key::OEM3, "OEM3"},             {Key::OEM4, "OEM4"},
      {Key::OEM102, "OEM102"},         {Key::ProcessKey, "ProcessKey"},
      {Key::Packet, "Packet"},         {Key::Attn, "Attn"},
      {Key::OEMClear, "OEMClear"},
  };
  // Some codes share a name, such as Key::Alt and Key::Menu, and digit and letter keys are named
  // by their character alone.
  for (const Case& c : cases) EXPECT_EQ(ToString(c.key), c.name) << static_cast<int>(c.key);

  // The codes without a name, exactly as the key table leaves them out.
  std::set<int> unnamed = {0x00, 0x07, 0x0A, 0x0B, 0x0E, 0x0F, 0x16, 0x1A, 0x5E, 0xB8, 0xB9, 0xE0, 0xE1, 0xE3, 0xE4, 0xE6, 0xFF};
  for (int code = 0x3A; code <= 0x40; ++code) unnamed.insert(code);
  for (int code = 0x88; code <= 0x8F; ++code) unnamed.insert(code);
  for (int code = 0x92; code <= 0x9F; ++code) unnamed.insert(code);
  for (int code = 0xC1; code <= 0xDA; ++code) unnamed.insert(code);
  for (int code = 0xE8; code <= 0xF5; ++code) unnamed.insert(code);
  int named = 0;
  // Every code from 0 to 0xFF must have a name exactly when it is missing from the unnamed set.
  for (int code = 0; code <= 0xFF; ++code) {
    const bool hasName = !ToString(static_cast<Key>(code)).empty();
    EXPECT_EQ(hasName, unnamed.count(code) == 0) << std::hex << code;
    named += hasName;
  }
  // 86 codes are unnamed: 17 listed singly plus ranges of 7, 8, 14, 26 and 14, which leaves 256 -
  // 86 = 170 named.
  EXPECT_EQ(named, 170);
  // Codes above 0xFF have no name, even when the low byte is a named code, as 0x1B in 0x1B1B is.
  for (int code : {0x100, 0x1B1B, 0xFFFF}) EXPECT_EQ(ToString(static_cast<Key>(code)), "") << code;
}

TEST(Modifiers, SevenNamedSetsAndNothingElse) {
  const char* const names[] = {"", "Shift", "Ctrl", "Ctrl+Shift", "Alt", "Alt+Shift", "Alt+Ctrl", "Alt+Ctrl+Shift"};
  // Bit 0 is Shift, bit 1 Ctrl and bit 2 Alt, and names list Alt, Ctrl, Shift in that order: 5
  // gives Alt+Shift.
  for (int bits = 0; bits < 8; ++bits) EXPECT_EQ(ToString(static_cast<Modifiers>(bits)), names[bits]) << bits;
  // Any bit above the low three leaves the whole set without a name.
  for (int bits : {8, 9, 0x80, 0xFF}) EXPECT_EQ(ToString(static_cast<Modifiers>(bits)), "") << bits;
  EXPECT_EQ(Modifiers::Control | Modifiers::Shift, static_cast<Modifiers>(3));
}

TEST(Shortcut, DisplayTexts) {
  struct Case {
    Shortcut shortcut;
    const char* text;
  };
  const Case cases[] = {
      {{Modifiers::Control, Key::S}, "Ctrl+S"},
      {{Modifiers::Control | Modifiers::Shift, Key::S}, "Ctrl+Shift+S"},
      {{Modifiers::Alt, Key::F4}, "Alt+F4"},
      {{Modifiers::None, Key::F5}, "F5"},
      {{Modifiers::Control, static_cast<Key>(0x07)}, "Ctrl+"},
      {{Modifiers::Alt | Modifiers::Control | Modifiers::Shift, Key::Delete}, "Alt+Ctrl+Shift+Delete"},
      {{Modifiers::None, Key::None}, ""},
      {{static_cast<Modifiers>(8), Key::A}, "A"},
  };
  // An unnamed key keeps the modifier prefix, as in Ctrl+ for code 0x07, while an unnamed modifier
  // set adds nothing before the key name.
  for (const Case& c : cases) EXPECT_EQ(ToString(c.shortcut), c.text);
}

TEST(Shortcut, MatchesOnlyTheExactModifiers) {
  const Shortcut save{Modifiers::Control, Key::S};
  EXPECT_EQ(save, (Shortcut{Modifiers::Control, Key::S}));
  EXPECT_NE(save, (Shortcut{Modifiers::Control | Modifiers::Shift, Key::S})) << "an extra modifier prevents the match";
  EXPECT_NE(save, (Shortcut{Modifiers::Control, Key::D}));
  EXPECT_FALSE(Shortcut{}.IsSet());
  // IsSet needs a key: a modifier alone leaves the shortcut unset.
  EXPECT_FALSE((Shortcut{Modifiers::Control, Key::None}.IsSet()));
  EXPECT_TRUE(save.IsSet());
}

// A fake keyboard for the key-state seam: which of Shift, Control, Alt are down.
int heldKeys = 0;  // bit 0 Shift, bit 1 Control, bit 2 Alt
std::int16_t fakeKeyState(int virtualKey) {
  // 0x10, 0x11 and 0x12 map to heldKeys bits 1, 2 and 4; any other key gets bit 0 and so always
  // reads as up.
  const int bit = virtualKey == 0x10 ? 1 : virtualKey == 0x11 ? 2 : virtualKey == 0x12 ? 4 : 0;
  // Down keys have the high bit set; the low bit (toggle state) must not count.
  return static_cast<std::int16_t>((heldKeys & bit) ? 0x8001 : 0x0001);
}

TEST(KeyState, ModifiersDownCombinesTheHeldKeys) {
  // The loop tries all eight combinations: heldKeys 6 means Control and Alt are down and must give
  // Modifiers 6.
  for (heldKeys = 0; heldKeys < 8; ++heldKeys) {
    EXPECT_EQ(ModifiersDown(fakeKeyState), static_cast<Modifiers>(heldKeys));
    EXPECT_EQ(ShiftDown(fakeKeyState), (heldKeys & 1) != 0);
    EXPECT_EQ(ControlDown(fakeKeyState), (heldKeys & 2) != 0);
    EXPECT_EQ(AltDown(fakeKeyState), (heldKeys & 4) != 0);
  }
}

}  // namespace
}  // namespace tessel
