// The base of the line formats. One object reads a log file line by line
// through a reader and hands each parsed line to a record catcher, finds the
// times of a file's first and last lines, and is itself the parsed record of
// the current line, valid only during vRecordCatcher::CatchRecord. A catcher
// that takes record copies gets records that a second thread parsed ahead
// instead, so reading and parsing overlap the counting.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "QolnLib/core/vArray.h"
#include "app/analysis/RunOptions.h"
#include "app/analysis/vAddressKeys.h"
#include "app/analysis/vCommonTxtSource.h"
#include "app/analysis/HitKeys.h"
#include "app/analysis/vFields.h"
#include "app/analysis/vRecordCatcher.h"
#include "app/statistics/vOptStr.h"
#include "app/statistics/vStrKey.h"

class vAModule;
// The threads and buffers a format's reading ahead keeps from one file to
// the next (vFieldProviderAhead.cpp).
class ReadingCrew;
struct ReadingCrewEnd {
  void operator()(ReadingCrew* crew) const;
};

// Characters of a line that are used; the line buffer holds one more and the zero.
constexpr int kMaxLineChars = 8192;
constexpr int kLineBufferBytes = kMaxLineChars + 2;
// The line buffer a record for ParseLineInto starts with.
constexpr int kRecordLineBytes = 512;
constexpr int kReadBlockBytes = 1048576;
constexpr int kTimeSpanHeadBytes = 2048;
constexpr int kGzTailChunkBytes = 524288;

// The cached classification tests of `uri`.
constexpr uint8_t kTestNotComputed = 255;
constexpr uint8_t kTestYes = 0;
constexpr uint8_t kTestNo = 254;

// Request method signs.
constexpr int8_t kMethodGet = 1;
constexpr int8_t kMethodHead = 0;
constexpr int8_t kMethodPost = -1;
constexpr int8_t kMethodOther = 2;

// The record fields that the field codes write, one bit each: a field's
// code is its bit, and kCarriedScratch stands for the scratch field.
constexpr uint32_t kCarriedScratch = 1u << 0;
constexpr uint32_t kCarriedFields = kCarriedScratch | 0x3FEF8u;  // codes 3..17 but 8, which writes scratch
// The fields that a layout's codes write.
uint32_t WrittenFields(const vArray<vFields>& layout);
// A record that takes any of these from the record before it is made ready
// for counting on the catching thread, in line order.
constexpr uint32_t kPreparedFromFields = 1u << kFieldUriStem | 1u << kFieldUserAgent | 1u << kFieldReferrer;

class vFieldProvider {
public:
  explicit vFieldProvider(vAModule* owner = nullptr);
  virtual ~vFieldProvider();
  vFieldProvider(const vFieldProvider&) = delete;
  vFieldProvider& operator=(const vFieldProvider&) = delete;

