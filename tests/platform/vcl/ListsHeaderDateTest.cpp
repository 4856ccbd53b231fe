#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/DateFormat.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/WindowSystem.h"

namespace {

class HeaderDateTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetInputState();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(20, 20, 320, 200);
    header = new THeaderControl(form.get());
    header->SetParent(form.get());
    for (const char* t : {"Name", "Size", "Date"}) {
      THeaderSection* s = header->Sections()->Add();
      s->SetText(t);
      s->SetWidth(80);
    }
    picker = new TDateTimePicker(form.get());
    picker->SetParent(form.get());
    picker->SetBounds(8, 60, 180, 21);
    picker->SetDateTime(EncodeDate(2024, 2, 28) + EncodeTime(23, 59, 0, 0));
    picker->OnChange = [this](TObject*) { ++changes; };
    form->Show();
    ProcessPendingMessages();
  }
  void TearDown() override {
    form.reset();
    ProcessPendingMessages();
    ResetInputState();
  }
  void Key(BYTE vk) {
    sim.KeyPress(vk);
    ProcessPendingMessages();
  }

  std::unique_ptr<TForm> form;
  THeaderControl* header = nullptr;
  TDateTimePicker* picker = nullptr;
  int changes = 0;
  InputSimulator sim;
};

TEST_F(HeaderDateTest, SectionsLineUpAndKeepTheirLimits) {
  EXPECT_EQ(header->Align(), alTop);
  EXPECT_EQ(header->Sections()->Count(), 3);
  EXPECT_EQ(header->Sections()->Items(2)->Left(), 160);
  EXPECT_EQ(header->Sections()->Items(1)->Right(), 160);
  THeaderSection* s = header->Sections()->Items(0);
  s->SetMinWidth(30);
  s->SetMaxWidth(100);
  s->SetWidth(5);
  EXPECT_EQ(s->Width(), 30);
  s->SetWidth(500);
  EXPECT_EQ(s->Width(), 100);
  EXPECT_THROW(header->Sections()->Items(3), EListError);
  header->Sections()->Delete(0);
  EXPECT_EQ(header->Sections()->Items(0)->Text(), "Size");
}

TEST_F(HeaderDateTest, ClickAndDividerDragFireSectionEvents) {
  std::vector<std::string> log;
  header->OnSectionClick = [&](TCustomHeaderControl* h, THeaderSection* s) {
    EXPECT_EQ(h, header);
    log.push_back("click " + std::string(s->Text().c_str()));
  };
  header->OnSectionResize = [&](TCustomHeaderControl*, THeaderSection* s) {
    log.push_back("resize " + std::string(s->Text().c_str()) + " " + std::to_string(s->Width()));
  };
  sim.Click(header->Handle(), 120, 8);
  ProcessPendingMessages();
  sim.Drag(header->Handle(), POINT{80, 8}, POINT{110, 8});
  ProcessPendingMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"click Size", "resize Name 110"}));
  EXPECT_EQ(header->Sections()->Items(1)->Left(), 110);
}

TEST_F(HeaderDateTest, PickerValueFromCodeIsSilentAndKeysStepTheFocusedPart) {
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 2, 28)));
  picker->SetTime(EncodeTime(8, 30, 0, 0));
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 2, 28)));  // the day stays
  EXPECT_EQ(changes, 0);
  picker->SetFocus();
  ProcessPendingMessages();
  // The short date format is day first: Up steps the day, wrapping inside February of a leap year.
  ASSERT_EQ(ShortDateFormat, "dd.MM.yyyy");
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 2, 1)));
  Key(VK_RIGHT);
  Key(VK_DOWN);
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 1, 1)));
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(picker->DisplayText(), "01.01.2024");
}

TEST_F(HeaderDateTest, PickerTypingBoundsAndTimeKind) {
  picker->SetFocus();
  ProcessPendingMessages();
  sim.Type("0503");
  ProcessPendingMessages();
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 3, 5)));
  EXPECT_EQ(picker->FieldIndex(), 2);
  picker->SetMinDate(EncodeDate(2024, 3, 10));
  EXPECT_EQ(double(picker->Date()), double(EncodeDate(2024, 3, 10)));
  picker->SetKind(dtkTime);
  picker->SetTime(EncodeTime(23, 59, 0, 0));
  const int before = changes;
  Key(VK_UP);  // the hour wraps to 0 on the same day
  uint16_t h, m, s, ms;
  DecodeTime(picker->Time(), h, m, s, ms);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(m, 59);
  EXPECT_EQ(changes, before + 1);
  picker->SetDateTime(TDateTime(1e300));  // beyond any date: kept in range
  EXPECT_LE(double(picker->DateTime()), 2958466.0);
}

}  // namespace
