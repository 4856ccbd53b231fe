// Debian's chromium, headless, for the tests that look at a report the way a
// visitor's browser shows it. Every run has a fresh profile of its own under
// the work folder and is waited for until it ends.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class HeadlessChromium {
public:
  // work: a folder for the runs' profiles (created; left for the caller).
  explicit HeadlessChromium(std::string work);

  // True when chromium starts here and shows a page.
  bool Works();

  // The page at url in a window of width x height: its DOM as chromium
  // prints it once the page has loaded; false when chromium failed.
  bool DumpDom(const std::string& url, int width, int height, std::string& dom);

  struct Shot {
    std::string url;
    int width = 0;
    int height = 0;
    std::string png;  // where the picture of the window goes
  };
  // Takes the shots in one browser, shown one page after the other (a
  // browser's start is most of the work of a shot); the png names of the
  // shots that failed.
  std::vector<std::string> TakeScreenshots(const std::vector<Shot>& shots);

private:
  struct Running;
  // devTools: a descriptor the browser gets as 3 and 4 (-1: none).
  Running Start(const std::vector<std::string>& args, int devTools = -1);
  static bool Finish(Running& running, std::string* out);

  std::string work_;
  int runs_ = 0;
};

}  // namespace testsupport