  // Every line of the reader's content to ParseLine and, for each record, to
  // the catcher (which may be null). A last line without a line end counts.
  // Ends early, true, at a line end when the stop flag is set. Always true.
  virtual bool ReadLogLines(vCommonTxtSource* reader, vRecordCatcher* catcher);
  // The reading ahead keeps its threads and its batches of records from one
  // file to the next, for the files of a parsing; they go here, once its
  // last file is read.
  void EndReading();
  // The times of the content's first and last lines that have one, however
  // long the lines before or after them; false when no line has one. With
  // both pointers null only whether the content is in this format (sniff
  // mode), from its first kTimeSpanHeadBytes bytes, or to the end of its
  // first line when that is longer.
  virtual bool ReadFileTimeSpan(vCommonTxtSource* reader, double* first, double* last);
  // For content whose size is not known before it is read whole (compressed):
  // whether its span may be found from its ends once ReadLogLines has read
  // it (SpanOfEnds), rather than by reading it to its end beforehand. Only
  // where a line's time needs nothing that reading the lines changes.
  virtual bool SpanWaitsForReading() const { return false; }
  // The span ReadFileTimeSpan finds for such content from its first bytes
  // (the head, as it reads it) and its last kTimeSpanHeadBytes bytes (all of
  // it when shorter). False when the head has no time or the last bytes hold
  // no line with one: then only ReadFileTimeSpan, which searches further
  // back, can tell.
  bool SpanOfEnds(const char* head, int headCount, const char* tail, int tailLength, double* first, double* last);
  // The time the span of content with this head starts at, once its end is
  // known to have a time: the head's first line's, or an earlier whole line's.
  double HeadFirstTime(char* head, int headCount);
  // Where `first`, the time of the content's first line, lies more than a
  // day after the run's clock (a head stamped by a clock gone wrong, then
  // set right): the time of the first line at or before that, when one
  // follows within a few megabytes, since the requests start there. 0
  // otherwise.
  double StartNotAhead(vCommonTxtSource* reader, double first);
  // One line without its line end, zero-terminated; true when it became a record.
  virtual bool ParseLine(const char* /*line*/) { return false; }
  // The time of the line that the zero-terminated text starts with; 0 when none.
  virtual double GetLineTime(const char* /*text*/) { return 0; }
  virtual bool IsOwnFormat(const char* /*sample*/, int /*n*/) { return false; }
  // A format that can parse a line into another record object and get the
  // same record answers true here; ReadLogLines then parses ahead on a thread
  // of its own for catchers that take such records, while the catcher counts
  // the records before. Only a format whose every line writes the same fields
  // can: a field that a line leaves alone must keep the line before's value.
  // Such a format's ParseLineInto may run on several threads at once, each
  // with records of its own.
  virtual bool ParsesIntoOtherRecords() const { return false; }
  // Like ParseLine, with `record` as the record and the layout SplitLine
  // gave it. Runs on a parsing thread.
  virtual bool ParseLineInto(vFieldProvider& /*record*/, const char* /*line*/) { return false; }
  // Each line in line order, on the thread that cuts the lines, before it is
  // parsed into `record` (on any thread): the record gets the layout its line
  // is read by, and a format whose lines change the layout takes them here.
  // False when the line is no record.
  virtual bool SplitLine(vFieldProvider& record, const char* /*line*/) {
    GiveLayoutTo(record);
    return true;
  }
  // Whether a line may leave out fields that earlier lines wrote, so that a
  // record parsed ahead takes them from the record before it in line order
  // (carryMask), and this format holds the last record's fields at the end.
  virtual bool CarriesFieldsOver() const { return false; }

  // A record for ParseLineInto: only its line buffer is made now, its text
  // fields when first written.
  struct RecordOnly {};
  vFieldProvider(vAModule* owner, RecordOnly);

  // Where non-IPv4 client texts get their keys; the module points every
  // format at its one table so that a client keeps its key across files.
  void SetAddressKeys(vAddressKeys* keys) { addressKeys = keys ? keys : OwnAddressKeys(); }
  // What counting reads of every record comes first, in the few cache lines
  // after the object's start: the parsing thread wrote the record on
  // another core, and each line counting touches is fetched from there.
  // The record.
  double recordTime = 0;
  uint8_t clientIp[4] = {0, 0, 0, 0};
  int32_t robotId = -1;
  int32_t osId = -1;
  int32_t browserId = -1;
  int8_t method = kMethodOther;
  uint8_t pageTest = kTestNotComputed;
  uint8_t fileTest = kTestNotComputed;
  uint8_t imageTest = kTestNotComputed;
  uint8_t videoTest = kTestNotComputed;
  uint8_t audioTest = kTestNotComputed;
  // Set when line holds a record whose lineLower is not made yet: only a
  // filter on the whole line reads it, so most runs never lower a line.
  bool lineLowerPending = false;
  int32_t status = 0;
  // 64-bit so that responses of 2 GiB and more keep their size and sign.
  int64_t bytesSent = 0;

