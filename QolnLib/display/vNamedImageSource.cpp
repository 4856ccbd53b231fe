/*
 * Finds a picture by name and draws or measures it. Both draw calls go through GetImage, which
 * tries the controls of ImageContainer, then the loaded pictures if that is switched on, then the
 * bitmap resources and last a file in Folder. Pictures loaded here are handed to the Images list,
 * while container pictures stay with their container. A returned pointer is borrowed: a later
 * lookup may remove the entry behind it, so it should not be kept.
 */
#include "QolnLib/display/vNamedImageSource.h"

#include <cctype>

#include "QolnLib/services/PathParts.h"
#include "platform/image/BitmapResources.h"
#include "platform/rtl/TextCase.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Pictures.h"
#include "platform/win32/DeviceContext.h"

vNamedImageSource::DIMAGE::DIMAGE() : image(std::make_unique<TImage>(nullptr)) { image->SetBounds(0, 0, 1, 1); }

vNamedImageSource::DIMAGE::~DIMAGE() = default;

vNamedImageSource::vNamedImageSource() = default;

vNamedImageSource::~vNamedImageSource() = default;

// GetImage asks this before joining the name to Folder, so that the name can only mean an entry
// directly in that folder. Only the exact names "." and ".." are refused; "a..b.bmp" passes.
bool IsPlainImageFileName(const AnsiString& name) {
  const std::string_view v = name.view();
  if (v.empty() || v == "." || v == "..") return false;
  if (v.find_first_of("/\\") != std::string_view::npos) return false;
  // "C:x.bmp" names a file relative to a drive's current folder on Windows.
  if (v.size() >= 2 && v[1] == ':' && std::isalpha(static_cast<unsigned char>(v[0]))) return false;
  return true;
}

// Both draw calls run this before they look at measureOnly, so the last size always belongs to the
// latest request, and is 0 by 0 when no picture was found.
bool vNamedImageSource::NoteSize(TImage* image) {
  LastWidth = image ? image->Picture()->Width() : 0;
  LastHeight = image ? image->Picture()->Height() : 0;
  return image && image->Picture()->Graphic();
}

void vNamedImageSource::Draw(TCanvas* canvas, int32_t x, int32_t y, const AnsiString& name, bool measureOnly) {
  TImage* image = GetImage(name);
  if (NoteSize(image) && !measureOnly && canvas) canvas->Draw(x, y, image->Picture()->Graphic());
}

void vNamedImageSource::DrawHDC(HDC dc, int32_t x, int32_t y, const AnsiString& name, bool measureOnly) {
  TImage* image = GetImage(name);
  if (!NoteSize(image) || measureOnly || !dc) return;
  // A canvas borrowing the context selects a brush and sets the background
  // colour and mode; the caller's text drawn afterwards must not see them.
  const int saved = SaveDC(dc);
  {
    // The canvas has its own block so that it is gone before RestoreDC puts the context back.
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Draw(x, y, image->Picture()->Graphic());
    canvas.SetHandle(0);
  }
  // SaveDC gives 0 on failure, and then there is no saved state to return to.
  if (saved) RestoreDC(dc, saved);
}

TImage* vNamedImageSource::GetImage(const AnsiString& name) {
  if (TImage* image = GetImageFromMemory(name)) return image;
  if (LookUpLoadedByName)
    if (TImage* image = GetImageFromAlredyLoaded(zvar(name))) return image;
  if (TImage* image = LoadFromResourceName(name)) return image;
  if (!IsPlainImageFileName(name)) return nullptr;
  const AnsiString path = Folder + "/" + name;
  // File pictures are listed under the joined path and resource pictures under the bare name, so
  // this second lookup is needed to find a file loaded before.
  if (KeepFileImages)
    if (TImage* image = GetImageFromAlredyLoaded(zvar(path))) return image;
  return LoadFromFile(name, path);
}

TImage* vNamedImageSource::GetImageFromMemory(const AnsiString& name) {
  if (!ImageContainer) return nullptr;
  for (int i = 0; i < ImageContainer->ControlCount(); ++i) {
    TControl* control = ImageContainer->Controls(i);
    // The class name check is what makes the cast valid; the hint serves as the picture's name.
    if (control->ClassNameIs("TImage") && control->Hint() == name) return static_cast<TImage*>(control);
  }
  return nullptr;
}

TImage* vNamedImageSource::GetImageFromAlredyLoaded(const zvar& name) {
  for (auto* n = Images.first; n; n = n->next)
    if (n->item && CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, n->item->name.c_str(), -1, name.c_str(),
                                  -1) == CSTR_EQUAL)
      return n->item->image.get();
  return nullptr;
}

TImage* vNamedImageSource::LoadFromResourceName(const AnsiString& name) {
  // A nonzero module switches this step off, and GetImage goes on to the file.
  if (ResourceModule != 0) return nullptr;
  const std::span<const uint8_t> bytes = FindBitmapResource(name.view());
  if (bytes.empty()) return nullptr;
  auto entry = std::make_unique<DIMAGE>();
  {
    TBitmap bitmap;
    if (!bitmap.Decode(bytes.data(), bytes.size(), nullptr)) return nullptr;
    entry->image->Picture()->Assign(&bitmap);
  }
  entry->image->SetTransparent(true);
  entry->image->SetHint(name);
  entry->name = name;
  // An older entry of the same name goes only after the new bitmap has decoded, so a failed decode
  // leaves the list as it was.
  if (Images.FindByName(name)) Images.DeleteCurrent();
  TImage* image = entry->image.get();
  Images.Add(entry.release());
  return image;
}

TImage* vNamedImageSource::LoadFromFile(const AnsiString& name, const AnsiString& path) {
  const AnsiString extension = GetFilePathPart(path, 2);
  // TPicture chooses its graphic class by the file extension, so a name without one is turned away
  // before loading.
  if (extension.IsEmpty() || extension == ".") return nullptr;
  auto entry = std::make_unique<DIMAGE>();
  try {
    entry->image->Picture()->LoadFromFile(path);
  } catch (...) {
    return nullptr;
  }
  entry->name = path;
  entry->image->SetHint(name);
  // This empties the whole list, resource pictures included, and ends the use of pointers given
  // out from it. It waits until the load has succeeded, so a missing file costs no loaded picture.
  if (!KeepFileImages) Images.DeleteAll();
  TImage* image = entry->image.get();
  Images.Add(entry.release());
  return image;
}
