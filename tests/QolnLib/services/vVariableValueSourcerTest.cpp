/*
 * Checks the neutral answers of a sourcer base class and what subclasses change by overriding its
 * virtual methods. One subclass supplies named values that the typed getters convert to numbers;
 * another answers commands by writing into the argument fields, which the caller reads after the
 * call. A last test checks that string length is counted in bytes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "QolnLib/services/Length.h"
#include "QolnLib/services/Vformat.h"
#include "QolnLib/services/vVariableValueSourcer.h"

namespace {

class MapSourcer : public vVariableValueSourcer {
public:
  std::map<std::string, std::string> values;
  // The typed getters reach this override and are expected to ask for the value with raw false; a
  // null exists is accepted.
  AnsiString GetVarValue(const AnsiString& name, bool* exists, bool raw) override {
    EXPECT_FALSE(raw);
    auto it = values.find(name.c_str());
    if (it == values.end()) {
      if (exists) *exists = false;
      return "999";  // must not be read for an unknown name
    }
    if (exists) *exists = true;
    return AnsiString(it->second);
  }
};

// A host as the grid control is one: it answers the window-handle command in
// the first argument and the host command with its own address.
class HostSink : public vVariableValueSourcer {
public:
  int32_t window = 0;
  bool SendCommandArg(int command, void*) override {
    // The return value only tells success; the answer itself is left in the sink's own field, so
    // the caller must read it before another command overwrites it.
    if (command == 23) IntArg1 = window;
    if (command == 24) PtrArg = this;
    return command != 15;
  }
};

// Snapshot of the sink's public fields, taken before and after calls to show that none changed. A
// field left out here could change unnoticed. The packet is compared by address and size, not by
// its bytes.
struct SinkFields {
  AnsiString text, text2;
  int32_t a1, a2, a3, a4;
  void* ptr;
  char* packet;
  int32_t packetSize;
  explicit SinkFields(const vVariableValueSourcer& s)
      : text(s.TextArg), text2(s.TextArg2), a1(s.IntArg1), a2(s.IntArg2), a3(s.IntArg3), a4(s.IntArg4),
        ptr(s.PtrArg), packet(s.packet.data), packetSize(s.packet.size) {}
  bool operator==(const SinkFields&) const = default;
};

TEST(vVariableValueSourcer, BaseAnswersNeutrally) {
  vVariableValueSourcer base;
  EXPECT_TRUE(base.TextArg.IsEmpty());
  EXPECT_TRUE(base.TextArg2.IsEmpty());
  EXPECT_EQ(base.packet.data, nullptr);
  EXPECT_EQ(base.PtrArg, nullptr);
  base.TextArg = "cell";
  base.IntArg1 = 7;
  base.IntArg2 = -1;
  base.IntArg3 = 100;
  base.IntArg4 = 200;
  // Taken once the arguments hold non-default values, so a base method that reset them would show
  // up as a difference.
  const SinkFields before(base);
  bool exists = true;
  EXPECT_EQ(base.GetVarValue("x", &exists, false), AnsiString());
  EXPECT_TRUE(exists);
  EXPECT_TRUE(base.SendCommand("a", "b", "c", nullptr));
  for (int command : {0, 15, 23, 24, 99}) EXPECT_TRUE(base.SendCommandArg(command, &base)) << command;
  AnsiString answer = "kept";
  EXPECT_TRUE(base.GetAnswer(answer));
  EXPECT_EQ(answer, "kept");
  EXPECT_EQ(base.GetPacket("p"), nullptr);
  EXPECT_EQ(base.GetVarAsInt("x", &exists), 0);
  EXPECT_EQ(base.GetVarAsFloat("x", nullptr), 0.0L);
  EXPECT_TRUE(SinkFields(base) == before);
}

TEST(vVariableValueSourcer, HostAnswersInTheArgumentFields) {
  HostSink host;
  // Needs more than 16 bits, so a handle cut to a short would fail the comparison.
  host.window = 0x7FFF0001;
  vVariableValueSourcer* sink = &host;
  EXPECT_TRUE(sink->SendCommandArg(23, nullptr));
  EXPECT_EQ(sink->IntArg1, 0x7FFF0001);
  EXPECT_TRUE(sink->SendCommandArg(24, nullptr));
  EXPECT_EQ(sink->PtrArg, &host);
  EXPECT_FALSE(sink->SendCommandArg(15, nullptr));
}

TEST(vVariableValueSourcer, TypedGetters) {
  MapSourcer s;
  // Covers both hex prefixes, a fraction cut toward zero (-7.9 gives -7, not -8), a value beyond
  // int that stops at INT_MAX, and a word that gives 0.
  s.values = {{"hex", "0x10"}, {"dollar", "$ff"}, {"neg", "-7.9"}, {"pi", "3.25"}, {"huge", "1e30"},
              {"word", "abc"}};
  bool exists = false;
  EXPECT_EQ(s.GetVarAsInt("hex", &exists), 16);
  EXPECT_TRUE(exists);
  EXPECT_EQ(s.GetVarAsFloat("hex", &exists), StrToLDouble("0x10"));
  EXPECT_EQ(s.GetVarAsInt("dollar", nullptr), 255);
  EXPECT_EQ(s.GetVarAsInt("neg", nullptr), -7);
  EXPECT_EQ(s.GetVarAsFloat("pi", nullptr), 3.25L);
  EXPECT_EQ(s.GetVarAsInt("huge", nullptr), INT_MAX);
  EXPECT_EQ(s.GetVarAsInt("word", nullptr), 0);
  // The override returns "999" here, so 0 proves that the getter heeds the exists flag and not the
  // text.
  EXPECT_EQ(s.GetVarAsInt("missing", &exists), 0);
  EXPECT_FALSE(exists);
  EXPECT_EQ(s.GetVarAsFloat("missing", &exists), 0.0L);
}

TEST(Length, CountsBytes) {
  EXPECT_EQ(Length(AnsiString()), 0);
  EXPECT_EQ(Length("abc"), 3);
  // Two bytes that form one UTF-8 letter count as 2.
  EXPECT_EQ(Length("\xD0\xAF"), 2);
}

}  // namespace
