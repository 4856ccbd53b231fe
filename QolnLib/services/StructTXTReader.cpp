#include "QolnLib/services/StructTXTReader.h"

#include <cstring>
#include <memory>
#include <vector>

#include "QolnLib/services/StructTXTPrepare.h"

using StructTXTScan::FindOutsideQuotes;
using StructTXTScan::IsQuote;
using StructTXTScan::npos;
using StructTXTScan::RightClose;

namespace {

// The first ";" or "{" outside quotes from `from` on, or npos.
size_t ScanStatement(std::string_view text, size_t from) {
  bool inQuotes = false;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (IsQuote(c))
      inQuotes = !inQuotes;
    else if (!inQuotes && (c == ';' || c == '{'))
      return i;
  }
  return npos;
}

int ScanStatementAt(const char* text, int* pos) {
  if (!text || !pos || !*text) return 0;
  const std::string_view view(text);
  const size_t from = *pos < 0 ? 0 : size_t(*pos);
  const size_t stop = from > view.size() ? npos : ScanStatement(view, from);
  if (stop == npos) {
    *pos = int(view.size());
    return 0;
  }
  *pos = int(stop);
  return text[stop] == ';' ? 1 : 2;
}

// A range of the body being read.
struct Range {
  size_t begin = 0;
  size_t end = 0;
  size_t size() const { return end - begin; }
};

// The closing "}" of every "{" outside quotes (npos for one left open), found
// in one pass. Every scan of a body starts outside quotes, so one quote flag
// over the whole body sees what each scan from its own "{" would see; looking
// for each close separately is quadratic in a text of many open braces.
std::vector<size_t> MatchBraces(std::string_view text) {
  std::vector<size_t> closeOf(text.size(), npos);
  std::vector<size_t> open;
  bool inQuotes = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsQuote(c)) {
      inQuotes = !inQuotes;
    } else if (!inQuotes && c == '{') {
      open.push_back(i);
    } else if (!inQuotes && c == '}' && !open.empty()) {
      closeOf[open.back()] = i;
      open.pop_back();
    }
  }
  return closeOf;
}

}  // namespace

// The first fault of one ParseText, at a place in the prepared text.
struct StructTXTReader::ParseState {
  int32_t code = kStructTXTOk;
  size_t at = 0;
  const char* message = "";

  void Fail(int32_t c, size_t place, const char* text) {
    if (code != kStructTXTOk) return;
    code = c;
    at = place;
    message = text;
  }
};

void StructTXTReader::Clear() {
  holder.DeleteAll();
  children.DeleteAll();
  names.DeleteAll();
}

int StructTXTReader::ParseText(const AnsiString& text, bool prepare, bool append, bool removeSpaces) {
  // An editor that marks its UTF-8 files puts the mark first: it would
  // become part of the first object's type name, which then names no kind.
  if (constexpr std::string_view kMark = "\xEF\xBB\xBF"; text.view().starts_with(kMark)) {
    const int result = ParseText(AnsiString(text.view().substr(kMark.size())), prepare, append, removeSpaces);
    if (lastError.offset >= 0) {
      lastError.offset += int32_t(kMark.size());
      if (lastError.line == 1) lastError.column += int32_t(kMark.size());
    }
    return result;
  }
  lastError = StructTXTError();
  if (!append) {
    holder.DeleteAll();
    children.DeleteAll();
  }
  if (text.IsEmpty()) return kStructTXTOk;

  // Like every C-string reader of these files, the text ends at its first zero byte.
  if (prepare)
    PrepareTextForParsing(text, &buffer, nullptr, removeSpaces);
  else
    buffer.Assign(AnsiString(text.c_str()));
  const std::string_view body(buffer.data ? buffer.data : "", buffer.size > 0 ? size_t(buffer.size - 1) : 0);

  ParseState state;
  const size_t openQuote = StructTXTScan::FindUnclosedQuote(body);
  if (openQuote != npos) state.Fail(kStructTXTUnclosedQuote, openQuote, "a quoted text is not closed");
  const bool takenIn = ParseBody(body, 0, 0, state);
  buffer.Set(0);

  if (takenIn && name.IsEmpty()) {
    name = holder.GetValue("objectName");
    typeName = holder.GetValue("objectType");
  }

  if (state.code != kStructTXTOk) {
    lastError.code = state.code;
    lastError.message = state.message;
    const int32_t offset = prepare ? StructTXTScan::OriginalOffset(text, int32_t(state.at), removeSpaces)
                                   : int32_t(state.at);
    lastError.offset = offset;
    if (offset >= 0) {
      const std::string_view before = text.view().substr(0, size_t(offset));
      const size_t lineStart = before.rfind('\n');
      lastError.line = 1;
      for (char c : before)
        if (c == '\n') ++lastError.line;
      lastError.column = int32_t(lineStart == npos ? before.size() + 1 : before.size() - lineStart);
    }
  }
  return state.code;
}

