/*
 * Loads the parser configuration into the helper's lists and answers look-ups of names, numbers
 * and countries from them. LoadParserConfig compares a stamp of the configuration files with the
 * last one, and only when they differ or cannot be relied on does it read the main and user texts,
 * clear the lists and refill them. Ids are positions in those lists, so the order in which objects
 * are added decides what an id means. One helper at a time can be registered as the global one,
 * and its destructor withdraws it.
 */
#include "app/analysis/vParseHelper.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/PathParts.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/ParserConfigPassword.h"
#include "app/analysis/vOneFilter.h"
#include "app/common/vZip.h"
#include "app/statistics/AddressText.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/LeadingInt32.h"
#include "platform/rtl/Paths.h"

namespace {

// Not owned. Only the register and release functions below change it, and it is set together with
// globalParseHelper, so a release can tell whether the helper given is the one registered here.
vParseHelper* registeredHelper = nullptr;

// The identity, size and times of each file (or that it is absent), with the
// names; empty when a file changed so lately (within settledNs) that a change
// within the file system's time steps could go unseen: such files are always
// read again.
std::string ConfigStamp(const std::vector<AnsiString>& paths, int64_t settledNs) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // With a settle time of 2 s and a load at second 10, the limit is second 8: a file changed at
  // second 9 makes the whole stamp empty, one changed at second 7 does not.
  const int64_t settledBefore = int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec - settledNs;
  std::string stamp;
  for (const AnsiString& path : paths) {
    stamp.append(path.view());
    // The zero byte ends the name, so that a name and the data after it cannot run together into
    // the stamp of another set of files.
    stamp += '\0';
    struct stat st {};
    if (stat(OsPath(path).c_str(), &st) != 0) {
      stamp += '-';
      continue;
    }
    // The status change time is used because writing to a file moves it, even when the
    // modification time is set back afterwards.
    const int64_t changed = int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    if (changed >= settledBefore) return std::string();
    // All fields are int64_t, so the array has no padding bytes and equal values give equal
    // stamps.
    const int64_t fields[] = {int64_t(st.st_dev), int64_t(st.st_ino), int64_t(st.st_size), int64_t(st.st_mode),
                              int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec), changed};
    stamp.append(reinterpret_cast<const char*>(fields), sizeof fields);
  }
  return stamp;
}

constexpr TColor kBaseColors[16] = {
    MakeColor(0, 0, 128),     MakeColor(255, 128, 0),   MakeColor(91, 170, 85),  MakeColor(185, 131, 252),
    MakeColor(70, 12, 243),   MakeColor(252, 3, 233),   MakeColor(0, 128, 128),  MakeColor(128, 128, 128),
    MakeColor(192, 192, 192), MakeColor(128, 128, 0),   MakeColor(0, 255, 0),    MakeColor(0, 0, 0),
    MakeColor(0, 0, 255),     MakeColor(255, 0, 255),   MakeColor(0, 255, 255),  MakeColor(255, 255, 255)};

constexpr TColor kTopChartHead[6] = {MakeColor(38, 40, 121), MakeColor(204, 93, 57), MakeColor(88, 155, 77),
                                     MakeColor(140, 77, 179), MakeColor(70, 12, 243), MakeColor(205, 208, 214)};

constexpr TColor kTrendChartColors[16] = {
    MakeColor(44, 124, 41),  MakeColor(156, 29, 1),    MakeColor(1, 6, 192),     MakeColor(1, 116, 192),
    MakeColor(88, 155, 77),  MakeColor(248, 200, 7),   MakeColor(0, 128, 255),   MakeColor(12, 105, 21),
    MakeColor(128, 128, 192), MakeColor(37, 234, 21),  MakeColor(150, 150, 150), MakeColor(185, 131, 252),
    MakeColor(7, 200, 248),  MakeColor(70, 12, 243),   MakeColor(252, 3, 233),   MakeColor(0, 0, 0)};

template <class T>
AnsiString NameAt(vDualList<T>& list, int id) {
  // The id is used directly as an index, so 0, which a search without a match gives, yields the
  // name of entry 0.
  if (id < 0 || id >= list.itemPtrs.count) return "Unknown";
  return list.itemPtrs.data[id]->name.AsAnsiString();
}

// The value of a top-level key: the main text's when it states the key, else
// the user's, so user additions fill gaps but never change shipped lists.
AnsiString TopValue(StructTXTReader& main, StructTXTReader& user, const char* key) {
  // lastEntry belongs to the latest GetValue call, so it must be tested before another key is
  // asked. It tells a key that is present but empty from one that is missing; only the missing one
  // falls back to the user's text.
  AnsiString v = main.holder.GetValue(key);
  if (main.holder.lastEntry) return v;
  return user.holder.GetValue(key);
}

