/*
 * Turns the line-based form description into nested statements in one forward pass. FormLines
 * first joins split lines and replaces the characters that would upset quote pairing, which the
 * quote-tracking helpers rely on. DfmWriter then takes each logical line as an object start, an
 * object end or a property, and appends the result to one output string. Its line index is shared:
 * a property spread over several lines moves it forward, so the main loop does not see those lines
 * again. A stack keeps the names of open objects, because a name is written after the closing
 * brace.
 */
#include "QolnLib/services/ConvertFromDfm.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/PlainText.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsQuote(char c) { return c == '\'' || c == '"'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Drops spaces only; tabs stay. A doubled apostrophe inside a text toggles the flag twice and so
// leaves it unchanged.
std::string RemoveBlanksOutsideQuotes(std::string_view s) {
  std::string out;
  bool inQuotes = false;
  for (char c : s) {
    if (IsQuote(c)) inQuotes = !inQuotes;
    if (c == ' ' && !inQuotes) continue;
    out += c;
  }
  return out;
}

// The first "=" outside quotes, or npos.
size_t FindEquals(std::string_view s) {
  bool inQuotes = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsQuote(s[i]))
      inQuotes = !inQuotes;
    else if (!inQuotes && s[i] == '=')
      return i;
  }
  return std::string_view::npos;
}

std::string_view WithoutEnclosingQuotes(std::string_view s) {
  if (!s.empty() && s.front() == '\'') s.remove_prefix(1);
  // Emptiness is tested again because a lone apostrophe has just been removed from the front.
  if (!s.empty() && s.back() == '\'') s.remove_suffix(1);
  return s;
}

