// The readable text form of a binary component stream, for logs and tests.
#include <cstdio>
#include <string>

#include "platform/vcl/Streaming.h"

namespace {

// Bounds the recursion a damaged stream could cause. The root is at 0 and a property's value
// starts one level below its component, so nested components and nested lists count against the
// same limit.
constexpr int MaxDepth = 64;

// Builds a Pascal-style literal: printable runs go in quotes with inner quotes doubled, control
// bytes become # codes outside them, so a, line feed, b gives 'a'#10'b'. Bytes from 128 up pass
// through unchanged, which keeps UTF-8 sequences whole.
std::string Quoted(std::string_view s) {
  std::string out;
  bool inQuote = false;
  for (unsigned char c : s) {
    if (c >= 32 && c != 127) {
      if (!inQuote) out += '\'';
      inQuote = true;
      if (c == '\'') out += '\'';
      out += char(c);
    } else {
      if (inQuote) out += '\'';
      inQuote = false;
      out += '#' + std::to_string(int(c));
    }
  }
  if (inQuote) out += '\'';
  return out.empty() ? "''" : out;
}

class TextConverter {
public:
  TextConverter(TReader& reader, std::string& out) : reader_(reader), out_(out) {}

  // Consumes the stream in its fixed order: class name, name, properties up to a null, children up
  // to a null. Each ReadValue after a loop takes that null; without it the next list would look
  // empty.
  void Object(int depth) {
    if (depth > MaxDepth) throw EReadError("Components nested too deeply");
    const std::string indent(size_t(depth) * 2, ' ');
    const AnsiString className = reader_.ReadStr();
    const AnsiString name = reader_.ReadStr();
    out_ += indent + "object " + (name.IsEmpty() ? std::string() : name.str() + ": ") + className.str() + "\n";
    while (!reader_.EndOfList()) {
      out_ += indent + "  " + reader_.ReadStr().str() + " = ";
      Value(depth + 1);
      out_ += "\n";
    }
    reader_.ReadValue();
    while (!reader_.EndOfList()) Object(depth + 1);
    reader_.ReadValue();
    out_ += indent + "end\n";
  }

private:
  void Value(int depth) {
    if (depth > MaxDepth) throw EReadError("Values nested too deeply");
    // NextValue leaves the tag in place because the typed reads below expect to consume it
    // themselves; only the list and set cases take it by hand.
    switch (reader_.NextValue()) {
      case vaList:
        reader_.ReadValue();
        out_ += "(";
        for (bool first = true; !reader_.EndOfList(); first = false) {
          if (!first) out_ += " ";
          Value(depth + 1);
        }
        reader_.ReadValue();
        out_ += ")";
        return;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64:
        out_ += std::to_string(reader_.ReadInteger());
        return;
      case vaExtended:
      case vaSingle:
      case vaCurrency:
      case vaDate:
      case vaDouble: {
        char buf[40];
        // 17 significant digits identify any double exactly, so 0.1 shows as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", reader_.ReadFloat());
        out_ += buf;
        return;
      }
      case vaString:
      case vaLString:
      case vaUTF8String:
      case vaWString:
        out_ += Quoted(reader_.ReadString().view());
        return;
      case vaIdent:
      case vaFalse:
      case vaTrue:
      case vaNil:
      case vaNull:
        out_ += reader_.ReadIdent().str();
        return;
      case vaSet: {
        reader_.ReadValue();
        out_ += "[";
        bool first = true;
        // An empty name ends the set, so a set without members prints as [].
        for (AnsiString e = reader_.ReadStr(); !e.IsEmpty(); e = reader_.ReadStr(), first = false)
          out_ += (first ? "" : ", ") + e.str();
        out_ += "]";
        return;
      }
      case vaBinary:
      case vaCollection:
        reader_.SkipValue();
        out_ += "{...}";
        return;
    }
  }

  TReader& reader_;
  std::string& out_;
};

}  // namespace

void ObjectBinaryToText(TStream& input, TStream& output) {
  // The signature is consumed here because Object starts at the root's class name.
  char sig[4] = {};
  if (input.Read(sig, 4) != 4 || std::string_view(sig, 4) != "TPF0") throw EReadError("Invalid stream format");
  TReader reader(input);
  // Text is collected first, so a damaged stream throws before output receives anything.
  std::string text;
  TextConverter(reader, text).Object(0);
  if (output.Write(text.data(), int32_t(text.size())) != int32_t(text.size())) throw EWriteError("Stream write error");
}

AnsiString ComponentToText(const TComponent* component) {
  TMemoryStream binary;
  WriteComponent(binary, component);
  // Writing left the position at the end, and the conversion reads from the current position.
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(binary, text);
  return AnsiString(reinterpret_cast<const char*>(text.Memory()), int(text.Size()));
}
