// A language folder for one test: a copy of the fixture languages inside a
// fresh temporary folder (the tables write into it), as "<tmp>/Languages".
#pragma once

#include <filesystem>
#include <string>

#include "QolnLib/services/vChanFilt.h"
#include "tests/platform/rtl/TempFolder.h"

class LanguageFolder {
public:
  explicit LanguageFolder(bool withFixtures = true) {
    std::filesystem::create_directory(path());
    if (withFixtures)
      std::filesystem::copy(ORVANTA_FIXTURES "/languages", path(), std::filesystem::copy_options::recursive);
  }

  std::string path() const { return tmp_ / "Languages"; }
  // The folder that holds the language folder: nothing may be written there.
  const std::string& parent() const { return tmp_.path(); }
  std::string file(const std::string& name) const { return path() + "/" + name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  void Write(const std::string& name, const std::string& bytes) const { tmp_.Write("Languages/" + name, bytes); }
  std::string Read(const std::string& name) const { return tmp_.Read("Languages/" + name); }
  void Remove(const std::string& name) const { std::filesystem::remove(file(name)); }

  // A table on this folder.
  void Attach(vChanFilt& table) const { table.RendFolder = AnsiString(path()); }

private:
  TempFolder tmp_;
};
