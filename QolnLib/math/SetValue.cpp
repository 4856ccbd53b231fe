// Setting a value from a text that may need evaluating.
#include "QolnLib/math/SFastMathParser.h"
#include "QolnLib/services/StructTXTPrepare.h"
#include "QolnLib/services/Vformat.h"
#include "platform/rtl/Exceptions.h"

bool IsExpression(const AnsiString& text) {
  if (text.IsEmpty() || IsString(text)) return false;
  return text.view().find_first_of("+-/*)^(") != std::string_view::npos;
}

namespace {

// Evaluates source into value; an error becomes the value's text and a line
// in the evaluator's error list, made by note from the message. A limit that
// trips inside an evaluation under way (an assignment in the body of a script
// function that a formula calls) ends that evaluation too.
template <class Note>
void Evaluate(VARCONTAINER& value, const AnsiString& source, SFastMathParser& parser, Note note) {
  try {
    value = parser.Exec(source);
  } catch (const Exception& e) {
    const bool limit = dynamic_cast<const EMathLimit*>(&e) != nullptr;
    if (limit && EvaluationScope::UnderWay()) throw;
    value.SetText(e.Message);
    parser.AddError(note(e.Message), limit);
  }
}

}  // namespace

void VARCONTAINER::SetValue(const AnsiString& source, SFastMathParser* parser) {
  std::unique_ptr<SFastMathParser> own;
  if (!parser) {
    own = std::make_unique<SFastMathParser>();
    parser = own.get();
  }
  if (source.IsEmpty()) {
    SetText("no expression");
  } else if (IsExpression(source)) {
    Evaluate(*this, source, *parser, [this](const AnsiString& message) {
      // The result of a call statement in a script.
      if (name == "__lastReturnValue") return message + "(error in function)";
      return message + "(see :" + name + ")";
    });
  } else if (IsString(source)) {
    SetText(GetStringText(source));
  } else if (source[1] >= '0' && source[1] <= '9') {
    // The text member keeps what it held.
    kind = mtNumber;
    number = atoN(source);
  } else {
    kind = mtNumber;
    Evaluate(*this, source, *parser,
             [this](const AnsiString& message) { return message + "(see identifier:" + name + ")"; });
  }
}