bool StructTXTReader::ParseBody(std::string_view text, size_t base, int depth, ParseState& state) {
  // Places where the text is cut into pieces (the ";" that ends an object's
  // names or precedes an object) and the braces of each object.
  std::vector<size_t> cuts;
  std::vector<size_t> braces;
  auto addCut = [&cuts](size_t at) {
    if (cuts.empty() || cuts.back() != at) cuts.push_back(at);
  };
  auto checkStrayBrace = [&](size_t begin, size_t end) {
    const size_t stray = FindOutsideQuotes(text.substr(begin, end - begin), "}");
    if (stray != npos) state.Fail(kStructTXTUnbalancedBrace, base + begin + stray, "\"}\" without its opening \"{\"");
  };

  const std::vector<size_t> closeOf = MatchBraces(text);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const size_t stop = ScanStatement(text, pos);
    if (stop == npos) {
      checkStrayBrace(start, text.size());
      break;
    }
    if (text[stop] == ';') {
      checkStrayBrace(start, stop);
      pos = stop + 1;
      continue;
    }
    if (start > 0) addCut(start - 1);
    const size_t close = closeOf[stop];
    if (close == npos) {
      // Left as ordinary text, as the format has always read it.
      state.Fail(kStructTXTUnbalancedBrace, base + stop, "\"{\" without its closing \"}\"");
      pos = stop + 1;
      continue;
    }
    size_t semi = 0;
    if (!RightClose(text, close + 1, ';', ';', semi)) {
      state.Fail(kStructTXTNoSemicolonAfterObject, base + close,
                 "the closing \"}\" of an object is not followed by its name and \";\"");
      return false;
    }
    const std::string_view type = text.substr(start, stop - start);
    if (FindOutsideQuotes(type, "=") != npos)
      state.Fail(kStructTXTNoSemicolonBeforeObject, base + start, "a statement before an object does not end with \";\"");
    else if (const size_t stray = FindOutsideQuotes(type, "}"); stray != npos)
      state.Fail(kStructTXTUnbalancedBrace, base + start + stray, "\"}\" without its opening \"{\"");
    if (FindOutsideQuotes(text.substr(close + 1, semi - close - 1), "{}=") != npos)
      state.Fail(kStructTXTMarkupInNames, base + close,
                 "the closing \"}\" of an object is not followed by its name and \";\"");
    braces.push_back(stop);
    braces.push_back(close);
    addCut(semi);
    pos = semi + 1;
  }

  size_t pieceBegin = 0;
  size_t brace = 0;
  for (size_t c = 0; c <= cuts.size(); ++c) {
    const size_t pieceEnd = c < cuts.size() ? cuts[c] : text.size();
    size_t firstBrace = brace;
    while (brace < braces.size() && braces[brace] < pieceEnd) ++brace;
    while (firstBrace < brace && braces[firstBrace] < pieceBegin) ++firstBrace;
    if (pieceEnd > pieceBegin)
      TakePiece(text, base, pieceBegin, pieceEnd, braces.data() + firstBrace, brace - firstBrace, depth, state);
    pieceBegin = pieceEnd + 1;
  }
  return true;
}

void StructTXTReader::TakePiece(std::string_view text, size_t base, size_t begin, size_t end, const size_t* braces,
                                size_t braceCount, int depth, ParseState& state) {
  std::vector<Range> parts;
  size_t from = begin;
  for (size_t i = 0; i <= braceCount; ++i) {
    const size_t to = i < braceCount ? braces[i] : end;
    if (to > from) parts.push_back({from, to});
    from = to + 1;
  }

  if (parts.size() == 1) {
    // An object without type name and name reads as the statements of its body.
    if (braceCount > 0)
      state.Fail(kStructTXTObjectDropped, base + begin,
                 "an object without type name and name: its statements were read in place");
    holder.AddBreaked(AnsiString(text.substr(parts[0].begin, parts[0].size())));
    return;
  }

  const char* const dropped = "an object without type name, body or name is left out";
  if (parts.size() != 3) {
    state.Fail(kStructTXTObjectDropped, base + begin, dropped);
    return;
  }

  auto child = std::make_unique<StructTXTReader>();
  const std::string_view nameList = text.substr(parts[2].begin, parts[2].size());
  size_t at = 0;
  while (at <= nameList.size()) {
    size_t comma = nameList.find(',', at);
    if (comma == npos) comma = nameList.size();
    if (comma > at) child->names.Add(std::make_unique<zvar>(nameList.substr(at, comma - at)).release());
    at = comma + 1;
  }
  if (child->names.count == 0) {
    state.Fail(kStructTXTObjectDropped, base + begin, dropped);
    return;
  }
  child->parent = this;
  child->name = child->names.first->item->AsAnsiString();
  child->typeName = AnsiString(text.substr(parts[0].begin, parts[0].size()));
  StructTXTReader* added = child.get();
  children.Add(child.release());

  if (depth + 1 > kStructTXTMaxDepth) {
    state.Fail(kStructTXTTooDeep, base + parts[1].begin, "objects are nested too deeply");
    return;
  }
  // A body that fails leaves its object empty in the tree.
  added->ParseBody(text.substr(parts[1].begin, parts[1].size()), base + parts[1].begin, depth + 1, state);
}

StructTXTReader* StructTXTReader::FindObjectStruct(const AnsiString& name) {
  for (auto* n = children.first; n; n = n->next) {
    if (!n->item) continue;
    for (auto* z = n->item->names.first; z; z = z->next)
      if (z->item && z->item->View() == name.view()) return n->item;
  }
  return nullptr;
}

AnsiString StructTXTReader::ErrorText() const {
  if (lastError.code == kStructTXTOk) return AnsiString();
  AnsiString out;
  if (lastError.line > 0) out.sprintf("line %d, column %d: ", int(lastError.line), int(lastError.column));
  out += lastError.message;
  return out;
}

int IsItVarDef(const char* text, int* pos) { return ScanStatementAt(text, pos); }

int IsItObjDef(const char* text, int* pos) { return ScanStatementAt(text, pos); }
