// Calibrators: tables loaded from a package file that a host gives, turned
// into row, column and one-dimensional curves.
#include "QolnLib/data/HQCALIBRATOR.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/vVariableValueSourcer.h"

using namespace ZVAR;

namespace {

// The host: hands out its one package under any name and notes the name.
class TestSink : public vVariableValueSourcer {
public:
  // Borrowed, not owned: the package is a local of the test and must outlive each Define call.
  // Left null, it plays a host that has no such package, which Define must report as a failure.
  FPACK* pack = nullptr;
  AnsiString asked;
  FPACK* GetPacket(const AnsiString& name) override {
    asked = name;
    return pack;
  }
};

// The template argument sets the cell width, and the bytes follow each other without padding:
// Raw<int16_t>({10, 20, 30}) is 6 bytes. The size tests rely on this to go over a limit by a known
// amount.
template <class T>
std::string Raw(std::initializer_list<T> values) {
  std::string bytes;
  for (T v : values) bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  return bytes;
}

// Type -1 stores the object untyped, which leaves the cell width to the table's _cf flag.
// ASSERT_TRUE in a helper returns from the helper only, so the calling test is marked failed but
// runs on.
void Put(FPACK& pack, const char* name, const std::string& bytes, int type = -1) {
  ASSERT_TRUE(pack.UpdateObject(name, bytes.data(), int64_t(bytes.size()), type, "")) << name;
}

void PutCount(FPACK& pack, const char* name, const char* text) {
  ASSERT_TRUE(pack.UpdateVarByTextValue(name, text)) << name;
}

// A 2-D table "B" of 2 P points by 3 T points (16-bit cells, one missing)
// with a correction table.
void PutMainTable(FPACK& pack, const char* widthFlag = "0") {
  // Cells are stored one P row after another: 100, 200, 300 belong to P = 1.5 and 110, -1, 310 to
  // P = 2.5, with -1 marking the missing cell. Flag "0" stands for 16-bit cells and "1" for 32-bit
  // ones, so the bytes of B_mA.2d must change together with the flag.
  PutCount(pack, "B_TN.2d", "3");
  PutCount(pack, "B_PN.2d", "2");
  PutCount(pack, "B_cf.2d", widthFlag);
  Put(pack, "B_tA.2d", Raw<int16_t>({10, 20, 30}), INT16);
  Put(pack, "B_pA.2d", Raw<double>({1.5, 2.5}), DOUBLE);
  if (std::string(widthFlag) == "0")
    Put(pack, "B_mA.2d", Raw<int16_t>({100, 200, 300, 110, -1, 310}));
  else
    Put(pack, "B_mA.2d", Raw<int32_t>({100, 200, 300, 110, -1, 310}));
  Put(pack, "B_cC.2d", Raw<int16_t>({1, 2, 3, 4, 5, 6}));
}

// A 1-D table "F" of four points, the third without a value.
void PutColumnTable(FPACK& pack) {
  // Here the gap is on the axis: the -1 in F_tA.1d drops the third point together with its result
  // 7, which leaves X 0, 1, 3 and Y 5, 6, 8.
  PutCount(pack, "F_TN.1d", "4");
  PutCount(pack, "F_cf.1d", "0");
  Put(pack, "F_tA.1d", Raw<float>({0, 1, -1, 3}), FLOAT);
  Put(pack, "F_tR.1d", Raw<int16_t>({5, 6, 7, 8}));
}

// A curve's values; none for a missing curve.
std::vector<double> Xs(const CalibrationCurve* c) {
  return c ? std::vector<double>(c->xValues.data, c->xValues.data + c->Count()) : std::vector<double>();
}
// Count() also sets how many Y values are read, so this relies on both arrays of a curve having
// the same length.
std::vector<double> Ys(const CalibrationCurve* c) {
  return c ? std::vector<double>(c->yValues.data, c->yValues.data + c->Count()) : std::vector<double>();
}

// Keeps the parsed text alive for as long as a test uses it: object() returns a reference into the
// reader's children, so the Definition must outlive the Define call. The text must hold at least
// one object, since the first child is dereferenced without a check.
struct Definition {
  StructTXTReader reader;
  explicit Definition(const char* text) { reader.ParseText(AnsiString(text), true, false, true); }
  StructTXTReader& object() { return *reader.children.GetItem(0); }
};

}  // namespace

