// vInplaceConfigurator: the replaceable object through which a sheet opens,
// prepares, paints and deletes its in-place editor. Every sheet owns a
// default one; a host may install its own.
#pragma once

#include "QolnLib/core/vObject.h"

class vCellEngine;

class vInplaceConfigurator : public vNamedObject {
public:
  // While set, an editor the sheet opens does not scroll its text to the caret.
  bool NoScrollOnOpen = false;

  vInplaceConfigurator() = default;
  ~vInplaceConfigurator() override = default;

  // Ends the sheet's editor: an editor provided from outside is left alone,
  // one the sheet owns is freed; the sheet has none afterwards.
  virtual void DeleteInplaceEdit(vCellEngine* sheet);
};
