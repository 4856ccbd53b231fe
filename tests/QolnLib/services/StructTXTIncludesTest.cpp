/*
 * Checks the expansion of include lines against real files in a temporary folder. The base path
 * gives the folder in which names are looked up and counts as an open file itself, though it need
 * not exist. A refused or missing file takes its include line out of the text and adds one message
 * to the error list, which may be null.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QolnLib/services/ReplaceIncludesN.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

std::vector<std::string> Messages(FOBJLIST<zvar>& errors) {
  std::vector<std::string> out;
  for (auto* n = errors.first; n; n = n->next) out.emplace_back(n->item->View());
  return out;
}

std::string Expand(const std::string& text, const std::string& base, FOBJLIST<zvar>* errors) {
  return std::string(ReplaceIncludesN(zvar(text), zvar(base), errors).View());
}

}  // namespace

TEST(ReplaceIncludesN, ExpandsNestedIncludesInPlace) {
  TempFolder dir;
  std::filesystem::create_directory(dir / "sub");
  dir.Write("a.txt", "a1\r\n#include 'sub/b.txt'\r\na2");
  dir.Write("sub/b.txt", "b1\r\nb2");
  FOBJLIST<zvar> errors;
  // Leading blanks, either kind of quote and a closing semicolon are accepted around the name and
  // vanish with the directive. The line break after the directive stays, so y=2 keeps its own
  // line.
  EXPECT_EQ(Expand("x=1;\r\n  #include \"a.txt\";\r\ny=2;", dir / "main.cfg", &errors),
            "x=1;\r\na1\r\nb1\r\nb2\r\na2\r\ny=2;");
  EXPECT_EQ(errors.count, 0);
}

TEST(ReplaceIncludesN, LfTextsKeepTheirLines) {
  TempFolder dir;
  dir.Write("inc.txt", "i1\ni2\n");
  // The included text ends with its own line break and the directive's break stays too, hence the
  // empty line before b.
  EXPECT_EQ(Expand("a\n#include inc.txt\nb\n", dir / "main.cfg", nullptr), "a\ni1\ni2\n\nb\n");
}

TEST(ReplaceIncludesN, MissingFileIsNamed) {
  TempFolder dir;
  FOBJLIST<zvar> errors;
  EXPECT_EQ(Expand("a\r\n#include none.txt\r\nb", dir / "main.cfg", &errors), "a\r\nb");
  EXPECT_EQ(Messages(errors), (std::vector<std::string>{"Отсутствует файл: " + (dir / "none.txt")}));
  EXPECT_EQ(Expand("#include none.txt", dir / "main.cfg", nullptr), "");
}

TEST(ReplaceIncludesN, NamesLeavingTheFolderAreRefused) {
  TempFolder outer;
  std::filesystem::create_directory(outer / "cfg");
  outer.Write("secret.txt", "secret");
  // The link has a plain name inside the folder but leads out of it, so checking the spelling of
  // the name is not enough to refuse it.
  std::filesystem::create_symlink(outer / "secret.txt", outer / "cfg/link.txt");
  const std::string base = outer / "cfg/main.cfg";
  for (const std::string& name : {outer / "secret.txt", std::string("../secret.txt"), std::string("..\\secret.txt"),
                                  std::string("a/../../secret.txt"), std::string("C:\\secret.txt"),
                                  std::string("\\\\server\\share\\x"), std::string("link.txt")}) {
    FOBJLIST<zvar> errors;
    const std::string out = Expand("a\r\n#include " + name + "\r\nb", base, &errors);
    EXPECT_EQ(out, "a\r\nb") << name;
    EXPECT_EQ(out.find("secret"), std::string::npos) << name;
    ASSERT_EQ(errors.count, 1) << name;
  }
}

TEST(ReplaceIncludesN, CyclesAndDepthStop) {
  TempFolder dir;
  dir.Write("self.txt", "s\r\n#include self.txt");
  dir.Write("x.txt", "x\r\n#include y.txt");
  dir.Write("y.txt", "y\r\n#include x.txt");
  {
    FOBJLIST<zvar> errors;
    // The inner directive is the last line, so the line break before it goes as well and only "s"
    // is left.
    EXPECT_EQ(Expand("#include self.txt", dir / "main.cfg", &errors), "s");
    EXPECT_EQ(Messages(errors), (std::vector<std::string>{"Циклическое включение файла: " + (dir / "self.txt")}));
  }
  {
    FOBJLIST<zvar> errors;
    EXPECT_EQ(Expand("#include x.txt", dir / "main.cfg", &errors), "x\r\ny");
    // x opens y, and y asks for x while x is still open: one message, and both texts appear once.
    EXPECT_EQ(errors.count, 1);
  }
  {
    // The base file itself counts as open.
    FOBJLIST<zvar> errors;
    EXPECT_EQ(Expand("m\r\n#include self.txt", dir / "self.txt", &errors), "m");
    EXPECT_EQ(errors.count, 1);
  }
  {
    // Each file holds its number and includes the next, so the output shows how far the expansion
    // went.
    for (int i = 0; i < 20; ++i)
      dir.Write("d" + std::to_string(i) + ".txt", std::to_string(i) + "\r\n#include d" + std::to_string(i + 1) + ".txt");
    FOBJLIST<zvar> errors;
    const std::string out = Expand("#include d0.txt", dir / "main.cfg", &errors);
    std::string expected;
    for (int i = 0; i < kMaxIncludeDepth; ++i) expected += (i ? "\r\n" : "") + std::to_string(i);
    EXPECT_EQ(out, expected);
    // Files d0 to d15 are expanded and d16 is the first refused, so the message fixes the limit at
    // 16. Changing kMaxIncludeDepth means changing this name too.
    EXPECT_EQ(Messages(errors),
              (std::vector<std::string>{"Слишком глубокая вложенность включений: " + (dir / "d16.txt")}));
  }
}
