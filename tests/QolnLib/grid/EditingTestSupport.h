// An informed object for the editing and clipboard tests: it records every
// event with its texts, and answers the questions a host may refuse as the
// test scripts them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/QolnLib/grid/GridTestSupport.h"

class ScriptedInformer : public RecordingInformer {
public:
  bool allowChangeCell = true;  // ceAllowChangeCell
  bool allowClipText = true;    // ceApplyClpText
  // ceApplyEditText: the answer for a cell, and the text it leaves in TextArg.
  std::function<bool(int col, int row, AnsiString& text)> applyEditText;
  std::function<void()> onClipText;  // runs while ceApplyClpText is asked
  std::vector<std::string> texts;    // TextArg of every ceApplyEditText, as asked

  bool SendCommandArg(int code, void* sender) override {
    const bool answer = RecordingInformer::SendCommandArg(code, sender);
    switch (code) {
      case ceAllowChangeCell:
        return allowChangeCell;
      case ceApplyClpText:
        if (onClipText) onClipText();
        return allowClipText;
      case ceApplyEditText:
        texts.emplace_back(TextArg.c_str());
        return applyEditText ? applyEditText(IntArg1, IntArg2, TextArg) : true;
      default:
        return answer;
    }
  }
};

// A book whose sheets report to a scripted informer.
class ScriptedBook : public TestBook {
public:
  ScriptedBook() {
    host.window = window.hwnd;
    book.InformedObject = &host;
  }
  ScriptedInformer host;
};
