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

TEST(vVariableValueSourcer, BaseAnswersNeutrally) {
  vVariableValueSourcer base;
  EXPECT_TRUE(base.commandText.IsEmpty());
  EXPECT_TRUE(base.answerText.IsEmpty());
  EXPECT_EQ(base.packet.data, nullptr);
  bool exists = true;
  EXPECT_EQ(base.GetVarValue("x", &exists, false), AnsiString());
  EXPECT_TRUE(exists);
  EXPECT_TRUE(base.SendCommand("a", "b", "c", nullptr));
  EXPECT_TRUE(base.SendCommandArg(3, nullptr));
  AnsiString answer = "kept";
  EXPECT_TRUE(base.GetAnswer(answer));
  EXPECT_EQ(base.GetPacket("p"), 0);
  EXPECT_EQ(base.GetVarAsInt("x", &exists), 0);
  EXPECT_EQ(base.GetVarAsFloat("x", nullptr), 0.0L);
}

TEST(vVariableValueSourcer, TypedGetters) {
  MapSourcer s;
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
  EXPECT_EQ(s.GetVarAsInt("missing", &exists), 0);
  EXPECT_FALSE(exists);
  EXPECT_EQ(s.GetVarAsFloat("missing", &exists), 0.0L);
}

TEST(Length, CountsBytes) {
  EXPECT_EQ(Length(AnsiString()), 0);
  EXPECT_EQ(Length("abc"), 3);
  EXPECT_EQ(Length("\xD0\xAF"), 2);
}

}  // namespace
