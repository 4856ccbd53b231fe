// A scratch template folder and report folder per test, a link that records
// progress and message lines, and recorders in place of the table template
// and the chart builders.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/analysis/vAModule.h"
#include "app/common/vShellLink.h"
#include "app/reports/ReportElements.h"
#include "app/reports/vHTMRenderer.h"
#include "tests/support/FileBytes.h"

namespace rendertest {

namespace fs = std::filesystem;

class RecordingLink : public vShellLink {
public:
  void SetProgress(const AnsiString& text, int percent) override { progress.emplace_back(text.str(), percent); }
  void AddLogMessage(const AnsiString& line) override { lines.push_back(line.str()); }
  // Matches any part of a recorded line, so a test can name just the telling words of a message;
  // an empty part matches as soon as one line exists.
  bool HasLine(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::pair<std::string, int>> progress;
  std::vector<std::string> lines;
};

// Filled by value inside the renderTable recorder, because the config arrives there by reference
// and may change after the call.
struct TableCall {
  int colType, timeType, subType, maxRows;
  std::string chartType, tableTemplate;
  std::vector<std::string> columns;
};

// SetUp swaps in the shell link and the report hooks, which live outside the fixture, and TearDown
// puts both back. The hook lambdas capture this object, so a hook left in place would call into a
// destroyed fixture. Tests write templates, render them, then check the output files or the
// recorded calls.
class RendererTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name together keep test processes that run side by side out of each
    // other's folders. Whatever an earlier run left under the same name is deleted before the
    // folders are made.
    root = fs::temp_directory_path() / ("orv_renderer_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    tpl = root / "tpl";
    out = root / "out";
    fs::create_directories(tpl);
    saved = SetShellLink(&link);
    savedHooks = ReportElementHooks();
    ReportElementHooks().renderTable = [this](vHTMRenderer* r, vTableRendConfig& s, const zvar& t, zvar& styles) {
      TableCall c{s.colType, s.timeType, s.subType, s.maxRows, s.chartType.str(), r->tableTemplate.str(), {}};
      for (const auto& col : s.columnTexts) c.columns.push_back(col.text.str());
      tables.push_back(c);
      // A test that sets tableStyle gets that text back through styles; with an empty tableStyle
      // the renderer's own value stays untouched.
      if (tableStyle.size()) styles = zvar(AnsiString(tableStyle));
      return AnsiString("[table:" + std::string(t.View()) + "]");
    };
    ReportElementHooks().drawChart = [this](vHTMRenderer*, bool pie, vCustomCollection*, int period, int flags) {
      charts.push_back(std::string(pie ? "pie" : "time") + "/" + std::to_string(period) + "/" +
                       std::to_string(flags));
    };
    ReportElementHooks().saveChart = [this](vHTMRenderer*, int w, int h, const AnsiString& path, int kind) {
      saves.push_back(path.str() + "|" + std::to_string(w) + "x" + std::to_string(h) + "|" + std::to_string(kind));
      return path;
    };
    renderer.module = &module;
  }
  void TearDown() override {
    ReportElementHooks() = savedHooks;
    SetShellLink(saved);
    fs::remove_all(root);
  }

  // Parent folders are made first because ofstream does not create them. Binary mode keeps line
  // ends byte for byte.
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((tpl / rel).parent_path());
    std::ofstream(tpl / rel, std::ios::binary) << text;
  }
  std::string Read(const std::string& rel) { return testsupport::ReadAll(out / rel); }
  bool Render() {
    renderer.SetTemplate(AnsiString(tpl.string() + "/*.*"));
    return renderer.RenderAll(AnsiString(out.string()), true);
  }
  // One page rendered on its own, as the only file of the folder.
  std::string RenderPage(const std::string& text) {
    Write("page.htm", text);
    Render();
    return Read("page.htm");
  }
  // Cuts the template folder and one separator off each name: with tpl "/tmp/x/tpl" (10
  // characters) the file "/tmp/x/tpl/page.htm" is cut at 11 and gives "page.htm".
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (int i = 0; i < renderer.files.count; ++i) {
      std::string f(renderer.files.GetItem(i)->View());
      names.push_back(f.substr(tpl.string().size() + 1));
    }
    return names;
  }

  fs::path root, tpl, out;
  RecordingLink link;
  vShellLink* saved = nullptr;
  vReportElementHooks savedHooks;
  vAModule module;
  // Declared after module, so it is destroyed first, while the module it points to still exists.
  vHTMRenderer renderer;
  std::vector<TableCall> tables;
  std::vector<std::string> charts, saves;
  std::string tableStyle;
};

}  // namespace rendertest
