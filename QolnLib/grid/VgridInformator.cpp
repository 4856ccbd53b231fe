#include "QolnLib/grid/VgridInformator.h"

#include "QolnLib/grid/Vgrid.h"

TVGridEventInformator::~TVGridEventInformator() = default;

AnsiString TVGridEventInformator::GetVarValue(const AnsiString&, bool*, bool) { return AnsiString(); }

bool TVGridEventInformator::GetAnswer(AnsiString&) { return true; }

bool TVGridEventInformator::SendCommandArg(int code, void*) {
  if (!Owner) return true;
  switch (code) {
    case ceGetWindowHandle: IntArg1 = int32_t(Owner->Handle()); break;
    default: break;
  }
  return true;
}
