/*
 * Checks how the visibility of a chart's four axis grids is turned into text and back. Read and
 * Write carry the four flags between a chart and a plain struct, so a test sets a starting state,
 * calls the helper and compares the fields. The two directions are tested apart and then chained,
 * with the text taken from one chart and applied to another.
 */
#include <gtest/gtest.h>

#include <string>

#include "QolnLib/controls/VclutilCharts.h"
#include "platform/chart/Chart.h"

namespace {

struct Grids {
  // The order matches the words in the text, and the brace lists in the tables and in Read depend
  // on it.
  bool left, top, bottom, right;
};

Grids Read(TChart& chart) {
  return {chart.LeftAxis().Grid().Visible, chart.TopAxis().Grid().Visible, chart.BottomAxis().Grid().Visible,
          chart.RightAxis().Grid().Visible};
}

void Write(TChart& chart, Grids g) {
  chart.LeftAxis().Grid().Visible = g.left;
  chart.TopAxis().Grid().Visible = g.top;
  chart.BottomAxis().Grid().Visible = g.bottom;
  chart.RightAxis().Grid().Visible = g.right;
}

struct SetCase {
  const char* spec;
  Grids expected;
};

TEST(VclutilChartsTest, SetShowsNamedGridsAndHidesTheRest) {
  const SetCase cases[] = {
      {"left,top,bottom,right", {true, true, true, true}},
      {"left", {true, false, false, false}},
      {"bottom,left", {true, false, true, false}},
      {"right", {false, false, false, true}},
      {"none", {false, false, false, false}},
      {"Left,TOP", {false, false, false, false}},         // the words are case-sensitive
      {"leftover;bottomless", {true, false, true, false}},  // any occurrence counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    TChart chart(nullptr);
    // Two grids start shown and two hidden, so the cases see grids being switched both on and off.
    Write(chart, {true, true, false, false});
    SetChartAxisGridsVisibility(c.spec, &chart);
    const Grids g = Read(chart);
    EXPECT_EQ(g.left, c.expected.left);
    EXPECT_EQ(g.top, c.expected.top);
    EXPECT_EQ(g.bottom, c.expected.bottom);
    EXPECT_EQ(g.right, c.expected.right);
  }
}

TEST(VclutilChartsTest, EmptySpecChangesNothing) {
  TChart chart(nullptr);
  Write(chart, {false, true, false, true});
  // An empty text is not the same as "none": that one names no axis and hides the four grids,
  // while this one leaves them as they are.
  SetChartAxisGridsVisibility("", &chart);
  const Grids g = Read(chart);
  EXPECT_FALSE(g.left);
  EXPECT_TRUE(g.top);
  EXPECT_FALSE(g.bottom);
  EXPECT_TRUE(g.right);
}

struct GetCase {
  Grids grids;
  const char* expected;
};

TEST(VclutilChartsTest, GetPutsACommaAfterEveryStepOnceTheTextIsNotEmpty) {
  // The steps run left, top, bottom, right, and a hidden grid still adds its comma once there is
  // text. With left and bottom shown the text grows "left", "left,", "left,,bottom",
  // "left,,bottom,".
  const GetCase cases[] = {
      {{true, true, true, true}, "left,top,bottom,right"},
      {{true, false, false, false}, "left,,,"},
      {{false, false, false, true}, "right"},
      {{false, true, false, false}, "top,,"},
      {{false, false, true, true}, "bottom,right"},
      {{true, false, true, false}, "left,,bottom,"},
      {{false, false, false, false}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    TChart chart(nullptr);
    Write(chart, c.grids);
    EXPECT_EQ(std::string(GetChartAxisGridsVisibility(&chart).c_str()), c.expected);
  }
}

TEST(VclutilChartsTest, WhatGetGivesSetRestoresOnAnotherChart) {
  TChart from(nullptr);
  Write(from, {true, false, true, false});
  const zvar saved = GetChartAxisGridsVisibility(&from);

  TChart to(nullptr);
  // The target starts as the exact opposite, so the four flags have to change for the texts to
  // match.
  Write(to, {false, true, false, true});
  SetChartAxisGridsVisibility(saved.AsAnsiString(), &to);
  EXPECT_EQ(std::string(GetChartAxisGridsVisibility(&to).c_str()), saved.c_str());
}

TEST(VclutilChartsTest, NullChartIsSafe) {
  SetChartAxisGridsVisibility("left,right", nullptr);
  EXPECT_TRUE(GetChartAxisGridsVisibility(nullptr).IsEmpty());
}

}  // namespace
