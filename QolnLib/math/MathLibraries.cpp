// The process-wide tables of the math engine. Defined in this order so that
// they go in the reverse one at program end: the last error text, the shared
// variables, then the two function libraries.
#include "QolnLib/math/SFastMathParser.h"

UserFuncContainer GlobalTextFunctionLibrary;
UserFuncContainer GlobalFunctionLibrary;
MathObjectContainer globalVarsLibrary(SFastMathParser::kVariableCapacity);
AnsiString GlobalParseCurrentError;

long double GetFormulaValue(AnsiString& formula) {
  SFastMathParser parser;
  parser.SetGlobalFunctionLibrary(&GlobalFunctionLibrary, &GlobalTextFunctionLibrary);
  const VARCONTAINER result = parser.Exec(formula);
  if (result.kind == mtNumber) return result.number;
  if (result.kind == mtText) return result.AsNumber();
  return 0;
}
