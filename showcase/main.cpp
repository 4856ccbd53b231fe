// orvt_showcase: puts the platform's and the library's controls on forms for
// a person to try. Started with no argument on a desktop, it shows every form
// in a window of its own and ends when the last one is closed. Given a folder
// (or without a display), it renders each form to a PNG file there and prints
// where each went.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sdl/SdlDriver.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/InteractiveUiService.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Paint.h"
#include "platform/win32/WindowDC.h"
#include "showcase/ShowcaseForms.h"

namespace {

int RenderToFolder(const std::filesystem::path& folder) {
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

// Every form in a window of its own, side by side, until the last is closed.
int ShowOnTheDesktop(std::unique_ptr<SdlWindowDriver> driver) {
  SetWindowDriver(std::move(driver));
  InteractiveUiService ui;
  UiService* before = SetUiService(&ui);
  {
    auto forms = showcase::MakeAllForms();
    int left = 20;
    for (showcase::NamedForm& named : forms) {
      TForm* form = named.form.get();
      form->SetBounds(left, 40, form->Width(), form->Height());
      left += 40;
      form->Show();
    }
    // The loop ends once no form is left on the screen.
    auto anyShown = [&] {
      for (showcase::NamedForm& named : forms)
        if (named.form->Visible()) return true;
      return false;
    };
    while (anyShown()) Application->HandleMessage();
  }
  SetUiService(before);
  SetWindowDriver(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return RenderToFolder(argv[1]);
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (argc == 1 && ((display && *display) || (wayland && *wayland))) {
    std::string error;
    if (auto driver = SdlWindowDriver::CreateOnDesktop(&error)) return ShowOnTheDesktop(std::move(driver));
    std::fprintf(stderr, "The display cannot be opened: %s\n", error.c_str());
  }
  std::fprintf(stderr, "usage: %s [<folder for the pictures>]\n(without a folder the forms show on the desktop)\n",
               argc > 0 ? argv[0] : "orvt_showcase");
  return 2;
}