void SplitInto(const AnsiString& value, vDualList<zvar>& out) { zvar(value).SplitByChar(out, ';'); }

void FillAgent(StructTXTReader& object, vAG& agent) {
  // The agent has two names: the object's own, kept in the base class, and the "name" value, which
  // NameAt shows. The base must be spelled out because the agent's own member hides it.
  agent.vNamedObject::name = object.name;
  agent.name = zvar(object.holder.GetValue("name"));
  SplitInto(object.holder.GetValue("str"), agent.str);
  SplitInto(object.holder.GetValue("alter"), agent.alter);
}

// Appends to the lists in the order of the text and skips objects of other types. Each object is
// held by a unique_ptr while it is filled, then released to the list.
void TakeObjects(StructTXTReader& reader, vParseHelper& h) {
  for (auto* node = reader.children.first; node; node = node->next) {
    StructTXTReader& object = *node->item;
    const AnsiString& type = object.typeName;
    if (type == "SP") {
      auto bot = std::make_unique<vBOT>();
      FillAgent(object, *bot);
      h.robotList.Add(bot.release());
    } else if (type == "OS" || type == "BR") {
      auto agent = std::make_unique<vAG>();
      FillAgent(object, *agent);
      (type == "OS" ? h.osList : h.browserList).Add(agent.release());
    } else if (type == "SEGROUP") {
      auto se = std::make_unique<vSE>();
      se->vNamedObject::name = object.name;
      se->descr = object.holder.GetValue("descr");
      SplitInto(object.holder.GetValue("hosts"), se->hosts);
      SplitInto(object.holder.GetValue("qr"), se->qr);
      SplitInto(object.holder.GetValue("alter"), se->alter);
      h.engineList.Add(se.release());
    }
  }
}

}  // namespace

vParseHelper::vParseHelper() {
  for (TColor c : kBaseColors) baseColors.Add(c);
  for (TColor c : kTopChartHead) topChartColors.Add(c);
  // The first six colours come from the head table and the other ten from the base palette at
  // their own index, which makes 16.
  for (int i = 6; i < 16; ++i) topChartColors.Add(kBaseColors[i]);
  for (TColor c : kTrendChartColors) trendChartColors.Add(c);
  robotsFile.Assign("/robots.txt");
}

// Without this, the global pointers would still point to the destroyed helper. For a helper that
// is not registered it does nothing.
vParseHelper::~vParseHelper() { ReleaseGlobalParseHelper(this); }

AnsiString vParseHelper::GetOSName(int id) { return NameAt(osList, id); }
AnsiString vParseHelper::GetBrowserName(int id) { return NameAt(browserList, id); }
AnsiString vParseHelper::GetBotName(int id) { return NameAt(robotList, id); }

// Engines are shown by their descr, not by a name, so NameAt does not serve here.
AnsiString vParseHelper::GetSearchEngineName(int id) {
  if (id < 0 || id >= engineList.itemPtrs.count) return "Unknown";
  return engineList.itemPtrs.data[id]->descr;
}

AnsiString vParseHelper::GetCountryName(int country) { return vGeoDataProvider::GetCountryName(country); }

int vParseHelper::GetCountryId(uint32_t address) {
  AnsiString text;
  // A substitute key stands for an address kept as text, so the country is looked up by that text;
  // when the provider has none, the key is looked up as a number.
  if (IsSubstituteAddressKey(address) && globalAddressTextProvider &&
      globalAddressTextProvider->GetAddressText(address, text))
    return geoData.GetCountryByText(text.c_str());
  return geoData.GetCountryByNumber(address);
}

double vParseHelper::GetMaxSessionTime(const vAModule* module) {
  const vCustomSiteSettings* s = moduleSettings && module ? moduleSettings(module) : nullptr;
  // The helper's own settings serve when no callback is installed, the module is null or the
  // callback returns null.
  return (s ? s : this)->maxSessionTime;
}

int vParseHelper::GetRobotNumber(std::string_view client) { return FindAgentBySubstring(client, robotList); }
int vParseHelper::GetOSNumber(std::string_view client) { return FindAgentBySubstring(client, osList); }
int vParseHelper::GetBrowserNumber(std::string_view client) { return FindAgentBySubstring(client, browserList); }

AnsiString vParseHelper::GetResCodeName(int code) const {
  // Codes and names are parallel lists, matched by index; the first entry with the code wins.
  for (int i = 0; i < resCodes.count && i < resCodeNames.itemPtrs.count; ++i)
    if (resCodes.data[i] == code) return resCodeNames.itemPtrs.data[i]->AsAnsiString();
  return AnsiString();
}

