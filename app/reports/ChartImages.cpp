/*
 * Names a report's chart pictures and gets them saved, either before the call returns or through
 * the renderer's image writer. SaveChartImage checks kind, chart and size, then WriteImage picks
 * the encoder. Whatever is thrown there becomes a reason text and one message line, so the caller
 * gets an empty name instead of an exception. SaveChartImageLater hands the chart over undrawn
 * when the renderer allows it and otherwise falls back to SaveChartImage.
 */
#include "app/reports/ChartImages.h"

#include <exception>

#include "app/common/vShellLink.h"
#include "app/reports/ChartImageWriter.h"
#include "app/reports/vRepRenderer.h"
#include "platform/chart/ChartExport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Pictures.h"

namespace {

// A template's "w" and "h" are user text: beyond this a picture would take
// gigabytes of memory, and no page shows it.
constexpr int maxImageSide = 10000;

const char* Extension(int kind) {
  switch (kind) {
    case chartImageJpeg: return ".jpg";
    case chartImageBmp: return ".bmp";
    default: return ".gif";
  }
}

void WriteImage(vRepRenderer* renderer, TChart* chart, int width, int height, const AnsiString& fileName, int kind) {
  const TRect area(0, 0, width, height);
  switch (kind) {
    case chartImageGif: {
      // The bytes and the failures of a TGIFImage of the bitmap, without
      // copying the pixels into one.
      if (renderer && renderer->imageWriter) renderer->imageWriter->FreeWritten();
      std::unique_ptr<TBitmap> bitmap = TeeCreateBitmap(chart, clWhite, area, pf32bit);
      // Checked before the hand-over, so an empty picture fails inside SaveChartImage's try and
      // gives an empty name at once.
      if (bitmap->Empty()) throw EInvalidGraphic(fileName + ": the picture is empty");
      if (renderer && renderer->imageWriter) {
        // Add takes the bitmap over and leaves this pointer null, so the break must follow: the
        // View() call below would dereference null.
        renderer->imageWriter->Add(std::move(bitmap), fileName.str());
        break;
      }
      // WriteGif reports by text; throwing it sends a GIF failure down the same path as the JPEG
      // and BMP ones.
      if (const std::string failure = ChartImageWriter::WriteGif(bitmap->View(), fileName.str()); !failure.empty())
        throw EInvalidGraphic(AnsiString(failure));
      break;
    }
    case chartImageJpeg: TeeSaveToJPEG(chart, fileName, width, height); break;
    case chartImageBmp: TeeSaveToBitmap(chart, fileName, area); break;
  }
}

}  // namespace

AnsiString GetChartImageFileName(vRepRenderer* /*renderer*/, const AnsiString& name, int kind) {
  return name + Extension(kind);
}

AnsiString SaveChartImage(vRepRenderer* renderer, TChart* chart, int width, int height, const AnsiString& path,
                          int kind) {
  // Refused before the name is built, because Extension would give an unknown kind ".gif". No
  // message line is told for it.
  if (kind != chartImageGif && kind != chartImageJpeg && kind != chartImageBmp) return AnsiString();
  const AnsiString fileName = path + Extension(kind);
  AnsiString reason;
  if (!chart) {
    reason = "no chart";
  } else if (width < 1 || height < 1 || width > maxImageSide || height > maxImageSide) {
    reason = "size " + AnsiString(std::to_string(width)) + "x" + AnsiString(std::to_string(height)) +
             " is not between 1 and " + AnsiString(std::to_string(maxImageSide));
  } else {
    // Every kind fails the same way: one line, and the page goes on without
    // the picture instead of the whole report ending.
    try {
      WriteImage(renderer, chart, width, height, fileName, kind);
      return fileName;
    } catch (...) {
      reason = AnsiString(ReasonOfCurrentException());
    }
  }
  TellChartImageNotSaved(fileName, reason);
  return AnsiString();
}

AnsiString SaveChartImageLater(vRepRenderer* renderer, TChart* chart, int width, int height, const AnsiString& path) {
  // A missing chart or a size out of range also goes to SaveChartImage, which tells the reason;
  // the writer only gets charts that passed these checks.
  if (!renderer || !renderer->imageWriter || !renderer->chartsDrawnByWriter || !chart || width < 1 || height < 1 ||
      width > maxImageSide || height > maxImageSide)
    return SaveChartImage(renderer, chart, width, height, path, chartImageGif);
  const AnsiString fileName = path + Extension(chartImageGif);
  renderer->imageWriter->AddChart(chart, width, height, fileName.str());
  return fileName;
}

std::string ReasonOfCurrentException() {
  try {
    // Rethrows the exception in hand to sort it by type; with none being handled this would end
    // the program.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (const char* text) {
    return text ? text : "";
  } catch (...) {
    return "unknown error";
  }
}

void TellChartImageNotSaved(const AnsiString& fileName, const AnsiString& reason) {
  ShellMessage("Chart image not saved: " + fileName + (reason.IsEmpty() ? AnsiString() : ": " + reason));
}