std::string_view WithoutTrailing(std::string_view s, char c) {
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

// The answer is a view into the caller's line, which lets Run find the rest of the line from the
// difference of the two data pointers.
std::string_view FirstWord(std::string_view line) {
  line = Trim(line);
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return line.substr(0, end);
}

// Logical lines of the form text: a line whose text ends with "=" goes on with
// the next one, and empty lines are dropped. The apostrophe code '#39' and the
// double quote become the grave accent, so quotes stay paired.
std::vector<std::string> FormLines(std::string_view text) {
  std::vector<std::string> lines;
  bool joinNext = false;
  std::vector<std::string_view> raws = SplitLfLines(text);
  if (raws.back().ends_with('\r')) raws.back().remove_suffix(1);  // a CR that ends the text ends its line
  for (const std::string_view raw : raws) {
    // A continuation is appended even when empty; the line then still ends with "=", so the next
    // raw line is joined too.
    if (joinNext && !lines.empty())
      lines.back() += raw;
    else if (!raw.empty())
      lines.emplace_back(raw);
    else
      continue;
    const std::string_view joined = TrimRight(lines.back());
    joinNext = !joined.empty() && joined.back() == '=';
    if (joinNext) lines.back().resize(joined.size());
  }
  // The apostrophe code must be replaced with its neighbouring quotes, as one unit: 'don'#39't'
  // becomes 'don`t', a single quoted text. Doing this after the joins also catches a code in a
  // joined value.
  for (std::string& line : lines) line = ReplaceAll(ReplaceAll(line, "'#39'", "`"), "\"", "`");
  return lines;
}

// Depth change of the bracket pair outside quotes over s.
int BracketBalance(std::string_view s, char open, char close) {
  // The quote state starts afresh on each call, so a quoted text has to begin and end within s.
  // The result is negative when s closes more than it opens, as the last line of a list does.
  bool inQuotes = false;
  int depth = 0;
  for (char c : s) {
    if (IsQuote(c))
      inQuotes = !inQuotes;
    else if (!inQuotes && c == open)
      ++depth;
    else if (!inQuotes && c == close)
      --depth;
  }
  return depth;
}

class DfmWriter {
public:
  DfmWriter(const std::vector<std::string>& lines, bool pretty) : lines_(lines), pretty_(pretty) {}

  std::string Run() {
    for (i_ = 0; i_ < lines_.size(); ++i_) {
      const std::string& raw = lines_[i_];
      const std::string_view word = FirstWord(raw);
      if (word == "object" || word == "inherited" || word == "inline")
        OpenObject(std::string_view(raw).substr(size_t(word.data() - raw.data()) + word.size()));
      else if (Trim(raw) == "end")
        CloseObject();
      else
        Property(RemoveBlanksOutsideQuotes(raw));
      if (pretty_) out_ += "\r\n";
    }
    // The explicit move is needed because out_ is a member; it leaves the writer without its text,
    // so Run serves for one call.
    return std::move(out_);
  }

private:
  void OpenObject(std::string_view head) {
    std::string h;
    for (char c : RemoveBlanksOutsideQuotes(head))
      if (!IsQuote(c)) h += c;
    const size_t colon = h.find(':');
    std::string name;
    std::string type = h;
    if (colon != std::string::npos) {
      name = h.substr(0, colon);
      // For "Button1: TButton" the name is "Button1" and the type "TButton". Anything after a
      // second colon is dropped, and without a colon the whole head is the type and the name stays
      // empty.
      const size_t next = h.find(':', colon + 1);
      type = h.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
    }
    // Must come before the push: it is the enclosing object that gains content, not the one being
    // opened.
    MarkContent();
    stack_.push_back({std::move(name), false});
    out_ += type;
    out_ += '{';
  }

  void CloseObject() {
    // An "end" with no open object writes no brace. With one, "object A: TPanel" directly followed
    // by "end" gives "TPanel{;}A;".
    if (stack_.empty()) return;
    // An object without properties keeps one empty statement, as the settings
    // writers do, so the reader does not take it for a broken object.
    if (!stack_.back().hasContent) out_ += ';';
    out_ += '}';
    out_ += stack_.back().name;
    out_ += ';';
    stack_.pop_back();
  }

  void MarkContent() {
    if (!stack_.empty()) stack_.back().hasContent = true;
  }

  void Indent() {
    MarkContent();
    if (pretty_) out_.append(2 * stack_.size(), ' ');
  }

  void Property(std::string line) {
    const size_t eq = FindEquals(line);
    // The blanks outside quotes are gone by now, so the character right after "=" tells the kind
    // of value; 0 means that there is no value.
    const char open = eq != std::string::npos && eq + 1 < line.size() ? line[eq + 1] : 0;
    const char close = open == '(' ? ')' : open == '<' ? '>' : open == '{' ? '}' : 0;
    if (!close && eq != std::string::npos && line.back() == '+') {
      ContinuedString(line, eq);
      return;
    }
    {
      if (close) {
        // A list or data block over several lines reads as one statement.
        int depth = BracketBalance(std::string_view(line).substr(eq), open, close);
        // Lines taken here bypass Run, so an "end" inside a list does not close the current
        // object. If the brackets stay open, the loop stops at the last line.
        while (depth > 0 && i_ + 1 < lines_.size()) {
          const std::string next = RemoveBlanksOutsideQuotes(lines_[++i_]);
          depth += BracketBalance(next, open, close);
          line += next;
        }
        if (open == '{') {
          // Binary data: braces would read as an object, so it becomes a text.
          std::string data;
          // "Data={0123" followed by "45}" has been joined to "Data={012345}" and leaves here as
          // "Data='012345'".
          for (char c : std::string_view(line).substr(eq + 1))
            if (c != '{' && c != '}') data += c;
          line = line.substr(0, eq) + "='" + data + "'";
        }
      }
    }
    Indent();
    out_ += line;
    out_ += ';';
  }

  // "Key='abc'+" followed by "'def'+" ... "'xyz'": one value.
  void ContinuedString(std::string_view line, size_t eq) {
    line = WithoutTrailing(line, '+');
    const std::string_view key = line.substr(0, eq);
    std::string_view first = line.substr(eq + 1);
    first = first.substr(0, FindEquals(first));
    std::string text(WithoutEnclosingQuotes(first));
    // Each line ending with "+" adds a piece, and the first one without it adds the last piece:
    // 'abc'+, 'def'+, 'xyz' give 'abcdefxyz'. If the text ends early, the pieces gathered so far
    // are written.
    while (i_ + 1 < lines_.size()) {
      const std::string_view next = TrimRight(lines_[++i_]);
      if (!next.empty() && next.back() == '+') {
        // Trimmed after the plus is removed, since a blank may stand between the closing quote and
        // the plus and would hide the quote.
        std::string_view part = Trim(WithoutTrailing(next, '+'));
        while (!part.empty() && part.front() == '\'') part.remove_prefix(1);
        while (!part.empty() && part.back() == '\'') part.remove_suffix(1);
        text += part;
        continue;
      }
      text += WithoutEnclosingQuotes(Trim(next));
      break;
    }
    Indent();
    out_ += key;
    out_ += "='";
    out_ += text;
    out_ += "';";
  }

  // A reference, so the caller's vector has to outlive the writer; ConvertFromDfm keeps it in a
  // local variable for that reason.
  const std::vector<std::string>& lines_;
  const bool pretty_;
  size_t i_ = 0;
  struct OpenEntry {
    std::string name;
    bool hasContent = false;
  };
  std::vector<OpenEntry> stack_;
  std::string out_;
};

}  // namespace

AnsiString ConvertFromDfm(const AnsiString& formText, bool pretty) {
  const std::vector<std::string> lines = FormLines(formText.view());
  return AnsiString(DfmWriter(lines, pretty).Run());
}
