// Named images: a name taken from a cell's text becomes a picture, drawn
// with its top-left corner at a point or only measured.
// vCustomNamedImageSource<TCanvas> is what a display driver holds;
// vNamedImageSource finds a name, in this order, among the pictures of a host
// window (by their Hint), among the images it loaded before, among the
// program's own bitmaps and among the image files of its folder, and keeps
// what it loads.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/zvar.h"
#include "platform/rtl/AnsiString.h"
#include "platform/win32/Win32Types.h"

class TCanvas;
class TImage;
class TWinControl;

template <class TCanvasType>
class vCustomNamedImageSource : public vObject {
public:
  // The size of the image the last Draw or DrawHDC found; 0 x 0 when it found none.
  int32_t LastWidth = 0;
  int32_t LastHeight = 0;

  ~vCustomNamedImageSource() override = default;
  // Draw the named image at (x, y), or with measureOnly only note its size.
  // The base knows no images: it does nothing, the last size included.
  virtual void Draw(TCanvasType* /*canvas*/, int32_t /*x*/, int32_t /*y*/, const AnsiString& /*name*/,
                    bool /*measureOnly*/) {}
  virtual void DrawHDC(HDC /*dc*/, int32_t /*x*/, int32_t /*y*/, const AnsiString& /*name*/, bool /*measureOnly*/) {}
};

class vNamedImageSource : public vCustomNamedImageSource<TCanvas> {
public:
  // One loaded image: named by the bitmap's name, or by the whole path of a file.
  class DIMAGE : public FOBJECT {
  public:
    // Holds the picture; its Hint is the plain name the image was asked by.
    std::unique_ptr<TImage> image;

    DIMAGE();
    ~DIMAGE() override;
  };

  TWinControl* ImageContainer = nullptr;  // its TImage children are images by Hint; not owned
  // Whose bitmaps are searched: 0 is the program itself, whose bitmaps the
  // build embeds; no other module carries bitmaps here.
  HINSTANCE ResourceModule = 0;
  // Off: loading a file empties the list first, and files are not looked up by path.
  bool KeepFileImages = true;
  bool LookUpLoadedByName = true;
  AnsiString Folder;  // image files are Folder + "/" + name
  FOBJLIST<DIMAGE> Images;

  vNamedImageSource();
  ~vNamedImageSource() override;

  void Draw(TCanvas* canvas, int32_t x, int32_t y, const AnsiString& name, bool measureOnly) override;
  // Leaves the device context as it found it (objects, colours, modes).
  void DrawHDC(HDC dc, int32_t x, int32_t y, const AnsiString& name, bool measureOnly) override;

  // The image of that name, found or loaded as above, or null. The source
  // keeps it: a later load may destroy it, so use it at once.
  TImage* GetImage(const AnsiString& name);
  // The container's first TImage child (exactly of that class) whose Hint is name.
  TImage* GetImageFromMemory(const AnsiString& name);
  // The first loaded image whose name equals name, case-blind.
  TImage* GetImageFromAlredyLoaded(const zvar& name);
  // A new image from the program's bitmap of that name (transparent, keyed by
  // its bottom-left pixel); it replaces a loaded image of exactly that name.
  TImage* LoadFromResourceName(const AnsiString& name);

private:
  TImage* LoadFromFile(const AnsiString& name, const AnsiString& path);
  // Notes the size of image (0 x 0 for none); true when there is one to draw.
  bool NoteSize(TImage* image);
};

// Whether an image name may be looked for as a file in the image folder:
// names come from cell texts, that is from outside, so a name with a path
// separator, "." or "..", or a drive is never a file name.
bool IsPlainImageFileName(const AnsiString& name);
