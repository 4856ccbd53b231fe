/*
 * Copies font attributes one by one between a VCL TFont and a vFont, translating the style set to
 * bits and back through one table that both directions walk. Either copy does nothing when the
 * TFont pointer is null.
 */
#include "QolnLib/display/vFontVcl.h"

#include "platform/vcl/Graphics.h"

namespace {

struct StyleBit {
  TFontStyle vcl;
  uint8_t bit;
};
constexpr StyleBit kStyles[] = {
    {fsBold, vfsBold}, {fsItalic, vfsItalic}, {fsUnderline, vfsUnderline}, {fsStrikeOut, vfsStrikeOut}};

}  // namespace

void AssignVFont(vFont& target, const TFont* source) {
  if (!source) return;
  target.faceName = zvar(source->Name());
  target.ink = source->Color();
  target.size = source->Size();
  target.charset = uint8_t(source->Charset());
  // Kept in the TFont's own numbering; the default (0) agrees with Win32's.
  target.pitch = uint8_t(source->Pitch());
  for (const auto& s : kStyles) {
    if (source->Style().Contains(s.vcl))
      target.style |= s.bit;
    else
      target.style &= uint8_t(~s.bit);
  }
  // The order matters: the height comes from the new size, the log font from the fields, and the
  // handle from the log font. Size 8 at 99 pixels per inch gives -(792 / 72) = -11.
  target.height = VFontHeightFromSize(target.size, target.pixelsPerInch);
  VFontToVLOGFONT(&target, &target.logFont);
  target.CreateHandleFromLog();
}

void AssignTFont(TFont* target, const vFont& source) {
  if (!target) return;
  target->SetName(AnsiString(source.faceName.c_str()));
  target->SetColor(source.ink);
  target->SetSize(source.size);
  target->SetCharset(TFontCharset(source.charset));
  target->SetPitch(TFontPitch(source.pitch));
  for (const auto& s : kStyles) {
    TFontStyles style = target->Style();
    if (source.style & s.bit)
      style << s.vcl;
    else
      style >> s.vcl;
    target->SetStyle(style);
  }
}
