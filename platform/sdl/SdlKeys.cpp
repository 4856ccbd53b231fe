/*
 * Turns an SDL key into a Windows virtual-key code, and tells which of those codes the desktop
 * sends text for. The translation runs from the layout to the place: first the character the key
 * gives, then its position on a US keyboard, then the keypad, then the fixed tables. The first
 * match wins, so the order of the tests is part of the result. Nothing is kept between calls.
 */
#include "platform/sdl/SdlKeys.h"

#include <SDL.h>

#include "platform/win32/Input.h"

namespace {

struct ScanKey {
  SDL_Scancode scancode;
  BYTE vk;
};

// Keys whose code does not depend on the layout.
constexpr ScanKey kByScancode[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},       {SDL_SCANCODE_ESCAPE, VK_ESCAPE},     {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},             {SDL_SCANCODE_SPACE, VK_SPACE},       {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL}, {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},       {SDL_SCANCODE_HOME, VK_HOME},         {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},       {SDL_SCANCODE_END, VK_END},           {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},         {SDL_SCANCODE_LEFT, VK_LEFT},         {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},               {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},   {SDL_SCANCODE_KP_PLUS, VK_ADD},       {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_APPLICATION, VK_APPS},    {SDL_SCANCODE_MENU, VK_APPS},         {SDL_SCANCODE_HELP, VK_HELP},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL},      {SDL_SCANCODE_LSHIFT, VK_LSHIFT},     {SDL_SCANCODE_LALT, VK_LMENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},           {SDL_SCANCODE_RCTRL, VK_RCONTROL},    {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
    {SDL_SCANCODE_RALT, VK_RMENU},          {SDL_SCANCODE_RGUI, VK_RWIN},
};

// Punctuation by the character the key gives, else by its place on a US keyboard.
struct Punctuation {
  char character;
  SDL_Scancode scancode;
  BYTE vk;
};
// Searched twice by VirtualKeyFromSdl: by character near the start, and by scancode as the last
// resort.
constexpr Punctuation kPunctuation[] = {
    {';', SDL_SCANCODE_SEMICOLON, VK_OEM_1},    {'=', SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {',', SDL_SCANCODE_COMMA, VK_OEM_COMMA},    {'-', SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {'.', SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},  {'/', SDL_SCANCODE_SLASH, VK_OEM_2},
    {'`', SDL_SCANCODE_GRAVE, VK_OEM_3},        {'[', SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {'\\', SDL_SCANCODE_BACKSLASH, VK_OEM_5},   {']', SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {'\'', SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
};

}  // namespace

BYTE VirtualKeyFromSdl(int scancode, int32_t keycode, uint16_t modifiers) {
  // Virtual-key codes of letters are the capital ASCII letters. On a French layout the key at the
  // US Q gives 'a', so it becomes 'A' and not 'Q'.
  if (keycode >= 'a' && keycode <= 'z') return BYTE('A' + (keycode - 'a'));
  // Keypad digits are kept out here, because their code depends on Num Lock and is chosen further
  // down.
  if (keycode >= '0' && keycode <= '9' && !(scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0))
    return BYTE(keycode);
  // This has to come before the letters by place: on a French layout the key at the US M gives
  // ',', which must become VK_OEM_COMMA and not 'M'.
  for (const Punctuation& p : kPunctuation)
    if (keycode == p.character) return p.vk;
  // Reached when the layout gives neither a Latin letter, a digit nor listed punctuation. A
  // Russian layout's key at the US A gives a Cyrillic letter and becomes 'A' here.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return BYTE('A' + (scancode - SDL_SCANCODE_A));
  // Also serves layouts whose digit row gives other characters unshifted: the French '&' key sits
  // at the US 1 and becomes '1'.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return BYTE('1' + (scancode - SDL_SCANCODE_1));
  // SDL numbers the digit row 1 to 9 and then 0, so 0 does not fit the arithmetic above.
  if (scancode == SDL_SCANCODE_0) return '0';
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return BYTE(VK_F1 + (scancode - SDL_SCANCODE_F1));
  // The keypad's digits while Num Lock is on, its movement keys while it is off.
  if ((scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) || scancode == SDL_SCANCODE_KP_PERIOD) {
    // Num Lock is the only modifier bit that has a say in the code.
    const bool numbers = modifiers & KMOD_NUM;
    // Both tables follow SDL's keypad order, 1 to 9 and then 0, so zero is the last entry.
    static constexpr BYTE kDigits[] = {VK_NUMPAD0 + 1, VK_NUMPAD0 + 2, VK_NUMPAD0 + 3, VK_NUMPAD0 + 4, VK_NUMPAD0 + 5,
                                       VK_NUMPAD0 + 6, VK_NUMPAD0 + 7, VK_NUMPAD0 + 8, VK_NUMPAD9,     VK_NUMPAD0};
    static constexpr BYTE kMoves[] = {VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR,
                                      VK_INSERT};
    // The period comes before the indexing because the tables have no entry for it.
    if (scancode == SDL_SCANCODE_KP_PERIOD) return numbers ? VK_DECIMAL : VK_DELETE;
    // Runs from 0 to 9. Keypad 7 gives 6, which is VK_NUMPAD0 + 7 with Num Lock on and VK_HOME
    // with it off.
    const int i = scancode - SDL_SCANCODE_KP_1;
    return numbers ? kDigits[i] : kMoves[i];
  }
  for (const ScanKey& k : kByScancode)
    if (k.scancode == scancode) return k.vk;
  // Punctuation places whose character is not in the table: the Russian key at the US semicolon
  // gives a letter and becomes VK_OEM_1.
  for (const Punctuation& p : kPunctuation)
    if (p.scancode == scancode) return p.vk;
  return 0;
}

// The right Alt is no parameter, so holding it does not stop text: on many layouts it is AltGr,
// which types characters. Keys such as Return, Tab and Backspace match no range below and give
// false.
bool DesktopTypesKey(BYTE vk, bool control, bool leftAlt) {
  // With Ctrl or the left Alt held a key is a command: the character (a
  // control character, WM_SYSCHAR) is the window system's to make.
  if (control || leftAlt) return false;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE) return true;
  // The range covers the keypad digits and the operators with the decimal key; VK_SEPARATOR lies
  // in the middle of it and is taken out.
  if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE && vk != VK_SEPARATOR) return true;
  // Two ranges, because the OEM codes are not contiguous: VK_OEM_1 to VK_OEM_3 also takes in plus,
  // comma, minus and period, and other codes lie between VK_OEM_3 and VK_OEM_4.
  return (vk >= VK_OEM_1 && vk <= VK_OEM_3) || (vk >= VK_OEM_4 && vk <= VK_OEM_7);
}
