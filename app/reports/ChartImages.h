// Chart pictures of a report: the file name a picture gets for its image
// kind, and the file itself, written at exactly the asked size.
#pragma once

#include <string>

#include "platform/rtl/AnsiString.h"

class TChart;
class vRepRenderer;

// Image kinds, chosen by an image element from its file's extension.
enum : int { chartImageGif = 0, chartImageJpeg = 1, chartImageBmp = 2 };

// name + ".gif", ".jpg" or ".bmp"; an unknown kind names a GIF.
AnsiString GetChartImageFileName(vRepRenderer* renderer, const AnsiString& name, int kind);

// Writes chart at width x height pixels to path + the kind's extension,
// replacing a file of that name, and returns that full name. Nothing is
// written and the result is empty for an unknown kind. A picture that cannot
// be drawn or written, whatever its kind, gives one message line and an empty
// result, so the report goes on without it. While the renderer has an image
// writer a GIF is drawn here and written by it: then a failed write is told
// when the renderer finishes it, and the name is returned all the same.
AnsiString SaveChartImage(vRepRenderer* renderer, TChart* chart, int width, int height, const AnsiString& path,
                          int kind);

// As SaveChartImage for a GIF picture, but while the renderer's image writer
// draws charts the chart is only handed to it: drawn and written on another
// thread, its failure told when the renderer finishes the writer. The chart
// must then stay as it is until the writer is done with it.
AnsiString SaveChartImageLater(vRepRenderer* renderer, TChart* chart, int width, int height, const AnsiString& path);

// Inside a catch: why the exception being handled kept a picture from being
// drawn or written, as its message line gives it.
std::string ReasonOfCurrentException();

// The message line of a chart picture that could not be saved.
void TellChartImageNotSaved(const AnsiString& fileName, const AnsiString& reason);