TEST(HQCALIBRATOR, LoadsATwoDimensionalTableWithAOneDimensionalOne) {
  FPACK pack(true);
  ASSERT_TRUE(pack.Open("mem"));
  PutMainTable(pack);
  PutColumnTable(pack);
  TestSink sink;
  sink.pack = &pack;

  Definition def(
      "CALIB{tablePID='B';tableTID='F';tableLocation='calib.pak';info='boiler';operation='P*T';"
      "matrIsLinear=true;}c1;");
  HQCALIBRATOR c;
  ASSERT_TRUE(c.Define(def.object(), &sink));
  EXPECT_EQ(sink.asked, "calib.pak");
  EXPECT_EQ(c.name, "c1");
  EXPECT_EQ(c.info, "boiler");
  EXPECT_EQ(c.operation, "P*T");
  EXPECT_EQ(c.storage, nullptr);
  EXPECT_EQ(c.TN, 3);
  EXPECT_EQ(c.PN, 2);
  // TN1 counts the stored points, including the one without a value, so it is 4 while the curve
  // built from them has 3 points.
  EXPECT_EQ(c.TN1, 4);

  // Rows over the T axis; the missing cell leaves the second row two points.
  const HQCALIBRATORMATRIX& m = c.mainMatrix;
  EXPECT_TRUE(m.valid);
  ASSERT_EQ(m.rowCount, 2);
  EXPECT_EQ(Xs(m.rows[0].get()), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(Ys(m.rows[0].get()), (std::vector<double>{100, 200, 300}));
  EXPECT_EQ(Xs(m.rows[1].get()), (std::vector<double>{10, 30}));
  EXPECT_EQ(Ys(m.rows[1].get()), (std::vector<double>{110, 310}));
  // Columns over the P axis; the middle one has a single value and no curve.
  ASSERT_EQ(m.columnCount, 2);
  EXPECT_EQ(Xs(m.columns[0].get()), (std::vector<double>{1.5, 2.5}));
  // Curves are packed without gaps, so a column's index is not its T index. T = 20 has only the
  // value 200 left and gets no curve, which moves T = 30 with its 300 and 310 to index 1.
  EXPECT_EQ(Ys(m.columns[1].get()), (std::vector<double>{300, 310}));
  EXPECT_EQ(m.rows[2], nullptr);
  // pointCount and values describe the P axis here, the X values that the columns share.
  EXPECT_EQ(m.pointCount, 2);
  EXPECT_EQ(m.values[1], 2.5);
  EXPECT_EQ(m.rows[0]->curveInfo.kind, kCalibrationCurve);
  EXPECT_EQ(m.rows[1]->curveInfo.calculationMethod, kLinearCalculation);
  EXPECT_EQ(m.columns[0]->curveInfo.calculationMethod, kLinearCalculation);

  ASSERT_TRUE(c.correctionMatrix.valid);
  EXPECT_EQ(c.correctionMatrix.kind, 1);
  EXPECT_EQ(Ys(c.correctionMatrix.rows[1].get()), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(c.correctionMatrix.rows[0]->curveInfo.calculationMethod, 0) << "only the main matrix goes linear";
  EXPECT_FALSE(c.secondMatrix.valid);

  ASSERT_TRUE(c.column.valid);
  EXPECT_TRUE(c.column.prepared);
  EXPECT_EQ(Xs(c.column.curve.get()), (std::vector<double>{0, 1, 3}));
  EXPECT_EQ(Ys(c.column.curve.get()), (std::vector<double>{5, 6, 8}));
  EXPECT_EQ(c.column.curve->curveInfo.calculationMethod, 0);

  // This definition goes to the calibrator that is already loaded and sets only columnIsLinear.
  // The main matrix must fall back to method 0, which shows that matrIsLinear does not carry over
  // from the first Define.
  Definition linearColumn("X{tablePID='B';tableTID='F';columnIsLinear=true;}c2;");
  ASSERT_TRUE(c.Define(linearColumn.object(), &sink));
  EXPECT_EQ(c.column.curve->curveInfo.calculationMethod, kLinearCalculation);
  EXPECT_EQ(c.mainMatrix.rows[0]->curveInfo.calculationMethod, 0);
}

// What tableTID means depends on the objects found under it: "F" has .1d objects and fills the
// column, while "S" has a .2d table and fills secondMatrix. Finding a second table also swaps the
// axes of the main matrix, so its first row now has X 100, 200, 300 and Y 10, 20, 30.
TEST(HQCALIBRATOR, ASecondTwoDimensionalTableInvertsBoth) {
  FPACK pack(true);
  ASSERT_TRUE(pack.Open("mem"));
  PutMainTable(pack, "1");  // 32-bit cells
  // S brings cells only. Its counts, its axes and the 32-bit cell width all come from the objects
  // of B.
  Put(pack, "S_mA.2d", Raw<int32_t>({7, 8, 9, 4, 5, 6}));
  TestSink sink;
  sink.pack = &pack;

  Definition def("CALIB{tablePID='B';tableTID='S';}c;");
  HQCALIBRATOR c;
  ASSERT_TRUE(c.Define(def.object(), &sink));
  ASSERT_TRUE(c.secondMatrix.valid);
  EXPECT_EQ(c.secondMatrix.kind, 2);
  // X the cell values, Y the T values along rows and the P values along columns.
  EXPECT_EQ(Xs(c.secondMatrix.rows[1].get()), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(Ys(c.secondMatrix.rows[1].get()), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(Ys(c.secondMatrix.columns[2].get()), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(Xs(c.mainMatrix.rows[0].get()), (std::vector<double>{100, 200, 300}));
  EXPECT_EQ(Ys(c.mainMatrix.rows[0].get()), (std::vector<double>{10, 20, 30}));
  EXPECT_FALSE(c.column.valid);
}

TEST(HQCALIBRATOR, OneDimensionalTableAloneAndWithoutASource) {
  FPACK pack(true);
  ASSERT_TRUE(pack.Open("mem"));
  PutColumnTable(pack);
  TestSink sink;
  sink.pack = &pack;

  Definition def("CALIB{tableTID='F';}c;");
  HQCALIBRATOR c;
  // No source at all counts as success with nothing loaded, whereas a source that returns no
  // package, further down, is a failure.
  EXPECT_TRUE(c.Define(def.object(), nullptr)) << "nothing to load";
  EXPECT_FALSE(c.column.prepared);
  ASSERT_TRUE(c.Define(def.object(), &sink));
  EXPECT_TRUE(c.column.valid);
  EXPECT_FALSE(c.mainMatrix.valid);

  TestSink noPackage;
  EXPECT_FALSE(c.Define(def.object(), &noPackage));
  EXPECT_EQ(c.tableTID, "F");
}

// 200 lies above 127, so a count read as a signed byte would come out as -56. It is also the
// largest 16-bit axis that the 400-byte limit admits.
TEST(HQCALIBRATOR, CountsAreUnsignedBytes) {
  // 200 points: the 400 bytes of a 16-bit axis exactly.
  std::string axis, results;
  for (int16_t i = 0; i < 200; ++i) {
    const int16_t r = int16_t(2 * i);
    axis.append(reinterpret_cast<const char*>(&i), 2);
    results.append(reinterpret_cast<const char*>(&r), 2);
  }
  FPACK pack(true);
  ASSERT_TRUE(pack.Open("mem"));
  PutCount(pack, "L_TN.1d", "200");
  // Neither object has a type and no L_cf.1d is stored, so the cells are read as 16-bit numbers.
  // The last result, 2 * 199 = 398, would come out wrong at any other width.
  Put(pack, "L_tA.1d", axis);
  Put(pack, "L_tR.1d", results);
  HQCALIBRATOR c;
  ASSERT_TRUE(c.LoadTableFrom(pack, "", "L"));
  EXPECT_EQ(c.TN1, 200);
  ASSERT_EQ(c.column.curve->Count(), 200);
  EXPECT_EQ(c.column.curve->yValues.data[199], 398);

  // Low eight bits of the stored number: 258 points are 2.
  PutCount(pack, "L_TN.1d", "258");
  ASSERT_TRUE(c.LoadTableFrom(pack, "", "L"));
  // 258 is 0x102, whose low byte is 2. The axis still holds 400 bytes, so an object longer than
  // its count needs is accepted as long as it stays within the limit.
  EXPECT_EQ(c.TN1, 2);
  EXPECT_EQ(c.column.curve->Count(), 2);
}

// Axes and one-dimensional results are held to a fixed 400 bytes, tables to their cell count times
// the cell width. Seven 16-bit cells make 14 bytes where 3 x 2 cells allow 12, seven doubles make
// 56 where 48 fit, and a correction of six 32-bit cells makes 24 against 12.
TEST(HQCALIBRATOR, OversizeObjectsFailTheLoad) {
  const struct {
    const char* label;
    const char* object;
    std::string bytes;
  } cases[] = {
      {"axis over 400 bytes", "B_tA.2d", std::string(402, '\0')},
      {"one-dimensional result over 400 bytes", "F_tR.1d", std::string(401, '\0')},
      {"table beyond its 3 x 2 cells", "B_mA.2d", Raw<int16_t>({1, 2, 3, 4, 5, 6, 7})},
      {"typed table beyond its cells", "B_mA.2d", Raw<double>({1, 2, 3, 4, 5, 6, 7})},
      {"correction beyond its cells", "B_cC.2d", Raw<int32_t>({1, 2, 3, 4, 5, 6})},
  };
  for (const auto& k : cases) {
    FPACK pack(true);
    ASSERT_TRUE(pack.Open("mem"));
    PutMainTable(pack);
    PutColumnTable(pack);
    // The label does more than name the case: one that starts with "typed" has its object stored
    // as DOUBLE, so rewording it changes what is tested.
    const bool typed = std::string(k.label).starts_with("typed");
    // Deleting first makes the Put below add a new object, so no size or type of the old one can
    // remain.
    ASSERT_TRUE(pack.DeleteObjects(k.object, false));
    Put(pack, k.object, k.bytes, typed ? DOUBLE : -1);
    TestSink sink;
    sink.pack = &pack;
    Definition def("CALIB{tablePID='B';tableTID='F';}c;");
    HQCALIBRATOR c;
    // One oversize object fails the whole load: a bad object of B leaves the column of F invalid
    // too, and the other way round.
    EXPECT_FALSE(c.Define(def.object(), &sink)) << k.label;
    EXPECT_FALSE(c.mainMatrix.valid) << k.label;
    EXPECT_FALSE(c.column.valid) << k.label;
    EXPECT_EQ(c.storage, nullptr) << k.label;
  }

  // A typed table of its full size loads: the cells take the type's width.
  FPACK pack(true);
  ASSERT_TRUE(pack.Open("mem"));
  PutMainTable(pack);
  PutColumnTable(pack);
  ASSERT_TRUE(pack.DeleteObjects("B_mA.2d", false));
  // B_cf.2d still says 16-bit, but the DOUBLE type takes precedence: six cells of 8 bytes make 48,
  // which is exactly the full table.
  Put(pack, "B_mA.2d", Raw<double>({0.5, 1, 2, 3, 4, 5}), DOUBLE);
  HQCALIBRATOR c;
  ASSERT_TRUE(c.LoadTableFrom(pack, "B", "F"));
  EXPECT_EQ(Ys(c.mainMatrix.rows[0].get()), (std::vector<double>{0.5, 1, 2}));
}

TEST(HQCALIBRATOR, AReloadKeepsNothingOfTheTableBefore) {
  FPACK pack(true);
  ASSERT_TRUE(pack.Open("mem"));
  PutMainTable(pack);
  PutColumnTable(pack);
  HQCALIBRATOR c;
  ASSERT_TRUE(c.LoadTableFrom(pack, "B", "F"));
  ASSERT_TRUE(c.column.valid);
  // No tables of these prefixes: nothing usable.
  EXPECT_FALSE(c.LoadTableFrom(pack, "", "none"));
  EXPECT_FALSE(c.column.valid);
  EXPECT_FALSE(c.mainMatrix.valid);
  // Clearing the valid flag is not enough; the row curves of the earlier load must be gone as
  // well.
  EXPECT_EQ(c.mainMatrix.rows[0], nullptr);
}