  // What the catcher worked out on the parsing thread (vRecordCatcher::
  // PrepareRecord), valid while `prepared` is set: the robot id, the look-up
  // keys of the URI (as the catcher will cut it), its extension and its
  // folder, the referrer's kind and keys, and the record's calendar.
  bool prepared = false;
  // The catcher's filter answer when it needs nothing but the record and
  // fixed settings: 1 passes, 0 does not; -1 when the catcher asks it.
  int8_t preparedFilter = -1;
  struct Calendar {
    uint16_t year = 0;
    uint8_t month = 0;    // 1..12, 0 outside the calendar
    uint8_t day = 0;      // 1..31
    uint8_t hour = 0;     // 0..23
    uint8_t weekday = 0;  // 1 = Sunday .. 7
  } calendar;
  // The length of the URI as the catcher will cut it.
  int32_t preparedUriLength = 0;
  // The position in the catcher's day list of the one day holding the
  // record's time, -1 for none; kDayNotPrepared where the catcher finds it.
  static constexpr int32_t kDayNotPrepared = -2;
  int32_t preparedDay = kDayNotPrepared;
  // The catcher's shared copy of userAgent, null when it has none: equal
  // agent texts of a run come with the same copy.
  const std::shared_ptr<const vOptStr>* agentText = nullptr;

  // What CatchRecord leaves for the catcher's second stage
  // (vRecordCatcher::CatchRecordSecondStage): set when the record passed the filter
  // and its periods and day are still to be counted, with its traffic; the
  // keys the whole range made stay in preparedKeys, which nothing makes again
  // before the second stage is done with the record.
  bool secondStagePending = false;
  bool secondStageDirect = false;  // counted as a direct request
  int64_t secondStageTraffic = 0;
  // The fields a layout leaves out, as bits of CarriedField: a record parsed
  // ahead by such a layout takes them from the record before it.
  uint32_t carryMask = 0;
  // Set on records that several threads parse at once: a client text that
  // has no key yet is left in pendingClient (a view into line), and its key
  // is taken in line order by ResolvePendingClient, so keys do not depend on
  // which thread came first.
  bool deferClientKeys = false;
  std::string_view pendingClient;
  vOptStr uri;
  vOptStr userAgent;
  HitKeys preparedKeys;
  // Read by counting only for some lines (a missing file, a referrer from a
  // search engine), so after what it reads of every line.
  vOptStr referrer;
  vAddressKeys* addressKeys = nullptr;
  vAModule* owner = nullptr;

  // The stop flag polled at every line end (the module's stopRequested).
  const std::atomic<uint8_t>* stopFlag = nullptr;
  // How the reading ahead is shaped (its threads); null: as the owner's
  // options say, or without an owner as the machine chooses.
  const RunOptions* runOptions = nullptr;
  const RunOptions& Options() const;
  // Polled at every line: the order of other memory does not matter here.
  bool StopAsked() const { return stopFlag && stopFlag->load(std::memory_order_relaxed) != 0; }

  // Set by a format whose lines write a double quote inside the request,
  // referrer and agent as \" and a backslash as \\ (Apache); goes with the
  // layout to the records parsed ahead.
  bool quotesEscaped = false;
  vArray<char> line;
  // The characters in `line`, where the line was cut into it; -1 when not
  // known. The parse takes it, once, instead of measuring the line again.
  int32_t lineChars = -1;
  // Where the line starts in the content, counted from its start; -1 when
  // not known.
  int64_t lineStart = -1;
  // Set when uri or referrer was written and its lowered copy is not made
  // yet: only a filter on the request or the referrer reads them.
  bool uriLowerPending = false;
  bool referrerLowerPending = false;
  uint8_t serverIp[4] = {0, 0, 0, 0};
  vOptStr userName;
  vOptStr host;
  vOptStr protocol;
  vOptStr statusText;
  vOptStr scratch;
  vArray<vFields> layout;
  int64_t bytesReceived = 0;
  int32_t timeTaken = 0;
  // The number under which the parsing thread remembered userAgent's text,
  // 0 when it did not: records with the same number have the same agent
  // text, whichever thread parsed them, so what was worked out of one agent
  // serves all. Set by every parse of a line.
  uint64_t agentNumber = 0;

