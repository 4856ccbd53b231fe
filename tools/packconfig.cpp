// packconfig: packs a parser configuration text into the protected archive
// the program reads ("config.set", entry "config.txt").
//
//   packconfig <config.txt> <config.set> [password]
//
// Without a password the program's default is used. The archive is made anew
// and read back; exit status 0 only when it holds exactly the given text.
#include <algorithm>
#include <cstdio>

#include "app/analysis/ParserConfigPassword.h"
#include "app/common/vZip.h"
#include "platform/rtl/MemoryStream.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s <config.txt> <config.set> [password]\n", argv[0]);
    return 2;
  }
  const AnsiString source(argv[1]);
  const AnsiString archive(argv[2]);
  const AnsiString password(argc == 4 ? AnsiString(argv[3]) : GetParserConfigPassword());
  if (password.IsEmpty()) {
    std::fprintf(stderr, "packconfig: the password must not be empty\n");
    return 2;
  }

  TMemoryStream text;
  if (!text.LoadFromFile(source)) {
    std::fprintf(stderr, "packconfig: cannot read %s\n", source.c_str());
    return 1;
  }

  {
    vZip zip;
    zip.Open(archive, true, password);
    if (!zip.WriteStream("config.txt", text)) {
      std::fprintf(stderr, "packconfig: cannot write %s: %s\n", archive.c_str(), zip.component->ErrMessage.c_str());
      return 1;
    }
  }

  vZip check;
  check.Open(archive, false, password);
  vSimpleArray<char> packed;
  const bool read = check.ReadArray("config.txt", packed);
  const bool same = read && int64_t(packed.count) == text.Size() &&
                    (packed.count == 0 || std::equal(packed.data, packed.data + packed.count,
                                                     reinterpret_cast<const char*>(text.Memory())));
  if (!same) {
    std::fprintf(stderr, "packconfig: %s does not read back as %s\n", archive.c_str(), source.c_str());
    return 1;
  }
  return 0;
}