bool LoadParserConfig(vParseHelper& h, const AnsiString& configPathIn) {
  const std::vector<AnsiString> files = ParserConfigFiles(configPathIn);
  // The positions in the list are fixed by ParserConfigFiles, and these references stay valid only
  // as long as files does.
  const AnsiString& configPath = files[0];
  const AnsiString& userPath = files[1];
  const AnsiString& archivePath = files[2];
  const AnsiString& geoPath = files[3];
  const AnsiString& geoPathV6 = files[4];

  // A start reads the configuration, and the run that follows at once would
  // read the same files again: files that are still the ones read last time
  // are not read and parsed twice.
  std::string stamp = ConfigStamp(files, h.configSettleNs);
  const bool plainPresent = FileExists(configPath);
  // A damaged installation or a missing country database is said at every
  // load, so those always read again.
  if (!stamp.empty() && stamp == h.loadedConfigStamp && !plainPresent && h.geoData.handle) return true;
  // The stamp was taken before the files are read, so a change during the load gives a different
  // stamp next time. An empty one never matches and forces another read.
  h.loadedConfigStamp = std::move(stamp);

  const AnsiString userText = FileExists(userPath) ? LoadStringFrom(userPath) : AnsiString();
  if (plainPresent) StopMessage("Damaged installation config file", "Stop");

  AnsiString mainText;
  if (FileExists(archivePath)) {
    vZip zip;
    // Once the archive exists, the plain file is not consulted, even if the archive does not open;
    // the main text then stays empty.
    if (zip.Open(archivePath, false, GetParserConfigPassword())) mainText = zip.ReadText("config.txt");
  } else if (plainPresent) {
    mainText = LoadStringFrom(configPath);
  }

  // When both texts are empty, the lists keep what an earlier load put there. Otherwise all are
  // emptied first, since TakeObjects only appends and a reload would double the entries.
  if (!userText.IsEmpty() || !mainText.IsEmpty()) {
    h.resCodes.SetSize(0);
    h.resCodeNames.DeleteAll();
    h.pageExts.DeleteAll();
    h.imageExts.DeleteAll();
    h.fileExts.DeleteAll();
    h.videoExts.DeleteAll();
    h.audioExts.DeleteAll();
    h.engineList.DeleteAll();
    h.robotList.DeleteAll();
    h.osList.DeleteAll();
    h.browserList.DeleteAll();

    StructTXTReader main, user;
    main.ParseText(mainText, true, false, true);
    user.ParseText(userText, true, false, true);

    vDualList<zvar> pieces;
    SplitInto(TopValue(main, user, "resCodes"), pieces);
    for (int i = 0; i < pieces.itemPtrs.count; ++i) {
      const zvar& piece = *pieces.itemPtrs.data[i];
      // A piece is a three-digit code, one separator and a text: "404 Not Found" gives 404 and
      // "Not Found" (from offset 4). Anything under five characters has no text and is skipped for
      // both lists, which keeps them in step.
      if (piece.Length() < 5) continue;
      h.resCodes.Add(ClampedLeadingInt32(piece.c_str()));
      h.resCodeNames.Add(new zvar(piece.c_str() + 4));
    }
    SplitInto(TopValue(main, user, "pageExts"), h.pageExts);
    SplitInto(TopValue(main, user, "imageExts"), h.imageExts);
    SplitInto(TopValue(main, user, "fileExts"), h.fileExts);
    SplitInto(TopValue(main, user, "videoExts"), h.videoExts);
    SplitInto(TopValue(main, user, "audioExts"), h.audioExts);

    // The shipped lists come first so that their entry 0, the name of the
    // unrecognised case, stays entry 0 and user objects are detected too.
    TakeObjects(main, h);
    TakeObjects(user, h);
  }

  // Done even when both texts were empty. The early return above tests the handle this leaves, so
  // a load without an open database is repeated in full.
  h.geoData.Open(geoPath, geoPathV6);
  return true;
}

void RegisterGlobalParseHelper(vParseHelper* helper) {
  // The first helper stays: while a global one is set, later calls change nothing.
  if (!helper || globalParseHelper) return;
  globalParseHelper = helper;
  registeredHelper = helper;
}

void ReleaseGlobalParseHelper(vParseHelper* helper) {
  if (!helper || registeredHelper != helper) return;
  // The global pointer is cleared only if it still points to this helper, so one set to another
  // helper in the meantime is kept.
  if (globalParseHelper == helper) globalParseHelper = nullptr;
  registeredHelper = nullptr;
}

vParseHelper* GetGlobalParseHelper() { return registeredHelper; }

AnsiString vParseHelper::GetFilterTypeName(int kind) const {
  const char* name = FilterKindName(kind);
  if (!*name) return AnsiString();
  // Without a globalChanFilt to render it, the English name is returned as it is.
  return globalChanFilt ? globalChanFilt->Render(name) : AnsiString(name);
}
