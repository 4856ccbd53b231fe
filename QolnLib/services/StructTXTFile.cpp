/*
 * Loads one named file into a reader: its bytes are read, a blank text is turned away, and the
 * rest is parsed with append off.
 */
#include "QolnLib/services/StructTXTFile.h"

#include <string>
#include <string_view>

#include "QolnLib/services/SafeSave.h"
#include "QolnLib/services/StructTXTReader.h"
#include "platform/rtl/FileSystem.h"

bool IsBlankText(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

bool ReadStructFile(const AnsiString& fileName, StructTXTReader& reader, vLoadRefusal& refusal) {
  refusal = vLoadRefusal();
  reader.Clear();
  std::string bytes;
  if (!ReadFileBytes(SafeFileToRead(fileName), bytes, &refusal.error)) {
    refusal.fault = vLoadFault::unreadable;
    return false;
  }
  if (IsBlankText(bytes)) {
    refusal.fault = vLoadFault::empty;
    return false;
  }
  // ParseText may have filled the reader before it reports a fault, so after false its content
  // must not be used.
  if (reader.ParseText(AnsiString(std::move(bytes)), true, false, true) != kStructTXTOk) {
    refusal.fault = vLoadFault::cut;
    refusal.detail = reader.ErrorText();
    return false;
  }
  return true;
}
