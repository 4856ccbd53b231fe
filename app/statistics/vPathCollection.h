// vPathCollection: the paths through the site, a text collection whose rows
// are only a text and a count. The whole range of a large log gathers tens of
// thousands of long paths, each counted once or a few times; a string
// collection's row (a record, a text block, a list node and index slots for
// each) would cost several times what the text itself does. A path is pages
// joined by '*', and a site has far fewer pages than paths: each row keeps
// the numbers of its pages, a byte or two each, end to end with the others in
// large blocks, and the page texts are kept once each.
//
// It answers the collection operations as a string collection of the same
// rows would: positions in the order rows were made until Sort, Sort orders by
// count and then the longer text first, and equal texts make one row.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QolnLib/speed/StoreRun.h"
#include "app/statistics/PathPieces.h"
#include "app/statistics/vCustomCollection.h"

class vPathCollection : public vCustomCollection {
public:
  explicit vPathCollection(vAModule* owner);
  ~vPathCollection() override;

  long double GetSummaryValue() override;
  int GetCount() override;
  AnsiString GetItemText(int position) override;
  void Sort() override;
  void Clear() override;
  vCustomCollection* CreateInstance() override;
  void DeleteItems(int first, int last) override;
  void AddItemFrom(vCustomCollection* other, int position) override;
  bool FindItemFrom(vCustomCollection* other, int position, int* outPosition) override;
  int32_t GetItemCount(int position) override;
  int32_t GetItemCount2(int position) override;
  int64_t GetItemOutBytes(int position) override;
  AnsiString GetItemInfo(int position) override;

  // The row of text counted up by `by`, or a new row with count `by`; an
  // empty text makes no row.
  void CountItem(std::string_view text, int32_t by = 1);
  // The same for a text whose pieces another numbering has numbered already:
  // `pages` keeps what each of those numbers is here (kNotNumbered until the
  // first path that holds it), so a page's text is looked up once and not
  // again for every path. The pieces must be those of text.
  static constexpr uint32_t kNotNumbered = UINT32_MAX;
  void CountItem(std::string_view text, std::span<const uint32_t> pieces, const PathPieces& numbering,
                 std::vector<uint32_t>& pages, int32_t by = 1) {
    CountItem(text.size(), pieces, numbering, pages, by);
  }
  // The same knowing only the text's length: the pieces tell the rest.
  void CountItem(size_t textLength, std::span<const uint32_t> pieces, const PathPieces& numbering,
                 std::vector<uint32_t>& pages, int32_t by = 1);
  // Gives the look-up table's room back; the next look-up makes it afresh.
  void ReleaseLookup() { std::vector<int32_t>().swap(lookup_); }
  // Gives back the room the rows grew into and did not fill.
  void ShrinkToFit() { rows_.shrink_to_fit(); }
  // The position of the row of text, -1 when there is none.
  int FindItem(std::string_view text) const;
  std::string Text(int position) const;

private:
  // A row is a few bytes of page numbers: its own record is held to 16
  // bytes. The hash of its numbers is made again when the look-up table is.
  struct Row {
    uint32_t place;        // block << kOffsetBits | offset in the block
    uint32_t codedLength;  // bytes of its page numbers
    uint32_t length;       // of the text
    int32_t count;
  };
  static constexpr int kOffsetBits = 16;
  // Grown in place: the whole range's rows are megabytes at the finishing's
  // peak, when they are counted.
  StoreRun<Row> rows_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  uint32_t blockFree_ = 0;  // unused bytes at the end of the last block
  uint32_t blockSize_ = 0;  // size of the last block
  PathPieces pages_;
  // Open addressing over row positions, power-of-two size, -1 empty.
  mutable std::vector<int32_t> lookup_;
  std::string coded_;  // scratch for CountItem

  bool InRows(int position) const { return position >= 0 && size_t(position) < rows_.size(); }
  std::string_view Coded(const Row& r) const {
    if (r.codedLength == 0) return {};
    const uint32_t offsetMask = (uint32_t(1) << kOffsetBits) - 1;
    return std::string_view(blocks_[r.place >> kOffsetBits].get() + (r.place & offsetMask), r.codedLength);
  }
  // The page numbers of text into out, new pages numbered as they come.
  void EncodeAdding(std::string_view text, std::string& out);
  // Counts the row of text, whose page numbers are in coded_.
  void CountCoded(size_t textLength, int32_t by);
  // The same for known pages only; false (out incomplete) at an unknown one.
  bool Encode(std::string_view text, std::string& out) const;
  // Copies bytes into the blocks; the place of the copy.
  uint32_t Keep(std::string_view bytes);
  int Find(size_t textLength, uint32_t code, std::string_view coded) const;
  void Index(int32_t position, uint32_t code);
  void RebuildLookup() const;
  // Puts the row's position into the first free slot from its hash's.
  void Place(int32_t position, uint32_t code) const;
};
