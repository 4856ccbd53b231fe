// The program opens libcurl, SDL and libzip itself, so they are missing from
// its list of needed libraries; its dlopen notes name them for packaging
// tools instead.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/inet/CurlLoad.h"
#include "platform/sdl/SdlLoad.h"
#include "platform/zip/ZipLoad.h"
#include "tests/support/FileBytes.h"

namespace {

constexpr uint32_t kDlopenNoteType = 0x407c0c0a;

// The texts of the program's notes of owner "FDO" and the dlopen type, from
// its note sections; a malformed note ends the reading with a failure.
std::vector<std::string> DlopenNotes(const std::string& elf) {
  std::vector<std::string> texts;
  Elf64_Ehdr header;
  if (elf.size() < sizeof header || elf.compare(0, SELFMAG, ELFMAG) != 0 || elf[EI_CLASS] != ELFCLASS64) {
    ADD_FAILURE() << "not a 64-bit ELF file";
    return texts;
  }
  std::memcpy(&header, elf.data(), sizeof header);
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    const size_t at = header.e_shoff + i * header.e_shentsize;
    if (at + sizeof section > elf.size()) break;
    std::memcpy(&section, elf.data() + at, sizeof section);
    if (section.sh_type != SHT_NOTE || section.sh_offset + section.sh_size > elf.size()) continue;
    const auto align4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    for (size_t pos = 0; pos + sizeof(Elf64_Nhdr) <= section.sh_size;) {
      Elf64_Nhdr note;
      std::memcpy(&note, elf.data() + section.sh_offset + pos, sizeof note);
      const size_t name = pos + sizeof note, desc = name + align4(note.n_namesz);
      if (desc + note.n_descsz > section.sh_size) {
        ADD_FAILURE() << "a note runs past its section";
        return texts;
      }
      const char* base = elf.data() + section.sh_offset;
      if (note.n_type == kDlopenNoteType && note.n_namesz == 4 && std::memcmp(base + name, "FDO", 4) == 0) {
        // The text ends with its zero byte, which is counted.
        EXPECT_TRUE(note.n_descsz > 0 && base[desc + note.n_descsz - 1] == '\0');
        texts.emplace_back(base + desc);
      }
      pos = desc + align4(note.n_descsz);
    }
  }
  return texts;
}

// Whether Python's JSON reader takes the text.
bool IsJson(const std::string& text) {
  FILE* python = popen("python3 -c 'import json, sys; json.load(sys.stdin)'", "w");
  if (!python) return false;
  std::fwrite(text.data(), 1, text.size(), python);
  return pclose(python) == 0;
}

}  // namespace

TEST(OrvtDlopenNotes, NameEachLibraryTheProgramOpensItself) {
  const std::vector<std::string> notes = DlopenNotes(testsupport::ReadAll(std::string(ORVANTA_RUNTIME_DIR) + "/orvt"));
  for (const char* soname : {ORV_CURL_SONAME, ORV_SDL_SONAME, ORV_ZIP_SONAME}) {
    const std::string listed = std::string("\"soname\":[\"") + soname + "\"]";
    int found = 0;
    for (const std::string& text : notes)
      if (text.find(listed) != std::string::npos) {
        ++found;
        EXPECT_TRUE(IsJson(text)) << text;
        EXPECT_NE(text.find("\"priority\":\"required\""), std::string::npos) << text;
      }
    EXPECT_EQ(found, 1) << soname;
  }
}
