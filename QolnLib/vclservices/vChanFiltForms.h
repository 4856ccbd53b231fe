// The published string properties that form translation reads and sets; the
// form members of the language tables (vChanFilt::Render of a component,
// LoadItemsValues, StoreItemsValues, StoreRender) are built beside them.
#pragma once

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"

class TObject;
class TPropInfo;

// The object's published properties in type-information order, in a new array
// the caller frees with delete[]; true when there is at least one.
bool GetPropertyList(TObject* object, TPropInfo**& list, int& count);
// Names and current values of the object's published string properties.
void GetObjTxtProps(TObject* object, FOBJLIST<zvar>& names, FOBJLIST<zvar>& values);
// Sets each named published string property (exact, case-sensitive name) to
// its value, "~" turned into a line break in the value itself. Names the
// object does not publish as writable strings are passed over.
void SetObjTxtProps(TObject* object, FOBJLIST<zvar>& names, FOBJLIST<zvar>& values);
