// orvt_showcase: puts the platform's and the library's controls on forms for
// a person to try. Without a display it renders each form to a PNG file in
// the folder named on its command line and prints where each went.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/vcl/Forms.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Paint.h"
#include "platform/win32/WindowDC.h"
#include "showcase/ShowcaseForms.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder for the pictures>\n", argc > 0 ? argv[0] : "orvt_showcase");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) {
    std::fprintf(stderr, "Cannot make the folder %s: %s\n", folder.c_str(), made.message().c_str());
    return 1;
  }
  int failed = 0;
  for (showcase::NamedForm& named : showcase::MakeAllForms()) {
    TForm* form = named.form.get();
    form->Show();
    ProcessPendingMessages();
    RedrawWindow(form->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ProcessPendingMessages();
    const std::string path = (folder / (named.name + ".png")).string();
    std::string error;
    if (SaveWindowToPng(form->Handle(), path, &error)) {
      std::printf("%s\n", path.c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
      ++failed;
    }
    form->Hide();
  }
  return failed ? 1 : 0;
}