  // The parts of a record that few runs or lines use: the lowered copies
  // (only filters read them) and the cookie (only some W3C logs write it).
  // Made when first needed, since records in flight are thousands.
  struct RareParts {
    vArray<char> lineLower;
    vOptStr uriLower;
    vOptStr referrerLower;
    vOptStr cookie;
  };
  RareParts& Rare() { return rare_ ? *rare_ : MakeRare(); }
  // Those of a record that never needed them are all empty.
  const RareParts& RareOrEmpty() const;

  // The client address as one number a.b.c.d = a * 2^24 + b * 2^16 + c * 2^8 + d.
  uint32_t ClientAddress() const {
    return uint32_t(clientIp[0]) << 24 | uint32_t(clientIp[1]) << 16 | uint32_t(clientIp[2]) << 8 | clientIp[3];
  }
  void SetClientAddress(uint32_t key) {
    clientIp[0] = uint8_t(key >> 24);
    clientIp[1] = uint8_t(key >> 16);
    clientIp[2] = uint8_t(key >> 8);
    clientIp[3] = uint8_t(key);
  }
  int32_t LineLength() const;
  // lineLower from line: ASCII letters lowered, every other byte (UTF-8 too) kept.
  void MakeLineLower();
  // lineLower, made first if it is pending.
  std::string_view LineLowerView();
  // uriLower and referrerLower, made first if they are pending.
  std::string_view UriLowerView();
  std::string_view ReferrerLowerView();
  // The record takes this format's layout; true when that changed it.
  bool GiveLayoutTo(vFieldProvider& record) const;

  // Copies the fields of the mask (and their lowered copies) from `from`.
  void TakeFieldsFrom(const vFieldProvider& from, uint32_t mask);

  // The key of pendingClient, taken in line order.
  void ResolvePendingClient() {
    if (pendingClient.empty()) return;
    SetClientAddress(addressKeys->KeyFor(pendingClient));
    pendingClient = {};
  }

private:
  // The time of the last line of the zero-terminated tail; every whole line
  // of the tail widens lo and it, and then the head's lines when it is not 0.
  double WidenByEnds(char* head, int headCount, char* tail, int tailLength, bool tailFromStart, double& lo);
  // The time of the line of `length` bytes at `bytes` (no line end in them),
  // as its record gets it: from its first kMaxLineChars characters.
  double TimeOfLine(const char* bytes, int64_t length);
  // The times of the content's first line that has one and, with `toEnd`,
  // of its last line that has one (fragments of fewer than 20 bytes left
  // out), read from its start; without `toEnd` the reading stops at the
  // first. 0 for none. A first line's time counts only where it lies no
  // later than `latest`; without `toEnd` the reading gives up after about
  // `limit` bytes.
  struct LineTimes {
    double first = 0;
    double last = 0;
  };
  LineTimes ScanLineTimes(vCommonTxtSource* reader, bool toEnd, double latest, int64_t limit);
  // The time of the last line that has one (fragments of fewer than 20
  // bytes left out) of content of a known size, read back from its end,
  // past long lines and zero bytes, to its start if need be; 0 for none.
  double LastTimeReadingBack(vCommonTxtSource* reader, int64_t size);
  // Hands the line gathered so far to ParseLine and the catcher.
  void DeliverLine(int length, vRecordCatcher* catcher);
  // ReadLogLines with the reading and parsing on threads of the crew.
  bool ReadLogLinesAhead(vCommonTxtSource* reader, vRecordCatcher* catcher);

  // A format's own table, made when it is first needed: a record parsed
  // ahead gets its format's table, and records in flight are thousands.
  vAddressKeys* OwnAddressKeys();
  std::unique_ptr<vAddressKeys> ownAddressKeys_;
  RareParts& MakeRare();
  std::unique_ptr<RareParts> rare_;
  std::unique_ptr<ReadingCrew, ReadingCrewEnd> crew_;
};
